// The display (see wt_dsp.h). Owns the view, the display flags (full screen,
// 16-bit colour, started, ready, geometry valid, minimised, active), the
// current mode (the desktop's), the window-mode client size and the
// full-screen view rectangle. Full screen covers the desktop without changing
// its mode; the view is centred in it.
#include "shell/wt_dsp.h"

#include "gui2d/wt_pal.h"
#include "platform/plat_window.h"
#include "shell/wt_gl.h"
#include "shell/wt_snapshot.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_mem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace {

wt_dsp_config* g_config = nullptr;
wt_bitmap g_view{};
wt_dsp_mode g_mode{};
int g_fullscreen = 0;
int g_color16 = 0;
int g_started = 0;
int g_ready = 0;
int g_geometry_valid = 0;
int g_minimized = 0;
int g_active = 0;
int g_win_w = 320, g_win_h = 240;
wt_dsp_frame g_frame{0, 0, 0, 0};

const wt_wnd_config* wcfg() {
    return wt_wnd_get_config();
}
int default_w() {
    return wcfg() && wcfg()->width > 0 ? wcfg()->width : 320;
}
int default_h() {
    return wcfg() && wcfg()->height > 0 ? wcfg()->height : 240;
}
int min_w() {
    return wcfg() && wcfg()->min_width > 0 ? wcfg()->min_width : 320;
}
int min_h() {
    return wcfg() && wcfg()->min_height > 0 ? wcfg()->min_height : 240;
}
int margin_x() {
    return wcfg() ? wcfg()->margin_x : 0;
}
int margin_y() {
    return wcfg() ? wcfg()->margin_y : 0;
}

bool gl_locked() {
    return wt_gl_active() && wt_gl_dedicated();
}

void post_main(std::uint32_t m, plat_wparam w = 0, plat_lparam l = 0) {
    plat_msg_post(wt_wnd_window(), m, w, l);
}

void set_cell(int* cell, int v) {
    if (cell) *cell = v;
}

void set_ready(int v) {
    g_ready = v;
    if (wcfg()) set_cell(wcfg()->ready_cell, v);
}

void refresh_copies() {
    if (!g_config) return;
    if (g_config->mode_copy) {
        int32_t kind = g_config->mode_copy->kind & 8;
        *g_config->mode_copy = g_mode;
        g_config->mode_copy->kind |= kind;
    }
    if (g_config->view_copy) *g_config->view_copy = g_view;
}

void desktop_mode() {
    int w, h;
    plat_screen_size(&w, &h);
    g_mode.width = w;
    g_mode.height = h;
    g_mode.depth = 32;
    g_mode.refresh = 0;
    g_mode.kind = (g_mode.kind & 8);
}

// Sets the view's size, keeping the pixels zeroed; 0 when memory runs out.
bool set_view_size(int w, int h) {
    if (w == g_view.width && h == g_view.height && g_view.pixels) return true;
    unsigned char* p = static_cast<unsigned char*>(wt_mem_alloc(static_cast<size_t>(w) * h));
    if (!p) {
        wt_wnd_fatal("Sorry, I can't allocate enough memory! Please close other applications and "
                     "try again");
        return false;
    }
    std::memset(p, 0, static_cast<size_t>(w) * h);
    if (g_view.pixels) wt_mem_free(g_view.pixels);
    g_view.pixels = p;
    g_view.width = static_cast<int16_t>(w);
    g_view.height = static_cast<int16_t>(h);
    return true;
}

// Resizes the window for a client area of cw x ch, kept inside the work area.
void fit_window(int cw, int ch) {
    plat_hwnd w = wt_wnd_window();
    if (g_fullscreen) {
        int vw = std::min<int>(cw, g_mode.width - margin_x());
        int vh = std::min<int>(ch, g_mode.height - margin_y());
        wt_dsp_resize(&g_view, vw - g_view.width, vh - g_view.height, &g_frame);
        return;
    }
    cw = std::max(cw, min_w());
    ch = std::max(ch, min_h());
    int x = 0, y = 0, ow = 0, oh = 0;
    plat_window_client_rect(w, &x, &y, &ow, &oh);
    int l, t, r, b, ax, ay, aw, ah;
    plat_window_borders(w, &l, &t, &r, &b);
    plat_work_area(&ax, &ay, &aw, &ah);
    // Keep the frame inside the work area.
    int fx = x - l, fy = y - t, fw = cw + l + r, fh = ch + t + b;
    if (fx < ax) fx = ax;
    if (fy < ay) fy = ay;
    if (fx > ax + aw) fx = 0;
    if (fy > ay + ah) fy = 0;
    if (fw > aw) cw = aw - l - r;
    if (fh > ah) ch = ah - t - b;
    cw = std::max(cw, 1);
    ch = std::max(ch, 1);
    if (w) plat_window_set_client_rect(w, fx + l, fy + t, cw, ch);
    g_win_w = cw;
    g_win_h = ch;
    wt_dsp_resize(&g_view, cw - g_view.width, ch - g_view.height, nullptr);
}

