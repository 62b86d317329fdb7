// Platform layer: the window table.
//
// Window records live in a fixed table. A handle is a serial number taken
// from a process-wide counter, never reused, so a message posted to a window
// that is gone reaches nobody instead of the next window in its slot.
#include "platform/plat_internal.h"
#include "platform/plat_menubar.h"
#include "platform/plat_window.h"
#include "platform/plat_window_internal.h"

#include <SDL.h>

namespace {

// The table holds at most this many windows at once; creating another while every slot is taken
// returns 0.
constexpr int kMaxWindows = 8;

plat_window_rec g_windows[kMaxWindows];
// Handles start at 1 because 0 stands for no window: the lookup and the create calls treat a zero
// handle as failure.
plat_hwnd g_next_handle = 1;

// Looks a handle up by a linear scan of the slots in use. A destroyed window's slot is reset, so
// its old handle finds nothing here, even after the slot holds a new window.
plat_window_rec* rec(plat_hwnd h) {
    if (!h) return nullptr;
    for (plat_window_rec& r : g_windows)
        if (r.used && r.handle == h) return &r;
    return nullptr;
}

} // namespace

plat_window_rec* plat_window_rec_of(plat_hwnd hwnd) {
    return rec(hwnd);
}

// Height of the menu strip above the client area. It is non-zero only for a window with an SDL
// window and a menu that is not full screen; headless and full-screen windows have no strip.
int plat_window_strip_of(const plat_window_rec* r) {
    return (r && r->sdl && r->menu && !r->fullscreen) ? plat_menubar_strip() : 0;
}

// Maps an SDL window id, as carried by SDL events, back to a handle, or 0 when no live window has
// it.
plat_hwnd plat_window_of_sdl_id(std::uint32_t id) {
    for (plat_window_rec& r : g_windows)
        if (r.used && r.sdl && SDL_GetWindowID(r.sdl) == id) return r.handle;
    return 0;
}

// Since handles only grow, the lowest handle in use is the oldest live window. The queue's wait
// uses a non-zero result to know that a window exists.
plat_hwnd plat_window_first() {
    plat_hwnd best = 0;
    for (plat_window_rec& r : g_windows)
        if (r.used && (!best || r.handle < best)) best = r.handle;
    return best;
}

// Frees every slot and SDL window without sending WM_DESTROY to any window procedure.
void plat_window_drop_all() {
    for (plat_window_rec& r : g_windows) {
        if (!r.used) continue;
        if (r.sdl) SDL_DestroyWindow(r.sdl);
        r = plat_window_rec{};
    }
}

SDL_Window* plat_sdl_window(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    return r ? r->sdl : nullptr;
}

plat_hwnd plat_window_create(const char* title, int x, int y, int width, int height,
                             plat_wndproc proc) {
    // Window creation initializes the platform on demand, so callers need not call plat_init
    // first.
    if (!plat_inited()) plat_init(PLAT_AUTO);
    if (width < 1 || height < 1) return 0;
    plat_window_rec* slot = nullptr;
    for (plat_window_rec& s : g_windows)
        if (!s.used) {
            slot = &s;
            break;
        }
    if (!slot) return 0;
    plat_window_rec r;
    r.used = true;
    r.proc = proc;
    r.title = title ? title : "";
    int sw, sh;
    plat_screen_size(&sw, &sh);
    // A negative position centers the window. For example, on a 1920-wide screen a 640-wide window
    // gets x = (1920 - 640) / 2 = 640.
    r.x = x < 0 ? (sw - width) / 2 : x;
    r.y = y < 0 ? (sh - height) / 2 : y;
    r.w = width;
    r.h = height;
    if (plat_video()) {
        // These GL attributes must be set before SDL_CreateWindow, since SDL applies them to
        // windows created afterwards.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        int px = x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
        int py = y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
        r.sdl = SDL_CreateWindow(r.title.c_str(), px, py, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                     SDL_WINDOW_ALLOW_HIGHDPI);
        // On failure the slot stays free and no handle is used up.
        if (!r.sdl) return 0;
    }
    // The record is placed in its slot before WM_CREATE, so the procedure can already call
    // functions that look the handle up.
    r.handle = g_next_handle++;
    *slot = r;
    plat_hwnd h = r.handle;
    if (proc) proc(h, WM_CREATE, 0, 0);
    return h;
}

