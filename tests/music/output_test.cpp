#include "engine_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

using Output = MusicEngine;

TEST_F(Output, ConversionsClipAndEncode) {
    struct Case {
        uint8_t format;
        int32_t l, r;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0x13, 0x900000, -0x900000, {0xFF, 0x7F, 0x00, 0x80}}, // 16-bit signed stereo clips
        {0x13, 0x123456, 0, {0x34, 0x12, 0, 0}},
        {0x03, 0x900000, 0, {0xFF, 0xFF, 0x00, 0x80}}, // unsigned adds 0x8000
        {0x33, 0x123456, 0, {0x12, 0x34, 0, 0}},       // byte-swapped
        {0x53, 0x100, 0x200, {2, 0, 1, 0}},            // right first
        {0x12, 0x900000, -0x900000, {127, 0x80}},      // 8-bit stereo
        {0x12, 0x7FFFFF, 0x10000, {127, 1}},
        {0x02, 0x900000, 0, {255, 128}},
        {0x11, 0x400000, 0x400000, {0x00, 0x40}}, // mono: (L + R) >> 9
        {0x11, 0x7FFFFFFF, 0x7FFFFFFF, {0xFF, 0x7F}},
        {0x11, -0x7FFFFFFF, -0x7FFFFFFF, {0x00, 0x80}},
        {0x01, 0x400000, 0x400000, {0x00, 0xC0}},
        {0x31, 0x400000, 0x400000, {0x40, 0x00}},
        {0x10, 0x400000, 0x400000, {64}}, // mono 8-bit: m >> 8
        {0x00, 0x400000, 0x400000, {192}},
        {0x00, 0, 0, {128}},
    };
    for (const Case& c : cases) {
        // Several frames, so the wide loops and their tails both run.
        std::vector<int32_t> mix;
        for (int i = 0; i < 11; i++) {
            mix.push_back(c.l);
            mix.push_back(c.r);
        }
        std::vector<uint8_t> out(11 * c.bytes.size(), 0xEE);
        mus_convert(mix.data(), out.data(), 11, c.format);
        for (int i = 0; i < 11; i++)
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + i * c.bytes.size(),
                                           out.begin() + (i + 1) * c.bytes.size()),
                      c.bytes)
                << std::hex << int(c.format) << " " << c.l << " frame " << i;
    }
}

