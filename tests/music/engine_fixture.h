// Fixture for music engine tests: configures the engine with the game's
// parameters and plays modules built in memory.
#pragma once

#include "music/mus_engine.h"
#include "music/mus_internal.h"
#include "s3m_build.h"

#include <gtest/gtest.h>

#include <vector>

class MusicEngine : public testing::Test {
  protected:
    mus_pool* pool = nullptr;
    mus_song* song = nullptr;

    static uint32_t random_value() { return 0x12345; }

    void SetUp() override {
        pool = mus_pool_create();
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(mus_set_callbacks(nullptr, nullptr, random_value, 0, 0, 0, 0), 0);
        ASSERT_EQ(mus_init(16, 1, 1, 0, 0, 8, 360), 1);
    }
    void TearDown() override {
        mus_stop();
        mus_free_song(0, pool);
        EXPECT_EQ(mus_shutdown(), 1);
        EXPECT_EQ(mus_pool_destroy(pool), 1);
    }

    // Loads, selects and starts a module; flags 3 plays with repeat.
    void play(const s3m::Module& m, uint8_t format = 0x17, uint16_t rate = 44100, uint8_t flags = 3,
              int load_mode = 2) {
        std::vector<uint8_t> img = s3m::build(m);
        song = mus_load_s3m(img.data(), img.size(), load_mode, pool);
        ASSERT_NE(song, nullptr);
        mus_set_song(0, song);
        ASSERT_EQ(mus_select_song(0), 0);
        mus_start();
        mus_set_params(0x20000, rate, format, flags, 0xFFFF, 0xFFFF, 256, 128);
    }

    MusEngine& E() { return mus_engine(); }
    MusChannel& ch(int c) { return mus_engine().channels[c]; }
    MusVoice* voice(int c) { return mus_engine().channels[c].voice; }

    // Runs whole ticks of the sequencer (six sub-ticks each).
    void ticks(int n) {
        for (int i = 0; i < 6 * n; i++)
            mus_seq_subtick();
    }
    // Volume of channel c's voice after the given number of ticks.
    int volume_after(int c, int n) {
        ticks(n);
        return voice(c) ? voice(c)->note_volume : -1;
    }
};

// One channel playing C-4 of instrument 1 on row 0 with the given effect.
inline s3m::Module one_note(char effect = 0, int param = 0, int volume = 32,
                            uint16_t version = 0x1320) {
    s3m::Module m;
    m.version = version;
    m.samples.push_back(s3m::loop_sample());
    m.patterns[0].push_back({0, 0, 0x40, 1, volume, effect, param});
    return m;
}
