// The FLIC player against second decoders on the corpus: ffmpeg through
// kwendo-inspect for both kinds, and Pillow for FLI. Pillow reads only the
// first frame's palette (later palette chunks are not followed by it), so
// its frames are compared as palette indices, decoded here by the player,
// with that first palette compared exactly.
#include "flic_agree.h"
#include "test_command.h"

#include "gui2d/wt_movie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Corpus folder that each test checks first, skipping itself when the folder is absent.
const fs::path kCorpus = fs::path(KWENDO_CORPUS_DIR) / "flic";

class InspectFlic : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test processes apart, and the counter, shared by every
        // fixture instance, keeps successive tests in one process apart.
        dir_ = fs::temp_directory_path() / ("kwendo_inspect_flic_" + std::to_string(::getpid()) +
                                            "_" + std::to_string(counter++));
        fs::create_directories(dir_);
        inspect_ = (fs::path(KWENDO_BINARY_DIR) / "bin" / "kwendo-inspect").string();
        // A failed assertion in SetUp ends the test before its body runs.
        ASSERT_TRUE(fs::exists(inspect_)) << "build kwendo-inspect first";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    std::string inspect_;
};

} // namespace

TEST_F(InspectFlic, AgreesWithFfmpegOnTheCorpus) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!kwtest::have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* file;
        const char* printed;
    };
    // Expected header lines per corpus file: frame size, frame count and delay between frames.
    const Case cases[] = {
        {"2422.flc", "size 320 200 frames 27 delay_ms 171\n"},
        {"a.fli", "size 320 200 frames 384 delay_ms 71\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const kwtest::FlicAgreement a =
            kwtest::flic_against_ffmpeg(inspect_, (kCorpus / c.file).string(), dir_ / c.file, 3);
        ASSERT_TRUE(a.ok) << a.printed;
        // The header that the inspector prints must match the expected line exactly, not just
        // contain it.
        EXPECT_EQ(a.printed, c.printed);
        EXPECT_GT(a.ours, 0);
        EXPECT_EQ(a.theirs, a.ours + 1) << "ffmpeg also shows the ring frame";
        EXPECT_EQ(a.differing, 0) << "first at frame " << a.first_differing;
    }
}

TEST_F(InspectFlic, AgreesWithPillowOnTheFliOfTheCorpus) {
    const fs::path file = kCorpus / "a.fli";
    if (!fs::exists(file)) GTEST_SKIP() << "no corpus at " << kCorpus;
    // The command echoes y only when the import succeeds; the import error is dropped, so any
    // other output means no Pillow.
    if (kwtest::run("/usr/bin/python3 -c 'import PIL' 2>/dev/null && echo y") != "y\n")
        GTEST_SKIP() << "Pillow is not installed";
    // Prints the first palette (768 bytes), then every frame's indices.
    const fs::path script = dir_ / "frames.py";
    // Padding with zeros and cutting to 768 keeps the palette exactly 768 bytes long, so frame f
    // always starts at 768 + n * f in the output.
    std::ofstream(script) << "import sys\n"
                             "from PIL import Image\n"
                             "im = Image.open(sys.argv[1])\n"
                             "out = sys.stdout.buffer\n"
                             "out.write(bytes((im.getpalette() + [0] * 768)[:768]))\n"
                             "while True:\n"
                             "    out.write(im.tobytes())\n"
                             "    try:\n"
                             "        im.seek(im.tell() + 1)\n"
                             "    except EOFError:\n"
                             "        break\n";
    const std::string pillow =
        kwtest::run("/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'");
    wt_movie m;
    // The movie is opened directly through the player, without the inspector, so its frames are
    // raw palette indices like Pillow's.
    ASSERT_EQ(wt_movie_open(&m, file.c_str(), 2), 1);
    const size_t n = static_cast<size_t>(m.pixel_count);
    // For a 320 by 200 movie, n is 64000, so 384 frames need 768 + 64000 * 384 bytes.
    ASSERT_EQ(pillow.size(), 768 + n * m.frame_count) << "Pillow sees as many frames";
    int differing = 0, first = 0;
    for (int f = 0; f < m.frame_count; f++) {
        // Each frame is decoded before it is compared, so m.frame and m.palette hold frame f when
        // the checks below read them.
        wt_movie_next(&m, 1);
        if (f == 0) {
            // The palette is checked only on the first frame, the only palette that Pillow
            // reports.
            EXPECT_EQ(pillow.compare(0, 768, reinterpret_cast<char*>(m.palette), 768), 0);
        }
        // The post-increment makes the test true only on the first mismatch, so first keeps the
        // 1-based number of the earliest differing frame.
        if (pillow.compare(768 + n * f, n, reinterpret_cast<char*>(m.frame), n) != 0 &&
            differing++ == 0)
            first = f + 1;
    }
    wt_movie_close(&m);
    EXPECT_EQ(differing, 0) << "first at frame " << first;
}

TEST_F(InspectFlic, UnreadableMoviesFailWithAReason) {
    const fs::path broken = dir_ / "broken.flc";
    // 200 identical bytes that the player must refuse as a movie.
    std::ofstream(broken, std::ios::binary) << std::string(200, '\x12');
    for (const fs::path& file : {dir_ / "missing.flc", broken}) {
        int status = 0;
        const std::string err =
            kwtest::run("'" + inspect_ + "' flic '" + file.string() + "' 2>&1 >/dev/null", &status);
        EXPECT_NE(status, 0) << file;
        // The error text must name the file that failed, for both the missing and the unreadable
        // case.
        EXPECT_NE(err.find(file.filename().string()), std::string::npos) << err;
    }
    int status = 0;
    kwtest::run("'" + inspect_ + "' flic a b c 2>/dev/null", &status);
    // Too many arguments is a usage error; the status is read through WEXITSTATUS and must be 2,
    // apart from the failures above.
    EXPECT_EQ(WEXITSTATUS(status), 2);
}
