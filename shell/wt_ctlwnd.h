// The Controls window (Game > Controls...): the eight actions with their key
// and their game-pad input. Choosing a row waits for the new key or pad
// input; one used by another action moves to that action (the two swap), and
// a note says so. Escape (or the pad's Back) stops waiting, and closes the
// window when nothing waits; Defaults brings back the start-up bindings.
// Every change is written to the settings file's [Controls] section at once
// and handed on through the changed hook, so it counts from the next frame.
//
// The window is a panel of the platform layer (plat_menubar.h), which the
// game sees as an open menu: the game pauses while it is up. Without a
// window (tests) the same events drive the window's state alone.
#pragma once

#include "platform/plat_menubar.h"

// Opens the window over the main window. Returns 1.
int wt_ctlwnd_open();
// 1 while the window is up.
int wt_ctlwnd_shown();

// One event, as the panel hands it on (PLAT_PANEL_KEY with the scan code and
// the virtual key, PLAT_PANEL_PAD with the pad input, PLAT_PANEL_CLICK with
// the row, PLAT_PANEL_ROWS for Defaults, PLAT_PANEL_ROWS + 1 for Close).
// Returns 0 when the window closed.
int wt_ctlwnd_event(int kind, int a, int b);

// The window's contents in the current language.
void wt_ctlwnd_describe(plat_panel_view* view);

// The highlighted row (PLAT_PANEL_ROWS + b for a button), the row waiting for
// a key (-1 none) and the note under the table.
int wt_ctlwnd_selected();
int wt_ctlwnd_waiting();
const char* wt_ctlwnd_note();

// Called after each change of the bindings (the game gives them to the
// player again); null for none.
void wt_ctlwnd_set_changed_hook(void (*changed)());
