// Platform layer internals of the window table, start-up, queue and event
// translation (shared by their source files; not for other folders).
#pragma once

#include "platform/plat_msg.h"

#include <cstdint>
#include <string>

struct SDL_Window;

// One window of the table. Its handle is unique for the life of the process:
// a destroyed window's handle never names a later window.
struct plat_window_rec {
    bool used = false;
    plat_hwnd handle = 0;
    SDL_Window* sdl = nullptr;
    plat_wndproc proc = nullptr;
    std::string title;
    // Headless geometry (client area in screen coordinates).
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    int fs_w = 0, fs_h = 0; // the full-screen mode's size
    std::uintptr_t menu = 0; // the menu bar (plat_menu.h), 0 for none
    bool had_menu = false;   // a menu bar was attached once
    bool picture = false;    // a picture window (no OpenGL)
    // Set while a state change was asked by the program, so the event that
    // reports it is not taken for a request of the user.
    bool expect_minimize = false;
    bool expect_maximize = false;
    bool expect_restore = false;
};

// Start-up state (plat_init.cpp): 1 once plat_init ran, 1 while SDL video is up.
bool plat_inited();
bool plat_video();

// The record of a living window, or null (plat_window.cpp).
plat_window_rec* plat_window_rec_of(plat_hwnd hwnd);
// Height of the menu strip above the client area: the bar's height for a
// display window with a menu in a window, else 0.
int plat_window_strip_of(const plat_window_rec* r);
// The window whose SDL window has this id, or 0.
plat_hwnd plat_window_of_sdl_id(std::uint32_t id);
// The oldest living window, or 0.
plat_hwnd plat_window_first();
// Destroys every window without calling their procedures (shutdown).
void plat_window_drop_all();

// Fetches desktop events into the queue (plat_events.cpp).
void plat_events_pump();

// Key tables and input state (plat_keys.cpp).
// PC scan code (set 1; 0x80 added for extended keys) of an SDL scancode; 0 for none.
int plat_scan_of_sdl(int scancode);
// Virtual key of an SDL keycode; 0 for keys without one.
std::uint32_t plat_vk_of_sdl(std::int32_t keycode);
// Adds pointer motion reported by an event.
void plat_mouse_add_motion(int dx, int dy);
// A key (PC scan code) or mouse button (0 left, 1 right, 2 middle) went down
// in an event meant for the window: counted until the next read of presses.
void plat_key_press_event(int code);
void plat_mouse_press_event(int button);
// Forgets simulated keys and motion (shutdown).
void plat_keys_reset();

// The test display's screen size and work area (plat_display.cpp); 0 while
// the real display is used.
int plat_display_test_screen(int* width, int* height);
int plat_display_test_work_area(int* x, int* y, int* width, int* height);
