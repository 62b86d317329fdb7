// Platform layer: display modes and full-screen presentation (see
// plat_display.h). Owns the test replacement of the display.
#include "platform/plat_display.h"
#include "platform/plat_window.h"
#include "platform/plat_window_internal.h"

#include <SDL.h>

#include <vector>

namespace {

// Answers the mode list and desktop mode from SDL for the display a window is on, or from a test
// record when plat_display_set_test installed one, and from a fixed 1280 x 1024 x 32 mode when
// video is down. The test record also supplies the screen and work area read by the desktop
// queries and can refuse one mode width. plat_window_set_fullscreen_mode uses the desktop mode to
// choose between desktop full screen and a real mode change, and records the result in the window
// record.
bool g_test = false;
std::vector<plat_display_mode> g_test_modes;
plat_display_test g_test_rec{};

int display_of(plat_hwnd hwnd) {
    plat_window_rec* r = plat_window_rec_of(hwnd);
    // Falls back to display 0 when there is no window record, no SDL window, or SDL reports an
    // error.
    int i = (r && r->sdl) ? SDL_GetWindowDisplayIndex(r->sdl) : 0;
    return i < 0 ? 0 : i;
}

plat_display_mode from_sdl(const SDL_DisplayMode& m) {
    return plat_display_mode{m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)),
                             m.refresh_rate};
}

} // namespace

int plat_display_modes(plat_hwnd hwnd, plat_display_mode* out, int max) {
    if (g_test) {
        // The full count is returned even when it exceeds max, so a caller can size its array and
        // ask again.
        int n = static_cast<int>(g_test_modes.size());
        for (int i = 0; i < n && i < max; ++i)
            out[i] = g_test_modes[static_cast<size_t>(i)];
        return n;
    }
    if (!plat_video()) {
        plat_display_mode d;
        plat_display_desktop(hwnd, &d);
        // Headless, the only mode is the desktop fallback, written only when out has room.
        if (max > 0 && out) out[0] = d;
        return 1;
    }
    int disp = display_of(hwnd);
    int n = SDL_GetNumDisplayModes(disp);
    if (n < 0) return -1;
    for (int i = 0; i < n && i < max; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(disp, i, &m) != 0) return -1;
        out[i] = from_sdl(m);
    }
    return n;
}

int plat_display_desktop(plat_hwnd hwnd, plat_display_mode* out) {
    if (!out) return 0;
    if (g_test) {
        *out = g_test_rec.desktop;
        return 1;
    }
    if (!plat_video()) {
        *out = plat_display_mode{1280, 1024, 32, 0};
        return 1;
    }
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(display_of(hwnd), &m) != 0) return 0;
    *out = from_sdl(m);
    return 1;
}

void plat_display_set_test(const plat_display_test* test) {
    g_test = test != nullptr;
    g_test_modes.clear();
    // Clearing first means a null test leaves no list or record behind.
    g_test_rec = plat_display_test{};
    if (!test) return;
    g_test_rec = *test;
    if (test->modes && test->count > 0)
        g_test_modes.assign(test->modes, test->modes + test->count);
    // The list was copied, so the caller's array need not outlive this call.
    g_test_rec.modes = nullptr;
}

int plat_display_test_screen(int* w, int* h) {
    // Returns 0 without a test so the caller asks the real display.
    if (!g_test) return 0;
    *w = g_test_rec.desktop.width;
    *h = g_test_rec.desktop.height;
    return 1;
}

int plat_display_test_work_area(int* x, int* y, int* w, int* h) {
    if (!g_test) return 0;
    *x = g_test_rec.work_x;
    *y = g_test_rec.work_y;
    *w = g_test_rec.work_width;
    *h = g_test_rec.work_height;
    return 1;
}

int plat_window_set_fullscreen_mode(plat_hwnd hwnd, int on, int width, int height, int refresh) {
    plat_window_rec* r = plat_window_rec_of(hwnd);
    if (!r) return 0;
    if (!r->sdl) {
        // Headless (or a test display): the window covers the mode.
        if (on && (width < 1 || height < 1)) return 0;
        // Simulates a driver refusing a mode of the test's chosen width.
        if (g_test && g_test_rec.refuse_width && width == g_test_rec.refuse_width) return 0;
        r->fullscreen = on != 0;
        r->fs_w = width;
        r->fs_h = height;
        return 1;
    }
    if (!on) {
        // Leaving full screen keeps fs_w and fs_h as they were.
        if (SDL_SetWindowFullscreen(r->sdl, 0) != 0) return 0;
        r->fullscreen = false;
        return 1;
    }
    plat_display_mode desk;
    if (!plat_display_desktop(hwnd, &desk)) return 0;
    // The desktop's own size uses desktop full screen, with no mode change.
    if (width == desk.width && height == desk.height) {
        if (SDL_SetWindowFullscreen(r->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return 0;
    } else {
        SDL_DisplayMode want{0, width, height, refresh, nullptr}, got;
        if (!SDL_GetClosestDisplayMode(display_of(hwnd), &want, &got)) return 0;
        // The closest mode must match the size exactly; only the refresh rate may differ from the
        // one asked for.
        if (got.w != width || got.h != height) return 0;
        if (SDL_SetWindowDisplayMode(r->sdl, &got) != 0) return 0;
        if (SDL_SetWindowFullscreen(r->sdl, SDL_WINDOW_FULLSCREEN) != 0) return 0;
    }
    r->fullscreen = true;
    r->fs_w = width;
    r->fs_h = height;
    return 1;
}
