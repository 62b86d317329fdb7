// The splash screen (see wt_splash.h). Owns the splash window, its picture
// as RGBA pixels with the text drawn in, and the text's settings.
#include "shell/wt_splash.h"

#include "gui2d/wt_bit.h"
#include "platform/plat_menubar.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_io.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The splash window, or 0 when there is none.
plat_hwnd g_window = 0;
// The picture as g_w by g_h pixels of red, green, blue and alpha bytes, text drawn in. It is kept
// because every WM_PAINT hands it to the window again.
std::vector<unsigned char> g_rgba;
int g_w = 0, g_h = 0;
// destroy clears the text but not its place or colour, so a splash without Text keeps the values
// of an earlier one.
std::string g_text;
int g_x = 0, g_y = 0;
unsigned g_color = 0;

plat_lresult splash_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam) {
    if (message == WM_PAINT) {
        // Nothing is painted over a full-screen game.
        if (!wt_dsp_fullscreen()) plat_picture_window_set(hwnd, g_rgba.data(), g_w, g_h);
        return 0;
    }
    return plat_def_window_proc(hwnd, message, wparam, lparam);
}

// A missing key reads as 0.
int read_int(const char* section, const char* key, const char* file) {
    int v = 0;
    if (!wt_io_get_int(section, key, &v, file)) v = 0;
    return v;
}

// Returns to the state without a splash; the window is destroyed only if it still exists.
void destroy() {
    if (g_window && plat_window_exists(g_window)) plat_window_destroy(g_window);
    g_window = 0;
    g_rgba.clear();
    g_w = g_h = 0;
    g_text.clear();
}

} // namespace

int wt_splash_open(const char* texts_path, const char* section, wt_wnd_config*) {
    // Any earlier splash is removed first, so at most one exists.
    destroy();
    char bitmap[260];
    if (!texts_path || !section ||
        !wt_io_get_string(section, "Bitmap", bitmap, sizeof bitmap, texts_path) || !*bitmap)
        return 0;
    wt_bitmap pic{};
    if (!wt_bit_load_pcx(&pic, bitmap, 1)) return 0;
    g_w = pic.width;
    g_h = pic.height;
    // Every byte starts at 255, so alpha stays opaque and only the colour bytes are set below.
    // Index 7 takes palette bytes 21 to 23; without a palette the index itself is used for all
    // three, as grey.
    g_rgba.assign(static_cast<size_t>(g_w) * g_h * 4, 255);
    for (int i = 0; i < g_w * g_h; ++i) {
        const unsigned char* c = pic.palette ? pic.palette + pic.pixels[i] * 3 : nullptr;
        for (int k = 0; k < 3; ++k)
            g_rgba[static_cast<size_t>(i) * 4 + k] = c ? c[k] : pic.pixels[i];
    }
    wt_bit_free(&pic);
    char text[256];
    if (wt_io_get_string(section, "Text", text, sizeof text, texts_path) && *text) {
        g_text = text;
        g_x = read_int(section, "PosX", texts_path);
        g_y = read_int(section, "PosY", texts_path);
        auto byte = [&](const char* key) {
            int v = read_int(section, key, texts_path);
            // Each key is clamped to 0 through 255, and red goes in the low byte: 255, 236 and 170
            // give 0xAAECFF.
            return static_cast<unsigned>(v < 0 ? 0 : v > 255 ? 255 : v);
        };
        g_color = byte("ColorR") | byte("ColorG") << 8 | byte("ColorB") << 16;
        plat_text_draw_rgba(g_rgba.data(), g_w, g_h, g_x, g_y, g_text.c_str(), g_color);
    }
    g_window = plat_picture_window_create(g_w, g_h, splash_proc);
    if (!g_window) {
        destroy();
        return 0;
    }
    plat_picture_window_set(g_window, g_rgba.data(), g_w, g_h);
    plat_window_show(g_window, 1);
    plat_picture_window_set(g_window, g_rgba.data(), g_w, g_h);
    // Message boxes are owned by the splash while it is up; wt_splash_close passes 0, which gives
    // ownership back to the main window.
    wt_wnd_set_box_owner(g_window);
    // The cursor stays hidden until wt_splash_close shows it again.
    plat_cursor_show(0);
    return 1;
}

void wt_splash_close() {
    destroy();
    wt_wnd_set_box_owner(0);
    plat_cursor_show(1);
    wt_wnd_show();
    // In full screen the view's pixels are cleared, at one byte a pixel: width times height bytes.
    if (wt_dsp_fullscreen()) {
        wt_bitmap* v = wt_dsp_view();
        if (v->pixels) std::memset(v->pixels, 0, static_cast<size_t>(v->width) * v->height);
    }
}

plat_hwnd wt_splash_window() {
    return g_window;
}

// Any of the out pointers may be null.
const char* wt_splash_text(int* x, int* y, unsigned* color) {
    if (x) *x = g_x;
    if (y) *y = g_y;
    if (color) *color = g_color;
    return g_text.c_str();
}
