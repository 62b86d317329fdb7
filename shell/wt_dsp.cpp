// The display (see wt_dsp.h). Owns the mode table and its indices, the
// view, the display flags (full screen, 16-bit colour, started, ready,
// geometry valid, minimised, active), the window and client rectangles, the
// full-screen view rectangle, the saved Resolution and the work buffer.
#include "shell/wt_dsp.h"

#include "gui2d/wt_pal.h"
#include "platform/plat_display.h"
#include "platform/plat_menu.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "shell/wt_gl.h"
#include "shell/wt_lng.h"
#include "shell/wt_snapshot.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWorkBufferSize = 3000;
constexpr int kListMax = 512; // modes read from the display at once

wt_dsp_config* g_config = nullptr;
wt_bitmap g_view{};
void* g_work = nullptr;

wt_dsp_mode g_modes[WT_DSP_MAX_MODES];
int g_count = 0;
int g_current = -1, g_last_windowed = -1, g_last_fullscreen = -1, g_desktop = -1;
wt_dsp_mode g_no_mode{};
bool g_keep_all = false;

struct saved_resolution {
    long width = 0, height = 0;
    int depth = 0;
    bool valid = false;
} g_saved;

int g_fullscreen = 0;
int g_color16 = 0;
int g_started = 0;
int g_ready = 0;
int g_geometry_valid = 0;
int g_minimized = 0;
int g_active = 0;
wt_dsp_frame g_window{0, 0, 0, 0}; // window rectangle, screen coordinates
int g_client_w = 0, g_client_h = 0;
wt_dsp_frame g_frame{0, 0, 0, 0}; // full-screen view rectangle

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

const wt_dsp_mode& cur() {
    return g_current >= 0 ? g_modes[g_current] : g_no_mode;
}

void post_main(std::uint32_t m, plat_wparam w = 0, plat_lparam l = 0) {
    plat_msg_post(wt_wnd_window(), m, w, l);
}

template <class Cell> void set_cell(Cell* cell, int v) {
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
        *g_config->mode_copy = cur();
        g_config->mode_copy->kind |= kind;
    }
    if (g_config->view_copy) *g_config->view_copy = g_view;
}

// The 16-bit depth the menu choices look for while the 16-bit colour item is
// checked. (The lists hold no 8-bit modes, so there is no separate depth for
// the time before the OpenGL context exists.)
int wanted_depth(int otherwise) {
    return g_color16 ? 16 : otherwise;
}

const wt_dsp_resolution* res_list() {
    return wcfg() ? wcfg()->resolution_list : nullptr;
}

// The last resolution entry with the mark, or -1.
int marked_index(int mark) {
    int found = -1, i = 0;
    for (const wt_dsp_resolution* r = res_list(); r && r->width; ++r, ++i)
        if (r->mark & mark) found = i;
    return found;
}

const wt_dsp_resolution* res_at(int index) {
    int i = 0;
    for (const wt_dsp_resolution* r = res_list(); r && r->width; ++r, ++i)
        if (i == index) return r;
    return nullptr;
}

// Sets the view's size, keeping the pixels zeroed; false when memory runs out.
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

// Full screen hides the menu bar: it is saved and detached (a menu opening
// puts it back).
void detach_menu() {
    plat_hwnd w = wt_wnd_window();
    if (!w) return;
    plat_hmenu m = plat_window_menu(w);
    if (m && !wt_wnd_saved_menu()) wt_wnd_set_saved_menu(m);
    plat_window_set_menu(w, 0);
}

void attach_menu() {
    plat_hwnd w = wt_wnd_window();
    if (w && !plat_window_menu(w) && wt_wnd_saved_menu())
        plat_window_set_menu(w, wt_wnd_saved_menu());
}

plat_hmenu menu_bar() {
    plat_hwnd w = wt_wnd_window();
    plat_hmenu m = w ? plat_window_menu(w) : 0;
    return m ? m : wt_wnd_saved_menu();
}

// Whether the Change resolution item of entry r is offered.
bool resolution_offered(const wt_dsp_resolution* r) {
    if (wt_dsp_find_mode(r->width, r->height, wanted_depth(cur().depth)) < 0) return false;
    return (r->width >= 640 && r->height >= 480) || g_fullscreen;
}

