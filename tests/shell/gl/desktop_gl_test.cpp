// The window on a desktop: Xvfb with a small window manager (openbox, which
// honours full-screen and focus requests as a desktop does), driven by
// xdotool like a user: F4 and Alt+Enter switch to full screen and back, Alt
// and the arrows choose Full screen in the menu bar while the game pauses,
// choosing another language rebuilds the bar in that language, and a game
// pad opens, walks and closes the bar.
#include "shell/shell_fixture.h"

#include "input/wt_controls.h"
#include "input/wt_inp.h"
#include "platform/plat_input.h"
#include "platform/plat_menu.h"
#include "platform/plat_menubar.h"
#include "platform/plat_timer.h"
#include "shell/wt_ctlwnd.h"
#include "shell/wt_lng.h"

#include <GL/gl.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/wait.h>

namespace {

const char* const kLanguages =
    "[Languages]\r\nNbLanguages=2\r\nMultiLanguages=1\r\nDefault=1\r\n"
    "Included_01=1\r\nLanguage_01=English\r\nIncluded_02=1\r\nLanguage_02=French\r\n"
    "[English]\r\nName=English\r\nAbbreviation=ENG\r\nFullscreen=Full screen\r\n"
    "Window=Window\r\nNumber=1\r\n"
    "[French]\r\nName=Fran\xE7"
    "ais\r\nAbbreviation=FRA\r\nFullscreen=Plein \xE9"
    "cran\r\nWindow=Fen\xEAtre\r\nNumber=2\r\n";

bool tool_present(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class Desktop : public ShellWindow {
  protected:
    plat_mode mode() override { return PLAT_DISPLAY; }

    void SetUp() override {
        if (!std::getenv("DISPLAY") || !tool_present("openbox") || !tool_present("xdotool"))
            GTEST_SKIP() << "needs an X display, openbox and xdotool";
        // A window manager of our own unless one runs already.
        if (std::system("xdotool getactivewindow >/dev/null 2>&1") != 0 &&
            std::system("xdotool search --maxdepth 1 --class openbox >/dev/null 2>&1") != 0) {
            wm = fork();
            if (wm == 0) {
                execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
                _exit(127);
            }
        }
        ShellWindow::SetUp();
        if (!opened) return;
        std::snprintf(title, sizeof title, "kwendo-desktop-%d", int(getpid()));
        plat_window_set_title(cfg.window, title);
        // Focused once the window manager has mapped it.
        ASSERT_TRUE(run_until([&] {
            return xdo(std::string("search --name '^") + title + "$' windowactivate") &&
                   xdo("getactivewindow");
        }));
    }

    void before_open() override {
        std::ofstream("lang.txt", std::ios::binary) << kLanguages;
        set = wt_lng_load("lang.txt");
        ASSERT_TRUE(set);
        cfg.languages = set;
    }

    void TearDown() override {
        ShellWindow::TearDown();
        if (set) wt_lng_free(set);
        if (wm > 0) {
            kill(wm, SIGTERM);
            waitpid(wm, nullptr, 0);
        }
    }

    static bool xdo(const std::string& args) {
        return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
    }

    // Runs the message loop, drawing frames while the game runs, until the
    // condition holds (checked between turns) or 30 s pass.
    bool run_until(const std::function<bool()>& done) {
        std::uint32_t start = plat_tick_count();
        while (plat_tick_count() - start < 30000) {
            plat_msg m;
            while (plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD)) {
                if (m.message == WM_QUIT) return false;
                plat_msg_dispatch(&m);
            }
            if (active && ready && wt_gl_active()) {
                if (read_devices) wt_inp_poll();
                glClearColor(0.1f, 0.35f, 0.2f, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                ++frames;
                wt_gl_swap();
            }
            if (done()) return true;
            plat_sleep(5);
        }
        return false;
    }

    // A picture of the screen for the record (KWENDO_SNAPSHOT_DIR set).
    static void snapshot(const std::string& path) {
        if (std::system(("import -window root " + path).c_str()) != 0)
            std::fprintf(stderr, "no snapshot %s\n", path.c_str());
    }

    bool covers_screen() {
        int x, y, w, h, sw, sh;
        plat_window_client_rect(cfg.window, &x, &y, &w, &h);
        plat_screen_size(&sw, &sh);
        return wt_dsp_fullscreen() && w == sw && h == sh;
    }

    bool windowed() {
        int x, y, w, h;
        plat_window_client_rect(cfg.window, &x, &y, &w, &h);
        return !wt_dsp_fullscreen() && w == 320 && h == 240 && active;
    }

    pid_t wm = 0;
    wt_language_set* set = nullptr;
    char title[64] = {};
    int frames = 0;
    bool read_devices = false; // game frames read the input devices
};

TEST_F(Desktop, F4AndAltEnterSwitchToFullScreenAndBack) {
    ASSERT_TRUE(run_until([&] { return windowed(); }));
    // Alt is held while Return goes down and up, as a hand does it.
    for (const char* key : {"key F4", "keydown alt key Return keyup alt"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(xdo(key));
        ASSERT_TRUE(run_until([&] { return covers_screen() && active; }));
        // The view keeps its size, centred on the screen.
        int sw, sh;
        plat_screen_size(&sw, &sh);
        const wt_bitmap* v = wt_dsp_view();
        EXPECT_EQ(v->x, (sw - v->width) / 2);
        EXPECT_EQ(v->y, (sh - v->height) / 2);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[0], v->x);
        EXPECT_EQ(vp[2], v->width);
        ASSERT_TRUE(xdo(key));
        ASSERT_TRUE(run_until([&] { return windowed(); }));
    }
}

TEST_F(Desktop, AltOpensTheMenuBarWhichPausesTheGameAndChoosesFullScreen) {
    ASSERT_TRUE(run_until([&] { return windowed() && frames > 0; }));
    ASSERT_TRUE(xdo("key alt"));
    ASSERT_TRUE(run_until([&] { return plat_menubar_open(cfg.window) == 1; }));
    EXPECT_EQ(active, 0);
    int before = frames;
    ASSERT_TRUE(xdo("key Down Right Down Down"));
    ASSERT_TRUE(run_until([&] {
        int top, item, sub;
        plat_menubar_selection(cfg.window, &top, &item, &sub);
        return top == 1 && item == 3;
    }));
    if (const char* shots = std::getenv("KWENDO_SNAPSHOT_DIR"))
        snapshot(std::string(shots) + "/menu-eng.png");
    EXPECT_EQ(frames, before); // no game frame while the menu is open
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(run_until([&] { return covers_screen() && active && frames > before; }));
    EXPECT_EQ(plat_menubar_open(cfg.window), 0);
}

TEST_F(Desktop, ChoosingAnotherLanguageRebuildsTheBar) {
    ASSERT_TRUE(run_until([&] { return windowed(); }));
    ASSERT_TRUE(xdo("key F10"));
    ASSERT_TRUE(run_until([&] { return plat_menubar_open(cfg.window) == 1; }));
    ASSERT_TRUE(xdo("key Right Down Return"));
    ASSERT_TRUE(run_until([&] {
        const char* t = plat_menu_text(plat_window_menu(cfg.window), 0, MF_BYPOSITION);
        return t && std::string(t) == "Jeu" && active;
    }));
    EXPECT_STREQ(wt_lng_current(set)->abbreviation, "FRA");
    if (const char* shots = std::getenv("KWENDO_SNAPSHOT_DIR")) {
        xdo("key F10 Down Right");
        run_until([&] { return plat_menubar_open(cfg.window) == 1; });
        run_until([&] {
            int top, item, sub;
            plat_menubar_selection(cfg.window, &top, &item, &sub);
            return top == 1;
        });
        snapshot(std::string(shots) + "/menu-fra.png");
        xdo("key Escape Escape");
    }
}

// A pad SDL takes for a game controller: Back opens the bar, the d-pad and
// the stick move over it (into a submenu, up to the titles, along them, down
// a menu), A chooses (another language, About, Controls…), B closes, and the
// Controls window binds a pad button; the game runs again after each.
TEST_F(Desktop, APadOpensTheBarWalksItChoosesAndCloses) {
    wt_inp_config inp{0, 0};
    ASSERT_EQ(wt_inp_init(&inp), 1);
    wt_wnd_set_links(wt_inp_proc, shell_spy::sound_link);
    send(WM_SETFOCUS); // the input layer learns its window as at start
    read_devices = true;
    const int pad = plat_pad_virtual_attach();
    if (pad < 0) {
        wt_inp_deinit();
        GTEST_SKIP() << "no virtual pads in this SDL";
    }
    auto selection = [&] {
        int top, item, sub;
        plat_menubar_selection(cfg.window, &top, &item, &sub);
        return std::vector<int>{top, item, sub};
    };
    // Holds an input until the condition holds, then lets it go; the
    // condition must still hold a moment later (one press, one step).
    auto press = [&](int input, const std::function<bool()>& done) {
        plat_pad_virtual_input(pad, input, 1);
        const bool reached = run_until(done);
        plat_pad_virtual_input(pad, input, 0);
        const std::uint32_t start = plat_tick_count();
        run_until([&] { return plat_tick_count() - start > 150; });
        return reached && done();
    };
    using v = std::vector<int>;
    ASSERT_TRUE(run_until([&] { return windowed() && frames > 0; }));
    // Game > Language > the second language: A opens the submenu.
    ASSERT_TRUE(press(PLAT_PAD_BACK, [&] { return plat_menubar_open(cfg.window) == 1; }));
    EXPECT_EQ(active, 0);
    EXPECT_EQ(selection(), (v{0, 0, -1}));
    ASSERT_TRUE(press(PLAT_PAD_A, [&] { return selection() == v{0, 0, 0}; }));
    ASSERT_TRUE(press(PLAT_PAD_LEFT_DOWN, [&] { return selection() == v{0, 0, 1}; }));
    ASSERT_TRUE(press(PLAT_PAD_A, [&] {
        const char* t = plat_menu_text(plat_window_menu(cfg.window), 0, MF_BYPOSITION);
        return t && std::string(t) == "Jeu" && active;
    }));

    // Up to the titles, along them to the fourth (Help, which the second
    // language has), down to About.
    ASSERT_TRUE(press(PLAT_PAD_BACK, [&] { return plat_menubar_open(cfg.window) == 1; }));
    ASSERT_TRUE(press(PLAT_PAD_DPAD_UP, [&] { return selection() == v{0, -1, -1}; }));
    ASSERT_TRUE(press(PLAT_PAD_DPAD_RIGHT, [&] { return selection() == v{1, -1, -1}; }));
    ASSERT_TRUE(press(PLAT_PAD_LEFT_RIGHT, [&] { return selection() == v{2, -1, -1}; }));
    ASSERT_TRUE(press(PLAT_PAD_DPAD_RIGHT, [&] { return selection() == v{3, -1, -1}; }));
    ASSERT_TRUE(press(PLAT_PAD_DPAD_DOWN, [&] { return selection() == v{3, 0, -1}; }));
    ASSERT_TRUE(press(PLAT_PAD_DPAD_DOWN, [&] { return selection() == v{3, 1, -1}; }));
    if (const char* shots = std::getenv("KWENDO_SNAPSHOT_DIR"))
        snapshot(std::string(shots) + "/menu-pad.png");
    ASSERT_TRUE(press(PLAT_PAD_A, [&] { return shell_spy::abouts == 1; }));
    EXPECT_EQ(plat_menubar_open(cfg.window), 0);
    ASSERT_TRUE(run_until([&] { return active == 1; }));

    // B closes a submenu, then the bar.
    ASSERT_TRUE(press(PLAT_PAD_BACK, [&] { return plat_menubar_open(cfg.window) == 1; }));
    ASSERT_TRUE(press(PLAT_PAD_A, [&] { return selection() == v{0, 0, 0}; }));
    ASSERT_TRUE(press(PLAT_PAD_B, [&] { return selection() == v{0, 0, -1}; }));
    ASSERT_TRUE(press(PLAT_PAD_B, [&] { return plat_menubar_open(cfg.window) == 0; }));
    ASSERT_TRUE(run_until([&] { return active == 1; }));
    EXPECT_EQ(shell_spy::abouts, 1);

    // Game > Controls…: A on the first row, then the right shoulder makes
    // it Up's pad input; B closes the window.
    wt_controls_reset();
    ASSERT_TRUE(press(PLAT_PAD_BACK, [&] { return plat_menubar_open(cfg.window) == 1; }));
    ASSERT_TRUE(press(PLAT_PAD_DPAD_DOWN, [&] { return selection() == v{0, 1, -1}; }));
    ASSERT_TRUE(press(PLAT_PAD_DPAD_DOWN, [&] { return selection() == v{0, 2, -1}; }));
    ASSERT_TRUE(press(PLAT_PAD_A, [&] { return wt_ctlwnd_shown() == 1; }));
    ASSERT_TRUE(press(PLAT_PAD_A, [&] { return wt_ctlwnd_waiting() == 0; }));
    ASSERT_TRUE(press(PLAT_PAD_RIGHT_SHOULDER,
                      [&] { return wt_controls_pads()[0] == PLAT_PAD_RIGHT_SHOULDER; }));
    ASSERT_TRUE(press(PLAT_PAD_B, [&] { return wt_ctlwnd_shown() == 0; }));
    ASSERT_TRUE(run_until([&] { return active == 1; }));
    wt_controls_reset();

    plat_pad_virtual_detach(pad);
    wt_wnd_set_links(shell_spy::input_link, shell_spy::sound_link);
    wt_inp_deinit();
}

} // namespace
