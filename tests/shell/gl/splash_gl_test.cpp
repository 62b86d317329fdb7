// The splash window on a real display (Xvfb): its picture and text reach the
// screen, read back with ImageMagick.
#include "shell/shell_fixture.h"

#include "gui2d/wt_bit.h"
#include "platform/plat_timer.h"
#include "shell/wt_splash.h"

#include "test_command.h"

#include <fstream>
#include <sstream>

namespace {

// A shell window on a real display, so what the splash draws can be read back from the screen.
class SplashOnScreen : public ShellWindow {
  protected:
    plat_mode mode() override { return PLAT_DISPLAY; }
};

// The screen's pixels of a rectangle as "r,g,b" strings, read by ImageMagick.
std::vector<std::string> screen_pixels(int x, int y, int w, int h) {
    // ImageMagick's txt format prints one line per pixel with its values in parentheses, after a
    // header line starting with '#'. Only the first three numbers are kept, so a fourth alpha
    // value is dropped.
    std::string out = kwtest::run("import -window root -crop " + std::to_string(w) + "x" +
                                  std::to_string(h) + "+" + std::to_string(x) + "+" +
                                  std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
    std::vector<std::string> px;
    std::istringstream s(out);
    std::string line;
    while (std::getline(s, line)) {
        size_t a = line.find('('), b = line.find(')');
        if (line[0] == '#' || a == std::string::npos || b == std::string::npos) continue;
        std::string v = line.substr(a + 1, b - a - 1);
        int r, g, bl;
        if (std::sscanf(v.c_str(), "%d,%d,%d", &r, &g, &bl) == 3)
            px.push_back(std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(bl));
    }
    return px;
}

TEST_F(SplashOnScreen, PictureAndTextAreShown) {
    // The pipeline prints "y" only when import is on the path.
    if (kwtest::run("command -v import >/dev/null 2>&1 && echo y") != "y\n")
        GTEST_SKIP() << "ImageMagick missing";
    std::filesystem::create_directories("GFX");
    wt_bitmap b{};
    wt_rect r{0, 0, 200, 100};
    ASSERT_EQ(wt_bit_create(&b, &r), 1);
    // Every pixel takes palette index 7. Index 7's colour sits at bytes 7*3 = 21 to 23, so the
    // picture shows as 200,100,50.
    wt_bit_fill(&b, nullptr, 7);
    static unsigned char pal[768];
    pal[21] = 200;
    pal[22] = 100;
    pal[23] = 50;
    b.palette = pal;
    ASSERT_EQ(wt_bit_save(&b, "GFX/SPLASH.PCX", nullptr, WT_BIT_TO_BITMAP), 1);
    b.palette = nullptr;
    wt_bit_free(&b);
    // White text drawn 10 pixels in from the picture's top left corner.
    std::ofstream("TEXTS.TXT", std::ios::binary)
        << "[Splash_ENG]\r\nBitmap=GFX\\SPLASH.PCX\r\nText=Loading...\r\nPosX=10\r\nPosY=10\r\n"
           "ColorR=255\r\nColorG=255\r\nColorB=255\r\n";
    ASSERT_EQ(wt_splash_open("TEXTS.TXT", "Splash_ENG", &cfg), 1);
    int sw, sh;
    plat_screen_size(&sw, &sh);
    // The splash is expected to be centred. On a 1024 x 768 screen this gives x0 = 412 and y0 =
    // 334.
    int x0 = (sw - 200) / 2, y0 = (sh - 100) / 2;
    // Wait (pumping the messages that repaint it) until the picture is up.
    bool shown = false;
    std::uint32_t start = plat_tick_count();
    while (!shown && plat_tick_count() - start < 20000) {
        plat_msg m;
        while (plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD))
            plat_msg_dispatch(&m);
        // The point (150, 70) lies inside the picture but away from the text, so it shows the fill
        // colour.
        auto px = screen_pixels(x0 + 150, y0 + 70, 1, 1);
        shown = px.size() == 1 && px[0] == "200,100,50";
        if (!shown) plat_sleep(50);
    }
    ASSERT_TRUE(shown);
    // The text's light strokes (smoothed at their edges) are in its line,
    // not below it.
    auto light = [](const std::vector<std::string>& px) {
        int n = 0;
        for (const auto& p : px) {
            int r, g, b;
            // The fill's green is 100, so only the white text and its smoothed edges pass these
            // thresholds.
            if (std::sscanf(p.c_str(), "%d,%d,%d", &r, &g, &b) == 3 && g > 180 && b > 160) ++n;
        }
        return n;
    };
    EXPECT_GT(light(screen_pixels(x0 + 10, y0 + 10, 80, 18)), 40);
    EXPECT_EQ(light(screen_pixels(x0 + 10, y0 + 40, 80, 18)), 0);
    if (const char* shots = std::getenv("KWENDO_SNAPSHOT_DIR"))
        kwtest::run("import -window root " + std::string(shots) + "/splash-test.png");
    // Closing the splash leaves the shell's own window shown.
    wt_splash_close();
    EXPECT_EQ(plat_window_visible(cfg.window), 1);
}

} // namespace
