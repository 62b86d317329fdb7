// Fixture of the sound tests: the toolkit started in a temporary folder, the
// audio driver chosen by the test, WAV images built in memory.
#pragma once

#include "platform/plat_audio.h"
#include "sound/wt_snd.h"
#include "toolkit/toolkit_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace sndtest {

// A RIFF WAVE image: a format chunk of fmt_size bytes (16 or more), optional
// chunks between it and the data chunk, and a data chunk whose size field may
// differ from the bytes that follow.
struct Wav {
    uint16_t tag = 1, channels = 1, bits = 8;
    uint32_t rate = 22050;
    uint32_t fmt_size = 16;
    std::string between; // whole chunks placed after the format chunk
    std::string data = std::string(100, '\x80');
    int64_t data_size = -1; // size field; -1: data.size()
};

inline void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

inline std::string wav_image(const Wav& w) {
    std::string fmt;
    put16(fmt, w.tag);
    put16(fmt, w.channels);
    put32(fmt, w.rate);
    const uint32_t block = w.channels * w.bits / 8;
    put32(fmt, w.rate * block);
    put16(fmt, block);
    put16(fmt, w.bits);
    fmt.resize(w.fmt_size, '\0');
    std::string body = "WAVEfmt ";
    put32(body, w.fmt_size);
    body += fmt + w.between + "data";
    put32(body, static_cast<uint32_t>(w.data_size < 0 ? w.data.size() : w.data_size));
    body += w.data;
    std::string file = "RIFF";
    put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

// Records the Sound menu's checks and its enabled state.
inline std::map<int, int>& checks() {
    static std::map<int, int> c;
    return c;
}
inline int& menu_enabled() {
    static int e = -1;
    return e;
}
inline void record_check(int command, int on) {
    checks()[command] = on;
}
inline void record_enable(int, int on) {
    menu_enabled() = on;
}
inline const wt_snd_menu_ops kMenuOps = {record_check, record_enable};

class SoundTest : public kwtest::ToolkitTest {
  protected:
    void SetUp() override {
        kwtest::ToolkitTest::SetUp();
        ASSERT_EQ(start_io(nullptr, "user.ini"), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        checks().clear();
        menu_enabled() = -1;
        wt_snd_set_menu_ops(&kMenuOps);
        cfg.alerts = 0;
        cfg.active_cell = &active;
        cfg.music_cell = &music;
        cfg.effects_cell = &effects;
        cfg.music_volume_cell = &music_volume;
        cfg.effects_volume_cell = &effects_volume;
        cfg.quality_cell = &quality;
        cfg.sound_menu = 2;
        cfg.quality_pos = 3;
    }
    void TearDown() override {
        wt_snd_stop();
        wt_snd_set_menu_ops(nullptr);
        plat_audio_set_rate_filter(nullptr);
        kwtest::ToolkitTest::TearDown();
    }

    std::atomic<int> active{0}, music{1};
    int effects = 1, music_volume = 75, effects_volume = 75, quality = 4;
    wt_snd_config cfg{};
};

} // namespace sndtest
