// The device callback's mix, read back through the disk audio driver: the
// stream plays from its position and wraps, a stopped stream adds silence,
// effects are added at their gain, resampled to the output rate, and the sum
// saturates instead of wrapping around.
#include "platform/plat_audio.h"
#include "toolkit/toolkit_fixture.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class AudioMix : public kwtest::ToolkitTest {
  protected:
    void TearDown() override {
        plat_audio_close();
        kwtest::ToolkitTest::TearDown();
    }
    // Opens the disk device, runs `setup` under the device lock, lets the
    // callback deliver at least `frames` frames more and returns the file's
    // samples from the first sound on. The stream holds 1000 frames.
    template <typename Setup> std::vector<int16_t> run(int rate, int channels, uint32_t frames, Setup setup) {
        const std::string raw = (dir_.path() / "mix.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1); // as fast as it can: nothing here is timed
        EXPECT_EQ(plat_audio_open(rate, channels, 16, 2 * static_cast<uint32_t>(channels) * 1000), 1);
        plat_audio_lock();
        setup();
        const uint64_t from = plat_audio_frames_delivered();
        plat_audio_unlock();
        while (plat_audio_frames_delivered() < from + frames)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        plat_audio_close();
        unsetenv("SDL_DISKAUDIODELAY");
        const std::string bytes = kwtest::read_file(raw);
        std::vector<int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        // Before the setup the stream is stopped: the output starts at the
        // first sound (the device may also have written silence while it was
        // starting, which the delivered count does not see).
        total_ = s.size();
        size_t first = 0;
        while (first < s.size() && s[first] == 0)
            first++;
        s.erase(s.begin(), s.begin() + static_cast<long>(first - first % channels));
        return s;
    }
    size_t total_ = 0; // samples in the file
};

std::vector<int16_t> steady(size_t n, int16_t v) {
    return std::vector<int16_t>(n, v);
}

TEST_F(AudioMix, EffectsAddAtTheirGainAndTheSumSaturates) {
    int loud = 0, quiet = 0;
    const std::vector<int16_t> stream = steady(2000, 30000); // 1000 stereo frames
    const std::vector<int16_t> fx = steady(400, 10000);       // 400 mono frames
    const std::vector<int16_t> out = run(8000, 2, 1200, [&] {
        plat_audio_stream_write(0, stream.data(), 4000);
        plat_audio_stream_set_position(0);
        plat_audio_stream_play(1);
        loud = plat_audio_effect_create(fx.data(), 800, 1, 8000, 16);
        quiet = plat_audio_effect_create(fx.data(), 800, 1, 4000, 16); // half rate: twice as long
        plat_audio_effect_set_volume(loud, 0);
        plat_audio_effect_set_volume(quiet, -2000); // a tenth
        plat_audio_effect_play(loud, 0);
        plat_audio_effect_play(quiet, 0);
    });
    ASSERT_GE(out.size(), 2400u);
    // While both play the sum saturates at the top; nothing wraps negative.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2 * 399 + 1], 32767);
    for (int16_t s : out)
        EXPECT_GE(s, 0);
    // After the loud one: the stream plus a tenth of the quiet one (1000 / 65536 rounding).
    EXPECT_EQ(out[2 * 500], 30000 + ((10000 * plat_audio_gain_q16(-2000)) >> 16));
    // After both, and after the wrap at 1000 frames: the stream alone.
    EXPECT_EQ(out[2 * 900], 30000);
    EXPECT_EQ(out[2 * 1100], 30000);
    EXPECT_EQ(plat_audio_effect_playing(loud), 0);
}

TEST_F(AudioMix, StoppedStreamIsSilentAndKeepsItsPosition) {
    std::vector<int16_t> stream(1000);
    for (size_t i = 0; i < stream.size(); i++)
        stream[i] = static_cast<int16_t>(i + 1); // mono frames 1..1000
    uint32_t position = 0;
    const std::vector<int16_t> out = run(8000, 1, 600, [&] {
        plat_audio_stream_write(0, stream.data(), 2000);
        plat_audio_stream_set_position(2 * 700);
        plat_audio_stream_play(0);
        position = plat_audio_stream_position();
    });
    EXPECT_EQ(position, 1400u);
    EXPECT_GE(total_, 600u);
    EXPECT_TRUE(out.empty()) << "every sample is silence";
    // Writing past the end wraps into the start: the two regions of a lock.
    ASSERT_EQ(plat_audio_open(8000, 1, 16, 2000), 1);
    std::vector<int16_t> tail = {7, 8, 9, 10};
    EXPECT_EQ(plat_audio_stream_write(1996, tail.data(), 8), 1);
    EXPECT_EQ(plat_audio_stream_write(0, stream.data(), 2002), 0); // longer than the buffer
    EXPECT_EQ(plat_audio_stream_set_position(2000), 0);
}

} // namespace
