#include "engine_fixture.h"

namespace {

using Mixer = MusicEngine;

// A module whose channel 0 plays note (raw byte) of a sample; class 3 keeps
// channel 0 at the centre pan.
s3m::Module note_of(std::vector<uint8_t> data, uint32_t c4, int note = 0x40, bool loop = false) {
    s3m::Module m;
    m.version = 0x1400;
    s3m::Sample s;
    s.data = std::move(data);
    s.c4speed = c4;
    s.loop = loop;
    s.loop_end = static_cast<uint32_t>(s.data.size());
    m.samples = {s};
    m.patterns[0] = {{0, 0, note, 1, 64}};
    return m;
}

std::vector<int16_t> render16(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    mus_render(out.data(), out.size() * 2);
    return out;
}

TEST_F(Mixer, StepFollowsNoteAndRate) {
    struct Case {
        uint32_t c4;
        int note;
        uint16_t rate;
        uint32_t step;
    } cases[] = {
        {22050, 0x40, 22050, 0x10000}, // note 60 at its own C4 speed
        {22050, 0x50, 44100, 0x10000}, // one octave up at twice the rate
        {22050, 0x40, 44100, 0x8000},
        {8363, 0x40, 8363, 0x10000},
    };
    for (const Case& c : cases) {
        play(note_of(std::vector<uint8_t>(64, 10), c.c4, c.note, true), 0x17, c.rate);
        render16(10);
        ASSERT_NE(voice(0), nullptr);
        EXPECT_EQ(voice(0)->step, c.step) << c.c4 << " " << c.note << " " << c.rate;
        EXPECT_EQ(voice(0)->loop_kind,
                  c.step >= 0x10000 ? 0 : 1); // a step of 1.0 never interpolates
        mus_stop();
        mus_free_song(0, pool);
    }
}

// Step 0.5 over the samples 0, 100, 100 at full gain: each side gets half of
// the total gain 65024, so a mixed value is 32512 × the sample value.
TEST_F(Mixer, ResamplingLoopsOnTheSampleSequence) {
    struct Case {
        uint8_t interp;
        std::vector<double> values;
    } cases[] = {
        {0, {0, 0, 100, 100, 100, 100}},
        {4, {0, 0, 0, 50, 100, 100}},
        {8, {0, 0, 0, 12.5, 100, 137.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interp);
        play(note_of({0, 100, 100}, 22050), static_cast<uint8_t>(0x13 | c.interp));
        render16(6);
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(E().mix[2 * i], static_cast<int32_t>(32512 * c.values[i])) << i;
            EXPECT_EQ(E().mix[2 * i + 1], E().mix[2 * i]);
        }
        // The data ends: the last value fades toward zero by 100000 a frame.
        const int32_t last = E().mix[10];
        render16(90);
        const int frames = (last + 99999) / 100000;
        for (int i = 0; i < 40; i++)
            EXPECT_EQ(E().mix[2 * i], std::max(0, last - 100000 * (i + 1))) << i;
        EXPECT_LE(frames, 84);
        EXPECT_EQ(voice(0), nullptr);
        EXPECT_EQ(E().voices[0].flags, MUS_VOICE_FREE);
        mus_stop();
        mus_free_song(0, pool);
    }
}

TEST_F(Mixer, GainChangesRampOverAboutOnePointFourMilliseconds) {
    play(note_of(std::vector<uint8_t>(64, 100), 44100, 0x40, true), 0x13);
    std::vector<int16_t> first = render16(4);
    EXPECT_EQ(first[0], (32512 * 100) >> 8); // a new voice starts at its gains
    mus_voice_set_volume(voice(0), 64);      // half the volume: gains 16256
    std::vector<int16_t> out = render16(80);
    const int inc = (16256 - 32512) / (44100 / 735);
    for (int i = 0; i < 80; i++) {
        const int gain = std::max(16256, 32512 + inc * (i + 1));
        EXPECT_EQ(out[2 * i], (gain * 100) >> 8) << i;
    }
}

TEST_F(Mixer, PanSplitsTheTotalGain) {
    struct Case {
        int master, type; // type 0 starts at pan 24 in load mode 2
        int32_t left, right;
    } cases[] = {
        {0xFF, 0, 65024 - 12192, 12192},
        {0x7F, 0, 32512, 32512},         // mono: half on each side, whatever the pan
        {0xFF, 8, 16256, 65024 - 16256}, // type 8 starts at pan 96
    };
    for (const Case& c : cases) {
        s3m::Module m = note_of(std::vector<uint8_t>(64, 1), 8363, 0x40, true);
        m.version = 0x1320;
        m.master = c.master;
        m.channels[0] = static_cast<uint8_t>(c.type);
        play(m);
        render16(4);
        const int ec = c.type; // engine channel = type
        ASSERT_NE(voice(ec), nullptr);
        EXPECT_EQ(voice(ec)->target_l, c.left);
        EXPECT_EQ(voice(ec)->target_r, c.right);
        mus_stop();
        mus_free_song(0, pool);
    }
    // Centre pan in a stereo song.
    play(note_of(std::vector<uint8_t>(64, 1), 8363, 0x40, true));
    render16(4);
    EXPECT_EQ(voice(0)->target_l, 32512);
    EXPECT_EQ(voice(0)->target_r, 32512);
}

TEST_F(Mixer, SeventeenthNoteStealsTheQuietestVoice) {
    s3m::Module m = note_of(std::vector<uint8_t>(64, 1), 8363, 0x40, true);
    m.patterns[0].clear();
    for (int c = 0; c < 17; c++) {
        m.channels[c] = static_cast<uint8_t>(c);
        m.patterns[0].push_back({0, c, 0x40, 1, c == 5 ? 10 : 40 + c});
    }
    play(m);
    ticks(1);
    EXPECT_EQ(voice(5), nullptr);
    ASSERT_NE(voice(16), nullptr);
    for (int c = 0; c < 16; c++)
        if (c != 5) {
            EXPECT_NE(voice(c), nullptr) << c;
        }
}

TEST_F(Mixer, SwitchedOffChannelAdvancesSilently) {
    s3m::Module m = note_of(std::vector<uint8_t>(1000, 100), 44100);
    m.channels[0] = 0x80; // class 3: channel 0 marked off
    m.patterns[0] = {{0, 0, 0x40, 1, 64}};
    play(m, 0x13);
    std::vector<int16_t> out = render16(100);
    for (int16_t s : out)
        ASSERT_EQ(s, 0);
    ASSERT_NE(voice(0), nullptr);
    EXPECT_EQ(voice(0)->pos, 100u);
}

TEST_F(Mixer, HostVoicesPlayWithoutASong) {
    static const int8_t data[8] = {50, 50, 50, 50, 50, 50, 50, 50};
    int number = -1;
    ASSERT_EQ(mus_play_sample(data, 44100, 128, 64, 0, 0, 8, &number), 1);
    EXPECT_GE(number, 0);
    std::vector<int16_t> out = render16(30);
    // Host gains: T = 128 × 256, right = T × 64 >> 7.
    EXPECT_EQ(out[0], (16384 * 50) >> 8);
    EXPECT_EQ(out[1], (16384 * 50) >> 8);
    EXPECT_EQ(E().voices[number].flags & MUS_VOICE_HOST,
              0); // ended after its eight samples and freed
}

} // namespace