void plat_window_destroy(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    if (!r) return;
    // WM_DESTROY is sent while the record still exists. The record is then looked up again,
    // because the procedure may have destroyed this window itself, and the slot must not be freed
    // twice.
    if (r->proc) r->proc(hwnd, WM_DESTROY, 0, 0);
    r = rec(hwnd);
    if (!r) return;
    if (r->sdl) SDL_DestroyWindow(r->sdl);
    *r = plat_window_rec{};
}

int plat_window_exists(plat_hwnd hwnd) {
    return rec(hwnd) ? 1 : 0;
}

void plat_window_show(plat_hwnd hwnd, int shown) {
    plat_window_rec* r = rec(hwnd);
    if (!r) return;
    r->visible = shown != 0;
    if (r->sdl) {
        if (shown)
            SDL_ShowWindow(r->sdl);
        else
            SDL_HideWindow(r->sdl);
    }
}

int plat_window_visible(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    if (!r) return 0;
    // For an SDL window, visibility is asked of SDL rather than taken from the stored flag, which
    // only plat_window_show sets.
    if (r->sdl) return (SDL_GetWindowFlags(r->sdl) & SDL_WINDOW_SHOWN) ? 1 : 0;
    return r->visible ? 1 : 0;
}

void plat_window_set_title(plat_hwnd hwnd, const char* title) {
    plat_window_rec* r = rec(hwnd);
    if (!r) return;
    r->title = title ? title : "";
    if (r->sdl) SDL_SetWindowTitle(r->sdl, r->title.c_str());
}

const char* plat_window_title(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    return r ? r->title.c_str() : "";
}

void plat_window_set_icon(plat_hwnd hwnd, const unsigned char* rgba, int width, int height) {
    plat_window_rec* r = rec(hwnd);
    if (!r || !r->sdl || !rgba || width < 1 || height < 1) return;
    // The caller's pixels are wrapped as 4 bytes each, with a row pitch of width * 4.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return;
    SDL_SetWindowIcon(r->sdl, s);
    SDL_FreeSurface(s);
}

// Reports the client area in one of three ways. A real window gives its SDL frame minus the menu
// strip. A headless full-screen window gives the screen size recorded when full screen was set.
// Any other headless window gives its stored rectangle. An unknown handle gives all zeros.
void plat_window_client_rect(plat_hwnd hwnd, int* x, int* y, int* width, int* height) {
    plat_window_rec* r = rec(hwnd);
    int rx = 0, ry = 0, rw = 0, rh = 0;
    if (r && r->sdl) {
        SDL_GetWindowPosition(r->sdl, &rx, &ry);
        SDL_GetWindowSize(r->sdl, &rw, &rh);
        int strip = plat_window_strip_of(r); // the menu bar sits above the client area
        // Example: an 800x620 window at y 100 with a 20-pixel strip gives a client area at y 120,
        // 800x600.
        ry += strip;
        rh -= strip;
    } else if (r && r->fullscreen && r->fs_w > 0) {
        rw = r->fs_w; // headless full screen covers the mode
        rh = r->fs_h;
    } else if (r) {
        rx = r->x;
        ry = r->y;
        rw = r->w;
        rh = r->h;
    }
    if (x) *x = rx;
    if (y) *y = ry;
    if (width) *width = rw;
    if (height) *height = rh;
}

void plat_window_drawable_size(plat_hwnd hwnd, int* width, int* height) {
    plat_window_rec* r = rec(hwnd);
    int cx, cy, cw, ch;
    plat_window_client_rect(hwnd, &cx, &cy, &cw, &ch);
    int pw = cw, ph = ch;
    if (r && r->sdl) {
        // The drawable covers the whole window, the menu strip included; the
        // client area is its part below the strip, in the same proportion.
        int dw = 0, dh = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(r->sdl, &dw, &dh);
        SDL_GetWindowSize(r->sdl, &ww, &wh);
        if (dw > 0 && dh > 0 && ww > 0 && wh > 0) {
            // The products are taken in long before dividing. Example: a client of 800x600 in an
            // 800x620 window whose drawable is 1600x1240 gives 1600x1200 pixels.
            pw = static_cast<int>(static_cast<long>(cw) * dw / ww);
            ph = static_cast<int>(static_cast<long>(ch) * dh / wh);
        }
    }
    if (width) *width = pw;
    if (height) *height = ph;
}

