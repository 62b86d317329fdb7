// The sound module: start with and without a device, preferences, switches,
// volumes, quality, the stream refill and effects. The stream is held still
// (stopped, its position set by the test) wherever the refill arithmetic is
// checked, so nothing here depends on how fast the audio thread runs.
#include "music/mus_engine.h"
#include "music/s3m_build.h"
#include "platform/plat_timer.h"
#include "sound_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace sndtest;

namespace {

// A looping one-pattern module with two notes.
std::string song_image() {
    s3m::Module m;
    m.samples.push_back(s3m::loop_sample());
    m.patterns[0].push_back({0, 0, 0x40, 1, 48, 0, 0});
    m.patterns[0].push_back({16, 1, 0x47, 1, 40, 0, 0});
    std::vector<uint8_t> img = s3m::build(m);
    return std::string(img.begin(), img.end());
}

int engine_play_flags() {
    uint8_t f = 0;
    mus_get_params(nullptr, nullptr, nullptr, &f, nullptr, nullptr, nullptr, nullptr);
    return f;
}
int engine_format() {
    uint8_t f = 0;
    mus_get_params(nullptr, nullptr, &f, nullptr, nullptr, nullptr, nullptr, nullptr);
    return f;
}
int32_t engine_volume() {
    int32_t v = 0;
    mus_get_params(&v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return v;
}

// The table checks wt_snd_effect_centibels against fixed pairs: 100 maps to 0, 99 to -100, 75 to
// -1300 and 50 to -2500, while 1 and 0 both give the floor of -5000.
TEST(SoundVolumeScale, EffectVolumeInHundredthsOfADecibel) {
    const struct {
        int volume, centibels;
    } table[] = {{100, 0}, {99, -100}, {75, -1300}, {50, -2500}, {1, -5000}, {0, -5000}};
    for (auto c : table)
        EXPECT_EQ(wt_snd_effect_centibels(c.volume), c.centibels) << c.volume;
    // The device gain is 10^(v/2000), scaled by 65536.
    EXPECT_EQ(plat_audio_gain_q16(0), 65536);
    // Worked values: -2000 gives 10^-1 x 65536 = 6553.6, rounded to 6554; -1300 gives 10^-0.65 x
    // 65536 = 14671.6, rounded to 14672; -10000 gives 0.66, rounded to 1.
    EXPECT_EQ(plat_audio_gain_q16(-2000), 6554);
    EXPECT_EQ(plat_audio_gain_q16(-1300), 14672);
    EXPECT_EQ(plat_audio_gain_q16(-10000), 1);
    EXPECT_EQ(plat_audio_gain_q16(-20000), 1); // clamped to the quietest
}

TEST_F(SoundTest, NoDeviceLeavesEverythingSilentAndHarmless) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(wt_snd_start(&cfg), 0);
    // With no device both volume cells hold -1. A sound that is switched off shows -2 instead, as
    // the later tests check.
    EXPECT_EQ(music_volume, -1);
    EXPECT_EQ(effects_volume, -1);
    ASSERT_FALSE(kwtest::boxes().empty());
    EXPECT_EQ(kwtest::boxes().back().text, "DirectSoundCreate failed");
    EXPECT_EQ(kwtest::boxes().back().caption, "Terminating");
    EXPECT_EQ(menu_enabled(), 0); // stays grayed
    EXPECT_EQ(wt_snd_toggle_music(), 0);
    // Every call below has to be a harmless no-op when there is no device: the volume is not
    // stored, loads return null and a refill renders nothing.
    wt_snd_music_volume(50);
    EXPECT_EQ(music_volume, -1);
    EXPECT_EQ(wt_snd_music_load("x.s3m"), nullptr);
    EXPECT_EQ(wt_snd_effect_new("snd\\a.wav"), nullptr);
    EXPECT_EQ(wt_snd_music_refill(nullptr), 0);
}

TEST_F(SoundTest, PreferencesAreReadAtStartAndWrittenAtStop) {
    kwtest::write_file("user.ini", "[Sound]\r\nDigitalMusic=1\r\nSoundEffects=0\r\nMusicVolume=40\r\n"
                                   "SoundVolume=60\r\nInterpolation=5\r\n");
    ASSERT_EQ(wt_snd_start(&cfg), 1);
    EXPECT_EQ(menu_enabled(), 1);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(effects, 0);
    EXPECT_EQ(music_volume, 40);
    EXPECT_EQ(effects_volume, -2); // effects off
    // Interpolation=5 is not an accepted quality, so start falls back to 0 (low) and checks only
    // the low item of the quality menu.
    EXPECT_EQ(quality, 0);         // 5 is not a quality: low
    EXPECT_EQ(checks()[WT_SND_CMD_QUALITY_LOW], 1);
    EXPECT_EQ(checks()[WT_SND_CMD_QUALITY_MEDIUM], 0);
    EXPECT_EQ(checks()[WT_SND_CMD_EFFECTS], 0);

    // A volume above 100 is clamped to 100, and setting it switches effects back on.
    wt_snd_effects_volume(130); // turns effects on, clamped
    EXPECT_EQ(effects, 1);
    EXPECT_EQ(effects_volume, 100);
    // The toggle returns the new state. While music is off the cell shows -2, yet MusicVolume is
    // still written as 40 at stop.
    EXPECT_EQ(wt_snd_toggle_music(), 0);
    EXPECT_EQ(music_volume, -2);
    wt_snd_quality(8);
    wt_snd_stop();

    const char* ini = wt_io_ini_path();
    const struct {
        const char* key;
        int value;
    } expect[] = {{"DigitalMusic", 0}, {"SoundEffects", 1}, {"MusicVolume", 40},
                  {"SoundVolume", 100}, {"Interpolation", 8}};
    for (auto k : expect) {
        int v = -99;
        EXPECT_GT(wt_io_get_int("Sound", k.key, &v, ini), 0) << k.key;
        EXPECT_EQ(v, k.value) << k.key;
    }
    // A second start reads them back.
    ASSERT_EQ(wt_snd_start(&cfg), 1);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(music_volume, -2);
    EXPECT_EQ(effects_volume, 100);
    EXPECT_EQ(quality, 8);
    wt_snd_music_volume(30); // setting the volume while off turns music on
    EXPECT_EQ(music, 1);
    EXPECT_EQ(music_volume, 30);
}

TEST_F(SoundTest, NoAcceptedRateLeavesRateMaxAtOneHundred) {
    // The filter accepts no output rate, so start falls back to a rate of 100. A part is a tenth
    // of a second of 4-byte frames: 100 x 4 / 10 = 40 bytes, and for 22050 Hz it is 22050 x 4 / 10
    // = 8820 bytes.
    plat_audio_set_rate_filter([](int) { return 0; });
    ASSERT_EQ(wt_snd_start(&cfg), 1);
    EXPECT_EQ(wt_snd_rate_max(), 100);
    EXPECT_EQ(wt_snd_part_bytes(), 40u); // 100 x 4 bytes / 10
    // The filter is installed before the stop, so only the next start consults it.
    plat_audio_set_rate_filter([](int r) { return r == 22050 ? 1 : 0; });
    wt_snd_stop();
    ASSERT_EQ(wt_snd_start(&cfg), 1);
    EXPECT_EQ(wt_snd_rate_max(), 22050);
    EXPECT_EQ(wt_snd_part_bytes(), 8820u);
}

class StreamTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The file is written in lower case with slashes, yet the load below finds it under upper
        // case and backslashes.
        kwtest::write_file("music/song.s3m", song_image());
        // MusicVolume=100 makes the engine volume 0x20000, twice the 0x10000 that 50 gives.
        kwtest::write_file("user.ini", "[Sound]\r\nMusicVolume=100\r\n");
        ASSERT_EQ(wt_snd_start(&cfg), 1);
        song = wt_snd_music_load("MUSIC\\SONG.S3M");
        ASSERT_NE(song, nullptr);
    }
    // Holds the stream at a byte position inside part `part`.
    void hold_at(int part, uint32_t inside = 4) {
        // The stream is stopped first so the position set next stays put. The default offset of 4
        // bytes places it inside the part rather than on its boundary.
        plat_audio_stream_play(0);
        plat_audio_stream_set_position(part * wt_snd_part_bytes() + inside);
    }
    mus_song* song = nullptr;
};

