// Internals of the display module shared by its source files (not for other
// folders): the one state record and the helpers the parts hand it to.
//
//   wt_dsp.cpp          the record, start, stop and the state queries
//   wt_dsp_modes.cpp    the mode table, its lookups and the resolution list
//   wt_dsp_settings.cpp reading and writing the Display preferences
//   wt_dsp_switch.cpp   applying and switching modes, the commands, the
//                       Display menu and the window procedure's last link
//   wt_dsp_view.cpp     the view, its resizing and the window's geometry
#pragma once

#include "shell/wt_dsp.h"
#include "shell/wt_wnd.h"

#include <cstdint>

struct dsp_saved_resolution {
    long width = 0, height = 0;
    int depth = 0;
    bool valid = false;
};

struct dsp_state {
    wt_dsp_config* config = nullptr;
    wt_bitmap view{};
    void* work = nullptr;

    // The mode table and its indices (-1 = none).
    wt_dsp_mode modes[WT_DSP_MAX_MODES]{};
    int count = 0;
    int current = -1, last_windowed = -1, last_fullscreen = -1, desktop = -1;
    // The current mode as other modules read it: its kind carries bit 8 once
    // the OpenGL driver is known to be a hardware one.
    wt_dsp_mode published{};
    bool keep_all = false;
    dsp_saved_resolution saved;

    int fullscreen = 0;
    int color16 = 0;
    int started = 0;
    int ready = 0;
    int geometry_valid = 0;
    int minimized = 0;
    int active = 0;
    bool toggling = false; // a full-screen toggle is under way

    // Frame pacing: the VSync and MaxFPS preferences, and vsync as set for
    // this run alone (-1: as the preference says).
    int vsync = 1;
    int max_fps = 0;
    int vsync_run = -1;

    wt_dsp_frame window{0, 0, 0, 0}; // window rectangle, screen coordinates
    int client_w = 0, client_h = 0;
    wt_dsp_frame frame{0, 0, 0, 0}; // full-screen view rectangle
};

// The record (wt_dsp.cpp).
dsp_state& dsp_get();

// The current mode's entry (an empty mode while there is none).
const wt_dsp_mode& dsp_cur(const dsp_state& s);

// Sizes from the window configuration, with the shipped values when there is none.
inline const wt_wnd_config* dsp_wcfg() {
    return wt_wnd_get_config();
}
inline int dsp_default_w() {
    return dsp_wcfg() && dsp_wcfg()->width > 0 ? dsp_wcfg()->width : 320;
}
inline int dsp_default_h() {
    return dsp_wcfg() && dsp_wcfg()->height > 0 ? dsp_wcfg()->height : 240;
}
inline int dsp_min_w() {
    return dsp_wcfg() && dsp_wcfg()->min_width > 0 ? dsp_wcfg()->min_width : 320;
}
inline int dsp_min_h() {
    return dsp_wcfg() && dsp_wcfg()->min_height > 0 ? dsp_wcfg()->min_height : 240;
}
inline int dsp_margin_x() {
    return dsp_wcfg() ? dsp_wcfg()->margin_x : 0;
}
inline int dsp_margin_y() {
    return dsp_wcfg() ? dsp_wcfg()->margin_y : 0;
}

// Posts a message to the main window.
void dsp_post(std::uint32_t message, plat_wparam wparam = 0, plat_lparam lparam = 0);

// display_ready, mirrored into the window configuration's ready cell.
void dsp_set_ready(dsp_state& s, int ready);

// Refreshes the configuration's copies of the current mode and the view.
void dsp_refresh_copies(const dsp_state& s);

// Whether vsync is on for this run, and handing it with the frame cap to the
// OpenGL context.
int dsp_vsync(const dsp_state& s);
void dsp_apply_pacing(const dsp_state& s);

// Mode table (wt_dsp_modes.cpp).
// The depth the menu choices look for: 16 while the 16-bit colour item is
// checked, else `otherwise`. (The lists hold no 8-bit modes, so there is no
// separate depth for the time before the OpenGL context exists.)
int dsp_wanted_depth(const dsp_state& s, int otherwise);
// The resolution list of the window configuration (null when none).
const wt_dsp_resolution* dsp_res_list();
// The last resolution entry with the mark, or -1.
int dsp_marked_index(int mark);
// Entry index of the resolution list, or null.
const wt_dsp_resolution* dsp_res_at(int index);
// Whether the Change resolution item of entry r is offered.
bool dsp_resolution_offered(const dsp_state& s, const wt_dsp_resolution* r);

// Settings (wt_dsp_settings.cpp).
void dsp_write_settings(const dsp_state& s);

// Switching (wt_dsp_switch.cpp). Full screen hides the menu bar: it is saved
// and detached (a menu opening puts it back).
void dsp_detach_menu();
void dsp_attach_menu();

// View (wt_dsp_view.cpp).
// The largest 4:3 view inside mode m less the full-screen margins.
wt_dsp_frame dsp_mode_view_frame(const wt_dsp_mode& m);
// Sets the view's size, keeping the pixels zeroed; false when memory runs out.
bool dsp_set_view_size(dsp_state& s, int width, int height);
