// kwendo-preview on the built data (runs under Xvfb): every menu in two
// languages, and the two widest menus in the other four, are drawn, lit, and
// kept clear of the screen's edges; the selected
// line is drawn brighter than the others; a bad section is refused.
#include "test_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pixels of a 24-bit TGA. `lum` adds blue, green and red, giving 0 to 765. Rows are stored bottom
// first, so in a 480-row image y = 0 reads stored row 479.
struct Tga {
    int w = 0, h = 0;
    std::vector<unsigned char> bgr; // rows bottom first
    int lum(int x, int y) const {   // y from the top
        const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
        return bgr[i] + bgr[i + 1] + bgr[i + 2];
    }
};

bool read_tga(const std::string& path, Tga& t) {
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Only uncompressed true-colour images (type 2) at 24 bits per pixel are accepted. Width and
    // height are little-endian words at bytes 12 to 15.
    if (d.size() < 18 || d[2] != 2 || d[16] != 24) return false;
    t.w = d[12] | d[13] << 8;
    t.h = d[14] | d[15] << 8;
    if (d.size() < 18 + static_cast<size_t>(t.w) * t.h * 3) return false;
    // The pixels are taken from byte 18 on.
    t.bgr.assign(d.begin() + 18, d.begin() + 18 + static_cast<long>(t.w) * t.h * 3);
    return true;
}

class Preview : public ::testing::Test {
  protected:
    void SetUp() override {
        game = fs::path(KWENDO_BINARY_DIR) / "game";
        preview = fs::path(KWENDO_BINARY_DIR) / "bin" / "kwendo-preview";
        // The test is skipped rather than failed when the tool, the game data or a display is
        // missing.
        if (!fs::exists(preview) || !fs::exists(game / "DATA" / "TEXTS.TXT"))
            GTEST_SKIP() << "kwendo-preview or the game data is not built";
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        // The process id keeps the snapshot folders of runs in parallel apart.
        out = fs::temp_directory_path() / ("kwendo-preview-" + std::to_string(getpid()));
        fs::create_directories(out);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(out, ec);
    }
    // The preview is run from the game folder. The result is 1 only when it exits with status 0
    // and the snapshot parses.
    int snap(const std::string& args, const std::string& name, Tga& t) {
        const std::string file = (out / name).string();
        int status = -1;
        kwtest::run("cd '" + game.string() + "' && '" + preview.string() + "' " + args +
                        " --snapshot '" + file + "' 2>&1",
                    &status);
        if (status != 0) return 0;
        return read_tga(file, t) ? 1 : 0;
    }
    fs::path game, preview, out;
};

TEST_F(Preview, MenusAreDrawnClearOfTheEdgesInEveryLanguage) {
    const char* menus[] = {"Main Menu", "Game Setup", "Options",  "Quit", "High-Scores",
                           "Quit Game", "Enter High-Score", "Restart", "Missions", "Help",
                           "Characters"};
    for (const char* lang : {"ENG", "FRA", "DEU", "ESP", "ITA", "POR"})
        for (const char* menu : menus) {
            // English and French draw all eleven menus; the other four languages draw only Options
            // and Missions.
            const bool all = std::string(lang) == "ENG" || std::string(lang) == "FRA";
            if (!all && std::string(menu) != "Options" && std::string(menu) != "Missions") continue;
            Tga t;
            ASSERT_EQ(snap(std::string("--menu '") + menu + "' --language " + lang, "m.tga", t), 1)
                << lang << " " << menu;
            ASSERT_EQ(t.w, 640);
            int lit = 0, edge = 0;
            for (int y = 0; y < t.h; ++y)
                for (int x = 0; x < t.w; ++x)
                    if (t.lum(x, y) > 60) {
                        ++lit;
                        if (x < 3 || y < 3 || x >= t.w - 3 || y >= t.h - 3) ++edge;
                    }
            // More than 200 lit pixels rule out a blank screen.
            EXPECT_GT(lit, 200) << lang << " " << menu;
            EXPECT_EQ(edge, 0) << lang << " " << menu;
        }
}

TEST_F(Preview, TheSelectedLineIsTheBrightest) {
    // Main menu: six lines over the middle of the screen; line 3 selected.
    Tga t;
    ASSERT_EQ(snap("--menu 'Main Menu' --select 3", "s.tga", t), 1);
    std::vector<int> rows(t.h, 0);
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x)
            rows[y] = std::max(rows[y], t.lum(x, y));
    // Bands of lit rows, in order: the brightest band is the third.
    std::vector<int> bands;
    for (int y = 0; y < t.h; ++y) {
        if (rows[y] <= 60) continue;
        // A lit row after an unlit one starts a new band, and each band keeps its peak. Row peaks
        // 0, 80, 90, 0, 100 make bands {90, 100}.
        if (y == 0 || rows[y - 1] <= 60) bands.push_back(0);
        bands.back() = std::max(bands.back(), rows[y]);
    }
    ASSERT_EQ(bands.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // The third band, index 2, must be brighter than each of the other five.
        if (i != 2) {
            EXPECT_LT(bands[i], bands[2]) << i;
        }
    }
}

TEST_F(Preview, RefusesAnUnknownMenuAndBadArguments) {
    int status = 0;
    kwtest::run("cd '" + game.string() + "' && '" + preview.string() +
                    "' --menu 'No Such Menu' --snapshot '" + (out / "x.tga").string() + "' 2>&1",
                &status);
    EXPECT_NE(status, 0);
    // "--menu" has no value, and this call is made without changing to the game folder.
    kwtest::run("'" + preview.string() + "' --menu 2>&1", &status);
    EXPECT_NE(status, 0);
}

} // namespace
