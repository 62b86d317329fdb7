// The view and the window's geometry (see wt_dsp.h): the view's pixel
// buffer and its resizing within the limits, its place in full screen, the
// first window's size and the 4:3 full-screen view, the registered
// rectangles and viewport that follow the view, fitting the window into the
// work area and reading its geometry back after a move or size. The view
// counts the drawing's pixels, the window's geometry the screen's.
#include "shell/wt_dsp.h"

#include "platform/plat_menu.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp_internal.h"
#include "shell/wt_gl.h"
#include "toolkit/wt_mem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace {

void read_window_back(dsp_state& s) {
    plat_hwnd w = wt_wnd_window();
    if (!w) return;
    int x, y, fw, fh;
    plat_window_frame_rect(w, &x, &y, &fw, &fh);
    s.window = wt_dsp_frame{x, y, x + fw, y + fh};
    int cx, cy;
    plat_window_client_rect(w, &cx, &cy, &s.client_w, &s.client_h);
}

// The view's size for a client area of cw x ch: its pixels, which a dense
// screen that scales windows makes more than its size on the screen.
void client_pixels(int cw, int ch, int* pw, int* ph) {
    *pw = cw;
    *ph = ch;
    plat_hwnd w = wt_wnd_window();
    if (!w) return;
    int x, y, ww, wh, dw, dh;
    plat_window_client_rect(w, &x, &y, &ww, &wh);
    plat_window_drawable_size(w, &dw, &dh);
    if (ww < 1 || wh < 1 || dw < 1 || dh < 1) return;
    *pw = static_cast<int>(static_cast<long>(cw) * dw / ww);
    *ph = static_cast<int>(static_cast<long>(ch) * dh / wh);
}

} // namespace

bool dsp_set_view_size(dsp_state& s, int w, int h) {
    wt_bitmap& v = s.view;
    if (w == v.width && h == v.height && v.pixels) return true;
    unsigned char* p = static_cast<unsigned char*>(wt_mem_alloc(static_cast<size_t>(w) * h));
    if (!p) {
        wt_wnd_fatal("Sorry, I can't allocate enough memory! Please close other applications and "
                     "try again");
        return false;
    }
    std::memset(p, 0, static_cast<size_t>(w) * h);
    if (v.pixels) wt_mem_free(v.pixels);
    v.pixels = p;
    v.width = static_cast<int16_t>(w);
    v.height = static_cast<int16_t>(h);
    return true;
}

wt_dsp_frame dsp_mode_view_frame(const wt_dsp_mode& m) {
    wt_dsp_frame f = wt_dsp_aspect_frame(m.width - dsp_margin_x(), m.height - dsp_margin_y());
    f.left += dsp_margin_x() / 2;
    f.right += dsp_margin_x() / 2;
    f.top += dsp_margin_y() / 2;
    f.bottom += dsp_margin_y() / 2;
    return f;
}

void wt_dsp_set_window_size(int width, int height) {
    dsp_state& s = dsp_get();
    s.client_w = width;
    s.client_h = height;
}

void wt_dsp_window_rect(wt_dsp_frame* rect, int* client_width, int* client_height) {
    const dsp_state& s = dsp_get();
    if (rect) *rect = s.window;
    if (client_width) *client_width = s.client_w;
    if (client_height) *client_height = s.client_h;
}

wt_dsp_frame wt_dsp_full_rect() {
    return dsp_get().frame;
}

void wt_dsp_first_window_size(int work_width, int work_height, int* width, int* height) {
    const int dw = dsp_default_w(), dh = dsp_default_h();
    // 85 % of the area, in whole pixels, then whole multiples of the default.
    const long fit_w = static_cast<long>(std::max(work_width, 0)) * 85 / 100;
    const long fit_h = static_cast<long>(std::max(work_height, 0)) * 85 / 100;
    const long k = std::max(1L, std::min(fit_w / dw, fit_h / dh));
    if (width) *width = static_cast<int>(k * dw);
    if (height) *height = static_cast<int>(k * dh);
}

wt_dsp_frame wt_dsp_aspect_frame(int width, int height) {
    const long dw = dsp_default_w(), dh = dsp_default_h();
    long w = std::max(width, 0), h = std::max(height, 0);
    if (w * dh > h * dw)
        w = h * dw / dh; // wider than the design: bars at the sides
    else
        h = w * dh / dw; // taller: bars above and below
    const int x = static_cast<int>((width - w) / 2), y = static_cast<int>((height - h) / 2);
    return wt_dsp_frame{x, y, x + static_cast<int>(w), y + static_cast<int>(h)};
}

