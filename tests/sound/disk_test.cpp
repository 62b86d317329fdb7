// End to end through the SDL disk audio driver, which writes what the device
// callback produces to a file: music started through the sound module and
// refilled by a 10 ms timer is exactly what the music engine renders for the
// same song, and an effect played mid-song is added on top, starting at the
// callback after the call. Also measures how long an effect takes to reach
// the device buffer.
#include "music/mus_engine.h"
#include "music/s3m_build.h"
#include "platform/plat_timer.h"
#include "sound_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <thread>

using namespace sndtest;

namespace {

std::vector<uint8_t> song_image() {
    s3m::Module m;
    m.samples.push_back(s3m::loop_sample(64, 48));
    for (int row = 0; row < 64; row += 4)
        m.patterns[0].push_back({row, row % 8 ? 1 : 0, 0x40 + (row / 4) % 12, 1, 40, 0, 0});
    return s3m::build(m);
}

std::vector<int16_t> reference(const std::vector<uint8_t>& image, size_t frames) {
    mus_pool* pool = mus_pool_create();
    mus_set_callbacks(nullptr, nullptr, nullptr, 0, 0, 0, 0);
    mus_init(16, 1, 1, 0, 0, 8, 360);
    mus_song* song = mus_load_s3m(image.data(), image.size(), 2, pool);
    mus_set_song(0, song);
    mus_select_song(0);
    mus_start();
    mus_set_params(0x10000, 44100, 2 + 17 + 4, 3, 0, 0, 256, 128); // volume 50
    std::vector<int16_t> out(frames * 2);
    mus_render(out.data(), out.size() * 2);
    mus_free_song(0, pool);
    mus_shutdown();
    mus_pool_destroy(pool);
    return out;
}

TEST_F(SoundTest, DiskOutputIsTheEnginesMusicPlusTheEffect) {
    const std::string raw = (dir_.path() / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const std::vector<uint8_t> image = song_image();
    kwtest::write_file("song.s3m", std::string(image.begin(), image.end()));
    Wav w;
    w.bits = 16;
    w.data.clear();
    for (int i = 0; i < 4410; i++) // 0.2 s of a steady 4000
        put16(w.data, 4000);
    kwtest::write_file("fx.wav", sndtest::wav_image(w));
    kwtest::write_file("user.ini", "[Sound]\r\nMusicVolume=50\r\nSoundVolume=100\r\n");

    ASSERT_EQ(wt_snd_start(&cfg), 1);
    mus_song* song = wt_snd_music_load("song.s3m");
    ASSERT_NE(song, nullptr);
    wt_snd_effect* fx = wt_snd_effect_new("fx.wav");
    ASSERT_NE(fx, nullptr);
    const int timer = plat_timer_start(
        10, [](void* s) { wt_snd_music_refill(static_cast<mus_song*>(s)); }, song);
    ASSERT_GT(timer, 0);
    // Waits by the frames the device has taken, not by the clock: a loaded
    // machine slows the disk driver down.
    auto wait_frames = [](uint64_t target) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (plat_audio_frames_delivered() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    wait_frames(plat_audio_frames_delivered() + 44100 / 5);
    wt_snd_music_start(song);
    wait_frames(plat_audio_frames_delivered() + 44100 * 6 / 5);

    const uint64_t delivered = plat_audio_frames_delivered();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(wt_snd_effect_play(fx, 0), 1);
    while (plat_audio_effect_frames_mixed(fx->buffer) == 0 &&
           std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double latency_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("effect latency %.1f ms (play call to first sample in the device buffer)\n", latency_ms);
    wait_frames(delivered + 44100 / 2);
    plat_timer_stop(timer);
    wt_snd_effect_free(fx);
    wt_snd_stop();

    const std::string bytes = kwtest::read_file(raw);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    ASSERT_GT(out.size(), 44100u * 3 / 2 * 2);
    const std::vector<int16_t> ref = reference(image, out.size() / 2);

    // Align on the first sound: before the start the stream plays silence.
    auto first_sound = [](const std::vector<int16_t>& v) {
        size_t i = 0;
        while (i < v.size() && v[i] == 0)
            i++;
        return i / 2;
    };
    int peak = 0;
    for (int16_t v : ref)
        peak = std::max(peak, std::abs(int(v)));
    ASSERT_LT(peak, 32767 - 4000) << "the effect must not saturate, or the difference would not show it";
    const size_t r0 = first_sound(ref), o0 = first_sound(out);
    ASSERT_LT(r0, 4410u);
    ASSERT_GE(o0, r0);
    const size_t start = o0 - r0;                  // frame of the music's start in the output
    const size_t frames = std::min<size_t>(out.size() / 2 - start, 2 * 44100);
    size_t effect_at = 0, effect_frames = 0, other = 0;
    for (size_t f = 0; f < frames; f++) {
        for (int c = 0; c < 2; c++) {
            const int diff = out[2 * (start + f) + c] - ref[2 * f + c];
            if (diff == 4000) {
                if (!effect_frames && c == 0) effect_at = start + f;
                effect_frames += c == 0;
            } else if (diff != 0) {
                if (other < 8)
                    std::printf("frame %zu side %d: output %d engine %d\n", start + f, c,
                                out[2 * (start + f) + c], ref[2 * f + c]);
                other++;
            }
        }
    }
    EXPECT_EQ(other, 0u) << "the output is the engine's music, sample for sample";
    EXPECT_EQ(effect_frames, 8820u) << "0.2 s of the effect at twice its rate";
    EXPECT_GE(effect_at, delivered) << "the effect starts after the call";
    EXPECT_LT(effect_at - delivered, 44100u / 2);
}

} // namespace
