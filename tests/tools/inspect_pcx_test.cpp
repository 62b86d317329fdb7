// kwendo-inspect pcx against ImageMagick: every corpus picture and pictures
// made here by ImageMagick (widths even and odd, 2 to 1000 pixels) decode to
// the same pixels.
#include "temp_dir.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A decoded picture: pixels holds 3 bytes per pixel, row after row, and ok is set only when the
// header is valid and the data has exactly that length.
struct Ppm {
    int width = 0, height = 0;
    std::string pixels; // RGB
    bool ok = false;
};

// Parses a binary P6 picture with maxval 255.
Ppm parse_ppm(const std::string& data) {
    Ppm p;
    size_t pos = 0;
    // Reads the next header number: it skips whitespace and whole '#' comment lines, then parses
    // decimal digits from pos onward. It returns -1 when no digit is there, which the width,
    // height and maxval checks then reject.
    auto field = [&]() -> long {
        for (;;) {
            while (pos < data.size() && std::isspace((unsigned char)data[pos]))
                pos++;
            if (pos < data.size() && data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n')
                    pos++;
                continue;
            }
            break;
        }
        long v = -1;
        if (pos < data.size() && std::isdigit((unsigned char)data[pos])) v = 0;
        while (pos < data.size() && std::isdigit((unsigned char)data[pos]))
            v = v * 10 + (data[pos++] - '0');
        return v;
    };
    if (data.compare(0, 2, "P6") != 0) return p;
    pos = 2;
    p.width = int(field());
    p.height = int(field());
    const long maxval = field();
    // Exactly one byte is skipped; skipping more would shift every pixel when the first data byte
    // looks like whitespace.
    pos++; // one whitespace byte ends the header
    if (p.width <= 0 || p.height <= 0 || maxval != 255) return p;
    p.pixels = data.substr(pos);
    // A 4 by 2 picture needs 4 * 2 * 3 = 24 bytes of pixels.
    p.ok = p.pixels.size() == size_t(p.width) * p.height * 3;
    return p;
}

using kwtest::run;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool have_convert() {
    // The shell's command -v exits with 0 only when convert is found on the path.
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

class InspectPcx : public ::testing::Test {
  protected:
    void SetUp() override {
        inspect_ = fs::path(KWENDO_BINARY_DIR) / "bin" / "kwendo-inspect";
        ASSERT_TRUE(fs::exists(inspect_)) << "build kwendo-inspect first";
        // The skip in SetUp also skips the test's body.
        if (!have_convert()) GTEST_SKIP() << "ImageMagick convert is not installed";
    }

    // Decodes `file` with both programs and compares.
    void agree(const fs::path& file) {
        SCOPED_TRACE(file.string());
        int status = -1;
        const std::string printed =
            run("'" + inspect_.string() + "' pcx '" + file.string() + "' ours.ppm", &status);
        ASSERT_EQ(status, 0);
        const Ppm ours = parse_ppm(read_file("ours.ppm"));
        // ImageMagick writes its PPM to standard output, and run returns that output as a string.
        const Ppm theirs = parse_ppm(run("convert '" + file.string() + "' ppm:-"));
        ASSERT_TRUE(ours.ok);
        ASSERT_TRUE(theirs.ok);
        // The size line must give ImageMagick's width and height.
        EXPECT_EQ(printed, "size " + std::to_string(theirs.width) + " " +
                               std::to_string(theirs.height) + "\n");
        ASSERT_EQ(ours.width, theirs.width);
        ASSERT_EQ(ours.height, theirs.height);
        size_t differ = 0;
        // Counts differing bytes, not pixels; both strings have the same length since both
        // pictures passed ok and have equal sizes.
        for (size_t i = 0; i < ours.pixels.size(); i++)
            differ += ours.pixels[i] != theirs.pixels[i];
        EXPECT_EQ(differ, 0u);
    }

    kwtest::TempDir dir_{"inspect-pcx"};
    fs::path inspect_;
};

TEST_F(InspectPcx, AgreesWithImageMagickOnTheCorpus) {
    const fs::path corpus = fs::path(KWENDO_CORPUS_DIR) / "pcx";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        // The extension check is case-sensitive, so only files ending in lower-case .pcx are
        // tested.
        if (entry.path().extension() != ".pcx") continue;
        agree(entry.path());
        files++;
    }
    // An empty corpus folder must not pass without any picture being checked.
    EXPECT_GT(files, 0);
}

TEST_F(InspectPcx, AgreesWithImageMagickOnItsOwnPictures) {
    // Noise gives short runs and single bytes above 191; a vertical gradient
    // gives rows of one colour, i.e. runs cut at 63 and at the line's end.
    const int widths[] = {2,   3,   4,   17,  62,  63,  64,  65,  127,
                          128, 255, 256, 257, 333, 640, 999, 1000};
    int n = 0;
    for (int width : widths) {
        // Heights vary from 3 to 21: n = 0 gives 3, n = 1 gives 10, n = 3 gives 3 + 21 % 19 = 5.
        const int height = 3 + (n * 7) % 19;
        // Even positions use plasma noise seeded by the width, so each run makes the same picture;
        // odd positions use the gradient.
        const std::string source =
            n % 2 == 0 ? "-seed " + std::to_string(width) + " plasma:" : "gradient:navy-gold";
        const std::string name = "w" + std::to_string(width) + ".pcx";
        ASSERT_EQ(
            std::system(("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                         " " + source + " -colors 256 -type palette 'PCX:" + name + "'")
                            .c_str()),
            0);
        const std::string file = read_file(name);
        // 128 bytes is the PCX header size, and the two checks below read bytes from it.
        ASSERT_GE(file.size(), 128u);
        ASSERT_EQ(file[3], 8) << name << ": 8 bits per pixel";
        ASSERT_EQ(file[65], 1) << name << ": one plane";
        agree(fs::absolute(name));
        n++;
    }
}

TEST_F(InspectPcx, UnreadableFilesFailWithAReason) {
    // 40 bytes, shorter than the 128-byte PCX header, so the file must be refused.
    std::ofstream("broken.pcx", std::ios::binary) << std::string(40, '\x0A');
    for (const char* file : {"missing.pcx", "broken.pcx"}) {
        int status = 0;
        const std::string err =
            run("'" + inspect_.string() + "' pcx " + file + " out.ppm 2>&1 >/dev/null", &status);
        EXPECT_NE(status, 0) << file;
        EXPECT_NE(err.find(file), std::string::npos) << err;
        // A refused picture must leave no output file behind.
        EXPECT_FALSE(fs::exists("out.ppm"));
    }
}

} // namespace
