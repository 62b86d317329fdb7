// Platform layer: the OpenGL context of a window.
//
// One double-buffered RGBA context (8 bits per colour, a depth buffer of at
// least 16 bits) on a window made by plat_window_create. It is made current
// on the calling thread (the main thread) and lives until plat_shutdown.
// Drawing itself uses the OpenGL 1.1 and GLU functions directly, and later
// entry points through plat_gl_proc_address.
#pragma once

#include "platform/plat_msg.h"

// Creates the context on hwnd and makes it current. Returns 1, or 0 when
// there is no display (headless) or the context cannot be made; a reason is
// then in plat_gl_error().
int plat_gl_create(plat_hwnd hwnd);

// 1 while a context exists.
int plat_gl_active();

// Presents the back buffer of hwnd's context.
void plat_gl_swap(plat_hwnd hwnd);

// Waits for the display's vertical retrace at each swap (on = 1) or not
// (0). Returns 1 when the driver took the setting, 0 when it cannot.
int plat_gl_set_swap_interval(int on);

// The address of an OpenGL entry point beyond 1.1 (buffer objects) in the
// current context's driver, or null when the driver lacks it or there is no
// context.
void* plat_gl_proc_address(const char* name);

// Text of the last failure of plat_gl_create ("" when none).
const char* plat_gl_error();

// Ends the context (plat_shutdown does this too).
void plat_gl_destroy();
