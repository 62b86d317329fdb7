// The builder's sounds and music: every effect is a WAV file the game's reader
// accepts and sounds like what it names in the ways a test can tell (length,
// level, a clean start and end, the direction of its pitch); every song
// loads in the music engine, lasts at least a minute before it loops and
// plays for as long in a second, independent player.
#include "music/mus_engine.h"
#include "sound/wt_snd.h"
#include "sound/wt_wav.h"
#include "tools/content/core/util.h"
#include "tools/content/music/songs.h"
#include "tools/content/sound/effects.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace content;

namespace {

// Path of the inspect tool in the build tree; the song test runs it to get a song's length as the
// game's own music engine measures it.
const std::string kInspect = KWENDO_BINARY_DIR "/bin/kwendo-inspect";

// Each test gets a scratch folder named after the process id, so two test processes running at
// once do not share files. The error, memory and file layers are set up first because wt_wav_read
// reads through them and its buffer is freed with wt_mem_free.
class ContentAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kwendo_content_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        wt_error_init(&alerts_);
        wt_mem_init(&alerts_);
        // The file layer is shut down again in TearDown, so every test starts and ends with it
        // closed.
        wt_io_file_init(&io_);
    }
    void TearDown() override {
        wt_io_file_deinit();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    int alerts_ = 0;
    WT_IO_CONFIG io_{0, nullptr, nullptr};
    fs::path dir_;
};

// Zero crossings per second over a part of the sound (a rough pitch).
double crossings(const std::vector<int16_t>& s, double from, double to) {
    // from and to are fractions of the sound's length. For example, with 22050 samples, 0.05 to
    // 0.3 gives the indices 1102 to 6615.
    const size_t a = static_cast<size_t>(from * s.size()), b = static_cast<size_t>(to * s.size());
    int n = 0;
    for (size_t i = a + 1; i < b; i++)
        n += (s[i - 1] < 0) != (s[i] < 0);
    // The count over b - a samples is scaled to crossings per second. For example, 440 crossings
    // in 11025 samples at 22050 Hz give 880 a second. Zero counts as non-negative, so silence
    // crosses nothing.
    return n * double(kEffectRate) / double(b - a);
}

TEST_F(ContentAudio, EffectsAreTheSeventeenFilesTheReaderAccepts) {
    const std::vector<EffectFile> effects = make_effects();
    ASSERT_EQ(effects.size(), 17u);
    std::set<std::string> names;
    for (const EffectFile& e : effects) {
        SCOPED_TRACE(e.file);
        names.insert(e.file);
        // The same file is overwritten for each effect, so the reader sees exactly the bytes
        // wav_encode made for it.
        const fs::path path = dir_ / "e.wav";
        ASSERT_EQ(write_file(path.string(), wav_encode(e.samples, kEffectRate)), 1);
        wt_snd_effect fx{};
        // The reader finds the file through fx.name. snprintf cuts the path to fit that field.
        std::snprintf(fx.name, sizeof fx.name, "%s", path.c_str());
        ASSERT_EQ(wt_wav_read(&fx), 1);
        EXPECT_EQ(fx.format.channels, 1);
        EXPECT_EQ(fx.format.samples_per_sec, 22050u);
        EXPECT_EQ(fx.format.bits_per_sample, 16);
        // Size is in bytes: two per 16-bit mono sample.
        EXPECT_EQ(fx.size, e.samples.size() * 2);
        EXPECT_EQ(std::memcmp(fx.data, e.samples.data(), fx.size), 0);
        wt_mem_free(fx.data);

        const double seconds = double(e.samples.size()) / kEffectRate;
        EXPECT_GE(seconds, 0.03);
        EXPECT_LE(seconds, 2.0);
        int peak = 0;
        for (int16_t s : e.samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 12000) << "audible";
        EXPECT_LT(peak, 32767) << "not clipped";
        // A last sample within 400 of zero means the sound does not stop on a jump in level.
        EXPECT_LT(std::abs(int(e.samples.back())), 400) << "ends without a click";
    }
    // With 17 effects asserted above, finding each of these 17 names in the set means the effects
    // are exactly these files, with no name used twice.
    for (const char* n : {"snd\\menuentr.wav", "snd\\menumove.wav", "snd\\menuesc.wav",
                          "snd\\gamestar.wav", "snd\\p_suffer.wav", "snd\\p_die.wav", "snd\\p_jump.wav",
                          "snd\\m_scream.wav", "snd\\m_fight.wav", "snd\\bee.wav", "snd\\get_key.wav",
                          "snd\\help.wav", "snd\\plant.wav", "snd\\cactus.wav", "snd\\lev_done.wav",
                          "snd\\get_all.wav", "snd\\get_ener.wav"})
        EXPECT_EQ(names.count(n), 1u) << n;
}

