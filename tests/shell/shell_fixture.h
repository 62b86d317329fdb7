// A headless main window for shell tests: a temporary current directory, the
// keyboard vector, the window opened with spy links in the chain, and the
// display started (no OpenGL context without a display).
#pragma once

#include "input/gen_keyboard.h"
#include "platform/plat_display.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

struct shell_spy {
    static inline std::vector<std::uint32_t> input, sound;
    static inline int shutdowns = 0, helps = 0, abouts = 0;
    static plat_lresult input_link(plat_hwnd, std::uint32_t m, plat_wparam, plat_lparam) {
        input.push_back(m);
        return 0;
    }
    static plat_lresult sound_link(plat_hwnd, std::uint32_t m, plat_wparam, plat_lparam) {
        sound.push_back(m);
        return 0;
    }
    static void shutdown() { ++shutdowns; }
    static int help() {
        ++helps;
        return 1;
    }
    static void about() { ++abouts; }
};

class ShellWindow : public ::testing::Test {
  protected:
    // Open with the display started in a window of this client size (0: the
    // size the display chose from the preferences or the desktop).
    virtual plat_mode mode() { return PLAT_HEADLESS; }
    virtual int view_width() { return 320; }
    virtual int view_height() { return 240; }

    // The display a headless test sees: these sizes at 60 Hz on a 1280 x 1024
    // desktop of 24 bits whose work area leaves 24 pixels for a panel at the
    // bottom; the all-modes rule keeps every mode.
    virtual std::vector<plat_display_mode> modes() {
        return {{320, 240, 24, 60},
                {640, 480, 24, 60},
                {800, 600, 24, 60},
                {1024, 768, 24, 60},
                {1280, 1024, 24, 60}};
    }
    virtual plat_display_mode desktop() { return {1280, 1024, 24, 60}; }
    virtual std::vector<int> work_area() { return {0, 0, 1280, 1000}; }
    virtual int refused_width() { return 0; }
    virtual bool keep_all_modes() { return true; }
    // Preferences written before the window opens (Display section keys).
    virtual std::vector<std::pair<std::string, std::string>> display_keys() { return {}; }
    // Last changes to the configuration before the window opens.
    virtual void before_open() {}
    // false: the window must refuse to open (its messages are in open_errors).
    virtual bool expect_open() { return true; }

    void SetUp() override {
        if (mode() == PLAT_HEADLESS)
            setenv("KWENDO_HEADLESS", "1", 1);
        else
            unsetenv("KWENDO_HEADLESS");
        setenv("KWENDO_UNATTENDED", "1", 1);
        ++counter;
        io_config.ini_file = "user.ini";
        ASSERT_EQ(wt_io_file_init(&io_config), 1);
        io_started = true;
        if (plat_init(mode()) != 1) GTEST_SKIP() << "no display";
        if (mode() == PLAT_HEADLESS) {
            test_modes = modes();
            std::vector<int> wa = work_area();
            plat_display_test t{test_modes.data(), static_cast<int>(test_modes.size()), desktop(),
                                wa[0], wa[1], wa[2], wa[3], refused_width()};
            plat_display_set_test(&t);
        }
        wt_dsp_keep_all_modes(keep_all_modes() ? 1 : 0);
        if (!display_keys().empty()) {
            std::FILE* f = std::fopen(ini_path(), "wb");
            ASSERT_TRUE(f);
            std::fputs("[Display]\r\n", f);
            for (const auto& kv : display_keys())
                std::fprintf(f, "%s=%s\r\n", kv.first.c_str(), kv.second.c_str());
            std::fclose(f);
        }
        ASSERT_EQ(gen_keyboard_init(), 1);
        shell_spy::input.clear();
        shell_spy::sound.clear();
        shell_spy::shutdowns = shell_spy::helps = shell_spy::abouts = 0;
        wt_wnd_default_config(&cfg);
        std::snprintf(cfg.class_name, sizeof cfg.class_name, "kwtest%d_%d", int(getpid()), counter);
        std::snprintf(cfg.title, sizeof cfg.title, "Kwendo test");
        cfg.active_cell = &active;
        cfg.ready_cell = &ready;
        cfg.fullscreen_cell = &fullscreen;
        before_open();
        attempted = true;
        if (!expect_open()) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(wt_wnd_open(&cfg), 0);
            open_errors = testing::internal::GetCapturedStderr();
            return;
        }
        ASSERT_EQ(wt_wnd_open(&cfg), 1);
        wt_wnd_set_links(shell_spy::input_link, shell_spy::sound_link);
        wt_wnd_set_shutdown(shell_spy::shutdown);
        wt_wnd_set_help(shell_spy::help, shell_spy::about);
        if (view_width() > 0) wt_dsp_set_window_size(view_width(), view_height());
        dcfg.mode_copy = &mode_copy;
        dcfg.view_copy = &view_copy;
        ASSERT_EQ(wt_dsp_open(&dcfg), 1);
        wt_wnd_show();
        plat_msg_clear();
        opened = true;
    }

    void TearDown() override {
        if (opened || attempted) {
            wt_dsp_close();
            wt_gl_end();
            wt_wnd_close();
            wt_wnd_set_links(nullptr, nullptr);
            wt_wnd_set_shutdown(nullptr);
            wt_wnd_set_help(nullptr, nullptr);
            wt_set_close_request(nullptr);
            wt_set_message_box_hook(nullptr);
            wt_set_gl_renderer_hook(nullptr);
            wt_set_app_active_cells(nullptr, nullptr);
            wt_set_fullscreen_hooks(nullptr, nullptr);
            wt_set_display_logging_cell(nullptr);
            wt_dsp_set_vsync(-1);
            gen_keyboard_free();
        }
        plat_display_set_test(nullptr);
        wt_dsp_keep_all_modes(0);
        if (io_started) wt_io_file_deinit();
        plat_shutdown();
    }

    // Sends a message through the chain as the dispatcher would.
    plat_lresult send(std::uint32_t m, plat_wparam w = 0, plat_lparam l = 0) {
        return plat_msg_send(cfg.window, m, w, l);
    }

    // The messages waiting in the queue, removed.
    std::vector<plat_msg> drain() {
        std::vector<plat_msg> out;
        plat_msg m;
        while (plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD))
            out.push_back(m);
        return out;
    }

    static bool has(const std::vector<plat_msg>& q, std::uint32_t m,
                    plat_wparam w = ~plat_wparam(0)) {
        for (const plat_msg& x : q)
            if (x.message == m && (w == ~plat_wparam(0) || x.wparam == w)) return true;
        return false;
    }

    // The preferences file the display reads (user.ini in the test's folder).
    static const char* ini_path() { return wt_io_ini_path(); }

    WT_IO_CONFIG io_config{};
    bool io_started = false;
    std::vector<plat_display_mode> test_modes;
    wt_wnd_config cfg{};
    wt_dsp_config dcfg{};
    wt_dsp_mode mode_copy{};
    wt_bitmap view_copy{};
    std::atomic<int> active{0}, ready{0};
    int fullscreen = 0;
    bool opened = false, attempted = false;
    std::string open_errors;
    kwtest::TempDir dir{"shell"};
    static inline int counter = 0;
};
