// The main window (see wt_wnd.h). Owns the kept configuration, the chain's
// middle links, the shutdown and help handlers, the message-box owner, the
// last virtual key and the priority state; installs the toolkit's hooks for
// the message box, the OpenGL query, the active cells, full screen and the
// close request.
#include "shell/wt_wnd.h"

#include "gui2d/wt_bit.h"
#include "input/gen_keyboard.h"
#include "platform/plat_menu.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_window.h"
#include "shell/wt_about.h"
#include "shell/wt_ctlwnd.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "shell/wt_lng.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Opens the Controls window once the queue reaches it.
constexpr std::uint32_t kOpenControls = WM_USER + 71;

wt_wnd_config* g_config = nullptr;
plat_wndproc g_input_link = nullptr;
plat_wndproc g_sound_link = nullptr;
void (*g_shutdown)() = nullptr;
int (*g_help_open)() = nullptr;
void (*g_about)() = nullptr;
plat_hwnd g_box_owner = 0;
std::uintptr_t g_saved_menu = 0;
std::uint32_t g_last_key = 0;
int g_priority = 0;

int box_hook(const char* text, const char* caption, unsigned type) {
    return plat_message_box(g_box_owner, text, caption, type);
}

const char* renderer_hook() {
    return wt_gl_active() ? wt_gl_get_renderer() : nullptr;
}

int to_window_hook() {
    if (!wt_dsp_fullscreen() || !wt_dsp_ready()) return 0;
    return wt_dsp_toggle_fullscreen();
}

void to_fullscreen_hook() {
    if (!wt_dsp_fullscreen()) wt_dsp_toggle_fullscreen();
}

void install_hooks() {
    wt_set_message_box_hook(box_hook);
    wt_set_gl_renderer_hook(renderer_hook);
    wt_set_fullscreen_hooks(to_window_hook, to_fullscreen_hook);
    wt_set_app_active_cells(g_config ? g_config->active_cell : nullptr, wt_dsp_active_cell());
    wt_set_close_request(wt_wnd_close_request);
    const wt_dsp_config* dc = wt_dsp_get_config();
    if (dc) wt_set_display_logging_cell(&dc->log_alerts);
}

// The window icon: the picture GFX\<name>.PCX, its transparent index clear.
void set_icon(plat_hwnd w, const char* name) {
    if (!name || !*name) return;
    std::string path = std::string("GFX\\") + name + ".PCX";
    wt_bitmap pic{};
    if (!wt_bit_load_pcx(&pic, path.c_str(), 1)) return;
    std::vector<unsigned char> rgba(static_cast<size_t>(pic.width) * pic.height * 4);
    for (int i = 0; i < pic.width * pic.height; ++i) {
        unsigned char idx = pic.pixels[i];
        for (int k = 0; k < 3; ++k)
            rgba[static_cast<size_t>(i) * 4 + k] = pic.palette ? pic.palette[idx * 3 + k] : idx;
        rgba[static_cast<size_t>(i) * 4 + 3] = idx == 255 ? 0 : 255;
    }
    plat_window_set_icon(w, rgba.data(), pic.width, pic.height);
    wt_bit_free(&pic);
}

void post_main(std::uint32_t m, plat_wparam w = 0, plat_lparam l = 0) {
    plat_msg_post(wt_wnd_window(), m, w, l);
}

// Marks a key as pressed in the keyboard vector while the game holds one.
void key_pressed(int scan) {
    if (gen_keyboard_ready()) gen_keyboard_set(scan, 1);
}

} // namespace

const wt_dsp_resolution* wt_wnd_shipped_resolutions() {
    static const wt_dsp_resolution list[] = {
        {320, 240, 1}, {640, 480, 2}, {800, 600, 0}, {1024, 768, 0}, {0, 0, 0}};
    return list;
}

void wt_wnd_set_box_owner(plat_hwnd owner) {
    g_box_owner = owner ? owner : wt_wnd_window();
}

plat_hwnd wt_wnd_box_owner() {
    return g_box_owner;
}

std::uintptr_t wt_wnd_saved_menu() {
    return g_saved_menu;
}

void wt_wnd_set_saved_menu(std::uintptr_t menu) {
    g_saved_menu = menu;
}

void wt_wnd_default_config(wt_wnd_config* c) {
    if (!c) return;
    std::memset(c, 0, sizeof *c);
    c->menu_name = "KWENDO";
    c->icon_name = "KWENDO";
    c->resolution_list = wt_wnd_shipped_resolutions();
    c->x = -1;
    c->y = -1;
    c->width = 320;
    c->height = 240;
    c->min_width = 320;
    c->min_height = 240;
    c->display_menu = 1;
    c->resolution_pos = 8;
    c->mode_menu_first = 2;
    c->window_procedure = wt_wnd_proc;
}