TEST_F(Output, SilenceWithoutASongFillsTheWholeBuffer) {
    for (uint8_t format : {0x00, 0x01, 0x03, 0x13, 0x21}) {
        mus_set_params(-1, 0xFFFF, format, 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
        std::vector<uint8_t> out(101, 0xEE); // not a whole number of frames
        mus_render(out.data(), out.size());
        for (size_t i = 0; i < out.size(); i++) {
            uint8_t want = 0;
            if (!(format & 1))
                want = 128;
            else if (!(format & 0x10))
                want = ((i & 1) == ((format & 0x20) ? 0u : 1u)) ? 0x80 : 0;
            ASSERT_EQ(out[i], want) << std::hex << int(format) << " byte " << i;
        }
    }
}

TEST_F(Output, SubTicksRunAtTheTempo) {
    // Tempo 125 at 44100 Hz: 300 sub-ticks per 44100 frames, whatever the call sizes.
    for (size_t call : {size_t{4}, size_t{176400}, size_t{1764}}) {
        play(one_note(), 0x13);
        std::vector<uint8_t> out(call);
        for (size_t done = 0; done < 176400; done += call)
            mus_render(out.data(), call);
        EXPECT_EQ(E().seq.subticks, 300u) << call;
        mus_stop();
        mus_free_song(0, pool);
    }
    // Four bytes of 16-bit stereo are one frame; one byte of 8-bit mono too.
    for (uint8_t format : {0x13, 0x00}) {
        play(one_note(), format);
        uint8_t b[4];
        mus_render(b, format == 0x13 ? 4 : 1);
        EXPECT_EQ(E().frames_left >> 16, 351) << int(format); // 352.8 frames per 8 ms, one used
        mus_stop();
        mus_free_song(0, pool);
    }
}

TEST_F(Output, RowOfSpeedSixAtTempo125Lasts120ms) {
    play(one_note(), 0x13);
    std::vector<uint8_t> out(5292 * 4);
    mus_render(out.data(), out.size());
    EXPECT_EQ(E().seq.row, 0);
    mus_render(out.data(), 4);
    EXPECT_EQ(E().seq.row, 1);
}

TEST_F(Output, ParametersKeepWhatIsNotChanged) {
    play(one_note(), 0x13, 22050, 3);
    int32_t vol;
    uint16_t rate, order, row, width, balance;
    uint8_t format, flags;
    mus_set_params(0x10000, 0xFFFF, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    mus_get_params(&vol, &rate, &format, &flags, &order, &row, &width, &balance);
    EXPECT_EQ(vol, 0x10000);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(format, 0x13);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(balance, 128);
    mus_set_params(-1, 0xFFFF, 0xFF, 0xFF, 0xFFFF, 5, 0xFFFF, 0xFFFF); // jump to row 5
    mus_get_params(&vol, &rate, &format, &flags, &order, &row, &width, &balance);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(vol, 0x10000);
}

TEST_F(Output, SplitRenderSeparatesTheSides) {
    s3m::Module m = one_note();
    m.version = 0x1320;
    m.samples[0] = s3m::loop_sample(64);
    play(m, 0x13); // type 0: pan 24, louder on the left
    std::vector<int16_t> left(64), right(64);
    mus_render_split(left.data(), right.data(), 128);
    int louder = 0;
    for (int i = 0; i < 64; i++)
        louder += std::abs(left[i]) > std::abs(right[i]);
    EXPECT_EQ(louder, 64);

    mus_set_params(-1, 0xFFFF, 0x11, 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF); // mono
    mus_render_split(left.data(), right.data(), 128);
    EXPECT_EQ(left, right);
}

TEST_F(Output, SlotsAndPoolsOfTheInterface) {
    EXPECT_EQ(mus_select_song(1), 1); // empty slot
    EXPECT_EQ(mus_select_song(99), 1);
    play(one_note());
    EXPECT_EQ(mus_pool_destroy(pool), 0); // the song still holds blocks
    mus_stop();
    EXPECT_EQ(mus_select_song(0), 0); // the song stays in its slot
}

// Song lengths with the game's call sequence: rendering frame by frame with
// repeat off until the looped flag shows.
double length_seconds(const std::vector<uint8_t>& img, mus_pool* pool, double limit) {
    mus_song* s = mus_load_s3m(img.data(), img.size(), 2, pool);
    if (!s) return -1;
    mus_set_song(0, s);
    mus_select_song(0);
    mus_start();
    mus_set_params(0x20000, 44100, 0x17, MUS_PLAY, 0xFFFF, 0xFFFF, 256, 128);
    uint8_t buf[4];
    uint8_t flags = 0;
    long frames = 0;
    const long max = static_cast<long>(limit * 44100);
    for (; frames < max; frames++) {
        mus_render(buf, 4);
        mus_get_params(nullptr, nullptr, nullptr, &flags, nullptr, nullptr, nullptr, nullptr);
        if (flags & MUS_LOOPED) break;
    }
    mus_stop();
    mus_free_song(0, pool);
    return (flags & MUS_LOOPED) ? frames / 44100.0 : -1;
}

TEST_F(Output, CorpusSongLengthsAgreeWithTheSecondReader) {
    const std::filesystem::path dir = std::filesystem::path(KWENDO_CORPUS_DIR) / "s3m";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus";
    struct Case {
        const char* file;
        double reference; // second reader
        double engine; // where the behaviour class rules differ; 0 = the reference, < 0 never loops
    } cases[] = {
        {"AmigaLimits.s3m", 7.680, 0},
        {"FreqLimits.s3m", 7.680, 0},
        {"OxxMemory.s3m", 17.448, 0},
        {"ParamMemory.s3m", 17.583, 0},
        {"PatternDelays.s3m", 6.620, 0},
        {"VibratoTypeChange.s3m", 4.350, 0},
        {"mm2flash.s3m", 53.312, 0},
        // Class 1 keeps one pattern loop for the whole song and loops an SBx
        // met before any SB0 on its own row.
        {"pattern_loop_st301.s3m", 25.457, 18.800},
        // Class 1: the loops of rows 1 (SB2) and 5 (SB1) share the one loop
        // counter and restart each other without end.
        {"pattern_loop_st321.s3m", 7.884, -1},
        {"s3m_sample_porta.s3m", 7.680, 0},
        {"stereo.s3m", 5.765, 0},
    };
    for (const Case& c : cases) {
        std::ifstream in(dir / c.file, std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        const double want = c.engine ? c.engine : c.reference;
        const double got = length_seconds(img, pool, want > 0 ? want * 1.1 : 120);
        if (want < 0)
            EXPECT_LT(got, 0) << c.file;
        else
            EXPECT_NEAR(got, want, want * 0.01) << c.file;
    }
}

} // namespace