void switch_presentation() {
    if (wt_gl_active()) glFinish();
    plat_hwnd w = wt_wnd_window();
    if (w) {
        plat_window_set_fullscreen(w, g_fullscreen);
        plat_window_set_resizable(w, !g_fullscreen && !gl_locked());
    }
    wt_dsp_apply_mode();
}

} // namespace

int wt_dsp_prepare() {
    if (g_view.pixels) wt_mem_free(g_view.pixels);
    g_view = wt_bitmap{};
    g_config = nullptr;
    g_fullscreen = g_color16 = g_started = g_ready = g_geometry_valid = g_minimized = 0;
    g_mode = wt_dsp_mode{};
    g_frame = wt_dsp_frame{0, 0, 0, 0};
    g_win_w = default_w();
    g_win_h = default_h();
    wt_pal_clear();
    g_view.depth = 8;
    if (!set_view_size(default_w(), default_h())) return 0;
    g_view.base_width = g_view.width;
    g_view.base_height = g_view.height;
    desktop_mode();
    return 1;
}

void wt_dsp_set_window_size(int width, int height) {
    g_win_w = width;
    g_win_h = height;
}

int wt_dsp_open(wt_dsp_config* config) {
    g_config = config;
    if (config) {
        if (config->mode_copy) *config->mode_copy = wt_dsp_mode{};
        if (config->view_copy) *config->view_copy = wt_bitmap{};
    }
    g_started = 1;
    return wt_dsp_apply_mode();
}

int wt_dsp_apply_mode() {
    set_ready(0);
    g_geometry_valid = 0;
    desktop_mode();
    g_geometry_valid = 1;
    g_color16 = g_mode.depth == 16;
    if (g_fullscreen) {
        int w = g_frame.right - g_frame.left, h = g_frame.bottom - g_frame.top;
        if (w <= 0 || w > g_mode.width - margin_x()) w = g_mode.width - margin_x();
        if (h <= 0 || h > g_mode.height - margin_y()) h = g_mode.height - margin_y();
        fit_window(w, h);
    } else {
        g_view.x = g_view.y = 0;
        fit_window(g_win_w, g_win_h);
    }
    refresh_copies();
    set_ready(1);
    const wt_wnd_config* c = wcfg();
    if (c) {
        set_cell(c->fullscreen_cell, g_fullscreen);
        int low = 0, high = 0;
        for (const wt_dsp_resolution* r = c->resolution_list; r && r->width; ++r) {
            bool same = r->width == g_mode.width && r->height == g_mode.height;
            if (r->mark & 1) low = same;
            if (r->mark & 2) high = same;
        }
        set_cell(c->low_cell, low);
        set_cell(c->high_cell, high);
    }
    wt_gl_begin();
    // A dedicated driver keeps the window's size: no dragging of the frame.
    if (wt_wnd_window()) plat_window_set_resizable(wt_wnd_window(), !g_fullscreen && !gl_locked());
    return 1;
}

void wt_dsp_close() {
    if (g_ready && g_view.pixels)
        std::memset(g_view.pixels, 0, static_cast<size_t>(g_view.width) * g_view.height);
    if (g_view.pixels) wt_mem_free(g_view.pixels);
    g_view = wt_bitmap{};
    wt_rect_free_all();
    g_started = g_geometry_valid = 0;
    set_ready(0);
    g_config = nullptr;
}

void wt_dsp_resize(wt_bitmap* view, int dw, int dh, wt_dsp_frame* rect) {
    if (!view || gl_locked()) return;
    int w = view->width, h = view->height;
    if (g_fullscreen) {
        view->x = static_cast<int16_t>((g_mode.width - margin_x() - w) / 2);
        view->y = static_cast<int16_t>((g_mode.height - margin_y() - h) / 2);
        if (rect) *rect = wt_dsp_frame{view->x, view->y, view->x + w, view->y + h};
    } else {
        view->x = view->y = 0;
    }
    if (dw) {
        int nw = w + dw;
        if (nw >= min_w() && nw <= g_mode.width - margin_x()) {
            w = nw;
            if (g_fullscreen) {
                view->x = static_cast<int16_t>(view->x - dw / 2);
                if (rect) {
                    rect->left = view->x;
                    rect->right = view->x + w;
                }
            }
        }
    }
    if (dh) {
        int nh = h + dh;
        if (nh >= min_h() && nh <= g_mode.height - margin_y()) {
            h = nh;
            if (g_fullscreen) {
                view->y = static_cast<int16_t>(view->y - dh / 2);
                if (rect) {
                    rect->top = view->y;
                    rect->bottom = view->y + h;
                }
            }
        }
    }
    if (w != view->width || h != view->height) {
        if (view == &g_view) {
            if (!set_view_size(w, h)) return;
        } else {
            view->width = static_cast<int16_t>(w);
            view->height = static_cast<int16_t>(h);
        }
        refresh_copies();
        wt_rect_rescale();
    }
    if (wt_gl_active()) glViewport(view->x, view->y, view->width, view->height);
    if (g_started && g_config && g_config->resize_hook) g_config->resize_hook();
}

