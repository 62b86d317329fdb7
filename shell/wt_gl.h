// The OpenGL context of the main window: created once, the first time a
// display mode is applied, cleared and given the view's viewport after every
// mode change, and classified as generic or dedicated from its renderer name.
//
// Other code tests wt_gl_active() before any OpenGL call outside the frame
// code; frames end with wt_gl_swap().
#pragma once

#include "platform/plat_msg.h"

// Called at the end of every successful mode application: creates the
// context the first time (none in headless mode), clears colour and depth,
// sets the viewport to the view and installs the OpenGL bitmap routines.
void wt_gl_begin();

// Creates the context on the window and makes it current; gl_ready = 1.
// Returns 1, or 0 after the alert "ChoosePixelFormat failed" (the quit
// message is then posted).
int wt_gl_create(plat_hwnd window);

// Presents the frame.
void wt_gl_swap();

// Frame pacing. With vsync on, each swap waits for the display's vertical
// retrace where the driver can do so; otherwise, with max_fps above 0, a
// swap waits so that at most max_fps frames a second are presented (0: no
// cap). Takes effect at once while the context exists, else when it is made.
void wt_gl_set_pacing(int vsync, int max_fps);
// 1 while swaps wait for the retrace (vsync asked for and taken by the driver).
int wt_gl_vsync_active();

int wt_gl_ready();     // 1 once the context was made current
int wt_gl_active();    // 1 while the context exists: OpenGL calls are allowed
// 1 for a hardware driver. Every driver here shares the screen with the
// desktop, so the flag only sets the defaults of the Sky and Fog preferences.
int wt_gl_dedicated();

// 0 for a software renderer (the name contains "Generic", "llvmpipe",
// "softpipe" or "Software Rasterizer"), else 1 (also for an empty or null name).
int wt_gl_classify(const char* renderer);

// The renderer and vendor names of the context ("" without one).
const char* wt_gl_get_renderer();
const char* wt_gl_get_vendor();

// For a program that made its own window and context with the platform layer
// (the level viewer): takes the context current now as the active one, as
// wt_gl_begin does for the main window, so that snapshots read the screen.
// Returns wt_gl_active().
int wt_gl_adopt_current();

// Forgets the context (shutdown and tests).
void wt_gl_end();

// Tests: a renderer name that a run without a context (headless) classifies
// as its driver's at the first mode application, so that what depends on the
// classification is seen as on a real display. Null: none (the default).
void wt_gl_pretend_renderer(const char* name);