void read_window_back() {
    plat_hwnd w = wt_wnd_window();
    if (!w) return;
    int x, y, fw, fh;
    plat_window_frame_rect(w, &x, &y, &fw, &fh);
    g_window = wt_dsp_frame{x, y, x + fw, y + fh};
    int cx, cy;
    plat_window_client_rect(w, &cx, &cy, &g_client_w, &g_client_h);
}

bool parse4(const char* text, long v[4]) {
    return std::sscanf(text, "%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3]) == 4;
}

void write_settings() {
    const char* ini = wt_io_ini_path();
    char text[96];
    std::snprintf(text, sizeof text, "%dx%dx%d", static_cast<int>(cur().width),
                  static_cast<int>(cur().height), static_cast<int>(cur().depth));
    wt_io_put_string("Display", "Resolution", text, ini);
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", g_window.left, g_window.top, g_client_w,
                  g_client_h);
    wt_io_put_string("Display", "WindowPosition", text, ini);
    wt_io_put_int("Display", "Fullscreen", g_fullscreen, ini);
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", g_frame.left, g_frame.top,
                  g_frame.right - g_frame.left, g_frame.bottom - g_frame.top);
    wt_io_put_string("Display", "FullPosition", text, ini);
}

} // namespace

int wt_dsp_probe() {
    return plat_init(PLAT_AUTO) == 1 ? 1 : 0;
}

int wt_dsp_prepare() {
    if (g_view.pixels) wt_mem_free(g_view.pixels);
    if (g_work) wt_mem_free(g_work);
    g_work = nullptr;
    g_view = wt_bitmap{};
    g_config = nullptr;
    g_fullscreen = g_color16 = g_started = g_ready = g_geometry_valid = g_minimized = 0;
    std::memset(g_modes, 0, sizeof g_modes);
    g_count = 0;
    g_current = g_last_windowed = g_last_fullscreen = g_desktop = -1;
    g_saved = saved_resolution{};
    g_frame = wt_dsp_frame{0, 0, 0, 0};
    g_window = wt_dsp_frame{0, 0, 0, 0};
    g_client_w = g_client_h = 0;
    wt_pal_clear();
    g_view.depth = 8;
    if (!set_view_size(default_w(), default_h())) return 0;
    g_view.base_width = g_view.width;
    g_view.base_height = g_view.height;
    g_work = wt_mem_alloc(kWorkBufferSize);
    return g_work ? 1 : 0;
}

void wt_dsp_keep_all_modes(int all) {
    g_keep_all = all != 0;
}

void wt_dsp_read_settings() {
    const char* ini = wt_io_ini_path();
    char text[128];
    if (wt_io_get_string("Display", "Resolution", text, sizeof text, ini)) {
        long w = 0, h = 0;
        int d = 0;
        if (std::sscanf(text, "%ldx%ldx%d", &w, &h, &d) == 3) {
            g_saved.width = w;
            g_saved.height = h;
            g_saved.depth = d;
            g_saved.valid = true;
        }
    }
    // The default window: a 320 x 240 client, centred unless the
    // configuration gives a position.
    int sw, sh;
    plat_screen_size(&sw, &sh);
    int dx = wcfg() && wcfg()->x >= 0 ? wcfg()->x : (sw - default_w()) / 2;
    int dy = wcfg() && wcfg()->y >= 0 ? wcfg()->y : (sh - default_h()) / 2;
    char fallback[96];
    std::snprintf(fallback, sizeof fallback, "%ld,%ld,%ld,%ld", static_cast<long>(dx),
                  static_cast<long>(dy), static_cast<long>(default_w()),
                  static_cast<long>(default_h()));
    long v[4];
    if (!wt_io_get_string("Display", "WindowPosition", text, sizeof text, ini))
        std::snprintf(text, sizeof text, "%s", fallback);
    if (parse4(text, v)) {
        g_fullscreen = 0;
        g_client_w = static_cast<int>(std::clamp(v[2], 0L, 32767L));
        g_client_h = static_cast<int>(std::clamp(v[3], 0L, 32767L));
        wt_dsp_fit_window(static_cast<int>(std::clamp(v[0], -32768L, 32767L)),
                          static_cast<int>(std::clamp(v[1], -32768L, 32767L)), g_client_w,
                          g_client_h, &g_window);
        g_client_w = std::max(g_client_w, min_w());
        g_client_h = std::max(g_client_h, min_h());
    }
    int fs = 0;
    if (wt_io_get_int("Display", "Fullscreen", &fs, ini))
        g_fullscreen = fs ? 1 : 0;
    else
        g_fullscreen = wcfg() ? (wcfg()->default_fullscreen ? 1 : 0) : 0;
    if (!wt_io_get_string("Display", "FullPosition", text, sizeof text, ini))
        std::snprintf(text, sizeof text, "%s", fallback);
    if (parse4(text, v)) {
        auto c = [](long x) { return static_cast<int>(std::clamp(x, -32768L, 32767L)); };
        g_frame = wt_dsp_frame{c(v[0]), c(v[1]), c(v[0] + v[2]), c(v[1] + v[3])};
    }
    wt_io_put_int("Display", "Fullscreen", 1, ini);
}

