// Platform layer: the display's modes and full-screen presentation in a mode.
//
// The mode list and the desktop mode come from the display a window is on.
// A test can put a list, a desktop mode and a work area of its choosing in
// place of the real display (plat_display_set_test), so the rules built on
// the list are tested without a display; headless runs without a test list
// see one mode, the 1280 x 1024 screen at 32 bits.
#pragma once

#include "platform/plat_msg.h"

struct plat_display_mode {
    int width, height;
    int depth;   // bits per pixel
    int refresh; // Hz, 0 when unknown
};

// Display modes of the display hwnd is on (the first display for 0). Writes
// at most max entries to out and returns how many the display lists (which
// may exceed max), or -1 when the list cannot be read.
int plat_display_modes(plat_hwnd hwnd, plat_display_mode* out, int max);

// The desktop mode of that display. Returns 1, or 0 when it cannot be read.
int plat_display_desktop(plat_hwnd hwnd, plat_display_mode* out);

struct plat_display_test {
    const plat_display_mode* modes; // copied
    int count;
    plat_display_mode desktop;
    int work_x, work_y, work_width, work_height; // the work area
    int refuse_width; // non-zero: setting a mode of this width fails (a driver refusing it)
};

// Replaces the display by a test's list, desktop mode and work area (also
// reported by plat_screen_size and plat_work_area); null restores the real
// display.
void plat_display_set_test(const plat_display_test* test);

// Presents hwnd in a window (on = 0) or full screen in a width x height mode.
// The desktop's size keeps the desktop mode; another size changes the
// display's mode while the window is full screen. Returns 1, or 0 when the
// mode cannot be set (the presentation is then unchanged).
int plat_window_set_fullscreen_mode(plat_hwnd hwnd, int on, int width, int height, int refresh);
