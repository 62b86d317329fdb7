// The Controls window: opened from the Game menu's command as a panel that
// pauses the game like an open menu, a row chosen and bound by a key or a pad
// input, a swap noted, Escape cancelling, Defaults, and every change written
// to [Controls] and handed on at once.
#include "shell/shell_fixture.h"

#include "input/wt_controls.h"
#include "platform/plat_input.h"
#include "platform/plat_menubar.h"
#include "resources/res_controls.h"
#include "shell/wt_ctlwnd.h"
#include "toolkit/wt_io.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

int g_changes = 0;
void count_change() {
    ++g_changes;
}

class ControlsWindow : public ShellWindow {
  protected:
    void SetUp() override {
        ShellWindow::SetUp();
        wt_controls_reset();
        g_changes = 0;
        wt_ctlwnd_set_changed_hook(count_change);
    }
    void TearDown() override {
        plat_panel_close();
        wt_ctlwnd_set_changed_hook(nullptr);
        wt_controls_reset();
        ShellWindow::TearDown();
    }
    std::string ini_value(const char* key) {
        char out[64] = "";
        wt_io_get_string("Controls", key, out, sizeof out, ini_path());
        return out;
    }
    int key(int scan, int vk) { return wt_ctlwnd_event(PLAT_PANEL_KEY, scan, vk); }
    int pad(int input) { return wt_ctlwnd_event(PLAT_PANEL_PAD, input, 0); }
};

TEST_F(ControlsWindow, TheCommandOpensAPanelThatPausesAndAKeyBindsAndIsWrittenAtOnce) {
    drain();
    send(WM_COMMAND, 40006);
    auto q = drain();
    // The window opens once the queue reaches it, after the resume click the
    // closing menu posted; the command posts no click of its own, which
    // would wake the game under the window.
    const auto open = std::find_if(q.begin(), q.end(), [](const plat_msg& m) {
        return m.message > WM_USER && m.message < WM_USER + 200;
    });
    ASSERT_NE(open, q.end());
    EXPECT_FALSE(has(q, WM_LBUTTONDOWN));
    EXPECT_EQ(wt_ctlwnd_shown(), 0);
    send(WM_LBUTTONDOWN);
    ASSERT_EQ(active, 1);
    shell_spy::input.clear();
    send(open->message, open->wparam, open->lparam);
    EXPECT_EQ(wt_ctlwnd_shown(), 1);
    EXPECT_EQ(plat_panel_shown(), 1);
    EXPECT_EQ(plat_menubar_open(cfg.window), 1);
    EXPECT_EQ(active, 0); // paused, the devices released
    EXPECT_NE(std::find(shell_spy::input.begin(), shell_spy::input.end(), WM_ENTERMENULOOP),
              shell_spy::input.end());

    // Keys reach the window through the panel: down to Jump, choose, J.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plat_panel_key(cfg.window, 208, VK_DOWN, 1), 1);
    plat_panel_key(cfg.window, 28, VK_RETURN, 1);
    EXPECT_EQ(wt_ctlwnd_waiting(), 6);
    plat_panel_view v{};
    wt_ctlwnd_describe(&v);
    EXPECT_EQ(v.waiting, 6);
    EXPECT_STREQ(v.cell[6][0], "Jump");
    plat_panel_key(cfg.window, 36, 'J', 1);
    EXPECT_EQ(wt_ctlwnd_waiting(), -1);
    EXPECT_EQ(wt_controls_keys()[6], 36);
    EXPECT_EQ(ini_value("Jump"), "J");
    EXPECT_EQ(g_changes, 1);
    EXPECT_STREQ(wt_ctlwnd_note(), "Jump: J.");
    wt_ctlwnd_describe(&v);
    EXPECT_STREQ(v.cell[6][1], "J");
    EXPECT_STREQ(v.cell[6][2], "A");

    // Escape closes it; the game resumes with the resume click.
    drain();
    plat_panel_key(cfg.window, 1, VK_ESCAPE, 1);
    EXPECT_EQ(wt_ctlwnd_shown(), 0);
    EXPECT_EQ(plat_panel_shown(), 0);
    EXPECT_EQ(plat_menubar_open(cfg.window), 0);
    EXPECT_TRUE(has(drain(), WM_LBUTTONDOWN));
}