void wt_dsp_track_window() {
    if (g_minimized || !g_geometry_valid) return;
    if (g_fullscreen) return;
    int x, y, cw, ch;
    plat_window_client_rect(wt_wnd_window(), &x, &y, &cw, &ch);
    if (cw >= min_w() && ch >= min_h()) {
        g_win_w = cw;
        g_win_h = ch;
        wt_dsp_resize(&g_view, cw - g_view.width, ch - g_view.height, nullptr);
    } else {
        fit_window(min_w(), min_h());
    }
}

int wt_dsp_toggle_fullscreen() {
    if (gl_locked()) return 0;
    g_fullscreen = !g_fullscreen;
    switch_presentation();
    post_main(WM_LBUTTONDOWN);
    return g_fullscreen ? 0 : 1;
}

void wt_dsp_full_low() {
    if (gl_locked()) return;
    g_fullscreen = 1;
    g_frame = wt_dsp_frame{0, 0, g_mode.width, g_mode.height};
    switch_presentation();
    post_main(WM_LBUTTONDOWN);
}

void wt_dsp_full_high() {
    wt_dsp_full_low();
}

plat_lresult wt_dsp_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam) {
    switch (message) {
    case WM_DESTROY:
        plat_post_quit(0);
        break;
    case WM_MOVE:
    case WM_SIZE:
        // The desktop reports a drag of the frame only once it is done, with
        // no size/move loop around it, so the geometry is read back whatever
        // the active state.
        wt_dsp_track_window();
        break;
    case WM_ACTIVATE:
        wt_wnd_set_active(plat_lo_word(wparam) != 0 ? 1 : 2);
        break;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        if (g_active && g_ready && g_fullscreen) return 0;
        break;
    case WM_KEYDOWN:
        switch (wparam) {
        case '1':
        case '2':
        case '3':
        case '4':
            if (g_fullscreen) {
                static const int dw[4] = {-12, 12, 0, 0}, dh[4] = {0, 0, -12, 12};
                int k = static_cast<int>(wparam - '1');
                wt_dsp_resize(&g_view, dw[k], dh[k], &g_frame);
            }
            break;
        case VK_F4:
            post_main(WM_SYSKEYUP, VK_RETURN);
            post_main(WM_LBUTTONDOWN);
            break;
        case VK_F9:
            wt_snapshot();
            break;
        default:
            break;
        }
        break;
    case WM_SYSKEYUP:
        if (wparam == VK_TAB && g_fullscreen) {
            post_main(WM_SYSCOMMAND, SC_MINIMIZE);
            wt_dsp_toggle_fullscreen();
        } else if (wparam == VK_RETURN) {
            wt_dsp_toggle_fullscreen();
        }
        break;
    case WM_COMMAND: {
        int id = plat_lo_word(wparam);
        if (id == 50001) {
            wt_dsp_full_low();
            return plat_def_window_proc(hwnd, message, wparam, lparam);
        }
        if (id == 50002) {
            wt_dsp_full_high();
            return plat_def_window_proc(hwnd, message, wparam, lparam);
        }
        if (id == 50003) {
            post_main(WM_SYSKEYUP, VK_RETURN);
            post_main(WM_LBUTTONDOWN);
            break;
        }
        if (id == 50004)
            g_color16 = !g_color16;
        else if (id == 50005 && !g_fullscreen)
            fit_window(default_w(), default_h());
        else if (id == 50005)
            wt_dsp_resize(&g_view, default_w() - g_view.width, default_h() - g_view.height,
                          &g_frame);
        // Every other command (languages, resolutions, ...) resumes the game too.
        post_main(WM_LBUTTONDOWN);
        break;
    }
    case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
            wt_dsp_set_active(0);
            g_minimized = 1;
            break;
        case SC_MAXIMIZE:
            wt_dsp_full_low();
            post_main(WM_LBUTTONDOWN);
            return 0;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
            return 0;
        case SC_RESTORE:
            wt_dsp_set_active(1);
            g_minimized = 0;
            break;
        default:
            break;
        }
        break;
    case WM_LBUTTONDOWN:
        if (g_fullscreen && wt_gl_active() && hwnd) plat_window_set_bordered(hwnd, 0);
        wt_dsp_set_active(1);
        break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        if (gl_locked()) {
            post_main(WM_EXITMENULOOP);
            return 0;
        }
        wt_dsp_set_active(0);
        break;
    default:
        break;
    }
    return plat_def_window_proc(hwnd, message, wparam, lparam);
}

wt_bitmap* wt_dsp_view() {
    return &g_view;
}
int wt_dsp_ready() {
    return g_ready;
}
int wt_dsp_started() {
    return g_started;
}
int wt_dsp_fullscreen() {
    return g_fullscreen;
}
int wt_dsp_minimized() {
    return g_minimized;
}
int wt_dsp_color16() {
    return g_color16;
}
const wt_dsp_mode* wt_dsp_current_mode() {
    return &g_mode;
}
wt_dsp_config* wt_dsp_get_config() {
    return g_config;
}

int wt_dsp_active() {
    return g_active;
}

void wt_dsp_set_active(int active) {
    g_active = active ? 1 : 0;
    if (wcfg()) set_cell(wcfg()->active_cell, g_active);
}

int* wt_dsp_active_cell() {
    return &g_active;
}
