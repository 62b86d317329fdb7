// Platform layer: start-up and headless mode, the window table, the message
// queue and the translation of SDL events into window messages.
//
// Window records live in a fixed table; a handle is the index plus one. The
// queue is a deque under a mutex so that any thread may post; everything
// else runs on the main thread.
#include "platform/plat_window.h"
#include "platform/plat_gl.h"
#include "platform/plat_internal.h"
#include "platform/plat_timer.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

constexpr int kMaxWindows = 8;

struct window_rec {
    bool used = false;
    SDL_Window* sdl = nullptr;
    plat_wndproc proc = nullptr;
    std::string title;
    // Headless geometry (client area in screen coordinates).
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    // Set while a state change was asked by the program, so the event that
    // reports it is not taken for a request of the user.
    bool expect_minimize = false;
    bool expect_maximize = false;
    bool expect_restore = false;
};

window_rec g_windows[kMaxWindows];
bool g_inited = false;
bool g_headless = true;
bool g_video = false;

std::mutex g_queue_lock;
std::deque<plat_msg> g_queue;
bool g_quit_posted = false;
int g_quit_code = 0;

unsigned char g_sim_keys[256];
unsigned char g_sim_scans[256];
int g_mouse_dx = 0, g_mouse_dy = 0;

// PC scan code (set 1; 0x80 added for extended keys) of an SDL key position.
int scan_of(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return 0x02 + (s - SDL_SCANCODE_1);
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return 0x3B + (s - SDL_SCANCODE_F1);
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        static const unsigned char letters[26] = {
            0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
            0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return letters[s - SDL_SCANCODE_A];
    }
    switch (s) {
    case SDL_SCANCODE_ESCAPE:
        return 0x01;
    case SDL_SCANCODE_0:
        return 0x0B;
    case SDL_SCANCODE_MINUS:
        return 0x0C;
    case SDL_SCANCODE_EQUALS:
        return 0x0D;
    case SDL_SCANCODE_BACKSPACE:
        return 0x0E;
    case SDL_SCANCODE_TAB:
        return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0x1B;
    case SDL_SCANCODE_RETURN:
        return 0x1C;
    case SDL_SCANCODE_LCTRL:
        return 0x1D;
    case SDL_SCANCODE_SEMICOLON:
        return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
        return 0x28;
    case SDL_SCANCODE_GRAVE:
        return 0x29;
    case SDL_SCANCODE_LSHIFT:
        return 0x2A;
    case SDL_SCANCODE_BACKSLASH:
        return 0x2B;
    case SDL_SCANCODE_COMMA:
        return 0x33;
    case SDL_SCANCODE_PERIOD:
        return 0x34;
    case SDL_SCANCODE_SLASH:
        return 0x35;
    case SDL_SCANCODE_RSHIFT:
        return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x37;
    case SDL_SCANCODE_LALT:
        return 0x38;
    case SDL_SCANCODE_SPACE:
        return 0x39;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x3A;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x45;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x46;
    case SDL_SCANCODE_KP_7:
        return 0x47;
    case SDL_SCANCODE_KP_8:
        return 0x48;
    case SDL_SCANCODE_KP_9:
        return 0x49;
    case SDL_SCANCODE_KP_MINUS:
        return 0x4A;
    case SDL_SCANCODE_KP_4:
        return 0x4B;
    case SDL_SCANCODE_KP_5:
        return 0x4C;
    case SDL_SCANCODE_KP_6:
        return 0x4D;
    case SDL_SCANCODE_KP_PLUS:
        return 0x4E;
    case SDL_SCANCODE_KP_1:
        return 0x4F;
    case SDL_SCANCODE_KP_2:
        return 0x50;
    case SDL_SCANCODE_KP_3:
        return 0x51;
    case SDL_SCANCODE_KP_0:
        return 0x52;
    case SDL_SCANCODE_KP_PERIOD:
        return 0x53;
    case SDL_SCANCODE_F11:
        return 0x57;
    case SDL_SCANCODE_F12:
        return 0x58;
    case SDL_SCANCODE_KP_ENTER:
        return 0x9C;
    case SDL_SCANCODE_RCTRL:
        return 0x9D;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0xB5;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0xB7;
    case SDL_SCANCODE_RALT:
        return 0xB8;
    case SDL_SCANCODE_PAUSE:
        return 0xC5;
    case SDL_SCANCODE_HOME:
        return 0xC7;
    case SDL_SCANCODE_UP:
        return 0xC8;
    case SDL_SCANCODE_PAGEUP:
        return 0xC9;
    case SDL_SCANCODE_LEFT:
        return 0xCB;
    case SDL_SCANCODE_RIGHT:
        return 0xCD;
    case SDL_SCANCODE_END:
        return 0xCF;
    case SDL_SCANCODE_DOWN:
        return 0xD0;
    case SDL_SCANCODE_PAGEDOWN:
        return 0xD1;
    case SDL_SCANCODE_INSERT:
        return 0xD2;
    case SDL_SCANCODE_DELETE:
        return 0xD3;
    case SDL_SCANCODE_LGUI:
        return 0xDB;
    case SDL_SCANCODE_RGUI:
        return 0xDC;
    case SDL_SCANCODE_APPLICATION:
        return 0xDD;
    default:
        return 0;
    }
}

