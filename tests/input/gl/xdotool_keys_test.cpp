// Real keys and mouse motion under Xvfb: a small window manager gives the
// platform layer's window the focus, xdotool presses keys (each held while
// the devices are polled) and moves the mouse, and each key lands on its key
// code in the keyboard array and the motion on the mouse's direction bytes.
#include "input/wt_inp.h"
#include "platform/plat_input.h"
#include "platform/plat_window.h"
#include "toolkit/toolkit_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    plat_msg m;
    while (std::chrono::steady_clock::now() < end) {
        while (plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD))
            plat_msg_dispatch(&m);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class XdotoolInput : public kwtest::ToolkitTest {
  protected:
    void SetUp() override {
        kwtest::ToolkitTest::SetUp();
        if (!have("xdotool") || !have("openbox")) GTEST_SKIP() << "xdotool or openbox is missing";
        ASSERT_EQ(plat_init(PLAT_DISPLAY), 1) << "needs a display";
        char arg0[] = "openbox", arg1[] = "--sm-disable";
        char* argv[] = {arg0, arg1, nullptr};
        ASSERT_EQ(posix_spawnp(&wm_, "openbox", nullptr, nullptr, argv, environ), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        window_ = plat_window_create("kwendo-keys", 40, 40, 320, 240, plat_def_window_proc);
        ASSERT_NE(window_, 0u);
        plat_window_show(window_, 1);
        plat_window_raise(window_);
        pump(300);
        ASSERT_EQ(std::system("xdotool search --sync --name '^kwendo-keys$' windowactivate --sync "
                              ">/dev/null 2>&1"),
                  0);
        pump(200);
        ASSERT_EQ(wt_inp_init(&config_), 1);
        wt_inp_acquire(1);
    }
    void TearDown() override {
        wt_inp_deinit();
        if (window_) plat_window_destroy(window_);
        plat_shutdown();
        if (wm_ > 0) {
            kill(wm_, SIGTERM);
            waitpid(wm_, nullptr, 0);
        }
        kwtest::ToolkitTest::TearDown();
    }
    wt_inp_config config_{0, 0};
    plat_hwnd window_ = 0;
    pid_t wm_ = 0;
};

TEST_F(XdotoolInput, KeysLandOnTheirCodesAndMotionOnDirections) {
    const struct {
        const char* key;
        int code;
    } table[] = {
        {"Up", 200},        {"Down", 208},    {"Left", 203},      {"Right", 205},
        {"Control_R", 157}, {"Control_L", 29}, {"space", 57},      {"Return", 28},
        {"KP_Enter", 156},  {"Escape", 1},    {"a", 30},          {"i", 23},
        {"o", 24},          {"F2", 60},       {"F12", 88},        {"Shift_L", 42},
        {"Shift_R", 54},    {"Alt_L", 56},    {"Home", 199},      {"Prior", 201},
        {"Next", 209},      {"End", 207},     {"Insert", 210},    {"Delete", 211},
        {"KP_Divide", 181}, {"KP_8", 72},     {"KP_Add", 78},     {"grave", 41},
        {"comma", 51},      {"period", 52},   {"BackSpace", 14},  {"Tab", 15},
    };
    for (auto k : table) {
        SCOPED_TRACE(k.key);
        ASSERT_EQ(std::system(("xdotool keydown " + std::string(k.key)).c_str()), 0);
        pump(60);
        wt_inp_poll();
        EXPECT_EQ(wt_inp_key(k.code), 0x80);
        // xdotool may hold a modifier the keymap asks for with the key (Num
        // Lock for the pad, Control or Shift with the right-hand ones).
        std::string held;
        for (int c = 0; c < 256; c++)
            if (wt_inp_key(c) && c != k.code && c != 29 && c != 42 && c != 69)
                held += " " + std::to_string(c);
        EXPECT_EQ(held, "") << "other keys held";
        std::system(("xdotool keyup " + std::string(k.key)).c_str());
        pump(40);
        wt_inp_poll();
        EXPECT_EQ(wt_inp_key(k.code), 0);
    }

    // A tap of 10 ms between two polls: let go before the poll, it is still
    // seen there, once; a press it counts but no key is held after it.
    wt_inp_poll();
    ASSERT_EQ(std::system("xdotool keydown Return sleep 0.01 keyup Return"), 0);
    pump(80);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_key(28), 0x80);
    EXPECT_EQ(wt_inp_key_pressed(28), 1);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_key(28), 0);
    EXPECT_EQ(wt_inp_key_pressed(28), 0);

    // Motion: right beyond the threshold, then up; a small move is ignored.
    wt_inp_poll();
    std::system("xdotool mousemove_relative -- 60 0");
    pump(80);
    wt_inp_poll();
    EXPECT_GT(wt_inp_mouse()[3], 12);
    EXPECT_EQ(wt_inp_mouse()[2], 0);
    std::system("xdotool mousemove_relative -- 0 -50");
    pump(80);
    wt_inp_poll();
    EXPECT_GT(wt_inp_mouse()[0], 12);
    std::system("xdotool mousemove_relative -- 5 0");
    pump(80);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_mouse()[3], 0);

    // Acquired: relative mouse; losing the focus releases it.
    EXPECT_EQ(plat_mouse_relative_on(), 1);
    wt_inp_proc(window_, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(plat_mouse_relative_on(), 0);
    EXPECT_EQ(wt_inp_released(), 1);
}

} // namespace
