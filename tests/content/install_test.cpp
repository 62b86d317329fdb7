// An installation: the builder's PNG writer as another reader sees it, and
// `cmake --install` into a fresh prefix putting the programs, exactly the
// data files of the build's data folder, the desktop entry and the icons in
// their places.
#include "tools/content/core/png_writer.h"
#include "tools/content/install/install_files.h"

#include "temp_dir.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace content;

namespace {

// The build tree the test reads from: the programs under bin, the data file list under
// install-files and the game data under game.
const fs::path kBuild = KWENDO_BINARY_DIR;

// True only when the shell prints exactly "yes\n", which happens when `command -v` finds the
// program.
bool have(const char* program) {
    return kwtest::run(std::string("command -v ") + program + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, which
// later size checks then catch.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Install, PngWriterAgreesWithImageMagick) {
    if (!have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    kwtest::TempDir dir("png");
    // One pixel, odd sizes, and an image whose rows need more than one
    // stored deflate block (over 65535 bytes).
    const int sizes[][2] = {{1, 1}, {3, 2}, {150, 120}};
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The multiply is done in size_t; 150 x 120 x 4 = 72000 bytes, which is more than one
        // stored block can hold.
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); i++)
            rgba[i] = static_cast<uint8_t>((i * 37 + i / 4 * 11) & 255);
        // The writer returns 1 on success; any other result stops this size's check.
        ASSERT_EQ(write_file("t.png", png_encode_rgba(w, h, rgba)), 1);
        int status = -1;
        // Errors go into the output so a failure shows ImageMagick's reason; the format prints "w
        // h" with no newline.
        const std::string size = kwtest::run("identify -format '%w %h' t.png 2>&1", &status);
        ASSERT_EQ(status, 0) << size;
        EXPECT_EQ(size, std::to_string(w) + " " + std::to_string(h));
        // Raw 8-bit RGBA on stdout with stderr dropped, so the output holds only pixel bytes; its
        // length must be w*h*4 before the bytes are compared.
        const std::string pixels = kwtest::run("convert t.png -depth 8 rgba:- 2>/dev/null");
        ASSERT_EQ(pixels.size(), rgba.size());
        EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), reinterpret_cast<const uint8_t*>(pixels.data())));
    }
    // A buffer that does not hold w*h*4 bytes (15 for 2x2, which needs 16) or a zero width gives
    // an empty result.
    EXPECT_TRUE(png_encode_rgba(2, 2, std::vector<uint8_t>(15)).empty());
    EXPECT_TRUE(png_encode_rgba(0, 1, {}).empty());
}

TEST(Install, InstallPutsProgramsDataDesktopEntryAndIconsInPlace) {
    const char* programs[] = {"kwendo",         "kwendo_allmodes", "kwendo-content", "kwendo-demo",
                              "kwendo-inspect", "kwendo-pack",     "kwendo-preview", "kwendo-view"};
    for (const char* p : programs)
        if (!fs::exists(kBuild / "bin" / p)) GTEST_SKIP() << p << " is not built (install needs every program)";
    kwtest::TempDir dir("install");
    const fs::path prefix = dir.path() / "prefix";
    int status = -1;
    const std::string out =
        kwtest::run("cmake --install '" + kBuild.string() + "' --prefix '" + prefix.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;

    for (const char* p : programs) {
        const fs::path bin = prefix / "bin" / p;
        // Each program must be present and have the owner's execute bit set.
        EXPECT_TRUE(fs::exists(bin) && (fs::status(bin).permissions() & fs::perms::owner_exec) != fs::perms::none)
            << bin;
    }
    // The data folder holds exactly the listed files, the same bytes as the build's.
    std::set<std::string> listed, installed;
    std::ifstream list(kBuild / "install-files" / kDataFileList);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) listed.insert(line);
    const fs::path data = prefix / "share" / "kwendo";
    // Only regular files count, keyed by their path below the data folder; comparing sets fails on
    // extra files and on missing files alike.
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.is_regular_file()) installed.insert(fs::relative(e.path(), data).string());
    EXPECT_EQ(installed, listed);
    for (const char* must : {"RESOURCE.DAT", "DATA/TEXTS.TXT", "DATA/DEMOS.TXT", "DATA/DEMO1.DAT",
                             "DATA/CREDITS.DAT", "HELP/KWENDO.HTM", "music/attract.s3m"})
        EXPECT_TRUE(installed.count(must)) << must;
    EXPECT_EQ(slurp(data / "RESOURCE.DAT"), slurp(kBuild / "game" / "RESOURCE.DAT"));

    const fs::path desktop = prefix / "share" / "applications" / "kwendo.desktop";
    const std::string entry = slurp(desktop);
    // The newline on each side makes the text match a whole line, not the start or end of a longer
    // one.
    for (const char* line : {"\nExec=kwendo\n", "\nIcon=kwendo\n", "\nCategories=Game;ActionGame;\n", "\nType=Application\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    if (have("desktop-file-validate")) {
        const std::string report = kwtest::run("desktop-file-validate '" + desktop.string() + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << report;
        // Warnings count too: the validator must print nothing at all.
        EXPECT_EQ(report, "");
    }
    for (int size : {32, 64, 128}) {
        const std::string s = std::to_string(size);
        const std::string png = slurp(prefix / "share" / "icons" / "hicolor" / (s + "x" + s) / "apps" / "kwendo.png");
        // Width sits at bytes 16..19 and height at bytes 20..23, so 24 bytes are needed; only the
        // low byte is checked, which is enough for sizes below 256.
        ASSERT_GT(png.size(), 24u) << s;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Width and height from the header, big-endian.
        EXPECT_EQ(static_cast<unsigned char>(png[19]), size);
        EXPECT_EQ(static_cast<unsigned char>(png[23]), size);
    }
}