void plat_window_borders(plat_hwnd hwnd, int* left, int* top, int* right, int* bottom) {
    int l = 0, t = 0, rr = 0, b = 0;
    plat_window_rec* r = rec(hwnd);
    // SDL reports the borders in the order top, left, bottom, right. When the query fails, all
    // four are treated as 0.
    if (r && r->sdl && SDL_GetWindowBordersSize(r->sdl, &t, &l, &b, &rr) != 0) l = t = rr = b = 0;
    // The menu strip counts as part of the top border, so the frame rectangle encloses it.
    t += plat_window_strip_of(r);
    if (left) *left = l;
    if (top) *top = t;
    if (right) *right = rr;
    if (bottom) *bottom = b;
}

void plat_window_frame_rect(plat_hwnd hwnd, int* x, int* y, int* width, int* height) {
    int cx, cy, cw, ch, l, t, rr, b;
    plat_window_client_rect(hwnd, &cx, &cy, &cw, &ch);
    plat_window_borders(hwnd, &l, &t, &rr, &b);
    if (x) *x = cx - l;
    if (y) *y = cy - t;
    if (width) *width = cw + l + rr;
    if (height) *height = ch + t + b;
}

void plat_window_set_client_rect(plat_hwnd hwnd, int x, int y, int width, int height) {
    plat_window_rec* r = rec(hwnd);
    if (!r || width < 1 || height < 1) return;
    // An SDL window is made taller by the strip and moved up by it, so the client area ends up
    // exactly at the requested rectangle. No message is posted on this path.
    if (r->sdl) {
        int strip = plat_window_strip_of(r);
        SDL_SetWindowSize(r->sdl, width, height + strip);
        SDL_SetWindowPosition(r->sdl, x, y - strip);
        return;
    }
    bool moved = x != r->x || y != r->y;
    bool sized = width != r->w || height != r->h;
    r->x = x;
    r->y = y;
    r->w = width;
    r->h = height;
    // Headless windows report their changes like real ones do.
    if (moved) plat_msg_post(hwnd, WM_MOVE, 0, plat_make_lparam(x, y));
    if (sized) plat_msg_post(hwnd, WM_SIZE, SIZE_RESTORED, plat_make_lparam(width, height));
}

void plat_window_raise(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    if (!r) return;
    // A minimized window is restored first; showing and raising alone would leave it minimized.
    if (r->minimized) plat_window_restore(hwnd);
    if (r->sdl) {
        SDL_ShowWindow(r->sdl);
        SDL_RaiseWindow(r->sdl);
    } else {
        r->visible = true;
    }
}

void plat_window_minimize(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    if (!r || r->minimized) return;
    if (r->sdl) {
        // For an SDL window only the request is made and expect_minimize is set. The stored
        // minimized state is not changed here.
        r->expect_minimize = true;
        SDL_MinimizeWindow(r->sdl);
    } else {
        r->minimized = true;
        plat_msg_post(hwnd, WM_SIZE, SIZE_MINIMIZED, plat_make_lparam(r->w, r->h));
    }
}

void plat_window_maximize(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    if (!r || r->maximized) return;
    if (r->sdl) {
        r->expect_maximize = true;
        SDL_MaximizeWindow(r->sdl);
    } else {
        // Maximizing a headless window changes only its state flags: its size stays the same and
        // no WM_SIZE is posted.
        r->maximized = true;
        r->minimized = false;
    }
}

void plat_window_restore(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    // A window that is neither minimized nor maximized is left alone.
    if (!r || (!r->minimized && !r->maximized)) return;
    if (r->sdl) {
        r->expect_restore = true;
        SDL_RestoreWindow(r->sdl);
    } else {
        r->minimized = false;
        r->maximized = false;
        plat_msg_post(hwnd, WM_SIZE, SIZE_RESTORED, plat_make_lparam(r->w, r->h));
    }
}

