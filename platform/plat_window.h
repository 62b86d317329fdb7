// Platform layer: start-up, headless mode, windows and the single-instance
// rule.
//
// Owns the connection to the desktop (SDL2 video), the table of windows, and
// the per-user instance lock. In headless mode (no display, or
// KWENDO_HEADLESS=1) nothing touches the desktop: windows are plain records
// that keep their title, size, position and visibility, so everything but
// drawing works and the window and shell code can be tested without an X
// server.
//
// Use:
//     plat_init(PLAT_AUTO);
//     plat_hwnd w = plat_window_create("Kwendo", -1, -1, 640, 480, my_proc);
//     plat_window_show(w, 1);
//     ... message loop (plat_msg.h), OpenGL (plat_gl.h) ...
//     plat_shutdown();
#pragma once

#include "platform/plat_msg.h"

enum plat_mode { PLAT_AUTO = 0, PLAT_HEADLESS = 1, PLAT_DISPLAY = 2 };

// Starts the platform layer. PLAT_AUTO picks headless when KWENDO_HEADLESS is
// set to a non-zero value or when no display is reachable (no DISPLAY and no
// WAYLAND_DISPLAY, or the video start fails). Calling it again is harmless.
// Returns 1; 0 only when PLAT_DISPLAY was asked and no display can be used.
int plat_init(plat_mode mode);

// Closes every window, stops the video connection and drops the queue.
void plat_shutdown();

// 1 when the layer runs without a display (after plat_init; before it, 1).
int plat_headless();

// 1 when message boxes must not wait: headless, or KWENDO_UNATTENDED set to a
// non-zero value.
int plat_unattended();

// Size of the screen (the desktop mode) and of its work area (the screen less
// panels) in pixels. Headless: 1280 x 1024, both.
void plat_screen_size(int* width, int* height);
void plat_work_area(int* x, int* y, int* width, int* height);

// Creates a hidden window whose client area is width x height at screen
// position (x, y) (-1 centres on the screen on that axis), resizable, ready
// for an OpenGL context. proc receives every dispatched message. Returns the
// handle, or 0 on failure.
plat_hwnd plat_window_create(const char* title, int x, int y, int width, int height,
                             plat_wndproc proc);

// Sends WM_DESTROY to the procedure, then destroys the window.
void plat_window_destroy(plat_hwnd hwnd);

// 1 when hwnd names a living window.
int plat_window_exists(plat_hwnd hwnd);

void plat_window_show(plat_hwnd hwnd, int shown);
int plat_window_visible(plat_hwnd hwnd);
void plat_window_set_title(plat_hwnd hwnd, const char* title);
const char* plat_window_title(plat_hwnd hwnd);

// Window icon from width x height pixels of red, green, blue, alpha bytes.
void plat_window_set_icon(plat_hwnd hwnd, const unsigned char* rgba, int width, int height);

// The client area: its position on the screen and its size.
void plat_window_client_rect(plat_hwnd hwnd, int* x, int* y, int* width, int* height);
// The outer frame: its position on the screen and its size (client plus
// decorations; the decorations are 0 headless).
void plat_window_frame_rect(plat_hwnd hwnd, int* x, int* y, int* width, int* height);
// The client area's size in pixels of the drawing: larger than its size on
// the screen where a dense screen scales windows, else the same (headless too).
void plat_window_drawable_size(plat_hwnd hwnd, int* width, int* height);
// Sizes of the decorations around the client area.
void plat_window_borders(plat_hwnd hwnd, int* left, int* top, int* right, int* bottom);

// Moves the client area to (x, y) and resizes it to width x height.
void plat_window_set_client_rect(plat_hwnd hwnd, int x, int y, int width, int height);

// Brings the window to the front and gives it the focus; restores it first
// when it is minimised.
void plat_window_raise(plat_hwnd hwnd);
void plat_window_minimize(plat_hwnd hwnd);
void plat_window_maximize(plat_hwnd hwnd);
void plat_window_restore(plat_hwnd hwnd);
int plat_window_minimized(plat_hwnd hwnd);

// Borderless full-screen presentation on or off (the desktop keeps its mode).
void plat_window_set_fullscreen(plat_hwnd hwnd, int on);

// Whether the user may resize the window with its frame.
void plat_window_set_resizable(plat_hwnd hwnd, int on);

// Window decorations on or off (the caption and frame).
void plat_window_set_bordered(plat_hwnd hwnd, int on);

// Shows or hides the mouse cursor over the program's windows (the standard
// arrow).
void plat_cursor_show(int shown);

// The window procedure of hwnd, or null.
plat_wndproc plat_window_proc(plat_hwnd hwnd);

// Single instance. Takes a per-user lock named after `name` (the window
// class). Returns 1 when this copy is the first one; it then listens for
// later copies. Returns 0 when another copy holds the lock: that copy is
// asked to come to the front (restored if minimised) and this one should end.
// Returns -1 when the lock cannot be made at all (the caller may go on).
int plat_instance_acquire(const char* name);

// The window that comes to the front when a later copy starts.
void plat_instance_set_window(plat_hwnd hwnd);

// Releases the lock (also done by plat_shutdown).
void plat_instance_release();

// A borderless window showing a picture (a splash screen): width x height,
// centred on the screen, above other windows, hidden until shown. No OpenGL.
// Returns the handle, or 0.
plat_hwnd plat_picture_window_create(int width, int height, plat_wndproc proc);

// Shows rgba (width x height pixels of red, green, blue, alpha bytes) in a
// picture window. Returns 1, or 0 when hwnd is not a picture window of that size.
int plat_picture_window_set(plat_hwnd hwnd, const unsigned char* rgba, int width, int height);

// Opens an address (a file:// manual) with the user's browser. Returns 1 when
// the request was handed over. Tests replace the opener (null restores it).
int plat_open_url(const char* url);
void plat_set_url_opener(int (*opener)(const char* url));
