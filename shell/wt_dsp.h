// The display: the view (the drawable rectangle, a wt_bitmap), the display
// state flags published to the game, applying the window's display mode
// (which starts the OpenGL context), full-screen switching, view resizing
// and the last link of the window procedure chain, wt_dsp_proc.
//
// The mode table lists the display's modes: each size the display offers at
// 16 bits and at the desktop's depth (a Linux display keeps its depth, so the
// 16-bit colour choice changes only the check mark and the mode index). The
// game keeps widths 640, 800 and the desktop's at 16 bits or more; the
// all-modes program keeps every mode (wt_dsp_keep_all_modes).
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

constexpr int WT_DSP_MAX_MODES = 100;

// The first step of start-up: 1 when the platform layer starts (with a
// display, or headless when there is none to use); 0 ends start-up silently.
int wt_dsp_probe();

// Clears the state, the mode table, the display palette and the view
// (320 x 240, zeroed).
int wt_dsp_prepare();

// Keep every enumerated mode (the all-modes program) instead of the game's
// widths 640, 800 and the desktop's at 16 bits or more.
void wt_dsp_keep_all_modes(int all);

// Reads the Display preferences (Resolution, WindowPosition, Fullscreen,
// FullPosition), then stores Fullscreen=1 until the orderly shutdown.
void wt_dsp_read_settings();

// Fills the mode table from the display and chooses the start mode. 0 after
// its message when no mode or no desktop mode could be found.
int wt_dsp_enum_modes();

// The mode table.
int wt_dsp_mode_count();
const wt_dsp_mode* wt_dsp_mode_at(int index);
// The table's indices (-1 = none).
int wt_dsp_current_index();
int wt_dsp_desktop_index();
int wt_dsp_last_windowed();
int wt_dsp_last_fullscreen();

// First mode of this size and depth that is not Standard VGA, or -1.
int wt_dsp_find_mode(int width, int height, int depth);

// Switches to mode index, falling back to the desktop mode in a window.
void wt_dsp_switch(int index);

// Places the window for a client area of cw x ch at window position (x, y),
// inside the work area. With rect given, only computes the window rectangle
// (left, top, right, bottom) into it.
void wt_dsp_fit_window(int x, int y, int cw, int ch, wt_dsp_frame* rect);

// The window rectangle (screen) and the client size last read back or
// computed from the preferences.
void wt_dsp_window_rect(wt_dsp_frame* rect, int* client_width, int* client_height);

// The full-screen view rectangle.
wt_dsp_frame wt_dsp_full_rect();

// The client size of a first start (no saved window position) on a desktop
// whose work area is work_width x work_height: the largest whole multiple of
// the default size (320 x 240) that fits in 85 % of the work area, never
// less than the default size.
void wt_dsp_first_window_size(int work_width, int work_height, int* width, int* height);

// The largest rectangle with the proportions of the default size (4:3) in a
// screen of width x height, centred: the full-screen view unless the player
// sized it otherwise. Black stays around it.
wt_dsp_frame wt_dsp_aspect_frame(int width, int height);

// Menu commands 50004 (16-bit colour), 50005 (standard size) and
// 50100 + index (resolution index of the list).
void wt_dsp_toggle_color16();
void wt_dsp_standard_size();
void wt_dsp_choose_resolution(int index);

// Frame pacing. Vsync follows the VSync preference (on by default) unless a
// run sets it (a timedemo turns it off: the setting is kept for this run and
// not written back; -1 follows the preference again). The MaxFPS preference
// caps the frame rate while vsync is off or the driver cannot wait for the
// retrace (0: no cap).
void wt_dsp_set_vsync(int on);
int wt_dsp_vsync();
int wt_dsp_max_fps();
// Menu command 50007: turns the VSync preference over (and this run's vsync
// with it).
void wt_dsp_toggle_vsync();

// Builds the Change resolution submenu, then refreshes the Display menu.
void wt_dsp_build_menus();
// Check marks (16-bit colour, vertical sync, the current resolution), greyed
// items and the full-screen item's text of the Display menu.
void wt_dsp_update_menus();

// Starts the display with config (may be null): applies the mode, which
// creates the OpenGL context. Returns the result of wt_dsp_apply_mode.
int wt_dsp_open(wt_dsp_config* config);

// Sets the current mode (window or full screen) and refits the window and the
// view; display_ready becomes 1. Returns 1, or 0 after its alert when the mode
// cannot be set.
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
// The current mode; its kind has bit 8 once the OpenGL driver is known to be
// a hardware one (the game's Sky and Fog defaults read it).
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