namespace {

// The wide loops must give exactly what the plain loops give, for every
// interpolation setting, over loops, ramps, slides and stolen voices.
TEST_F(Mixer, WideLoopsMatchThePlainLoops) {
    s3m::Module m;
    m.version = 0x1320;
    for (int i = 0; i < 3; i++) {
        s3m::Sample s;
        uint32_t x = 12345 + i;
        for (int k = 0; k < 700 + 300 * i; k++) {
            x = x * 1103515245u + 12345u;
            s.data.push_back(static_cast<uint8_t>(x >> 24));
        }
        s.loop = i != 1;
        s.loop_start = 50;
        s.loop_end = static_cast<uint32_t>(s.data.size());
        s.c4speed = 8363 * (i + 1);
        m.samples.push_back(s);
    }
    for (int row = 0; row < 64; row += 2)
        for (int c = 0; c < 10; c++)
            m.patterns[0].push_back({row, c, ((2 + (row + c) % 5) << 4) | ((row * 7 + c) % 12),
                                     1 + (c + row) % 3, 10 + (row * 3 + c * 5) % 55,
                                     c % 3 ? 'H' : 'D', c % 3 ? 0x46 : 0x03});
    for (uint8_t interp : {0, 4, 8}) {
        std::vector<int16_t> out[2];
        for (int wide : {0, 1}) {
            const int old = mus_mix_use_wide_loops(wide);
            play(m, static_cast<uint8_t>(0x13 | interp));
            out[wide] = render16(3 * 44100);
            mus_mix_use_wide_loops(old);
            mus_stop();
            mus_free_song(0, pool);
        }
        EXPECT_TRUE(out[0] == out[1]) << "interpolation " << int(interp);
    }
}

} // namespace