int wt_dsp_enum_modes() {
    plat_hwnd w = wt_wnd_window();
    static plat_display_mode list[kListMax];
    int n = plat_display_modes(w, list, kListMax);
    if (n < 0) return wt_wnd_fatal("DirectDraw Init FAILED 03B");
    n = std::min(n, kListMax);
    plat_display_mode desk;
    if (!plat_display_desktop(w, &desk)) return wt_wnd_fatal("DirectDraw Init FAILED 03C");
    g_count = 0;
    for (int i = 0; i < n; ++i) {
        const int depths[2] = {16, desk.depth};
        for (int k = 0; k < 2; ++k) {
            if (k == 1 && desk.depth == 16) break;
            wt_dsp_mode m{list[i].width, list[i].height, static_cast<int16_t>(depths[k]),
                          list[i].refresh, 0};
            if (!g_keep_all && !((m.width == 640 || m.width == 800 || m.width == desk.width) &&
                                 m.depth >= 16))
                continue;
            bool dup = false;
            for (int j = 0; j < g_count && !dup; ++j)
                dup = g_modes[j].width == m.width && g_modes[j].height == m.height &&
                      g_modes[j].depth == m.depth && g_modes[j].refresh == m.refresh;
            if (dup) continue;
            if (g_count < WT_DSP_MAX_MODES) g_modes[g_count++] = m;
        }
    }
    g_current = g_desktop = -1;
    if (g_saved.valid) {
        for (int i = 0; i < g_count; ++i)
            if (g_modes[i].width == g_saved.width && g_modes[i].height == g_saved.height &&
                g_modes[i].depth == g_saved.depth) {
                g_current = i;
                break;
            }
    }
    bool matched = g_current >= 0;
    for (int i = 0; i < g_count; ++i)
        if (g_modes[i].width == desk.width && g_modes[i].height == desk.height &&
            g_modes[i].depth == desk.depth) {
            g_desktop = i;
            if (!matched && g_current < 0) g_current = i;
        }
    g_last_windowed = g_desktop;
    g_last_fullscreen = g_current;
    g_color16 = 1;
    if (g_current < 0 || g_desktop < 0) {
        wt_message_box(
            "We could not determine the graphic mode. You probably tried to run this programm from "
            "a fullscreen DOS shell. Now that we are back into windows mode we are going to check "
            "the video modes one last time. If you get this message again then there is something "
            "we cannot figure out on your system and this program will quit.You should try to run "
            "it again by double clicking on its icon...",
            nullptr, 0);
        return 0;
    }
    return 1;
}

int wt_dsp_mode_count() {
    return g_count;
}
const wt_dsp_mode* wt_dsp_mode_at(int index) {
    return index >= 0 && index < g_count ? &g_modes[index] : nullptr;
}
int wt_dsp_current_index() {
    return g_current;
}
int wt_dsp_desktop_index() {
    return g_desktop;
}
int wt_dsp_last_windowed() {
    return g_last_windowed;
}
int wt_dsp_last_fullscreen() {
    return g_last_fullscreen;
}