TEST_F(ControlsWindow, ChoosingWaitingSwappingCancellingAndDefaults) {
    wt_ctlwnd_open();
    ASSERT_EQ(wt_ctlwnd_shown(), 1);
    EXPECT_EQ(wt_ctlwnd_selected(), 0);

    // Up from the first row wraps to the buttons (Close), then Defaults.
    key(200, VK_UP);
    EXPECT_EQ(wt_ctlwnd_selected(), PLAT_PANEL_ROWS + 1);
    key(203, VK_LEFT);
    EXPECT_EQ(wt_ctlwnd_selected(), PLAT_PANEL_ROWS);

    // Jump onto Left Control, Action 2's key: the two swap, and the note says so.
    EXPECT_EQ(wt_ctlwnd_event(PLAT_PANEL_CLICK, 6, 0), 1);
    EXPECT_EQ(wt_ctlwnd_waiting(), 6);
    key(0, 0); // a key without a name: still waiting
    EXPECT_EQ(wt_ctlwnd_waiting(), 6);
    key(29, VK_CONTROL);
    EXPECT_EQ(wt_controls_keys()[6], 29);
    EXPECT_EQ(wt_controls_keys()[7], 57);
    EXPECT_STREQ(wt_ctlwnd_note(),
                 "LeftControl was used by Action (second key): the two actions swapped.");
    EXPECT_EQ(ini_value("Jump"), "LeftControl");
    EXPECT_EQ(ini_value("Action2"), "Space");

    // Escape while waiting cancels only the wait.
    wt_ctlwnd_event(PLAT_PANEL_CLICK, 0, 0);
    EXPECT_EQ(key(1, VK_ESCAPE), 1);
    EXPECT_EQ(wt_ctlwnd_waiting(), -1);
    EXPECT_EQ(wt_controls_keys()[0], 200);
    EXPECT_EQ(wt_ctlwnd_shown(), 1);

    // The pad: A waits on the selected row, the next input binds it, Back cancels.
    wt_ctlwnd_event(PLAT_PANEL_CLICK, 4, 0);
    pad(PLAT_PAD_RIGHT_SHOULDER);
    EXPECT_EQ(wt_controls_pads()[4], PLAT_PAD_RIGHT_SHOULDER);
    EXPECT_EQ(ini_value("PadAction"), "RightShoulder");
    pad(PLAT_PAD_A);
    EXPECT_EQ(wt_ctlwnd_waiting(), 4);
    pad(PLAT_PAD_BACK);
    EXPECT_EQ(wt_ctlwnd_waiting(), -1);
    EXPECT_EQ(wt_controls_pads()[4], PLAT_PAD_RIGHT_SHOULDER);
    const int changes = g_changes;
    EXPECT_EQ(changes, 2);

    // Defaults: the start-up set, written and handed on.
    wt_ctlwnd_event(PLAT_PANEL_CLICK, PLAT_PANEL_ROWS, 0);
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i) {
        EXPECT_EQ(wt_controls_keys()[i], wt_controls_defaults[i]);
        EXPECT_EQ(wt_controls_pads()[i], wt_controls_pad_defaults[i]);
    }
    EXPECT_EQ(ini_value("Jump"), "Space");
    EXPECT_EQ(ini_value("PadAction"), "X");
    EXPECT_EQ(g_changes, changes + 1);

    // B closes; Close closes.
    EXPECT_EQ(pad(PLAT_PAD_B), 0);
    EXPECT_EQ(wt_ctlwnd_shown(), 0);
    wt_ctlwnd_open();
    EXPECT_EQ(wt_ctlwnd_event(PLAT_PANEL_CLICK, PLAT_PANEL_ROWS + 1, 0), 0);
    EXPECT_EQ(wt_ctlwnd_shown(), 0);
}

TEST(ControlsTexts, EveryLanguageHasEveryTextWithItsPlaceholders) {
    for (int lang = 1; lang <= 6; ++lang) {
        SCOPED_TRACE(lang);
        for (int id = 0; id < RES_CTL_COUNT; ++id)
            EXPECT_GT(std::strlen(res_controls_text(lang, id)), 0u) << id;
        EXPECT_NE(std::strstr(res_controls_text(lang, RES_CTL_WAITING), "%s"), nullptr);
        for (int id : {RES_CTL_SWAPPED, RES_CTL_BOUND}) {
            EXPECT_NE(std::strstr(res_controls_text(lang, id), "%1$s"), nullptr) << id;
            EXPECT_NE(std::strstr(res_controls_text(lang, id), "%2$s"), nullptr) << id;
        }
        if (lang > 1) {
            EXPECT_STRNE(res_controls_text(lang, RES_CTL_TITLE), res_controls_text(1, RES_CTL_TITLE));
        }
    }
    EXPECT_STREQ(res_controls_text(9, RES_CTL_TITLE), "Controls");
    EXPECT_STREQ(res_controls_text(1, RES_CTL_COUNT), "");
}

} // namespace