TEST_F(StreamTest, StartRendersTheWholeBufferAndSetsPlayingLast) {
    // Refill renders only after a start, whatever the stream position.
    EXPECT_EQ(wt_snd_music_refill(song), 0); // not playing yet
    wt_snd_music_start(song);
    EXPECT_EQ(wt_snd_music_playing(), 1);
    // Start fills the whole buffer, so the next part to render wraps back to 0.
    EXPECT_EQ(wt_snd_next_part(), 0);
    EXPECT_EQ(engine_play_flags() & 3, 3);
    // The format value is 2 + 17 + 4 because the fixture's quality is 4. The last term follows the
    // quality, as the high-quality test shows with 8.
    EXPECT_EQ(engine_format(), 2 + 17 + 4);
    EXPECT_EQ(engine_volume(), 0x20000);
    EXPECT_EQ(plat_audio_stream_playing(), 1);
    wt_snd_music_stop(song);
    EXPECT_EQ(wt_snd_music_playing(), 0);
    EXPECT_EQ(engine_play_flags() & MUS_PLAY, 0);
    // Stopping the music leaves the stream running, since it plays silence.
    EXPECT_EQ(plat_audio_stream_playing(), 1); // silence keeps playing
    hold_at(5);
    EXPECT_EQ(wt_snd_music_refill(song), 0);
    EXPECT_EQ(wt_snd_next_part(), 0);
}

