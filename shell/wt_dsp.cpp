// The display (see wt_dsp.h): the state record every part of the module is
// handed (wt_dsp_internal.h), start-up and shutdown, the published cells and
// the state queries.
#include "shell/wt_dsp.h"

#include "gui2d/wt_pal.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp_internal.h"
#include "shell/wt_gl.h"
#include "shell/wt_lng.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_mem.h"

#include <cstring>

namespace {

constexpr int kWorkBufferSize = 3000;

dsp_state g_state;
const wt_dsp_mode g_no_mode{};

template <class Cell> void set_cell(Cell* cell, int v) {
    if (cell) *cell = v;
}

} // namespace

dsp_state& dsp_get() {
    return g_state;
}

const wt_dsp_mode& dsp_cur(const dsp_state& s) {
    return s.current >= 0 ? s.modes[s.current] : g_no_mode;
}

void dsp_post(std::uint32_t message, plat_wparam wparam, plat_lparam lparam) {
    plat_msg_post(wt_wnd_window(), message, wparam, lparam);
}

void dsp_set_ready(dsp_state& s, int ready) {
    s.ready = ready;
    if (dsp_wcfg()) set_cell(dsp_wcfg()->ready_cell, ready);
}

void dsp_refresh_copies(const dsp_state& s) {
    if (!s.config) return;
    if (s.config->mode_copy) {
        *s.config->mode_copy = dsp_cur(s);
        if (wt_gl_dedicated()) s.config->mode_copy->kind |= 8;
    }
    if (s.config->view_copy) *s.config->view_copy = s.view;
}

int dsp_vsync(const dsp_state& s) {
    return s.vsync_run >= 0 ? s.vsync_run : s.vsync;
}

void dsp_apply_pacing(const dsp_state& s) {
    wt_gl_set_pacing(dsp_vsync(s), s.max_fps);
}

void wt_dsp_set_vsync(int on) {
    g_state.vsync_run = on < 0 ? -1 : on ? 1 : 0;
    dsp_apply_pacing(g_state);
    wt_dsp_update_menus();
}

int wt_dsp_vsync() {
    return dsp_vsync(g_state);
}

int wt_dsp_max_fps() {
    return g_state.max_fps;
}

void wt_dsp_toggle_vsync() {
    dsp_state& s = g_state;
    s.vsync = dsp_vsync(s) ? 0 : 1;
    s.vsync_run = -1;
    dsp_apply_pacing(s);
    wt_dsp_update_menus();
}

int wt_dsp_probe() {
    return plat_init(PLAT_AUTO) == 1 ? 1 : 0;
}

int wt_dsp_prepare() {
    dsp_state& s = g_state;
    if (s.view.pixels) wt_mem_free(s.view.pixels);
    if (s.work) wt_mem_free(s.work);
    // Everything but the program's choices (mode filter, this run's vsync)
    // and the active flag (the window's, kept across a restart of the
    // display) starts afresh.
    const bool keep_all = s.keep_all;
    const int active = s.active;
    const int vsync_run = s.vsync_run;
    s = dsp_state{};
    s.keep_all = keep_all;
    s.active = active;
    s.vsync_run = vsync_run;
    wt_pal_clear();
    s.view.depth = 8;
    if (!dsp_set_view_size(s, dsp_default_w(), dsp_default_h())) return 0;
    s.view.base_width = s.view.width;
    s.view.base_height = s.view.height;
    s.work = wt_mem_alloc(kWorkBufferSize);
    return s.work ? 1 : 0;
}

int wt_dsp_open(wt_dsp_config* config) {
    dsp_state& s = g_state;
    s.config = config;
    if (config) {
        if (config->mode_copy) *config->mode_copy = wt_dsp_mode{};
        if (config->view_copy) *config->view_copy = wt_bitmap{};
    }
    s.started = 1;
    dsp_apply_pacing(s); // taken by the context when the first mode makes it
    // A program that never enumerated (a viewer, a tool) runs in the desktop mode.
    if (s.count == 0 && !wt_dsp_enum_modes()) return 0;
    int r = wt_dsp_apply_mode();
    wt_input_acquire(1);
    if (s.fullscreen) {
        s.last_fullscreen = s.current;
        dsp_detach_menu();
    } else {
        s.last_windowed = s.current;
    }
    return r;
}

void wt_dsp_close() {
    dsp_state& s = g_state;
    if (s.ready) {
        dsp_write_settings(s);
        if (dsp_wcfg()) wt_lng_save(dsp_wcfg()->languages);
        if (s.view.pixels)
            std::memset(s.view.pixels, 0, static_cast<size_t>(s.view.width) * s.view.height);
    }
    if (s.current != s.desktop && s.desktop >= 0 &&
        (s.modes[s.desktop].width > 639 || s.modes[s.desktop].height > 479)) {
        s.current = s.desktop;
        s.fullscreen = 0;
        if (!wt_dsp_apply_mode()) wt_message_box("Error restoring video mode!", nullptr, 0);
    }
    if (s.view.pixels) wt_mem_free(s.view.pixels);
    if (s.work) wt_mem_free(s.work);
    s.work = nullptr;
    s.view = wt_bitmap{};
    wt_rect_free_all();
    s.started = s.geometry_valid = 0;
    dsp_set_ready(s, 0);
    s.config = nullptr;
}

wt_bitmap* wt_dsp_view() {
    return &g_state.view;
}
int wt_dsp_ready() {
    return g_state.ready;
}
int wt_dsp_started() {
    return g_state.started;
}
int wt_dsp_fullscreen() {
    return g_state.fullscreen;
}
int wt_dsp_minimized() {
    return g_state.minimized;
}
int wt_dsp_color16() {
    return g_state.color16;
}
const wt_dsp_mode* wt_dsp_current_mode() {
    // The table holds the display's modes as listed; the driver's kind is
    // known only once the context exists, and is added here.
    g_state.published = dsp_cur(g_state);
    if (wt_gl_dedicated()) g_state.published.kind |= 8;
    return &g_state.published;
}
wt_dsp_config* wt_dsp_get_config() {
    return g_state.config;
}

int wt_dsp_active() {
    return g_state.active;
}

void wt_dsp_set_active(int active) {
    g_state.active = active ? 1 : 0;
    if (dsp_wcfg()) set_cell(dsp_wcfg()->active_cell, g_state.active);
}

int* wt_dsp_active_cell() {
    return &g_state.active;
}