int wt_dsp_find_mode(int width, int height, int depth) {
    for (int i = 0; i < g_count; ++i)
        if (g_modes[i].width == width && g_modes[i].height == height &&
            g_modes[i].depth == depth && g_modes[i].kind != 2)
            return i;
    return -1;
}

void wt_dsp_set_window_size(int width, int height) {
    g_client_w = width;
    g_client_h = height;
}

void wt_dsp_window_rect(wt_dsp_frame* rect, int* client_width, int* client_height) {
    if (rect) *rect = g_window;
    if (client_width) *client_width = g_client_w;
    if (client_height) *client_height = g_client_h;
}

wt_dsp_frame wt_dsp_full_rect() {
    return g_frame;
}

int wt_dsp_open(wt_dsp_config* config) {
    g_config = config;
    if (config) {
        if (config->mode_copy) *config->mode_copy = wt_dsp_mode{};
        if (config->view_copy) *config->view_copy = wt_bitmap{};
    }
    g_started = 1;
    // A program that never enumerated (a viewer, a tool) runs in the desktop mode.
    if (g_count == 0 && !wt_dsp_enum_modes()) return 0;
    int r = wt_dsp_apply_mode();
    wt_input_acquire(1);
    if (g_fullscreen) {
        g_last_fullscreen = g_current;
        detach_menu();
    } else {
        g_last_windowed = g_current;
    }
    return r;
}

int wt_dsp_apply_mode() {
    set_ready(0);
    g_geometry_valid = 0;
    if (g_current < 0) g_current = g_desktop;
    plat_hwnd w = wt_wnd_window();
    if (w && !plat_window_set_fullscreen_mode(w, g_fullscreen, cur().width, cur().height,
                                              cur().refresh)) {
        wt_message_box("The graphics mode is not supported.", "ChangeDisplaySettings Failed", 0);
        return 0;
    }
    g_geometry_valid = 1;
    g_color16 = cur().depth == 16;
    if (g_client_w <= 0 || g_client_h <= 0) {
        g_window = wt_dsp_frame{0, 0, default_w(), default_h()};
        g_client_w = default_w();
        g_client_h = default_h();
    }
    wt_dsp_fit_window(g_window.left, g_window.top, g_client_w, g_client_h, nullptr);
    wt_dsp_update_menus();
    if (g_fullscreen) {
        int mw = cur().width - margin_x(), mh = cur().height - margin_y();
        if (g_frame.right - g_frame.left > mw) {
            g_frame.left = margin_x() / 2;
            g_frame.right = cur().width - margin_x() / 2;
        }
        if (g_frame.bottom - g_frame.top > mh) {
            g_frame.top = margin_y() / 2;
            g_frame.bottom = cur().height - margin_y() / 2;
        }
        int fw = std::max(g_frame.right - g_frame.left, 0);
        int fh = std::max(g_frame.bottom - g_frame.top, 0);
        wt_dsp_resize(&g_view, fw - g_view.width, fh - g_view.height, &g_frame);
        plat_sleep(250);
    }
    refresh_copies();
    set_ready(1);
    const wt_wnd_config* c = wcfg();
    if (c) {
        set_cell(c->fullscreen_cell, g_fullscreen);
        const wt_dsp_resolution* low = res_at(marked_index(1));
        const wt_dsp_resolution* high = res_at(marked_index(2));
        set_cell(c->low_cell, low && low->width == cur().width && low->height == cur().height);
        set_cell(c->high_cell,
                 high && high->width == cur().width && high->height == cur().height);
    }
    wt_gl_begin();
    return 1;
}

void wt_dsp_switch(int index) {
    plat_hwnd w = wt_wnd_window();
    if (g_fullscreen) {
        if (wt_gl_active()) {
            glFinish();
            detach_menu();
            if (w) plat_window_set_bordered(w, 0);
        }
        g_last_fullscreen = index;
    } else {
        if (wt_gl_active()) {
            glFinish();
            attach_menu();
            if (w) plat_window_set_bordered(w, 1);
        }
        g_last_windowed = index;
    }
    g_current = index;
    if (wt_dsp_apply_mode()) return;
    g_fullscreen = 0;
    g_current = g_desktop;
    if (g_desktop >= 0 && wt_dsp_apply_mode()) {
        wt_message_box("An error occured while switching video mode. Using default video mode.",
                       nullptr, 0);
    } else {
        wt_message_box("Error switching mode, Quitting!", "Fatal Error", 0);
        post_main(WM_CLOSE);
    }
}