TEST(ContentEffects, PitchMovesTheWayTheNameSays) {
    std::map<std::string, std::vector<int16_t>> by_name;
    for (EffectFile& e : make_effects())
        by_name[e.file] = e.samples;
    const struct {
        const char* file;
        int direction; // +1 rising, -1 falling
    } table[] = {{"snd\\p_jump.wav", 1}, {"snd\\get_ener.wav", 1}, {"snd\\menuentr.wav", 1},
                 {"snd\\menuesc.wav", -1}, {"snd\\p_die.wav", -1}, {"snd\\p_suffer.wav", -1}};
    for (auto c : table) {
        const auto& s = by_name.at(c.file);
        // The windows leave out the first 5% and the last 10%, so an attack or fade-out does not
        // count toward the pitch. Equal counts are read as falling.
        const double early = crossings(s, 0.05, 0.3), late = crossings(s, 0.6, 0.9);
        EXPECT_EQ(late > early ? 1 : -1, c.direction) << c.file << " " << early << " " << late;
    }
    // The bee buzzes steadily low (around 220 Hz: about 440 crossings a second
    // plus its harmonics), for a second that can loop.
    const auto& bee = by_name.at("snd\\bee.wav");
    // One second within 1%, that is 22050 samples give or take about 220.
    EXPECT_NEAR(double(bee.size()) / kEffectRate, 1.0, 0.01);
    // A buzz near 220 Hz with harmonics stays well under 2000 crossings a second; a high-pitched
    // sound would not.
    EXPECT_LT(crossings(bee, 0.1, 0.9), 2000);
}

