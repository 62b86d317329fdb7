/*
 * Tests mus_load_s3m on images made by s3m::build. It covers cell-to-event conversion, sample
 * conversion, settings taken from the tracker version and load mode, the channel map and pans,
 * order markers, clipping of out-of-range offsets and counts, random damage, and an optional
 * corpus. The fixture gives each test one pool and keeps every loaded song through keep. TearDown
 * releases those songs and then requires mus_pool_destroy to succeed, so a song that leaves any
 * block behind fails its test.
 */
#include "music/mus_load.h"
#include "music/mus_pool.h"
#include "s3m_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

class Loader : public testing::Test {
  protected:
    mus_pool* pool = nullptr;
    std::vector<mus_song*> songs;
    void SetUp() override { pool = mus_pool_create(); }
    void TearDown() override {
        for (mus_song* s : songs)
            mus_release_song(s, pool);
        EXPECT_EQ(mus_pool_destroy(pool), 1) << "the song left blocks in the pool";
    }
    // img is destroyed when load returns, while the tests read the song afterwards.
    mus_song* load(const s3m::Module& m, int mode = 2) {
        std::vector<uint8_t> img = s3m::build(m);
        return keep(mus_load_s3m(img.data(), img.size(), mode, pool));
    }
    // Only non-null songs are recorded, so TearDown never releases null; s is returned unchanged
    // so a load can be wrapped inline.
    mus_song* keep(mus_song* s) {
        if (s) songs.push_back(s);
        return s;
    }
};

std::vector<mus_event> stream(const mus_song* s, int pattern, int channel) {
    const mus_pattern& p = s->patterns[pattern];
    // p.stream[channel] points at count[channel] consecutive events for that engine channel.
    return std::vector<mus_event>(p.stream[channel], p.stream[channel] + p.count[channel]);
}

TEST_F(Loader, ConvertsCellsIntoEvents) {
    s3m::Module m;
    m.samples.push_back(s3m::loop_sample());
    m.patterns[0] = {
        {0, 0, 0x40, 1, 32, 'D', 0x0F},      // C-4, volume 32 doubled, D0F
        {2, 0, 0x5B, 0},                     // B-5 without instrument
        {3, 0, 0x41, 1, s3m::kNone, 'G', 4}, // note with G: portamento target
        {5, 0, 254},                         // note cut
        {6, 0, s3m::kNone, 1},               // instrument alone
        {7, 0, s3m::kNone, 0, 70},           // volume above 64 is kept at 64
        {8, 0, 0x4C, 1},                     // semitone 12 is not a note
    };
    mus_song* s = load(m);
    ASSERT_NE(s, nullptr);
    std::vector<mus_event> e = stream(s, 0, 0);
    // rows is the row distance from the previous event, and events on one row after the first have
    // 0. Worked: B-5 sits on row 2 after row 0, so its rows is 2. Notes map to octave×12 +
    // semitone + 12, so 0x40 gives 60 and 0x5B gives 5×12+11+12 = 83. Effects are numbered from
    // 'A' = 1, so D is 4 and G is 7. Volume 70 is held at 64 and then doubled to 128. The 0x4C
    // cell keeps only its instrument.
    std::vector<mus_event> want = {
        {0, MUS_EV_NOTE, 60, 1}, {0, MUS_EV_VOLUME, 64, 0}, {0, MUS_EV_EFFECT, 4, 0x0F},
        {2, MUS_EV_NOTE, 83, 0}, {1, MUS_EV_PORTA, 61, 1},  {0, MUS_EV_EFFECT, 7, 4},
        {2, MUS_EV_CUT, 0, 0},   {1, MUS_EV_INSTR, 0, 1},   {1, MUS_EV_VOLUME, 128, 0},
        {1, MUS_EV_INSTR, 0, 1},
    };
    ASSERT_EQ(e.size(), want.size());
    for (size_t i = 0; i < e.size(); i++) {
        EXPECT_EQ(e[i].rows, want[i].rows) << i;
        EXPECT_EQ(e[i].type, want[i].type) << i;
        EXPECT_EQ(e[i].a, want[i].a) << i;
        EXPECT_EQ(e[i].b, want[i].b) << i;
    }
}