void wt_dsp_close() {
    if (g_ready) {
        write_settings();
        if (wcfg()) wt_lng_save(wcfg()->languages);
        if (g_view.pixels)
            std::memset(g_view.pixels, 0, static_cast<size_t>(g_view.width) * g_view.height);
    }
    if (g_current != g_desktop && g_desktop >= 0 &&
        (g_modes[g_desktop].width > 639 || g_modes[g_desktop].height > 479)) {
        g_current = g_desktop;
        g_fullscreen = 0;
        if (!wt_dsp_apply_mode()) wt_message_box("Error restoring video mode!", nullptr, 0);
    }
    if (g_view.pixels) wt_mem_free(g_view.pixels);
    if (g_work) wt_mem_free(g_work);
    g_work = nullptr;
    g_view = wt_bitmap{};
    wt_rect_free_all();
    g_started = g_geometry_valid = 0;
    set_ready(0);
    g_config = nullptr;
}

void wt_dsp_resize(wt_bitmap* view, int dw, int dh, wt_dsp_frame* rect) {
    if (!view) return;
    int w = view->width, h = view->height;
    int mw = cur().width - margin_x(), mh = cur().height - margin_y();
    if (g_current < 0) { // no mode yet: only the minimum applies
        mw = 32767;
        mh = 32767;
    }
    if (g_fullscreen) {
        view->x = static_cast<int16_t>((mw - w) / 2);
        view->y = static_cast<int16_t>((mh - h) / 2);
        if (rect) *rect = wt_dsp_frame{view->x, view->y, view->x + w, view->y + h};
    } else {
        view->x = view->y = 0;
    }
    if (dw) {
        int nw = w + dw;
        if (nw >= min_w() && nw <= mw) {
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
        if (nh >= min_h() && nh <= mh) {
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

void wt_dsp_fit_window(int x, int y, int cw, int ch, wt_dsp_frame* rect) {
    plat_hwnd w = wt_wnd_window();
    if (g_fullscreen) {
        if (rect) {
            *rect = wt_dsp_frame{0, 0, cur().width, cur().height};
            return;
        }
        // The view follows the client size; the saved full-screen rectangle
        // stays for the mode application to apply.
        int vw = std::min<int>(cw, cur().width - margin_x());
        int vh = std::min<int>(ch, cur().height - margin_y());
        wt_dsp_frame place{};
        wt_dsp_resize(&g_view, vw - g_view.width, vh - g_view.height, &place);
        if (w) {
            plat_window_set_resizable(w, 0);
            if (wt_gl_active() || (g_config && g_config->use_gdi_modes)) {
                plat_window_set_bordered(w, 0);
                detach_menu();
            }
        }
        return;
    }
    cw = std::max(cw, min_w());
    ch = std::max(ch, min_h());
    if (!rect) wt_dsp_resize(&g_view, cw - g_view.width, ch - g_view.height, nullptr);
    int bl = 0, bt = 0, br = 0, bb = 0;
    if (w) plat_window_borders(w, &bl, &bt, &br, &bb);
    // The frame around a client at (0, 0), then moved to (x, y).
    wt_dsp_frame f{-bl, -bt, cw + br, ch + bb};
    if (f.left < 0) {
        f.right -= f.left;
        f.left = 0;
    }
    if (f.top < 0) {
        f.bottom -= f.top;
        f.top = 0;
    }
    f.left += x;
    f.right += x;
    f.top += y;
    f.bottom += y;
    int ax, ay, aw, ah;
    plat_work_area(&ax, &ay, &aw, &ah);
    if (f.left < ax) {
        f.right += ax - f.left;
        f.left = ax;
    }
    if (f.top < ay) {
        f.bottom += ay - f.top;
        f.top = ay;
    }
    if (f.left > ax + aw) {
        f.right -= f.left;
        f.left = 0;
    }
    if (f.top > ay + ah) {
        f.bottom -= f.top;
        f.top = 0;
    }
    if (f.right - f.left > aw) f.right = f.left + aw;
    if (f.bottom - f.top > ah) f.bottom = f.top + ah;
    if (rect) {
        *rect = f;
        return;
    }
    if (w) {
        plat_window_set_bordered(w, 1);
        plat_window_set_resizable(w, 1);
        int ncw = std::max(f.right - f.left - bl - br, 1);
        int nch = std::max(f.bottom - f.top - bt - bb, 1);
        plat_window_set_client_rect(w, f.left + bl, f.top + bt, ncw, nch);
        plat_draw_menu_bar(w);
    }
    g_window = f;
    g_client_w = std::max(f.right - f.left - bl - br, 1);
    g_client_h = std::max(f.bottom - f.top - bt - bb, 1);
    if (w) wt_dsp_track_window();
}

void wt_dsp_track_window() {
    if (g_minimized || !g_geometry_valid) return;
    plat_hwnd w = wt_wnd_window();
    if (g_fullscreen || !w) return; // full screen: the platform keeps the window on the mode
    read_window_back();
    if (g_client_w >= min_w() && g_client_h >= min_h())
        wt_dsp_resize(&g_view, g_client_w - g_view.width, g_client_h - g_view.height, nullptr);
    else
        wt_dsp_fit_window(g_window.left, g_window.top, min_w(), min_h(), nullptr);
}

int wt_dsp_toggle_fullscreen() {
    // Nothing to switch between before the table has a desktop mode; and a
    // box shown while switching (which itself leaves full screen first) does
    // not switch again.
    static bool busy = false;
    if (g_desktop < 0 || busy) return 0;
    busy = true;
    g_fullscreen = !g_fullscreen;
    if (!g_fullscreen) {
        attach_menu();
        wt_dsp_switch(g_last_windowed >= 0 ? g_last_windowed : g_desktop);
    } else {
        wt_dsp_switch(g_last_fullscreen >= 0 ? g_last_fullscreen : g_current);
    }
    busy = false;
    post_main(WM_LBUTTONDOWN);
    return g_fullscreen ? 0 : 1;
}

namespace {
void full_marked(int mark) {
    const wt_dsp_resolution* r = res_at(marked_index(mark));
    int index = r ? wt_dsp_find_mode(r->width, r->height, 16) : -1;
    if (index >= 0) {
        g_fullscreen = 1;
        wt_dsp_switch(index);
        wt_dsp_resize(&g_view, cur().width - margin_x() - g_view.width,
                      cur().height - margin_y() - g_view.height, &g_frame);
    }
    post_main(WM_LBUTTONDOWN);
}
} // namespace

void wt_dsp_full_low() {
    full_marked(1);
}

void wt_dsp_full_high() {
    full_marked(2);
}

void wt_dsp_toggle_color16() {
    g_color16 = !g_color16;
    int depth = g_color16 ? 16 : (g_desktop >= 0 ? g_modes[g_desktop].depth : 0);
    int index = wt_dsp_find_mode(cur().width, cur().height, depth);
    if (index < 0) {
        g_color16 = !g_color16;
        wt_message_box("This resolution isn't supported!", nullptr, 0);
        return;
    }
    wt_dsp_switch(index);
}

void wt_dsp_standard_size() {
    if (g_fullscreen)
        wt_dsp_resize(&g_view, default_w() - g_view.width, default_h() - g_view.height, &g_frame);
    else
        wt_dsp_fit_window(g_window.left, g_window.top, default_w(), default_h(), nullptr);
}

void wt_dsp_choose_resolution(int index) {
    const wt_dsp_resolution* r = res_at(index);
    if (!r) return;
    int found = wt_dsp_find_mode(r->width, r->height, wanted_depth(cur().depth));
    if (found < 0) return;
    // In a window the desktop keeps its mode: the choice waits for full screen.
    if (!g_fullscreen) g_last_fullscreen = found;
    wt_dsp_switch(found);
}

void wt_dsp_build_menus() {
    const wt_wnd_config* c = wcfg();
    plat_hmenu display = plat_menu_sub(menu_bar(), c ? c->display_menu : 1);
    plat_hmenu sub = plat_menu_sub(display, c ? c->resolution_pos : 7);
    if (sub) {
        plat_menu_delete(sub, 59999, MF_BYCOMMAND);
        bool checked = false;
        int i = 0;
        for (const wt_dsp_resolution* r = res_list(); r && r->width; ++r, ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%dx%d", r->width, r->height);
            bool check = r->width == cur().width && r->height == cur().height;
            checked = checked || check;
            unsigned flags = MF_STRING | (resolution_offered(r) ? 0u : MF_GRAYED | MF_DISABLED) |
                             (check ? MF_CHECKED : 0u);
            plat_menu_append(sub, flags, static_cast<std::uintptr_t>(50100 + i), text);
        }
        if (!checked) {
            char text[48];
            std::snprintf(text, sizeof text, "%dx%d (Default)", static_cast<int>(cur().width),
                          static_cast<int>(cur().height));
            plat_menu_append(sub, MF_SEPARATOR, 0, nullptr);
            plat_menu_append(sub, MF_STRING | MF_CHECKED, 50006, text);
        }
    }
    for (int i = 0; i < g_count; ++i)
        if (g_modes[i].kind == 2) g_modes[i].kind = 1;
    wt_dsp_update_menus();
}

void wt_dsp_update_menus() {
    plat_hmenu bar = menu_bar();
    if (!bar) return;
    plat_menu_check(bar, 50004, g_color16 ? MF_CHECKED : MF_UNCHECKED);
    const wt_lng_entry* e = wcfg() ? wt_lng_current(wcfg()->languages) : nullptr;
    if (e) {
        char text[300];
        std::snprintf(text, sizeof text, "%s\tF4",
                      g_fullscreen ? (e->window_text ? e->window_text : "")
                                   : (e->fullscreen_text ? e->fullscreen_text : ""));
        plat_menu_modify(bar, 50003, MF_STRING, 50003, text);
    }
    int i = 0;
    for (const wt_dsp_resolution* r = res_list(); r && r->width; ++r, ++i) {
        std::uint32_t id = static_cast<std::uint32_t>(50100 + i);
        plat_menu_enable(bar, id, resolution_offered(r) ? MF_ENABLED : MF_GRAYED | MF_DISABLED);
        bool check = r->width == cur().width && r->height == cur().height;
        plat_menu_check(bar, id, check ? MF_CHECKED : MF_UNCHECKED);
    }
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
    case WM_DISPLAYCHANGE:
        if (g_ready) {
            int w = plat_lo_word(static_cast<std::uintptr_t>(lparam));
            int h = plat_hi_word(static_cast<std::uintptr_t>(lparam));
            int d = static_cast<int>(wparam);
            if (w != cur().width || h != cur().height || d != cur().depth) {
                int i = wt_dsp_find_mode(w, h, d);
                if (i >= 0) wt_dsp_switch(i);
            }
        }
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
        if (id == 50004) {
            wt_dsp_toggle_color16();
        } else if (id == 50005) {
            wt_dsp_standard_size();
        } else if (id >= 50300 && id < 50400) {
            wt_lng_choose(id - 50300);
        } else if (id >= 50100 && id < 50200) {
            wt_dsp_choose_resolution(id - 50100);
        }
        // Every command resumes the game once the menu closes.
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
        if (g_fullscreen && wt_gl_active() && hwnd) {
            plat_window_set_bordered(hwnd, 0);
            detach_menu();
        }
        wt_dsp_set_active(1);
        break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        wt_dsp_set_active(0);
        if (g_fullscreen) {
            bool small = cur().width < 640 || cur().height < 480;
            const wt_dsp_mode* d = g_desktop >= 0 ? &g_modes[g_desktop] : nullptr;
            if (small && d && (d->width >= 640 && d->height >= 480)) {
                // The menu opens in the desktop-sized mode.
                int i = wt_dsp_find_mode(d->width, d->height, wanted_depth(cur().depth));
                wt_dsp_switch(i >= 0 ? i : g_desktop);
                post_main(message, wparam, lparam);
            } else {
                attach_menu();
                plat_draw_menu_bar(hwnd);
            }
        }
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
    return &cur();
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
