// The display on today's desktops: the first window's size and the 4:3
// full-screen view for common desktops, a first start and full screen on a
// 1920 x 1080 desktop, and the frame pacing preferences and menu item.
#include "shell/shell_fixture.h"

#include "platform/plat_menu.h"
#include "shell/wt_lng.h"
#include "toolkit/wt_io.h"

#include <fstream>
#include <sstream>

namespace {

std::string read_file(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(DesktopRules, FirstWindowAndFullScreenViewFollowTheDesktop) {
    struct {
        int w, h;         // the desktop (and its work area)
        int cw, ch;       // the first window's client area
        wt_dsp_frame full; // the full-screen view
    } cases[] = {
        {1920, 1080, 960, 720, {240, 0, 1680, 1080}},
        {1280, 1024, 960, 720, {0, 32, 1280, 992}},
        {1366, 768, 640, 480, {171, 0, 1195, 768}},
        {3840, 2160, 2240, 1680, {480, 0, 3360, 2160}},
        {800, 600, 640, 480, {0, 0, 800, 600}},
        {640, 480, 320, 240, {0, 0, 640, 480}},
        {300, 200, 320, 240, {17, 0, 283, 200}}, // never below the default size
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        int cw = 0, ch = 0;
        wt_dsp_first_window_size(c.w, c.h, &cw, &ch);
        EXPECT_EQ(cw, c.cw);
        EXPECT_EQ(ch, c.ch);
        wt_dsp_frame f = wt_dsp_aspect_frame(c.w, c.h);
        EXPECT_EQ(f.left, c.full.left);
        EXPECT_EQ(f.top, c.full.top);
        EXPECT_EQ(f.right, c.full.right);
        EXPECT_EQ(f.bottom, c.full.bottom);
    }
    // 85 % of the work area decides, not the screen: a panel of 60 pixels
    // leaves 1020, whose 85 % (867) still holds three times 240.
    int cw, ch;
    wt_dsp_first_window_size(1920, 1020, &cw, &ch);
    EXPECT_EQ(ch, 720);
    wt_dsp_first_window_size(1920, 840, &cw, &ch);
    EXPECT_EQ(ch, 480);
}

// A 1920 x 1080 desktop whose panel leaves a work area of 1920 x 1050 at the
// top; no preferences yet.
class FirstStart : public ShellWindow {
  protected:
    std::vector<plat_display_mode> modes() override {
        return {{640, 480, 24, 60}, {800, 600, 24, 60}, {1920, 1080, 24, 60}};
    }
    plat_display_mode desktop() override { return {1920, 1080, 24, 60}; }
    std::vector<int> work_area() override { return {0, 30, 1920, 1050}; }
    int view_width() override { return 0; }
    int view_height() override { return 0; }
};

TEST_F(FirstStart, OpensALargeCentredWindowAndAFourThreeFullScreen) {
    int x, y, cw, ch;
    plat_window_client_rect(cfg.window, &x, &y, &cw, &ch);
    EXPECT_EQ(cw, 960);
    EXPECT_EQ(ch, 720);
    EXPECT_EQ(x, (1920 - 960) / 2);
    EXPECT_EQ(y, 30 + (1050 - 720) / 2);
    EXPECT_EQ(wt_dsp_view()->width, 960);
    EXPECT_EQ(wt_dsp_view()->height, 720);

    // F4 keeps the desktop's mode and shows the largest 4:3 view, centred.
    send(WM_KEYDOWN, VK_F4);
    for (plat_msg m : drain()) plat_msg_dispatch(&m);
    ASSERT_EQ(wt_dsp_fullscreen(), 1);
    EXPECT_EQ(wt_dsp_current_index(), wt_dsp_desktop_index());
    const wt_bitmap* v = wt_dsp_view();
    EXPECT_EQ(v->x, 240);
    EXPECT_EQ(v->y, 0);
    EXPECT_EQ(v->width, 1440);
    EXPECT_EQ(v->height, 1080);
    // Keys 1 to 4 still size it, Standard size still gives 320 x 240.
    send(WM_KEYDOWN, '1');
    EXPECT_EQ(v->width, 1428);
    send(WM_COMMAND, 50005);
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->x, (1920 - 320) / 2);
    send(WM_KEYDOWN, '2');

    wt_dsp_close();
    std::string text = read_file(ini_path());
    EXPECT_NE(text.find("FullPosition=794,420,332,240\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Fullscreen=1\r\n"), std::string::npos) << text;
}

TEST_F(FirstStart, FullScreenLowAndHighStillChangeTheMode) {
    send(WM_COMMAND, 50002); // 640 x 480
    const wt_dsp_mode* m = wt_dsp_current_mode();
    EXPECT_EQ(m->width, 640);
    EXPECT_EQ(wt_dsp_view()->width, 640);
    EXPECT_EQ(wt_dsp_view()->x, 0);
    // Back in the window and full screen again: the mode chosen last.
    wt_dsp_toggle_fullscreen();
    EXPECT_EQ(wt_dsp_current_mode()->width, 1920);
    wt_dsp_toggle_fullscreen();
    EXPECT_EQ(wt_dsp_current_mode()->width, 640);
}

// A view saved larger than the mode becomes the mode's 4:3 view, not the
// whole of a wide mode.
class WideModeFullPosition : public FirstStart {
  protected:
    std::vector<std::pair<std::string, std::string>> display_keys() override {
        return {{"Resolution", "1920x1080x24"}, {"Fullscreen", "1"},
                {"FullPosition", "0,0,2560,1440"}};
    }
};

TEST_F(WideModeFullPosition, BecomesTheLargestFourThreeView) {
    ASSERT_EQ(wt_dsp_fullscreen(), 1);
    const wt_bitmap* v = wt_dsp_view();
    EXPECT_EQ(v->width, 1440);
    EXPECT_EQ(v->height, 1080);
    EXPECT_EQ(v->x, 240);
}

// With a language, so that the window has its menu bar.
class PacingMenu : public ShellWindow {
  protected:
    void before_open() override {
        std::ofstream("lang.txt", std::ios::binary)
            << "[Languages]\r\nNbLanguages=1\r\nDefault=1\r\nIncluded_01=1\r\n"
               "Language_01=English\r\n[English]\r\nName=English\r\nAbbreviation=ENG\r\n"
               "Number=1\r\n";
        set = wt_lng_load("lang.txt");
        ASSERT_TRUE(set);
        cfg.languages = set;
    }
    void TearDown() override {
        ShellWindow::TearDown();
        if (set) wt_lng_free(set);
    }
    wt_language_set* set = nullptr;
};

TEST_F(PacingMenu, VsyncIsOnByDefaultAndTheMenuTurnsThePreferenceOver) {
    EXPECT_EQ(wt_dsp_vsync(), 1);
    EXPECT_EQ(wt_dsp_max_fps(), 0);
    plat_hmenu bar = plat_window_menu(cfg.window);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(plat_menu_state(bar, 50007, MF_BYCOMMAND) & MF_CHECKED);
    send(WM_COMMAND, 50007);
    EXPECT_EQ(wt_dsp_vsync(), 0);
    EXPECT_FALSE(plat_menu_state(bar, 50007, MF_BYCOMMAND) & MF_CHECKED);
    wt_dsp_close();
    std::string text = read_file(ini_path());
    EXPECT_NE(text.find("VSync=0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MaxFPS=0\r\n"), std::string::npos) << text;
}

class PacingSaved : public ShellWindow {
  protected:
    // A timedemo turns vsync off for its run before the window opens.
    void before_open() override { wt_dsp_set_vsync(0); }
    std::vector<std::pair<std::string, std::string>> display_keys() override {
        return {{"VSync", "1"}, {"MaxFPS", "99999"}};
    }
};

TEST_F(PacingSaved, ARunsOwnVsyncIsNotWrittenBackAndTheCapIsBounded) {
    EXPECT_EQ(wt_dsp_vsync(), 0);
    EXPECT_EQ(wt_dsp_max_fps(), 1000);
    wt_dsp_close();
    std::string text = read_file(ini_path());
    EXPECT_NE(text.find("VSync=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MaxFPS=1000\r\n"), std::string::npos) << text;
}

} // namespace
