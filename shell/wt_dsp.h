// The display: the view (the drawable rectangle, a wt_bitmap), the display
// state flags published to the game, applying the window's display mode
// (which starts the OpenGL context), full-screen switching, view resizing
// and the last link of the window procedure chain, wt_dsp_proc.
//
// This module holds what the window, the OpenGL context and the bitmaps need
// of the display; the mode table comes with its own module later.
#pragma once

#include "gui2d/wt_bit.h"
#include "platform/plat_msg.h"

#include <cstdint>

struct wt_dsp_resolution {
    int16_t width, height, mark; // mark 1: the low resolution, 2: the high one
};

struct wt_dsp_mode {
    int32_t width, height;
    int16_t depth;
    int32_t refresh;
    int32_t kind; // 0 normal, 1 Mode X, 2 Standard VGA; + 8 when the OpenGL driver is dedicated
};

struct wt_dsp_config {
    int log_alerts;         // when non-zero, alerts are also written to Warning.txt
    wt_dsp_mode* mode_copy; // copy of the current mode, refreshed after each switch
    wt_bitmap* view_copy;   // copy of the view record, refreshed after each resize
    void (*resize_hook)();  // called after each view resize while the display is started
    int use_gdi_modes;      // 1
};

// Full-screen rectangle (left, top, right, bottom) for wt_dsp_resize.
struct wt_dsp_frame {
    int left, top, right, bottom;
};

// Clears the state, the display palette and the view (320 x 240, zeroed).
int wt_dsp_prepare();

// Starts the display with config (may be null): applies the mode, which
// creates the OpenGL context. Returns the result of wt_dsp_apply_mode.
int wt_dsp_open(wt_dsp_config* config);

// Applies the current presentation (window or full screen) and refits the
// window and the view; display_ready becomes 1. Returns 1.
int wt_dsp_apply_mode();

// Stops the display: view freed, registered rectangles freed, flags cleared.
void wt_dsp_close();

// Resizes the view by dw, dh within the limits (minimum 320 x 240, at most
// the mode); in full screen the view is centred and rect receives its place.
void wt_dsp_resize(wt_bitmap* view, int dw, int dh, wt_dsp_frame* rect);

// Reads back the window's geometry after a move or size.
void wt_dsp_track_window();

// Full-screen commands. The toggle returns 1 when the window mode was entered.
int wt_dsp_toggle_fullscreen();
void wt_dsp_full_low();
void wt_dsp_full_high();

// The last link of the window procedure chain.
plat_lresult wt_dsp_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam);

// State.
wt_bitmap* wt_dsp_view();
int wt_dsp_ready();
int wt_dsp_started();
int wt_dsp_fullscreen();
int wt_dsp_minimized();
int wt_dsp_color16();
const wt_dsp_mode* wt_dsp_current_mode();
wt_dsp_config* wt_dsp_get_config();

// The active flag (mirrored into the window configuration's active_cell).
int wt_dsp_active();
void wt_dsp_set_active(int active);
// The display layer's own copy of the active flag (the cell the message box
// clears while it is up).
int* wt_dsp_active_cell();

// The window's client size for the window mode (the saved window position's
// size; 320 x 240 by default). Used by the next wt_dsp_apply_mode.
void wt_dsp_set_window_size(int width, int height);