TEST_F(ContentAudio, SongsLastAMinuteAndAgreeWithASecondPlayer) {
    const std::vector<SongFile> songs = make_songs();
    std::set<std::string> names, images;
    for (const SongFile& s : songs)
        names.insert(s.file);
    // The title music, the songs of the landscapes and every song a mission
    // plays (the mission reader refuses a song no score makes; the attract
    // list plays the title song).
    for (const char* n : {"music\\attract.s3m", "music\\desert.s3m", "music\\snow.s3m",
                          "music\\volcano.s3m", "music\\marsh.s3m"})
        EXPECT_EQ(names.count(n), 1u) << n;
    // Equal sizes, with every name of song_files() found, mean the song list the mission reader
    // checks against and the songs actually made are the same set.
    EXPECT_EQ(song_files().size(), songs.size());
    for (const std::string& n : song_files())
        EXPECT_EQ(names.count(n), 1u) << n;
    // The second player is optional. Without openmpt123, only the engine's own length of at least
    // a minute is checked.
    const bool openmpt = kwtest::run("command -v openmpt123 >/dev/null && echo y") == "y\n";
    for (const SongFile& s : songs) {
        SCOPED_TRACE(s.file);
        const Bytes image = s3m_encode(s.song);
        ASSERT_FALSE(image.empty());
        images.insert(std::string(image.begin(), image.end()));
        int looped = 0;
        for (const S3mSample& smp : s.song.samples)
            looped += smp.loop;
        // At least six samples, of which at least three loop.
        EXPECT_GE(s.song.samples.size(), 6u);
        EXPECT_GE(looped, 3);

        mus_pool* pool = mus_pool_create();
        // Loading from the encoded bytes checks that the music engine accepts the image. The pool
        // is made and destroyed for each song.
        mus_song* song = mus_load_s3m(image.data(), image.size(), 2, pool);
        EXPECT_NE(song, nullptr);
        if (song) mus_release_song(song, pool);
        mus_pool_destroy(pool);

        const fs::path path = dir_ / "song.s3m";
        ASSERT_EQ(write_file(path.string(), image), 1);
        int status = -1;
        const std::string ours = kwtest::run(kInspect + " music " + path.string() + " --length", &status);
        ASSERT_EQ(status, 0) << ours;
        // The tool prints "length_seconds " followed by the number; atof reads from just after
        // that prefix.
        const double engine = std::atof(ours.c_str() + std::strlen("length_seconds "));
        EXPECT_GE(engine, 60.0);
        if (!openmpt) continue;
        const std::string info = kwtest::run("openmpt123 --info '" + path.string() + "' 2>&1");
        const size_t at = info.find("Duration...: ");
        ASSERT_NE(at, std::string::npos) << info;
        int minutes = 0;
        double secs = 0;
        // 13 is the length of "Duration...: ". The duration is read as minutes:seconds.
        ASSERT_EQ(std::sscanf(info.c_str() + at + 13, "%d:%lf", &minutes, &secs), 2);
        const double theirs = minutes * 60 + secs;
        // The tolerance is 1% of the other player's length, e.g. 0.9 s on a 90 s song.
        EXPECT_NEAR(engine, theirs, theirs * 0.01);
        std::printf("%s engine %.3f s, second player %.3f s\n", s.file.c_str(), engine, theirs);
    }
    // Every image went into a set of byte strings, so an equal count means no two songs encode to
    // the same bytes.
    EXPECT_EQ(images.size(), songs.size()) << "every song is its own";
}

} // namespace

namespace {

// A note name is a letter, '-' or '#', and an octave digit. Its value puts the octave in the high
// nibble and the semitone in the low one: C#4 gives 0x41, A#5 gives 0x5A. Unknown letters, octave
// 8, a missing separator and B# give kS3mEmpty.
TEST(ContentS3m, NoteNamesAndRefusals) {
    const struct {
        const char* name;
        int value;
    } notes[] = {{"C-4", 0x40}, {"C#4", 0x41}, {"B-3", 0x3B}, {"A#5", 0x5A},
                 {"H-4", kS3mEmpty}, {"C-8", kS3mEmpty}, {"C4", kS3mEmpty}, {"B#4", kS3mEmpty}};
    for (auto n : notes)
        EXPECT_EQ(s3m_note(n.name), n.value) << n.name;

    S3mSong ok;
    ok.orders = {0};
    ok.patterns = {{{0, 0, 0x40, 1, 64, 0, 0}}};
    ok.samples.push_back({"s", std::vector<int8_t>(32, 10), true, 0, 32, 64, 8363});
    // The smallest valid song has one order, one pattern with one cell and one looped sample. Each
    // variant below breaks one rule, and the encoder answers with empty bytes.
    EXPECT_FALSE(s3m_encode(ok).empty());
    S3mSong bad_channel = ok;
    // Channels are numbered from zero, so a cell on channel ok.channels is one past the last.
    bad_channel.patterns[0][0].channel = ok.channels;
    EXPECT_TRUE(s3m_encode(bad_channel).empty());
    S3mSong bad_order = ok;
    // The order names pattern 1, but only pattern 0 exists.
    bad_order.orders = {1};
    EXPECT_TRUE(s3m_encode(bad_order).empty());
    S3mSong no_orders = ok;
    no_orders.orders.clear();
    EXPECT_TRUE(s3m_encode(no_orders).empty());
}

} // namespace
