// The program's main window: its configuration record, the single-instance
// rule, the chain of window procedures every message passes through, the
// keys and commands handled before the chain, the active state that pauses
// the game, fatal alerts and the close request.
//
// Start-up fills a wt_wnd_config (class name, title, sizes, the shared cells
// active_cell, ready_cell, fullscreen_cell ...), sets the chain's middle links
// (wt_wnd_set_links) and the shutdown run on WM_CLOSE (wt_wnd_set_shutdown),
// then calls wt_wnd_open. The window is created hidden; wt_wnd_show shows it.
// Messages are then pumped with plat_msg_peek / plat_msg_dispatch
// (platform/plat_msg.h); they reach wt_wnd_proc, then the input link, the
// sound link and wt_dsp_proc (shell/wt_dsp.h), which ends with the platform's
// default procedure.
//
// A program that only needs the window, the OpenGL context, the message pump
// and F9 snapshots (a viewer, a test):
//     wt_wnd_config cfg;
//     wt_wnd_default_config(&cfg);
//     std::snprintf(cfg.class_name, sizeof cfg.class_name, "kwendo-view");
//     std::snprintf(cfg.title, sizeof cfg.title, "Viewer");
//     if (!wt_wnd_open(&cfg)) return 1;     // also refuses a second copy
//     wt_dsp_set_window_size(640, 480);     // client size of the window
//     wt_dsp_open(nullptr);                 // display ready, OpenGL current
//     wt_wnd_show();
//     for (;;) {
//         plat_msg m;
//         if (plat_msg_peek(&m, PM_REMOVE)) {
//             if (m.message == WM_QUIT) break;
//             plat_msg_translate(&m);
//             plat_msg_dispatch(&m);        // F9 writes Snap%04d.tga
//             continue;
//         }
//         ... draw with OpenGL into wt_dsp_view()'s rectangle ...
//         wt_gl_swap();
//     }
//     wt_dsp_close();
//     wt_wnd_close();
//     plat_shutdown();
// wt_gl_active() tells whether there is a context (none in headless mode).
#pragma once

#include "platform/plat_msg.h"

#include <atomic>
#include <cstdint>

struct wt_dsp_resolution;
struct wt_language_set;

struct wt_wnd_config {
    char class_name[32];     // window class; also the single-instance key
    char title[32];          // caption; caption of wt_wnd_fatal boxes
    const char* menu_name;   // "KWENDO"
    const char* icon_name;   // "KWENDO"
    const char* cursor_name; // null: the standard arrow
    const wt_dsp_resolution* resolution_list;
    int16_t x, y;          // default position; negative: centred
    int16_t width, height; // default client size (320 x 240)
    int16_t min_width, margin_x;
    int16_t min_height, margin_y;
    int32_t game_menu, language_pos;
    wt_language_set* languages;
    void (*language_hook)(); // called after each rebuild of the menu bar
    int32_t display_menu, resolution_pos;
    int32_t mode_menu, mode_menu_first;
    int32_t default_fullscreen;
    // Read by the game's timer thread as well, hence atomic.
    std::atomic<int>* active_cell; // 1 while the window is active
    std::atomic<int>* ready_cell;  // 1 once a display mode is fully applied
    int* fullscreen_cell; // full-screen state after each mode change
    int* low_cell;        // 1 while the mode has the low resolution's size
    int* high_cell;       // 1 while the mode has the high resolution's size
    void* instance;
    const char* command_line;
    int show_command;
    plat_wndproc window_procedure; // wt_wnd_proc
    plat_hwnd window;              // set by wt_wnd_create
};

// A configuration with the shipped values (class and title empty, cells null,
// the shipped resolution list, the window procedure wt_wnd_proc).
void wt_wnd_default_config(wt_wnd_config* config);

// Opens the window: single instance, display preparation and its
// preferences, the window, the display's mode list, the menu bar of the
// current language (which calls the language hook). 1 on success, 0 when
// start-up must stop (also when another copy runs: it was brought to the
// front).
int wt_wnd_open(wt_wnd_config* config);

// Creates the (hidden) window of the configuration. 1, or 0 on failure.
int wt_wnd_create(wt_wnd_config* config);

// Shows the main window (the splash screen's removal does this at start-up).
void wt_wnd_show();

// Closes the window if it still exists and forgets the configuration
// (orderly shutdown and tests).
void wt_wnd_close();

// The shipped resolution list: 320 x 240 (low), 640 x 480 (high), 800 x 600,
// 1024 x 768, ended by an entry of width 0.
const wt_dsp_resolution* wt_wnd_shipped_resolutions();

// The menu bar kept while full screen hides it (0 when none is kept).
std::uintptr_t wt_wnd_saved_menu();
void wt_wnd_set_saved_menu(std::uintptr_t menu);

// The window message boxes are shown over (0: the main window).
void wt_wnd_set_box_owner(plat_hwnd owner);
plat_hwnd wt_wnd_box_owner();

// The configuration kept by wt_wnd_open (null before).
wt_wnd_config* wt_wnd_get_config();
// The main window (0 before it exists).
plat_hwnd wt_wnd_window();

// The first procedure of the chain.
plat_lresult wt_wnd_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam);

// The middle links of the chain: input, then sound. Their results are
// ignored. Null links are skipped.
void wt_wnd_set_links(plat_wndproc input_link, plat_wndproc sound_link);

// The orderly shutdown run on WM_CLOSE before the window is destroyed.
void wt_wnd_set_shutdown(void (*shutdown)());

// Help (F1, command 41001) and about box (41002) handlers.
void wt_wnd_set_help(int (*help_open)(), void (*about)());

// The last virtual key received with WM_KEYDOWN.
std::uint32_t wt_wnd_last_key();

// Shows text with the window title as caption, then posts WM_CLOSE. Returns 0.
int wt_wnd_fatal(const char* text);

// 1: active, high priority; any other value: inactive, normal priority.
void wt_wnd_set_active(int state);

// The close request: active = 0 and WM_CLOSE posted to the window.
void wt_wnd_close_request();

// Process priority class as last set: 1 high, 0 normal. (The desktop does
// not let an ordinary process raise its priority; the state is kept.)
int wt_wnd_priority();
