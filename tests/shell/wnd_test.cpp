// The window procedure chain, the commands' resume click, activation and the
// pause rule, the close request and the F9 snapshot, without a display.
#include "shell/shell_fixture.h"

#include "engine/gen_mem.h"
#include "platform/plat_timer.h"
#include "shell/wt_snapshot.h"
#include "toolkit/wt_hooks.h"

#include <atomic>
#include <cstring>
#include <fstream>

namespace {

TEST_F(ShellWindow, LettersStopBeforeTheChainOtherKeysGoThrough) {
    struct {
        std::uint32_t vk;
        int scan; // 0: the vector is not written
        bool chain;
    } cases[] = {
        {'A', 30, false},     {'Q', 16, false},         {'Z', 44, false},
        {'0', 11, true},      {'9', 10, true},          {VK_TAB, 15, true},
        {VK_ESCAPE, 1, true}, {VK_PRIOR, 73, true},     {VK_DELETE, 83, true},
        {VK_ADD, 78, true},   {VK_OEM_COMMA, 52, true}, {VK_OEM_PERIOD, 51, true},
        {VK_OEM_3, 41, true}, {VK_F5, 0, true},         {VK_UP, 0, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.vk);
        std::memset(gen_keyboard_vector, 0, 256);
        shell_spy::input.clear();
        shell_spy::sound.clear();
        plat_lresult r = send(WM_KEYDOWN, c.vk);
        if (c.scan) {
            EXPECT_EQ(gen_keyboard_get(c.scan), 1);
        }
        int written = 0;
        for (int i = 0; i < 256; ++i)
            written += gen_keyboard_vector[i] != 0;
        EXPECT_EQ(written, c.scan ? 1 : 0);
        EXPECT_EQ(shell_spy::input.size(), c.chain ? 1u : 0u);
        EXPECT_EQ(shell_spy::sound.size(), c.chain ? 1u : 0u);
        if (!c.chain) {
            EXPECT_EQ(r, 1);
        }
        EXPECT_EQ(wt_wnd_last_key(), c.vk);
    }
}

TEST_F(ShellWindow, DigitsReachTheDisplayLinkAndResizeTheFullScreenView) {
    wt_dsp_full_high();
    ASSERT_EQ(wt_dsp_fullscreen(), 1);
    EXPECT_EQ(fullscreen, 1);
    int w = wt_dsp_view()->width, h = wt_dsp_view()->height;
    send(WM_KEYDOWN, '1');
    EXPECT_EQ(gen_keyboard_get(2), 1);
    EXPECT_EQ(wt_dsp_view()->width, w - 12);
    send(WM_KEYDOWN, '3');
    EXPECT_EQ(wt_dsp_view()->height, h - 12);
    // The view stays centred in the mode.
    EXPECT_EQ(wt_dsp_view()->x, (wt_dsp_current_mode()->width - (w - 12)) / 2);
    // Growing beyond the mode is refused.
    send(WM_KEYDOWN, '2');
    send(WM_KEYDOWN, '2');
    EXPECT_EQ(wt_dsp_view()->width, w);
    // A letter never gets there.
    send(WM_KEYDOWN, 'A');
    EXPECT_EQ(wt_dsp_view()->width, w);
}

TEST_F(ShellWindow, ShiftIsNotedOnEveryMessage) {
    plat_key_simulate(VK_SHIFT, 1);
    send(WM_MOUSEMOVE);
    EXPECT_EQ(gen_keyboard_get(42), 1);
    gen_keyboard_set(42, 0);
    send(WM_PAINT);
    EXPECT_EQ(gen_keyboard_get(42), 1);
    plat_key_simulate(VK_SHIFT, 0);
    gen_keyboard_set(42, 0);
    send(WM_MOUSEMOVE);
    EXPECT_EQ(gen_keyboard_get(42), 0);
}

// The game owns the keyboard vector only between its start and its end: key
// messages and a held Shift before or after (a tool's window, the messages of
// the close) leave it alone instead of reporting an engine error, which would
// write error.txt and close the window.
TEST_F(ShellWindow, KeysOutsideTheGameLeaveTheKeyboardVectorAlone) {
    gen_keyboard_free();
    gen_mem_reset_run();
    drain();
    plat_key_simulate(VK_SHIFT, 1);
    for (std::uint32_t vk : {std::uint32_t('A'), std::uint32_t('5'), std::uint32_t(VK_ESCAPE)})
        send(WM_KEYDOWN, vk);
    send(WM_MOUSEMOVE);
    plat_key_simulate(VK_SHIFT, 0);
    EXPECT_EQ(gen_error_reported(), 0);
    EXPECT_FALSE(std::filesystem::exists("error.txt"));
    EXPECT_FALSE(has(drain(), WM_CLOSE));

    // Once the game has the vector again, keys reach it.
    ASSERT_EQ(gen_keyboard_init(), 1);
    send(WM_KEYDOWN, 'A');
    EXPECT_EQ(gen_keyboard_get(30), 1);
}

TEST_F(ShellWindow, EveryCommandPostsTheResumeClick) {
    const int ids[] = {40004, 40005, 41001, 41002, 50001, 50002, 50003, 50004,
                       50005, 50006, 50007, 50100, 50103, 50300, 50305, 51001, 12004};
    for (int id : ids) {
        SCOPED_TRACE(id);
        drain();
        send(WM_COMMAND, static_cast<plat_wparam>(id));
        auto q = drain();
        EXPECT_TRUE(has(q, WM_LBUTTONDOWN));
        // The click makes the window active again.
        send(WM_ACTIVATE, WA_INACTIVE);
        ASSERT_EQ(active, 0);
        for (const plat_msg& m : q)
            if (m.message == WM_LBUTTONDOWN) plat_msg_dispatch(&m);
        EXPECT_EQ(active, 1);
        if (id == 40005) {
            EXPECT_TRUE(has(q, WM_CLOSE));
        }
        if (id == 50003) {
            EXPECT_TRUE(has(q, WM_SYSKEYUP, VK_RETURN));
        }
    }
    EXPECT_EQ(shell_spy::helps, 1);
    EXPECT_EQ(shell_spy::abouts, 1);
}

TEST_F(ShellWindow, ActivationAndModalStatesDriveTheActiveCell) {
    struct {
        std::uint32_t m;
        plat_wparam w;
        int active;
    } steps[] = {
        {WM_ACTIVATE, WA_ACTIVE, 1},      {WM_ACTIVATE, WA_INACTIVE, 0},
        {WM_ACTIVATE, WA_CLICKACTIVE, 1}, {WM_ENTERMENULOOP, 0, 0},
        {WM_LBUTTONDOWN, 0, 1},           {WM_ENTERSIZEMOVE, 0, 0},
        {WM_LBUTTONDOWN, 0, 1},           {WM_SYSCOMMAND, SC_MINIMIZE, 0},
        {WM_SYSCOMMAND, SC_RESTORE, 1},
    };
    for (auto s : steps) {
        send(s.m, s.w);
        EXPECT_EQ(active, s.active) << "message " << s.m << " " << s.w;
        EXPECT_EQ(wt_dsp_active(), s.active);
    }
    send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_EQ(wt_wnd_priority(), 1);
    send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(wt_wnd_priority(), 0);
    wt_wnd_set_active(1);
    EXPECT_EQ(active, 1);
    wt_wnd_set_active(2);
    EXPECT_EQ(active, 0);
    // The screen saver is refused.
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
}

TEST_F(ShellWindow, CloseRequestClearsActiveAndClosesThroughTheChain) {
    send(WM_ACTIVATE, WA_ACTIVE);
    ASSERT_EQ(active, 1);
    wt_close_request(); // what the engine's error log calls
    EXPECT_EQ(active, 0);
    auto q = drain();
    ASSERT_TRUE(has(q, WM_CLOSE));
    for (const plat_msg& m : q)
        plat_msg_dispatch(&m);
    // Shutdown ran, the window is gone and the loop ends.
    EXPECT_EQ(shell_spy::shutdowns, 1);
    EXPECT_EQ(plat_window_exists(cfg.window), 0);
    plat_msg m;
    ASSERT_EQ(plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD), 1);
    EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_QUIT));
}

