// Seams between the toolkit and upper layers: the close request made by the
// engine's error log, the run-time exit some readers demand, notices of what
// the toolkit did on its own, and what the message box needs from the
// platform, display, window and input layers.
// Every hook has a harmless default; upper layers install the real ones.
#pragma once

#include <atomic>

// Close request (gen_error). The default only counts the requests.
using wt_close_request_fn = void (*)();
void wt_set_close_request(wt_close_request_fn fn); // null restores the default
void wt_close_request();
int wt_close_requests(); // requests seen by the default hook
void wt_clear_close_requests();

// Run-time exit (fatal conditions such as a line too long for its buffer, a
// picture that cannot be opened). The default writes the text to standard
// error and ends the process with `code`. A replacement may return: the caller
// then goes on with its failure path.
using wt_runtime_exit_fn = void (*)(int code, const char* text);
void wt_set_runtime_exit(wt_runtime_exit_fn fn); // null restores the default
void wt_runtime_exit(int code, const char* text);

// The box itself. The default writes caption and text to standard error and
// returns the first button of the type (OK, or Yes for yes/no boxes).
using wt_message_box_fn = int (*)(const char* text, const char* caption, unsigned type);
void wt_set_message_box_hook(wt_message_box_fn fn); // null restores the default
wt_message_box_fn wt_message_box_hook();             // the one installed (never null)
int wt_show_box(const char* text, const char* caption, unsigned type);

// OpenGL context: returns the renderer name while a context is active, else
// null. Default: no context.
using wt_gl_renderer_fn = const char* (*)();
void wt_set_gl_renderer_hook(wt_gl_renderer_fn fn);
const char* wt_gl_renderer();

// Display logging switch (an int of the display settings). Default: none (off).
void wt_set_display_logging_cell(const int* cell);
int wt_display_logging();

// Full-screen handling around a box. to_window returns 1 when it switched a
// full-screen display to a window; back restores full screen. Defaults: none.
using wt_fullscreen_to_window_fn = int (*)();
using wt_window_to_fullscreen_fn = void (*)();
void wt_set_fullscreen_hooks(wt_fullscreen_to_window_fn to_window, wt_window_to_fullscreen_fn back);
int wt_fullscreen_to_window();
void wt_window_to_fullscreen();

// The window's app_active cell (atomic: the game's timer thread reads it) and
// the display layer's copy. Default: none.
void wt_set_app_active_cells(std::atomic<int>* app_active, int* display_copy);
std::atomic<int>* wt_app_active_cell();
int* wt_display_active_cell();

// Input devices: acquire (1) or release (0). Default: nothing.
using wt_input_acquire_fn = void (*)(int acquire);
void wt_set_input_acquire_hook(wt_input_acquire_fn fn);
void wt_input_acquire(int acquire);

// Notices: something the toolkit did on the user's files by itself (such as
// moving the settings file to its new place), as space-separated key=value
// fields. The default writes "kwendo: " and the fields to standard error; the
// run trace takes them over while it is open.
using wt_notice_fn = void (*)(const char* fields);
void wt_set_notice_hook(wt_notice_fn fn); // null restores the default
void wt_notice(const char* fields);
