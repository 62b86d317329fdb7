// Seams to upper layers: close request, run-time exit, the message box and the
// facts the box needs (GL renderer, display logging, full screen, activity,
// input acquisition). Defaults are harmless until the real layers install theirs.
#include "toolkit/wt_hooks.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Counts requests seen by the default close hook only; an installed hook leaves it untouched.
// wt_clear_close_requests sets it back to 0.
int close_requests = 0;
void default_close_request() {
    ++close_requests;
}
wt_close_request_fn close_hook = default_close_request;

void default_runtime_exit(int code, const char* text) {
    // stderr is flushed before std::exit so the text is written out; std::exit does not return.
    std::fprintf(stderr, "%s\n", text ? text : "");
    std::fflush(stderr);
    std::exit(code);
}
wt_runtime_exit_fn exit_hook = default_runtime_exit;

// Writes the box to standard error and answers with its first button.
int default_box(const char* text, const char* caption, unsigned type) {
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    // Only the low four bits choose the button set. Icon and modal bits such as 0x30 and 0x1000
    // are ignored, so type 0x1034 selects case 4 and answers 6, the same value as WT_IDYES.
    switch (type & 0xF) {
    case 2: // abort / retry / ignore
        return 3;
    case 3: // yes / no / cancel
    case 4: // yes / no
        return 6;
    case 5: // retry / cancel
        return 4;
    default: // OK, OK / cancel
        return 1;
    }
}
wt_message_box_fn box_hook = default_box;

// These start null. Each accessor below then supplies its own answer: no renderer, logging off, no
// full-screen switch, no activity cells, no input action.
wt_gl_renderer_fn renderer_hook = nullptr;
const int* logging_cell = nullptr;
wt_fullscreen_to_window_fn to_window_hook = nullptr;
wt_window_to_fullscreen_fn back_hook = nullptr;
std::atomic<int>* app_active_cell = nullptr;
int* display_active_cell = nullptr;
wt_input_acquire_fn acquire_hook = nullptr;

void default_notice(const char* fields) {
    std::fprintf(stderr, "kwendo: %s\n", fields ? fields : "");
    std::fflush(stderr);
}
wt_notice_fn notice_hook = default_notice;

} // namespace

// A null argument restores the default, so notice_hook is never null and wt_notice calls it
// without a check. The close, exit and box setters follow the same rule.
void wt_set_notice_hook(wt_notice_fn fn) {
    notice_hook = fn ? fn : default_notice;
}
void wt_notice(const char* fields) {
    notice_hook(fields);
}

void wt_set_close_request(wt_close_request_fn fn) {
    close_hook = fn ? fn : default_close_request;
}
void wt_close_request() {
    close_hook();
}
int wt_close_requests() {
    return close_requests;
}
void wt_clear_close_requests() {
    close_requests = 0;
}

void wt_set_runtime_exit(wt_runtime_exit_fn fn) {
    exit_hook = fn ? fn : default_runtime_exit;
}
// Whether this returns depends on the installed hook; the default ends the process.
void wt_runtime_exit(int code, const char* text) {
    exit_hook(code, text);
}

void wt_set_message_box_hook(wt_message_box_fn fn) {
    box_hook = fn ? fn : default_box;
}
wt_message_box_fn wt_message_box_hook() {
    return box_hook;
}
int wt_show_box(const char* text, const char* caption, unsigned type) {
    return box_hook(text, caption, type);
}

// Unlike the close, exit, notice and box setters, passing null here clears the hook, and
// wt_gl_renderer then returns null.
void wt_set_gl_renderer_hook(wt_gl_renderer_fn fn) {
    renderer_hook = fn;
}
const char* wt_gl_renderer() {
    return renderer_hook ? renderer_hook() : nullptr;
}

void wt_set_display_logging_cell(const int* cell) {
    logging_cell = cell;
}
int wt_display_logging() {
    // The cell is read on every call, so a later change to the setting it points at takes effect
    // without reinstalling.
    return logging_cell ? *logging_cell : 0;
}

void wt_set_fullscreen_hooks(wt_fullscreen_to_window_fn to_window,
                             wt_window_to_fullscreen_fn back) {
    to_window_hook = to_window;
    back_hook = back;
}
int wt_fullscreen_to_window() {
    // Without a hook this returns 0, meaning nothing was switched, so wt_message_box does not ask
    // wt_window_to_fullscreen to restore.
    return to_window_hook ? to_window_hook() : 0;
}
void wt_window_to_fullscreen() {
    if (back_hook) back_hook();
}

// Both pointers are stored as given and either may be null; wt_message_box checks each one before
// writing through it.
void wt_set_app_active_cells(std::atomic<int>* app_active, int* display_copy) {
    app_active_cell = app_active;
    display_active_cell = display_copy;
}
std::atomic<int>* wt_app_active_cell() {
    return app_active_cell;
}
int* wt_display_active_cell() {
    return display_active_cell;
}

void wt_set_input_acquire_hook(wt_input_acquire_fn fn) {
    acquire_hook = fn;
}
// Without a hook, both acquire (1) and release (0) do nothing.
void wt_input_acquire(int acquire) {
    if (acquire_hook) acquire_hook(acquire);
}
