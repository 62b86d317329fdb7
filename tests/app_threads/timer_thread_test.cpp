// The program's timer on its own thread against the main thread. The timer
// callback reads the window's active cell, the display's ready cell, the
// sound layer's active and music cells and the loaded-music flag, while on
// the main thread the window, the display, the sound layer, the message box
// and the game write them and the main loop turns ticks into steps.
// scripts/test runs this suite under ThreadSanitizer as well.
#include "app/app_flags.h"
#include "app/app_main.h"
#include "platform/plat_display.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "shell/wt_wnd.h"
#include "sound/wt_snd.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

int steps_run = 0;
void count_step() {
    ++steps_run;
}

class TimerThread : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("KWENDO_HEADLESS", "1", 1);
        setenv("KWENDO_UNATTENDED", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        wt_error_init(&off);
        io.ini_file = "user.ini";
        ASSERT_EQ(wt_io_file_init(&io), 1);
        ASSERT_EQ(plat_init(PLAT_HEADLESS), 1);
        const plat_display_test display{modes, 2, {1024, 768, 24, 60}, 0, 0, 1024, 768, 0};
        plat_display_set_test(&display);
        app_flags_reset();

        // The cells wired as start-up wires them.
        wt_wnd_default_config(&window);
        std::snprintf(window.class_name, sizeof window.class_name, "kwtimer%d", int(getpid()));
        window.active_cell = &app_active;
        window.ready_cell = &display_ready;
        ASSERT_EQ(wt_wnd_open(&window), 1);
        wt_wnd_set_links(nullptr, wt_snd_proc);
        ASSERT_EQ(wt_dsp_open(&display_config), 1);
        sound.active_cell = &sound_active;
        sound.music_cell = &music_on;
        sound.effects_cell = &effects_on;
        sound.music_volume_cell = &music_volume;
        sound.effects_volume_cell = &effects_volume;
        sound.quality_cell = &quality;
        wt_snd_start(&sound);
        app_initialised = 1;
    }
    void TearDown() override {
        wt_snd_stop();
        wt_dsp_close();
        wt_gl_end();
        wt_wnd_close();
        wt_wnd_set_links(nullptr, nullptr);
        wt_set_close_request(nullptr);
        wt_set_message_box_hook(nullptr);
        wt_set_gl_renderer_hook(nullptr);
        wt_set_app_active_cells(nullptr, nullptr);
        wt_set_fullscreen_hooks(nullptr, nullptr);
        wt_set_display_logging_cell(nullptr);
        plat_display_set_test(nullptr);
        wt_io_file_deinit();
        plat_shutdown();
        app_flags_reset();
    }
    plat_lresult send(std::uint32_t m, plat_wparam w = 0) {
        return plat_msg_send(window.window, m, w, 0);
    }

    static inline const int off = 0;
    static inline const plat_display_mode modes[2] = {{640, 480, 24, 60}, {1024, 768, 24, 60}};
    kwtest::TempDir dir{"timer"};
    WT_IO_CONFIG io{};
    wt_wnd_config window{};
    wt_dsp_mode mode_copy{};
    wt_bitmap view_copy{};
    wt_dsp_config display_config{0, &mode_copy, &view_copy, nullptr, 1};
    wt_snd_config sound{};
    int quality = 4;
};

TEST_F(TimerThread, CountsTicksWhileTheLayersChangeTheCellsItReads) {
    ASSERT_EQ(display_ready, 1);
    steps_run = 0;
    const int id = plat_timer_start(10, timer_callback, nullptr);
    ASSERT_GT(id, 0);
    const std::uint32_t start = plat_tick_count();
    int turn = 0;
    while (plat_tick_count() - start < 400) {
        // Activation reaches the display (the window's active cell) and the
        // sound layer (its own active cell).
        send(WM_ACTIVATE, turn % 8 < 6 ? WA_ACTIVE : WA_INACTIVE);
        if (turn % 5 == 0) wt_dsp_apply_mode(); // ready goes down and up again
        if (turn % 7 == 0) send(WM_COMMAND, 51001); // the Digital music command
        if (turn % 40 == 0) wt_message_box("timer test", "box", 0); // clears and restores active
        music_loaded = turn % 3 == 0;
        if (app_frame_allowed()) run_steps(count_step, nullptr);
        plat_sleep(2);
        ++turn;
    }
    plat_timer_stop(id);
    EXPECT_GT(steps_run, 0);
}

} // namespace