TEST_F(Loader, ConvertsSampleData) {
    s3m::Module m;
    s3m::Sample eight;
    eight.data = {0, 128, 255, 127};
    s3m::Sample sixteen;
    sixteen.is16 = true;
    sixteen.data = {0x34, 0x80, 0xFF,
                    0x00, 0x00, 0x7F}; // little-endian words 0x8034, 0x00FF, 0x7F00
    s3m::Sample fm;
    fm.type = 2;
    fm.volume = 10;
    fm.c4speed = 1000;
    m.samples = {eight, sixteen, fm};

    m.sample_format = 2; // unsigned
    mus_song* u = load(m);
    ASSERT_NE(u, nullptr);
    const mus_instrument& u8 = u->instruments[0];
    ASSERT_EQ(u8.length, 4u);
    // Unsigned 8-bit bytes become signed by subtracting 128: 0→-128, 128→0, 255→127, 127→-1.
    EXPECT_EQ(std::vector<int>(u8.data, u8.data + 4), (std::vector<int>{-128, 0, 127, -1}));
    const mus_instrument& u16 = u->instruments[1];
    ASSERT_EQ(u16.length, 3u);
    // 16-bit samples keep only their high byte, less 128: 0x8034→0, 0x00FF→-128, 0x7F00→-1.
    EXPECT_EQ(std::vector<int>(u16.data, u16.data + 3), (std::vector<int>{0, -128, -1}));
    // Type 2 gets no data and default volume and C4 speed, not the header's 10 and 1000.
    const mus_instrument& silent = u->instruments[2];
    EXPECT_EQ(silent.data, nullptr);
    EXPECT_EQ(silent.volume, 128);
    EXPECT_EQ(silent.c4speed, 8363u);

    m.sample_format = 1; // signed
    mus_song* s = load(m);
    ASSERT_NE(s, nullptr);
    // Signed bytes are used as they are: 128 reads as -128, 255 as -1.
    EXPECT_EQ(std::vector<int>(s->instruments[0].data, s->instruments[0].data + 4),
              (std::vector<int>{0, -128, -1, 127}));
    EXPECT_EQ(std::vector<int>(s->instruments[1].data, s->instruments[1].data + 3),
              (std::vector<int>{-128, 0, 127}));
    EXPECT_EQ(s->instruments[0].volume, 128); // 64 doubled
}

TEST_F(Loader, SettingsFollowTheTrackerVersion) {
    struct Case {
        uint16_t version, flags;
        int mode;
        int behaviour, fast;
        uint32_t low, high;
    } cases[] = {
        {0x1300, 0, 2, 1, 1, 110848, 57267712},  {0x1301, 0, 0, 1, 0, 111360, 57265920},
        {0x1310, 64, 2, 2, 1, 110848, 57267712}, {0x13FF, 0, 1, 2, 0, 110848, 57267712},
        {0x1400, 0, 2, 3, 0, 0, 0xFFFFFFFFu},    {0x1400, 16, 2, 3, 0, 1068288, 8088576},
    };
    for (const Case& c : cases) {
        s3m::Module m;
        m.version = c.version;
        m.flags = c.flags;
        mus_song* s = load(m, c.mode);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(c.version);
        EXPECT_EQ(s->behaviour, c.behaviour);
        EXPECT_EQ(s->fast_slides, c.fast);
        EXPECT_EQ(s->pitch_min, c.low);
        EXPECT_EQ(s->pitch_max, c.high);
        // Speed 6 is held as 36 and tempo 125 as tick length 4800000; global volume 64 doubles to
        // 128.
        EXPECT_EQ(s->speed, 36u);
        EXPECT_EQ(s->tick_length, 4800000u);
        EXPECT_EQ(s->global_volume, 128);
        // Master 0xFF splits into stereo (bit 7) and volume 0xFF & 0x7F = 127.
        EXPECT_EQ(s->master_volume, 127);
        EXPECT_EQ(s->stereo, 1);
    }
    s3m::Module odd;
    odd.speed = 0;
    odd.tempo = 20;
    odd.master = 0x30;
    mus_song* s = load(odd);
    EXPECT_EQ(s->speed, 36u);            // speed 0 plays at 6
    EXPECT_EQ(s->tick_length, 4800000u); // tempo below 32 plays at 125
    // Master 0x30 has bit 7 clear, so the song is mono and keeps volume 0x30.
    EXPECT_EQ(s->stereo, 0);
    EXPECT_EQ(s->master_volume, 0x30);
}