int wt_wnd_open(wt_wnd_config* config) {
    if (!config) return 0;
    if (plat_init(PLAT_AUTO) != 1) return 0;
    // A running copy was asked to come to the front; this copy ends silently.
    if (plat_instance_acquire(config->class_name) == 0) return 0;
    g_config = config;
    g_saved_menu = 0;
    if (!wt_dsp_prepare()) return 0;
    wt_dsp_read_settings();
    if (!wt_wnd_create(config)) return 0;
    plat_instance_set_window(config->window);
    install_hooks();
    if (!wt_dsp_enum_modes() && !wt_dsp_enum_modes()) return 0;
    wt_lng_load_menu();
    g_priority = 1;
    return 1;
}

int wt_wnd_create(wt_wnd_config* config) {
    if (!config) return 0;
    if (!g_config) g_config = config;
    plat_wndproc proc = config->window_procedure ? config->window_procedure : wt_wnd_proc;
    // The rectangle the display computed from the saved window position.
    wt_dsp_frame r{};
    int cw = 0, ch = 0;
    wt_dsp_window_rect(&r, &cw, &ch);
    int x = config->x, y = config->y;
    if (cw <= 0 || ch <= 0) {
        cw = config->width;
        ch = config->height;
    } else {
        x = r.left;
        y = r.top;
    }
    plat_hwnd w = plat_window_create(config->title, x, y, cw, ch, proc);
    if (!w) return 0;
    config->window = w;
    set_icon(w, config->icon_name);
    if (!g_box_owner) g_box_owner = w;
    return 1;
}

void wt_wnd_show() {
    if (g_config && g_config->window) plat_window_show(g_config->window, 1);
}

void wt_wnd_close() {
    if (g_config && plat_window_exists(g_config->window)) {
        if (std::uintptr_t m = plat_window_menu(g_config->window)) {
            if (m == g_saved_menu) g_saved_menu = 0;
            plat_menu_destroy(m);
        }
        plat_window_destroy(g_config->window);
    }
    if (g_saved_menu) plat_menu_destroy(g_saved_menu);
    g_saved_menu = 0;
    if (g_config) g_config->window = 0;
    g_config = nullptr;
    g_box_owner = 0;
    g_last_key = 0;
    plat_instance_release();
}

wt_wnd_config* wt_wnd_get_config() {
    return g_config;
}
plat_hwnd wt_wnd_window() {
    return g_config ? g_config->window : 0;
}

void wt_wnd_set_links(plat_wndproc input_link, plat_wndproc sound_link) {
    g_input_link = input_link;
    g_sound_link = sound_link;
}

void wt_wnd_set_shutdown(void (*shutdown)()) {
    g_shutdown = shutdown;
}

void wt_wnd_set_help(int (*help_open)(), void (*about)()) {
    g_help_open = help_open;
    g_about = about;
}

std::uint32_t wt_wnd_last_key() {
    return g_last_key;
}

plat_lresult wt_wnd_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam) {
    if (plat_key_async(VK_SHIFT)) key_pressed(GEN_KEYBOARD_SHIFT);
    (void)plat_key_async(VK_CONTROL); // queried, not used

    switch (message) {
    case WM_CLOSE:
        if (g_shutdown) g_shutdown();
        break;
    case WM_KEYDOWN: {
        g_last_key = static_cast<std::uint32_t>(wparam);
        int vk = static_cast<int>(wparam);
        int scan = gen_keyboard_scan_for_vk(vk);
        if (scan) key_pressed(scan);
        // Letters stop here: the rest of the chain never sees them.
        if (vk >= 'A' && vk <= 'Z') return 1;
        if (vk == VK_F1) g_help_open ? g_help_open() : wt_help_open();
        break;
    }
    case kOpenControls:
        wt_ctlwnd_open();
        return 0;
    case WM_COMMAND:
        switch (plat_lo_word(wparam)) {
        case 40004:
            post_main(WM_LBUTTONDOWN);
            break;
        case 40005:
            post_main(WM_CLOSE);
            break;
        case 40006:
            // The menu's resume click is already queued: the window opens
            // after it, so the game stays paused while the window is up. No
            // other link sees the command (the display's would post another
            // resume click).
            post_main(kOpenControls);
            return 0;
        case 41001:
            g_help_open ? g_help_open() : wt_help_open();
            break;
        case 41002:
            g_about ? g_about() : wt_about();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }

    if (g_input_link) g_input_link(hwnd, message, wparam, lparam);
    if (g_sound_link) g_sound_link(hwnd, message, wparam, lparam);
    return wt_dsp_proc(hwnd, message, wparam, lparam);
}

int wt_wnd_fatal(const char* text) {
    wt_message_box(text, g_config ? g_config->title : nullptr, MB_ICONEXCLAMATION);
    post_main(WM_CLOSE);
    return 0;
}

void wt_wnd_set_active(int state) {
    wt_dsp_set_active(state == 1 ? 1 : 0);
    g_priority = state == 1 ? 1 : 0;
}

void wt_wnd_close_request() {
    wt_dsp_set_active(0);
    post_main(WM_CLOSE);
}

int wt_wnd_priority() {
    return g_priority;
}