TEST_F(ShellWindow, FatalAlertPostsTheClose) {
    EXPECT_EQ(wt_wnd_fatal("Timer Init failed. You should restart Windows and try again"), 0);
    EXPECT_TRUE(has(drain(), WM_CLOSE));
}

// The game's timer rule: a tick counts only while active and ready.
struct tick_state {
    std::atomic<int>* active;
    std::atomic<int>* ready;
    std::atomic<int> ticks{0};
};
void tick(void* p) {
    auto* s = static_cast<tick_state*>(p);
    if (*s->active && *s->ready) ++s->ticks;
}

TEST_F(ShellWindow, TicksCountOnlyWhileActiveAndReady) {
    tick_state s{&active, &ready};
    ASSERT_EQ(ready, 1);
    send(WM_ACTIVATE, WA_INACTIVE);
    int id = plat_timer_start(10, tick, &s);
    ASSERT_GT(id, 0);
    plat_sleep(80);
    EXPECT_EQ(s.ticks.load(), 0);
    send(WM_ACTIVATE, WA_ACTIVE);
    plat_sleep(80);
    int counted = s.ticks.load();
    EXPECT_GT(counted, 0);
    send(WM_ENTERMENULOOP); // a menu pauses the game
    int at_pause = s.ticks.load();
    plat_sleep(80);
    EXPECT_LE(s.ticks.load() - at_pause, 1);
    send(WM_LBUTTONDOWN);
    wt_dsp_apply_mode(); // a mode change passes through not-ready and back
    EXPECT_EQ(ready, 1);
    plat_timer_stop(id);
}

TEST_F(ShellWindow, F9SavesTheNextFreeSnapshotName) {
    // Without an OpenGL context the snapshot is a PCX of the view.
    for (int i = 0; i < 5; ++i)
        std::ofstream("Snap000" + std::to_string(i) + ".pcx") << "x";
    send(WM_KEYDOWN, VK_F9);
    EXPECT_TRUE(std::filesystem::exists("Snap0005.pcx"));
    std::filesystem::remove("Snap0002.pcx");
    EXPECT_EQ(wt_snapshot(), 1);
    EXPECT_TRUE(std::filesystem::exists("Snap0002.pcx"));
    EXPECT_EQ(std::filesystem::file_size("Snap0002.pcx"), 128u + 240u * 12u + 769u);
}

TEST(ShellGl, RendererNamesAreClassifiedBySubstring) {
    struct {
        const char* renderer;
        int dedicated;
    } cases[] = {{"GDI Generic", 0},
                 {"Generic", 0},
                 {"xGenericx", 0},
                 {"llvmpipe (LLVM 15.0.6, 256 bits)", 0},
                 {"softpipe", 0},
                 {"Mesa DRI Intel Software Rasterizer", 0},
                 {"Mesa Intel(R) UHD Graphics 620", 1},
                 {"generic", 1},
                 {"", 1},
                 {nullptr, 1}};
    for (auto c : cases)
        EXPECT_EQ(wt_gl_classify(c.renderer), c.dedicated) << (c.renderer ? c.renderer : "null");
}

} // namespace