TEST_F(Loader, ChannelMapAndDefaultPans) {
    s3m::Module m;
    std::memset(m.channels, 0xFF, 32);
    m.channels[0] = 0;    // left 0
    m.channels[1] = 8;    // right 0
    m.channels[2] = 0;    // also left 0: merged into engine channel 0
    m.channels[3] = 0x81; // switched off
    m.channels[4] = 31;   // type 31 is never heard
    m.samples.push_back(s3m::loop_sample());
    for (int c = 0; c < 5; c++)
        m.patterns[0].push_back({0, c, 0x40, 1});

    // In mode 2 a channel byte is its engine channel: type 0 starts at pan 24, type 8 at 96, and
    // unused channel 16 at the centre 64. Engine channel 1 gets no events because no S3M channel
    // has type 1.
    mus_song* s = load(m, 2);
    EXPECT_EQ(s->chan_pan[0], 24);
    EXPECT_EQ(s->chan_pan[8], 96);
    EXPECT_EQ(s->chan_pan[16], 64);
    EXPECT_EQ(s->patterns[0].count[0], 2); // two notes on one engine channel
    EXPECT_EQ(s->patterns[0].count[8], 1);
    for (int c : {1, 3, 31})
        EXPECT_EQ(s->patterns[0].count[c], 0) << c;

    // Mode 0 puts the left and right defaults at the extremes 0 and 128.
    mus_song* s0 = load(m, 0);
    EXPECT_EQ(s0->chan_pan[0], 0);
    EXPECT_EQ(s0->chan_pan[8], 128);

    m.version = 0x1320;
    m.pans.assign(32, 0);
    // A pan byte with bit 5 set gives its low nibble × 8: 5 × 8 = 40.
    m.pans[0] = 0x20 | 5; // channel 0: pan 40
    m.pans[1] = 0x0F;     // bit 5 clear: default stays
    mus_song* p = load(m, 2);
    EXPECT_EQ(p->chan_pan[0], 40);
    EXPECT_EQ(p->chan_pan[8], 96);
    m.version = 0x131F; // pans not read at or below 0x131F
    EXPECT_EQ(load(m, 2)->chan_pan[0], 24);

    // Class 3 (0x1400) maps S3M channel c to engine channel c at pan 64. A switched-off channel
    // still gets its events and is only marked in chan_off.
    m.version = 0x1400;
    mus_song* c3 = load(m, 2);
    for (int c : {0, 1, 2, 4}) {
        EXPECT_EQ(c3->patterns[0].count[c], 1) << c;
        EXPECT_EQ(c3->chan_pan[c], 64);
        EXPECT_EQ(c3->chan_off[c], 0);
    }
    EXPECT_EQ(c3->chan_off[3], 1);
}

TEST_F(Loader, OrdersKeepMarkersAndEnds) {
    s3m::Module m;
    m.orders = {0, 254, 1, 255, 7};
    mus_song* s = load(m);
    ASSERT_EQ(s->order_count, 5);
    // 254 becomes the marker -2 and 255 the end -1, both kept in place, and entries after an end
    // are kept too.
    EXPECT_EQ(std::vector<int>(s->orders, s->orders + 5), (std::vector<int>{0, -2, 1, -1, 7}));
}