void wt_dsp_resize(wt_bitmap* view, int dw, int dh, wt_dsp_frame* rect) {
    if (!view) return;
    dsp_state& s = dsp_get();
    const wt_dsp_mode& m = dsp_cur(s);
    int w = view->width, h = view->height;
    int mw = m.width - dsp_margin_x(), mh = m.height - dsp_margin_y();
    if (s.current < 0) { // no mode yet: only the minimum applies
        mw = 32767;
        mh = 32767;
    }
    if (s.fullscreen) {
        view->x = static_cast<int16_t>((mw - w) / 2);
        view->y = static_cast<int16_t>((mh - h) / 2);
        if (rect) *rect = wt_dsp_frame{view->x, view->y, view->x + w, view->y + h};
    } else {
        view->x = view->y = 0;
    }
    if (dw) {
        int nw = w + dw;
        if (nw >= dsp_min_w() && nw <= mw) {
            w = nw;
            if (s.fullscreen) {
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
        if (nh >= dsp_min_h() && nh <= mh) {
            h = nh;
            if (s.fullscreen) {
                view->y = static_cast<int16_t>(view->y - dh / 2);
                if (rect) {
                    rect->top = view->y;
                    rect->bottom = view->y + h;
                }
            }
        }
    }
    if (w != view->width || h != view->height) {
        if (view == &s.view) {
            if (!dsp_set_view_size(s, w, h)) return;
        } else {
            view->width = static_cast<int16_t>(w);
            view->height = static_cast<int16_t>(h);
        }
        dsp_refresh_copies(s);
        wt_rect_rescale();
    }
    if (wt_gl_active()) glViewport(view->x, view->y, view->width, view->height);
    if (s.started && s.config && s.config->resize_hook) s.config->resize_hook();
}

void wt_dsp_fit_window(int x, int y, int cw, int ch, wt_dsp_frame* rect) {
    dsp_state& s = dsp_get();
    const wt_dsp_mode& m = dsp_cur(s);
    plat_hwnd w = wt_wnd_window();
    if (s.fullscreen) {
        if (rect) {
            *rect = wt_dsp_frame{0, 0, m.width, m.height};
            return;
        }
        // The view follows the client size; the saved full-screen rectangle
        // stays for the mode application to apply.
        int vw = std::min<int>(cw, m.width - dsp_margin_x());
        int vh = std::min<int>(ch, m.height - dsp_margin_y());
        wt_dsp_frame place{};
        wt_dsp_resize(&s.view, vw - s.view.width, vh - s.view.height, &place);
        if (w) {
            plat_window_set_resizable(w, 0);
            if (wt_gl_active() || (s.config && s.config->use_gdi_modes)) {
                plat_window_set_bordered(w, 0);
                dsp_detach_menu();
            }
        }
        return;
    }
    cw = std::max(cw, dsp_min_w());
    ch = std::max(ch, dsp_min_h());
    if (!rect) {
        int pw, ph;
        client_pixels(cw, ch, &pw, &ph);
        wt_dsp_resize(&s.view, pw - s.view.width, ph - s.view.height, nullptr);
    }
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
    s.window = f;
    s.client_w = std::max(f.right - f.left - bl - br, 1);
    s.client_h = std::max(f.bottom - f.top - bt - bb, 1);
    if (w) wt_dsp_track_window();
}

void wt_dsp_track_window() {
    dsp_state& s = dsp_get();
    if (s.minimized || !s.geometry_valid) return;
    plat_hwnd w = wt_wnd_window();
    if (s.fullscreen || !w) return; // full screen: the platform keeps the window on the mode
    read_window_back(s);
    if (s.client_w >= dsp_min_w() && s.client_h >= dsp_min_h()) {
        int pw, ph;
        client_pixels(s.client_w, s.client_h, &pw, &ph);
        wt_dsp_resize(&s.view, pw - s.view.width, ph - s.view.height, nullptr);
    } else {
        wt_dsp_fit_window(s.window.left, s.window.top, dsp_min_w(), dsp_min_h(), nullptr);
    }
}
