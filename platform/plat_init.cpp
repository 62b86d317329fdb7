// Platform layer: start-up, shutdown and headless mode, and the desktop's
// screen and work area.
//
// Headless mode (no display, or KWENDO_HEADLESS=1) keeps SDL video down;
// windows are then plain records (plat_window.cpp).
#include "platform/plat_gl.h"
#include "platform/plat_menubar.h"
#include "platform/plat_window.h"
#include "platform/plat_window_internal.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

bool g_inited = false;
bool g_headless = true;
bool g_video = false;

bool env_on(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace

bool plat_inited() {
    return g_inited;
}

bool plat_video() {
    return g_video;
}

int plat_init(plat_mode mode) {
    if (g_inited) return (mode == PLAT_DISPLAY && g_headless) ? 0 : 1;
    bool want_display = mode == PLAT_DISPLAY;
    if (mode == PLAT_AUTO) {
        const char* d = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        want_display = !env_on("KWENDO_HEADLESS") && ((d && *d) || (wl && *wl));
    }
    g_headless = true;
    g_video = false;
    if (want_display) {
        // Closing the window is reported once, as its own close event.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // Picture windows (the splash) are drawn through a plain window
        // surface: an accelerated one would bring an OpenGL context of its
        // own and make it current, taking the game's context away.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A full-screen window stays on the screen when another window takes
        // the focus (alt-tab): the game pauses and comes back as it was.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
            g_video = true;
            g_headless = false;
        } else if (mode == PLAT_DISPLAY) {
            return 0;
        }
    }
    g_inited = true;
    return 1;
}

void plat_shutdown() {
    if (!g_inited) return;
    plat_menubar_reset(); // its drawing resources live in the context
    plat_gl_destroy();
    plat_window_drop_all();
    plat_instance_release();
    if (g_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_video = false;
    g_headless = true;
    g_inited = false;
    plat_msg_clear();
    plat_keys_reset();
}

int plat_headless() {
    return g_headless ? 1 : 0;
}

int plat_unattended() {
    return (g_headless || env_on("KWENDO_UNATTENDED")) ? 1 : 0;
}

void plat_screen_size(int* width, int* height) {
    int w = 1280, h = 1024;
    SDL_DisplayMode dm;
    if (plat_display_test_screen(&w, &h)) {
        if (width) *width = w;
        if (height) *height = h;
        return;
    }
    if (g_video && SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        w = dm.w;
        h = dm.h;
    }
    if (width) *width = w;
    if (height) *height = h;
}

void plat_work_area(int* x, int* y, int* width, int* height) {
    int sw, sh;
    plat_screen_size(&sw, &sh);
    SDL_Rect r{0, 0, sw, sh};
    if (plat_display_test_work_area(&r.x, &r.y, &r.w, &r.h)) {
        if (x) *x = r.x;
        if (y) *y = r.y;
        if (width) *width = r.w;
        if (height) *height = r.h;
        return;
    }
    if (g_video && SDL_GetDisplayUsableBounds(0, &r) != 0) r = SDL_Rect{0, 0, sw, sh};
    if (x) *x = r.x;
    if (y) *y = r.y;
    if (width) *width = r.w;
    if (height) *height = r.h;
}

void plat_cursor_show(int shown) {
    if (g_video) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}