TEST_F(Loader, RefusesAHeaderOutsideTheImageAndClipsTheRest) {
    s3m::Module m;
    s3m::Sample big = s3m::loop_sample(64);
    big.length = 1000; // more than the bytes present
    big.loop_end = 5000;
    m.samples = {big};
    m.patterns = {{{0, 0, 0x40, 1}}};
    std::vector<uint8_t> img = s3m::build(m);
    // 0x5F bytes is one short of the 0x60-byte header, so the load is refused.
    EXPECT_EQ(mus_load_s3m(img.data(), 0x5F, 2, pool), nullptr);
    EXPECT_EQ(mus_load_s3m(nullptr, 100, 2, pool), nullptr);

    mus_song* s = keep(mus_load_s3m(img.data(), img.size(), 2, pool));
    ASSERT_NE(s, nullptr);
    // The sample is cut to the bytes left in the file, the loop end to the sample.
    const size_t ins_ptr = 0x60 + m.orders.size();
    // Pointers count 16-byte paragraphs, so the little-endian word is multiplied by 16.
    const size_t h = (img[ins_ptr] | img[ins_ptr + 1] << 8) * 16;
    // The data pointer has 24 bits: the high byte is at header offset 13 and the low word at
    // 14..15.
    const size_t data = ((img[h + 13] << 16) | img[h + 14] | img[h + 15] << 8) * 16;
    EXPECT_EQ(s->instruments[0].length, img.size() - data);
    EXPECT_EQ(s->instruments[0].loop_end, img.size() - data);

    // Pointers aimed past the end: the instrument is silent, the pattern empty.
    std::vector<uint8_t> bad = img;
    // With one sample, ins_ptr+2 is the first pattern pointer, so both pointers become 0xFFFF
    // paragraphs, past the end.
    bad[ins_ptr] = 0xFF;
    bad[ins_ptr + 1] = 0xFF;
    bad[ins_ptr + 2] = 0xFF;
    bad[ins_ptr + 3] = 0xFF;
    mus_song* b = keep(mus_load_s3m(bad.data(), bad.size(), 2, pool));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->instruments[0].data, nullptr);
    EXPECT_EQ(b->patterns[0].block, nullptr);

    // Counts larger than the file: only the entries present are kept.
    std::vector<uint8_t> counts(img.begin(), img.begin() + 0x62);
    // The copy ends two bytes after the header. Orders claim 0xFFFF and the other counts 0x00FF,
    // yet only two order bytes exist and no pointers do.
    counts[0x20] = 0xFF;
    counts[0x21] = 0xFF;
    counts[0x22] = 0xFF;
    counts[0x24] = 0xFF;
    mus_song* c = keep(mus_load_s3m(counts.data(), counts.size(), 2, pool));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->order_count, 2);
    EXPECT_EQ(c->instrument_count, 0);
    EXPECT_EQ(c->pattern_count, 0);
}

// Damaged copies of a module load without reading outside the image (the
// sanitizer build catches stray reads) and free every block they take.
TEST_F(Loader, SurvivesDamagedImages) {
    s3m::Module m;
    m.samples = {s3m::loop_sample(100), s3m::loop_sample(50)};
    m.samples[1].is16 = true;
    m.orders = {0, 1, 254, 255};
    m.patterns = {{{0, 0, 0x40, 1, 40, 'D', 3}, {3, 1, 0x52, 2, s3m::kNone, 'S', 0xB2}},
                  {{0, 2, 0x40, 1, 10, 'C', 0}}};
    const std::vector<uint8_t> img = s3m::build(m);
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; round++) {
        std::vector<uint8_t> d = img;
        // A fixed seed makes the 2000 rounds repeat exactly. Each round writes 1 to 8 random bytes
        // and then cuts the image to a length from 0x60 up to its full size.
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; e++)
            d[rng() % d.size()] = static_cast<uint8_t>(rng());
        d.resize(0x60 + rng() % (d.size() - 0x5F));
        mus_song* s = mus_load_s3m(d.data(), d.size(), 2, pool);
        ASSERT_NE(s, nullptr);
        // Each song is released at once, so TearDown's destroy check also catches leaks from
        // damaged loads.
        mus_release_song(s, pool);
    }
}

TEST_F(Loader, LoadsEveryCorpusModule) {
    const std::filesystem::path dir = std::filesystem::path(KWENDO_CORPUS_DIR) / "s3m";
    // The corpus is optional, but once the directory exists at least one .s3m must be found.
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".s3m") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        mus_song* s = keep(mus_load_s3m(img.data(), img.size(), 2, pool));
        EXPECT_NE(s, nullptr) << entry.path();
        n++;
    }
    EXPECT_GT(n, 0);
}

} // namespace