bool env_on(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

window_rec* rec(plat_hwnd h) {
    if (h < 1 || h > static_cast<plat_hwnd>(kMaxWindows)) return nullptr;
    window_rec* r = &g_windows[h - 1];
    return r->used ? r : nullptr;
}

plat_hwnd handle_of_sdl_id(Uint32 id) {
    for (int i = 0; i < kMaxWindows; ++i)
        if (g_windows[i].used && g_windows[i].sdl && SDL_GetWindowID(g_windows[i].sdl) == id)
            return static_cast<plat_hwnd>(i + 1);
    return 0;
}

void post(plat_hwnd h, std::uint32_t m, plat_wparam w, plat_lparam l) {
    plat_msg_post(h, m, w, l);
}

// Virtual key of an SDL key; 0 for keys without one.
std::uint32_t vk_of(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + static_cast<std::uint32_t>(k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + static_cast<std::uint32_t>(k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<std::uint32_t>(k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<std::uint32_t>(k - SDLK_KP_1);
    switch (k) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
        return VK_RETURN;
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

// Code page 1251 byte of a Unicode code point, or 0 when it has none.
unsigned char cp1251_of(std::uint32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    if (cp >= 0x410 && cp <= 0x44F) return static_cast<unsigned char>(0xC0 + (cp - 0x410));
    if (cp == 0x401) return 0xA8;
    if (cp == 0x451) return 0xB8;
    if (cp >= 0xA0 && cp <= 0xBF) return static_cast<unsigned char>(cp);
    return 0;
}

void post_text(plat_hwnd h, const char* s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        std::uint32_t cp;
        int n;
        if (*p < 0x80) {
            cp = *p;
            n = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            n = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            n = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            n = 4;
        } else {
            ++p;
            continue;
        }
        int i = 1;
        for (; i < n && (p[i] & 0xC0) == 0x80; ++i)
            cp = (cp << 6) | (p[i] & 0x3F);
        p += i;
        if (i != n) continue;
        unsigned char c = cp1251_of(cp);
        if (c) post(h, WM_CHAR, c, 1);
    }
}

void translate_window_event(const SDL_WindowEvent& e) {
    plat_hwnd h = handle_of_sdl_id(e.windowID);
    window_rec* r = rec(h);
    if (!r) return;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    plat_window_client_rect(h, &cx, &cy, &cw, &ch);
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        post(h, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        post(h, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        post(h, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        post(h, WM_MOVE, 0, plat_make_lparam(cx, cy));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        post(h, WM_SIZE, SIZE_RESTORED, plat_make_lparam(cw, ch));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        post(h, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        r->minimized = true;
        if (r->expect_minimize)
            r->expect_minimize = false;
        else
            post(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        post(h, WM_SIZE, SIZE_MINIMIZED, plat_make_lparam(cw, ch));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (r->expect_maximize) {
            r->expect_maximize = false;
            r->maximized = true;
            post(h, WM_SIZE, SIZE_MAXIMIZED, plat_make_lparam(cw, ch));
        } else {
            // The desktop maximised on its own: undo it and let the window
            // procedure decide (its default maximises).
            SDL_RestoreWindow(r->sdl);
            r->expect_restore = true;
            post(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        r->minimized = false;
        r->maximized = false;
        if (r->expect_restore)
            r->expect_restore = false;
        else
            post(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        post(h, WM_SIZE, SIZE_RESTORED, plat_make_lparam(cw, ch));
        break;
    default:
        break;
    }
}

void pump_events() {
    plat_instance_poll();
    if (!g_video) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            for (int i = 0; i < kMaxWindows; ++i)
                if (g_windows[i].used) {
                    post(static_cast<plat_hwnd>(i + 1), WM_CLOSE, 0, 0);
                    break;
                }
            break;
        case SDL_WINDOWEVENT:
            translate_window_event(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            plat_hwnd h = handle_of_sdl_id(e.key.windowID);
            std::uint32_t vk = vk_of(e.key.keysym.sym);
            if (!vk || !rec(h)) break;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            bool down = e.type == SDL_KEYDOWN;
            if (alt && down && vk == VK_F4) {
                post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
            std::uint32_t m =
                down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            int scan = scan_of(e.key.keysym.scancode);
            plat_lparam l =
                static_cast<plat_lparam>(1u | (static_cast<std::uint32_t>(scan & 0x7F) << 16) |
                                         ((scan & 0x80) ? (1u << 24) : 0u));
            post(h, m, vk, l);
            break;
        }
        case SDL_TEXTINPUT:
            post_text(handle_of_sdl_id(e.text.windowID), e.text.text);
            break;
        case SDL_MOUSEMOTION:
            g_mouse_dx += e.motion.xrel;
            g_mouse_dy += e.motion.yrel;
            post(handle_of_sdl_id(e.motion.windowID), WM_MOUSEMOVE, 0,
                 plat_make_lparam(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            std::uint32_t m = 0;
            if (e.button.button == SDL_BUTTON_LEFT)
                m = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                m = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                m = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            if (m)
                post(handle_of_sdl_id(e.button.windowID), m, 0,
                     plat_make_lparam(e.button.x, e.button.y));
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

SDL_Window* plat_sdl_window(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    return r ? r->sdl : nullptr;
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
    plat_gl_destroy();
    for (int i = 0; i < kMaxWindows; ++i) {
        if (!g_windows[i].used) continue;
        if (g_windows[i].sdl) SDL_DestroyWindow(g_windows[i].sdl);
        g_windows[i] = window_rec{};
    }
    plat_instance_release();
    if (g_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_video = false;
    g_headless = true;
    g_inited = false;
    plat_msg_clear();
    std::memset(g_sim_keys, 0, sizeof g_sim_keys);
    std::memset(g_sim_scans, 0, sizeof g_sim_scans);
    g_mouse_dx = g_mouse_dy = 0;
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
    if (g_video && SDL_GetDisplayUsableBounds(0, &r) != 0) r = SDL_Rect{0, 0, sw, sh};
    if (x) *x = r.x;
    if (y) *y = r.y;
    if (width) *width = r.w;
    if (height) *height = r.h;
}

plat_hwnd plat_window_create(const char* title, int x, int y, int width, int height,
                             plat_wndproc proc) {
    if (!g_inited) plat_init(PLAT_AUTO);
    if (width < 1 || height < 1) return 0;
    int slot = -1;
    for (int i = 0; i < kMaxWindows; ++i)
        if (!g_windows[i].used) {
            slot = i;
            break;
        }
    if (slot < 0) return 0;
    window_rec r;
    r.used = true;
    r.proc = proc;
    r.title = title ? title : "";
    int sw, sh;
    plat_screen_size(&sw, &sh);
    r.x = x < 0 ? (sw - width) / 2 : x;
    r.y = y < 0 ? (sh - height) / 2 : y;
    r.w = width;
    r.h = height;
    if (g_video) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        int px = x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
        int py = y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
        r.sdl = SDL_CreateWindow(r.title.c_str(), px, py, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!r.sdl) return 0;
    }
    g_windows[slot] = r;
    plat_hwnd h = static_cast<plat_hwnd>(slot + 1);
    if (proc) proc(h, WM_CREATE, 0, 0);
    return h;
}

void plat_window_destroy(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    if (!r) return;
    if (r->proc) r->proc(hwnd, WM_DESTROY, 0, 0);
    r = rec(hwnd);
    if (!r) return;
    if (r->sdl) SDL_DestroyWindow(r->sdl);
    *r = window_rec{};
}

int plat_window_exists(plat_hwnd hwnd) {
    return rec(hwnd) ? 1 : 0;
}

void plat_window_show(plat_hwnd hwnd, int shown) {
    window_rec* r = rec(hwnd);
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
    window_rec* r = rec(hwnd);
    if (!r) return 0;
    if (r->sdl) return (SDL_GetWindowFlags(r->sdl) & SDL_WINDOW_SHOWN) ? 1 : 0;
    return r->visible ? 1 : 0;
}

void plat_window_set_title(plat_hwnd hwnd, const char* title) {
    window_rec* r = rec(hwnd);
    if (!r) return;
    r->title = title ? title : "";
    if (r->sdl) SDL_SetWindowTitle(r->sdl, r->title.c_str());
}

const char* plat_window_title(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    return r ? r->title.c_str() : "";
}

void plat_window_set_icon(plat_hwnd hwnd, const unsigned char* rgba, int width, int height) {
    window_rec* r = rec(hwnd);
    if (!r || !r->sdl || !rgba || width < 1 || height < 1) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return;
    SDL_SetWindowIcon(r->sdl, s);
    SDL_FreeSurface(s);
}

void plat_window_client_rect(plat_hwnd hwnd, int* x, int* y, int* width, int* height) {
    window_rec* r = rec(hwnd);
    int rx = 0, ry = 0, rw = 0, rh = 0;
    if (r && r->sdl) {
        SDL_GetWindowPosition(r->sdl, &rx, &ry);
        SDL_GetWindowSize(r->sdl, &rw, &rh);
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

void plat_window_borders(plat_hwnd hwnd, int* left, int* top, int* right, int* bottom) {
    int l = 0, t = 0, rr = 0, b = 0;
    window_rec* r = rec(hwnd);
    if (r && r->sdl && SDL_GetWindowBordersSize(r->sdl, &t, &l, &b, &rr) != 0) l = t = rr = b = 0;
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
    window_rec* r = rec(hwnd);
    if (!r || width < 1 || height < 1) return;
    if (r->sdl) {
        SDL_SetWindowSize(r->sdl, width, height);
        SDL_SetWindowPosition(r->sdl, x, y);
        return;
    }
    bool moved = x != r->x || y != r->y;
    bool sized = width != r->w || height != r->h;
    r->x = x;
    r->y = y;
    r->w = width;
    r->h = height;
    // Headless windows report their changes like real ones do.
    if (moved) post(hwnd, WM_MOVE, 0, plat_make_lparam(x, y));
    if (sized) post(hwnd, WM_SIZE, SIZE_RESTORED, plat_make_lparam(width, height));
}

void plat_window_raise(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    if (!r) return;
    if (r->minimized) plat_window_restore(hwnd);
    if (r->sdl) {
        SDL_ShowWindow(r->sdl);
        SDL_RaiseWindow(r->sdl);
    } else {
        r->visible = true;
    }
}

void plat_window_minimize(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    if (!r || r->minimized) return;
    if (r->sdl) {
        r->expect_minimize = true;
        SDL_MinimizeWindow(r->sdl);
    } else {
        r->minimized = true;
        post(hwnd, WM_SIZE, SIZE_MINIMIZED, plat_make_lparam(r->w, r->h));
    }
}

void plat_window_maximize(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    if (!r || r->maximized) return;
    if (r->sdl) {
        r->expect_maximize = true;
        SDL_MaximizeWindow(r->sdl);
    } else {
        r->maximized = true;
        r->minimized = false;
    }
}

void plat_window_restore(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    if (!r || (!r->minimized && !r->maximized)) return;
    if (r->sdl) {
        r->expect_restore = true;
        SDL_RestoreWindow(r->sdl);
    } else {
        r->minimized = false;
        r->maximized = false;
        post(hwnd, WM_SIZE, SIZE_RESTORED, plat_make_lparam(r->w, r->h));
    }
}

int plat_window_minimized(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    if (!r) return 0;
    if (r->sdl) return (SDL_GetWindowFlags(r->sdl) & SDL_WINDOW_MINIMIZED) ? 1 : 0;
    return r->minimized ? 1 : 0;
}

void plat_window_set_fullscreen(plat_hwnd hwnd, int on) {
    window_rec* r = rec(hwnd);
    if (!r) return;
    r->fullscreen = on != 0;
    if (r->sdl) SDL_SetWindowFullscreen(r->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void plat_window_set_resizable(plat_hwnd hwnd, int on) {
    window_rec* r = rec(hwnd);
    if (r && r->sdl) SDL_SetWindowResizable(r->sdl, on ? SDL_TRUE : SDL_FALSE);
}

void plat_window_set_bordered(plat_hwnd hwnd, int on) {
    window_rec* r = rec(hwnd);
    if (r && r->sdl) SDL_SetWindowBordered(r->sdl, on ? SDL_TRUE : SDL_FALSE);
}

void plat_cursor_show(int shown) {
    if (g_video) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

plat_wndproc plat_window_proc(plat_hwnd hwnd) {
    window_rec* r = rec(hwnd);
    return r ? r->proc : nullptr;
}

// ---- messages ----

int plat_msg_post(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam, plat_lparam lparam) {
    plat_msg m{hwnd, message, wparam, lparam, plat_tick_count()};
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_queue.push_back(m);
    return 1;
}

plat_lresult plat_msg_send(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                           plat_lparam lparam) {
    window_rec* r = rec(hwnd);
    if (!r || !r->proc) return 0;
    return r->proc(hwnd, message, wparam, lparam);
}

void plat_post_quit(int code) {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_quit_posted = true;
    g_quit_code = code;
}

int plat_msg_peek(plat_msg* out, std::uint32_t flags) {
    pump_events();
    {
        std::lock_guard<std::mutex> lock(g_queue_lock);
        if (!g_queue.empty()) {
            if (out) *out = g_queue.front();
            if (flags & PM_REMOVE) g_queue.pop_front();
            return 1;
        }
        if (g_quit_posted) {
            if (out)
                *out = plat_msg{0, WM_QUIT, static_cast<plat_wparam>(g_quit_code), 0,
                                plat_tick_count()};
            if (flags & PM_REMOVE) g_quit_posted = false;
            return 1;
        }
    }
    if (!(flags & PM_NOYIELD)) plat_sleep(1);
    return 0;
}

int plat_msg_translate(const plat_msg*) {
    return 0;
}

plat_lresult plat_msg_dispatch(const plat_msg* msg) {
    if (!msg) return 0;
    return plat_msg_send(msg->hwnd, msg->message, msg->wparam, msg->lparam);
}

void plat_msg_clear() {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_queue.clear();
    g_quit_posted = false;
    g_quit_code = 0;
}

int plat_msg_count() {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    return static_cast<int>(g_queue.size());
}

plat_lresult plat_def_window_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                                  plat_lparam) {
    switch (message) {
    case WM_CLOSE:
        plat_window_destroy(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
            plat_window_minimize(hwnd);
            break;
        case SC_MAXIMIZE:
            plat_window_maximize(hwnd);
            break;
        case SC_RESTORE:
            plat_window_restore(hwnd);
            break;
        case SC_CLOSE:
            plat_msg_post(hwnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

int plat_key_async(std::uint32_t vk) {
    if (vk < 256 && g_sim_keys[vk]) return 1;
    if (!g_video) return 0;
    SDL_Keymod mod = SDL_GetModState();
    switch (vk) {
    case VK_SHIFT:
        return (mod & KMOD_SHIFT) ? 1 : 0;
    case VK_CONTROL:
        return (mod & KMOD_CTRL) ? 1 : 0;
    case VK_MENU:
        return (mod & KMOD_ALT) ? 1 : 0;
    case VK_LSHIFT:
        return (mod & KMOD_LSHIFT) ? 1 : 0;
    case VK_RSHIFT:
        return (mod & KMOD_RSHIFT) ? 1 : 0;
    case VK_LCONTROL:
        return (mod & KMOD_LCTRL) ? 1 : 0;
    case VK_RCONTROL:
        return (mod & KMOD_RCTRL) ? 1 : 0;
    default:
        break;
    }
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    for (int sc = 0; sc < n; ++sc)
        if (keys[sc] && vk_of(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc))) == vk)
            return 1;
    return 0;
}

void plat_key_simulate(std::uint32_t vk, int down) {
    if (vk < 256) g_sim_keys[vk] = down ? 1 : 0;
}

void plat_key_simulate_scan(int code, int down) {
    if (code >= 0 && code < 256) g_sim_scans[code] = down ? 0x80 : 0;
}

int plat_keyboard_state(unsigned char state[256]) {
    if (!state) return 0;
    std::memcpy(state, g_sim_scans, 256);
    if (!g_video) return 0;
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    for (int sc = 0; sc < n; ++sc) {
        if (!keys[sc]) continue;
        int code = scan_of(static_cast<SDL_Scancode>(sc));
        if (code) state[code] = 0x80;
    }
    return 1;
}

void plat_mouse_state(int* x, int* y, unsigned* buttons) {
    int mx = 0, my = 0;
    Uint32 b = g_video ? SDL_GetMouseState(&mx, &my) : 0;
    if (x) *x = mx;
    if (y) *y = my;
    if (buttons)
        *buttons = ((b & SDL_BUTTON_LMASK) ? 1u : 0u) | ((b & SDL_BUTTON_RMASK) ? 2u : 0u) |
                   ((b & SDL_BUTTON_MMASK) ? 4u : 0u);
}

void plat_mouse_delta(int* dx, int* dy) {
    if (dx) *dx = g_mouse_dx;
    if (dy) *dy = g_mouse_dy;
    g_mouse_dx = g_mouse_dy = 0;
}