TEST_F(StreamTest, RefillRendersThePlayedPartsAndWraps) {
    wt_snd_music_start(song);
    const struct {
        int position_part, refilled, next;
    } steps[] = {
        {3, 1, 3}, // parts 0..2 played: fill them
        {3, 0, 3}, // nothing played since
        {1, 1, 0}, // position wrapped: fill 3..9 first, next is 0
        {1, 1, 1}, {9, 1, 9}, {9, 0, 9},
        {0, 1, 0}, // part 9 filled, next wraps to 0
    };
    // Each refill renders from the next part up to, but not including, the part being played, and
    // wraps at the end of the buffer. For example, with next at 3 and the position in part 1, it
    // fills parts 3 to 9 and next becomes 0; a second refill then fills part 0 and next becomes 1.
    for (auto s : steps) {
        hold_at(s.position_part);
        EXPECT_EQ(wt_snd_music_refill(song), s.refilled) << s.position_part;
        EXPECT_EQ(wt_snd_next_part(), s.next) << s.position_part;
    }
}

TEST_F(StreamTest, VolumeQualityAndSwitchesReachTheEngine) {
    wt_snd_music_start(song);
    wt_snd_music_volume(50);
    // The engine volume is scaled so that 50 maps to 0x10000 and 100 to 0x20000, and changing it
    // leaves the play flags alone.
    EXPECT_EQ(engine_volume(), 0x10000);
    EXPECT_EQ(engine_play_flags() & 3, 3); // the rest unchanged
    wt_snd_proc(0, WM_COMMAND, WT_SND_CMD_QUALITY_HIGH, 0);
    EXPECT_EQ(quality, 8);
    // Raising the quality to 8 changes only the last term of the format and keeps the volume.
    EXPECT_EQ(engine_format(), 2 + 17 + 8);
    EXPECT_EQ(engine_volume(), 0x10000);
    EXPECT_EQ(checks()[WT_SND_CMD_QUALITY_HIGH], 1);
    EXPECT_EQ(checks()[WT_SND_CMD_QUALITY_MEDIUM], 0);

    // F2 switches music off: the song stops, the cell reads -2 and the menu check is cleared.
    wt_snd_proc(0, WM_KEYDOWN, VK_F2, 0); // music off
    EXPECT_EQ(music, 0);
    EXPECT_EQ(music_volume, -2);
    EXPECT_EQ(wt_snd_music_playing(), 0);
    EXPECT_EQ(checks()[WT_SND_CMD_MUSIC], 0);
    // Switching music on through the menu restarts the song at the volume it had before, 50.
    wt_snd_proc(0, WM_COMMAND, WT_SND_CMD_MUSIC, 0); // on: the song restarts at its volume
    EXPECT_EQ(wt_snd_music_playing(), 1);
    EXPECT_EQ(music_volume, 50);
    EXPECT_EQ(engine_volume(), 0x10000);
    wt_snd_proc(0, WM_KEYDOWN, VK_F3, 0);
    EXPECT_EQ(effects, 0);
    EXPECT_EQ(effects_volume, -2);
}