int plat_window_minimized(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    if (!r) return 0;
    if (r->sdl) return (SDL_GetWindowFlags(r->sdl) & SDL_WINDOW_MINIMIZED) ? 1 : 0;
    return r->minimized ? 1 : 0;
}

void plat_window_set_fullscreen(plat_hwnd hwnd, int on) {
    plat_window_rec* r = rec(hwnd);
    if (!r) return;
    r->fullscreen = on != 0;
    // The screen size is recorded whenever this is called, even when full screen is turned off.
    // The headless client rectangle reads it while full screen is on.
    plat_screen_size(&r->fs_w, &r->fs_h);
    // Desktop full screen keeps the current display mode and covers the screen with the window.
    if (r->sdl) SDL_SetWindowFullscreen(r->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void plat_window_set_resizable(plat_hwnd hwnd, int on) {
    plat_window_rec* r = rec(hwnd);
    if (r && r->sdl) SDL_SetWindowResizable(r->sdl, on ? SDL_TRUE : SDL_FALSE);
}

void plat_window_set_bordered(plat_hwnd hwnd, int on) {
    plat_window_rec* r = rec(hwnd);
    if (r && r->sdl) SDL_SetWindowBordered(r->sdl, on ? SDL_TRUE : SDL_FALSE);
}

plat_wndproc plat_window_proc(plat_hwnd hwnd) {
    plat_window_rec* r = rec(hwnd);
    return r ? r->proc : nullptr;
}

plat_hwnd plat_picture_window_create(int width, int height, plat_wndproc proc) {
    if (!plat_inited()) plat_init(PLAT_AUTO);
    if (width < 1 || height < 1) return 0;
    plat_window_rec* slot = nullptr;
    for (plat_window_rec& s : g_windows)
        if (!s.used) {
            slot = &s;
            break;
        }
    if (!slot) return 0;
    plat_window_rec r;
    r.used = true;
    r.picture = true;
    r.proc = proc;
    int sw, sh;
    plat_screen_size(&sw, &sh);
    // Picture windows are always centered on the screen and have no title.
    r.x = (sw - width) / 2;
    r.y = (sh - height) / 2;
    r.w = width;
    r.h = height;
    if (plat_video()) {
        // A tooltip window is not handed to the window manager (X11's
        // override-redirect): it is mapped at once, so showing it never waits
        // on a window manager that is busy or has not seen the request (a
        // managed splash window hung the start about once in seventy under
        // load, the show waiting forever for its map notice).
        r.sdl = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                     SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                                     SDL_WINDOW_TOOLTIP);
        if (!r.sdl) return 0;
    }
    r.handle = g_next_handle++;
    *slot = r;
    if (proc) proc(r.handle, WM_CREATE, 0, 0);
    return r.handle;
}

int plat_picture_window_set(plat_hwnd hwnd, const unsigned char* rgba, int width, int height) {
    plat_window_rec* r = rec(hwnd);
    // The image must match the window's size exactly; any other size is refused with 0.
    if (!r || !r->picture || !rgba || width != r->w || height != r->h) return 0;
    // A headless picture window accepts the image without drawing anything.
    if (!r->sdl) return 1;
    SDL_Surface* target = SDL_GetWindowSurface(r->sdl);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width,
                                                          height, 32, width * 4,
                                                          SDL_PIXELFORMAT_ABGR8888);
    // The image is copied onto the window's own surface, which is then presented. Any failing step
    // makes the result 0, and the wrapping surface is freed either way.
    int ok = target && src && SDL_BlitSurface(src, nullptr, target, nullptr) == 0 &&
             SDL_UpdateWindowSurface(r->sdl) == 0;
    if (src) SDL_FreeSurface(src);
    return ok ? 1 : 0;
}

namespace {
// An optional hook that replaces SDL_OpenURL. Setting it to null brings back the default.
int (*g_url_opener)(const char*) = nullptr;
} // namespace

int plat_open_url(const char* url) {
    if (!url || !*url) return 0;
    // An empty or null URL is refused before either the hook or SDL is asked.
    if (g_url_opener) return g_url_opener(url) ? 1 : 0;
    return SDL_OpenURL(url) == 0 ? 1 : 0;
}

void plat_set_url_opener(int (*opener)(const char* url)) {
    g_url_opener = opener;
}
