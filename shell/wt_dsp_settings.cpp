// The Display preferences (see wt_dsp.h): Resolution, WindowPosition,
// Fullscreen, FullPosition, VSync and MaxFPS, read at start and written back
// at the orderly shutdown.
#include "shell/wt_dsp.h"

#include "platform/plat_window.h"
#include "shell/wt_dsp_internal.h"
#include "toolkit/wt_io.h"

#include <algorithm>
#include <cstdio>

namespace {

// True only when all four comma-separated numbers are read; on false the callers leave the state
// as it was.
bool parse4(const char* text, long v[4]) {
    return std::sscanf(text, "%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3]) == 4;
}

int clamp16(long v) {
    return static_cast<int>(std::clamp(v, -32768L, 32767L));
}

} // namespace

void wt_dsp_read_settings() {
    dsp_state& s = dsp_get();
    const char* ini = wt_io_ini_path();
    char text[128];
    if (wt_io_get_string("Display", "Resolution", text, sizeof text, ini)) {
        long w = 0, h = 0;
        int d = 0;
        // The format is width x height x depth, e.g. "1024x768x32"; saved is marked valid only
        // when all three parse.
        if (std::sscanf(text, "%ldx%ldx%d", &w, &h, &d) == 3) {
            s.saved.width = w;
            s.saved.height = h;
            s.saved.depth = d;
            s.saved.valid = true;
        }
    }
    // A first start: the largest whole multiple of the default size that
    // fits the work area with room to spare, centred in it unless the
    // configuration gives a position.
    int ax, ay, aw, ah;
    plat_work_area(&ax, &ay, &aw, &ah);
    int cw, ch;
    wt_dsp_first_window_size(aw, ah, &cw, &ch);
    const wt_wnd_config* c = dsp_wcfg();
    // A negative configured coordinate means centred: a work area 1920 wide at 0 with cw 1280
    // gives dx 320.
    int dx = c && c->x >= 0 ? c->x : ax + (aw - cw) / 2;
    int dy = c && c->y >= 0 ? c->y : ay + (ah - ch) / 2;
    char window_default[96];
    std::snprintf(window_default, sizeof window_default, "%d,%d,%d,%d", dx, dy, cw, ch);
    // Full screen shows the largest 4:3 view of the desktop's screen.
    int sw, sh;
    plat_screen_size(&sw, &sh);
    const wt_dsp_frame full = wt_dsp_aspect_frame(sw, sh);
    char full_default[96];
    std::snprintf(full_default, sizeof full_default, "%d,%d,%d,%d", full.left, full.top,
                  full.right - full.left, full.bottom - full.top);
    long v[4];
    // A missing key falls back to the computed default, so a first start goes through the same
    // parse as a stored value.
    if (!wt_io_get_string("Display", "WindowPosition", text, sizeof text, ini))
        std::snprintf(text, sizeof text, "%s", window_default);
    if (parse4(text, v)) {
        // wt_dsp_fit_window reads fullscreen, so it must be 0 here to take the windowed path;
        // given a rectangle, that path only computes the work-area-clamped frame into s.window and
        // moves no window.
        s.fullscreen = 0;
        s.client_w = static_cast<int>(std::clamp(v[2], 0L, 32767L));
        s.client_h = static_cast<int>(std::clamp(v[3], 0L, 32767L));
        wt_dsp_fit_window(clamp16(v[0]), clamp16(v[1]), s.client_w, s.client_h, &s.window);
        // fit_window raises the size to the minimum only inside the frame it computes, so the
        // stored client size is raised here too; a stored width of -5 becomes 0 and then the
        // minimum.
        s.client_w = std::max(s.client_w, dsp_min_w());
        s.client_h = std::max(s.client_h, dsp_min_h());
    }
    int fs = 0;
    if (wt_io_get_int("Display", "Fullscreen", &fs, ini))
        s.fullscreen = fs ? 1 : 0;
    else
        s.fullscreen = c ? (c->default_fullscreen ? 1 : 0) : 0;
    if (!wt_io_get_string("Display", "FullPosition", text, sizeof text, ini))
        std::snprintf(text, sizeof text, "%s", full_default);
    // Stored as left, top, width, height and turned into edges, each clamped on its own:
    // "80,0,640,480" gives {80, 0, 720, 480}.
    if (parse4(text, v))
        s.frame = wt_dsp_frame{clamp16(v[0]), clamp16(v[1]), clamp16(v[0] + v[2]),
                               clamp16(v[1] + v[3])};
    int value = 0;
    // Without a key VSync is on and MaxFPS is 0; a stored MaxFPS is kept within 0 to 1000.
    s.vsync = wt_io_get_int("Display", "VSync", &value, ini) ? (value ? 1 : 0) : 1;
    s.max_fps = wt_io_get_int("Display", "MaxFPS", &value, ini) ? std::clamp(value, 0, 1000) : 0;
    // Fullscreen is stored as 1 right after reading; only a later write of the real value, as in
    // dsp_write_settings, replaces it.
    wt_io_put_int("Display", "Fullscreen", 1, ini);
}

// Writes the keys in the formats wt_dsp_read_settings parses; Resolution comes from the current
// mode, and the full-screen frame's edges go back to left, top, width, height.
void dsp_write_settings(const dsp_state& s) {
    const char* ini = wt_io_ini_path();
    const wt_dsp_mode& m = dsp_cur(s);
    char text[96];
    std::snprintf(text, sizeof text, "%dx%dx%d", static_cast<int>(m.width),
                  static_cast<int>(m.height), static_cast<int>(m.depth));
    wt_io_put_string("Display", "Resolution", text, ini);
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", s.window.left, s.window.top, s.client_w,
                  s.client_h);
    wt_io_put_string("Display", "WindowPosition", text, ini);
    wt_io_put_int("Display", "Fullscreen", s.fullscreen, ini);
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", s.frame.left, s.frame.top,
                  s.frame.right - s.frame.left, s.frame.bottom - s.frame.top);
    wt_io_put_string("Display", "FullPosition", text, ini);
    wt_io_put_int("Display", "VSync", s.vsync, ini);
    wt_io_put_int("Display", "MaxFPS", s.max_fps, ini);
}