TEST_F(StreamTest, InactiveWindowStopsTheStreamAndResumesWhereItStopped) {
    wt_snd_music_start(song);
    hold_at(4);
    plat_audio_stream_play(1);
    // Deactivating the window stops the stream, so the position must stay frozen while the window
    // is inactive.
    wt_snd_proc(0, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(plat_audio_stream_playing(), 0);
    const uint32_t at = plat_audio_stream_position();
    // The first refill may still render parts that were due before the stop, so the next part is
    // read only after it.
    wt_snd_music_refill(song);
    const int next = wt_snd_next_part();
    // The pause gives the audio thread time to move the position if it were still playing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(plat_audio_stream_position(), at);
    EXPECT_EQ(wt_snd_music_refill(song), 0);
    EXPECT_EQ(wt_snd_next_part(), next);
    // Reactivating the window restarts the stream from the frozen position.
    wt_snd_proc(0, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(plat_audio_stream_playing(), 1);
}

// A missing file and a file that cannot be parsed give different alerts, and each names the path
// exactly as it was passed.
TEST_F(StreamTest, MusicFilesThatCannotBeUsedAreAlerts) {
    kwtest::boxes().clear();
    EXPECT_EQ(wt_snd_music_load("music\\none.s3m"), nullptr);
    kwtest::write_file("music/bad.s3m", "not a module");
    EXPECT_EQ(wt_snd_music_load("music\\bad.s3m"), nullptr);
    ASSERT_EQ(kwtest::boxes().size(), 2u);
    EXPECT_EQ(kwtest::boxes()[0].text, "Could not open file music\\none.s3m");
    EXPECT_EQ(kwtest::boxes()[1].text, "Could not load music\\bad.s3m");
}

TEST_F(StreamTest, EffectsPlayStopAndFree) {
    Wav w;
    // At the Wav default of 22050 Hz, mono and 8 bits, 22050 bytes last one second.
    w.data = std::string(22050, '\xC0'); // one second
    kwtest::write_file("snd/a.wav", sndtest::wav_image(w));
    // A file holding only the four bytes "RIFF" is refused with the load error, and the name as
    // passed becomes the error context.
    kwtest::write_file("snd/bad.wav", "RIFF");
    EXPECT_EQ(wt_snd_effect_new("snd\\bad.wav"), nullptr);
    EXPECT_EQ(wt_error_current_code(), WT_SND_ERR_LOAD_WAVE);
    EXPECT_STREQ(wt_error_context, "snd\\bad.wav");

    wt_snd_effect* e = wt_snd_effect_new("SND\\A.WAV");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->desc.size, 20u);
    EXPECT_EQ(e->desc.flags, 0xC2u);
    // The byte count equals the data chunk size.
    EXPECT_EQ(e->desc.bytes, 22050u);
    EXPECT_EQ(wt_snd_effect_play(e, 1), 1);
    // The test waits until the audio thread has mixed at least one frame of the effect, with a cap
    // of 20 seconds so that a stalled device fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (plat_audio_effect_frames_mixed(e->buffer) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(plat_audio_effect_frames_mixed(e->buffer), 0u);
    EXPECT_EQ(wt_snd_effect_stop(e), 1);
    EXPECT_EQ(plat_audio_effect_playing(e->buffer), 0);

    // With effects off, play returns 0; a second toggle turns them back on for the null checks
    // below.
    wt_snd_toggle_effects(); // off: playing does nothing
    EXPECT_EQ(wt_snd_effect_play(e, 0), 0);
    wt_snd_toggle_effects();
    EXPECT_EQ(wt_snd_effect_play(nullptr, 0), 0);
    EXPECT_EQ(wt_error_current_code(), WT_SND_ERR_NULL_SOUND);
    EXPECT_EQ(wt_snd_effect_free(e), 1);
    EXPECT_EQ(wt_snd_effect_stop(nullptr), 0);
}

// The timer thread refills while the main thread starts, stops, toggles,
// changes volume and quality, and frees and reloads the song. Run under
// ThreadSanitizer this shows any race between the three threads.
TEST_F(StreamTest, RefillOnTheTimerThreadRacesNothing) {
    // The timer thread loads the current song while the main thread swaps it on reload, so the
    // pointer is atomic.
    std::atomic<mus_song*> current{song};
    std::atomic<long> refills{0};
    struct Ctx {
        std::atomic<mus_song*>* song;
        std::atomic<long>* refills;
    } ctx{&current, &refills};
    const int timer = plat_timer_start(
        2,
        [](void* u) {
            auto* c = static_cast<Ctx*>(u);
            // Only refills that rendered something, that is, returned 1, are counted.
            if (wt_snd_music_refill(c->song->load())) (*c->refills)++;
        },
        &ctx);
    ASSERT_GT(timer, 0);
    // At least three seconds and three refills (a loaded machine plays slower).
    const auto start = std::chrono::steady_clock::now();
    // The loop runs at least three seconds and until at least three refills have happened, and
    // stops after 30 seconds in any case.
    auto running = [&] {
        const auto t = std::chrono::steady_clock::now() - start;
        return t < std::chrono::seconds(30) && (t < std::chrono::seconds(3) || refills.load() < 3);
    };
    wt_snd_music_start(current.load());
    for (int i = 1; running(); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wt_snd_music_volume(i % 101);
        // The quality cycles through 0, 4 and 8, and the volume through 0 to 100.
        wt_snd_quality((i % 3) * 4);
        if (i % 30 == 0) {
            wt_snd_toggle_music(); // off
            wt_snd_toggle_music(); // on: restarts the song
        }
        // The intervals overlap. At i = 50 the reload runs and then the stop and start at i % 25,
        // and at i = 150 all three branches run in one pass.
        if (i % 50 == 0) {
            wt_snd_music_free(current.load());
            current = wt_snd_music_load("music\\song.s3m");
            ASSERT_NE(current.load(), nullptr);
            wt_snd_music_start(current.load());
        }
        if (i % 25 == 0) {
            wt_snd_music_stop(current.load());
            wt_snd_music_start(current.load());
        }
    }
    // The timer is stopped before the fixture's TearDown stops the sound module.
    plat_timer_stop(timer);
    EXPECT_GT(refills.load(), 0);
}

} // namespace
