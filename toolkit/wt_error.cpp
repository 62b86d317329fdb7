// Error modules and alerts: the registry of module names and message tables,
// the current report and its context text, the alert text, and wt_message_box
// with its Warning.txt log.
#include "toolkit/wt_error.h"

#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstring>

char wt_error_context[256];
int wt_error_global_alerts = 0;
const char WT_ERROR_OWN_NAME[] = "\xCE\xF8\xE8\xE1\xEA\xE0";

namespace {

const char* const own_messages[] = {
    "Warning!  Too many modules in wt_error",
    "Warning!  Module name over 40 characters.  Tisk Tisk.",
};

char names[WT_ERROR_MAX_MODULES][WT_ERROR_MAX_NAME + 1];
const char* const* tables[WT_ERROR_MAX_MODULES];
int module_count = 0;
int own_id = 0;
const int* own_alerts = nullptr;
int current_module = 0;
int current_code = 0;

bool switch_on(const int* alerts) {
    return (alerts && *alerts) || wt_error_global_alerts;
}

} // namespace

int wt_error_init(const int* alerts) {
    std::memset(names, 0, sizeof names);
    for (auto& t : tables)
        t = nullptr;
    module_count = 0;
    current_module = 0;
    current_code = 0;
    wt_error_context[0] = '\0';
    own_alerts = alerts;
    own_id = wt_error_register(WT_ERROR_OWN_NAME, own_messages);
    return 1;
}

int wt_error_deinit() {
    return 1;
}

int wt_error_register(const char* name, const char* const* messages) {
    if (module_count >= WT_ERROR_MAX_MODULES) {
        current_module = own_id;
        current_code = 0;
        if (switch_on(own_alerts)) wt_error_alert();
        return -1;
    }
    if (!name) name = "";
    if (std::strlen(name) > WT_ERROR_MAX_NAME) {
        current_module = own_id;
        current_code = 1;
        if (switch_on(own_alerts)) wt_error_alert();
    }
    std::strncpy(names[module_count], name, WT_ERROR_MAX_NAME);
    names[module_count][WT_ERROR_MAX_NAME] = '\0';
    tables[module_count] = messages;
    return module_count++;
}

void wt_error_report(int module, int code, const int* alerts) {
    if (module < 0) return; // a module without an id makes no reports
    current_module = module;
    current_code = code;
    if (switch_on(alerts)) wt_error_alert();
}

const char* wt_error_module_name(int module) {
    if (module < 0 || module >= module_count) return nullptr;
    return names[module];
}

const char* wt_error_message(int module, int code) {
    if (module < 0 || module >= module_count || code < 0 || !tables[module]) return nullptr;
    return tables[module][code];
}

void wt_error_alert_text(char* out, int size) {
    if (!out || size <= 0) return;
    const char* name = wt_error_module_name(current_module);
    const char* message = wt_error_message(current_module, current_code);
    wt_error_context[sizeof wt_error_context - 1] = '\0';
    const int wanted =
        std::snprintf(out, static_cast<size_t>(size), "In module %s \n\n %s\n\n%s",
                      name ? name : "", message ? message : "", wt_error_context);
    // A long context is cut at the end of `out` on purpose: the alert shows
    // what fits. snprintf has already ended the text inside the buffer.
    if (wanted >= size) out[size - 1] = '\0';
}

void wt_error_alert() {
    char text[256];
    wt_error_alert_text(text, sizeof text);
    wt_message_box(text, "Alert", WT_MB_ICONEXCLAMATION);
    wt_error_context[0] = '\0';
}

int wt_alert(const char* text) {
    return wt_message_box(text, "Alert", WT_MB_ICONEXCLAMATION);
}

int wt_message_box(const char* text, const char* caption, unsigned type) {
    if (!text) text = "";
    // Every driver here shares the screen with the desktop's windows and the
    // boxes are drawn by the program, so a box is shown whatever the
    // renderer; the logging switch also writes it to Warning.txt.
    if (wt_display_logging()) {
        char path[1024];
        wt_io_map_path("Warning.txt", path, sizeof path);
        if (FILE* log = std::fopen(path, "ab")) {
            std::fprintf(log, "%s: %s\r\n", caption ? caption : WT_ERROR_OWN_NAME, text);
            std::fclose(log);
        }
    }

    const bool switched = wt_fullscreen_to_window() != 0;
    std::atomic<int>* active = wt_app_active_cell();
    int* display_active = wt_display_active_cell();
    const bool was_active = active && *active;
    if (was_active) {
        *active = 0;
        if (display_active) *display_active = 0;
    }
    wt_input_acquire(0);
    const int button = wt_show_box(text, caption, type | WT_MB_SYSTEMMODAL);
    wt_input_acquire(1);
    if (was_active) {
        *active = 1;
        if (display_active) *display_active = 1;
    }
    if (switched) wt_window_to_fullscreen();
    return button;
}

int wt_error_current_module() {
    return current_module;
}
int wt_error_current_code() {
    return current_code;
}
int wt_error_module_count() {
    return module_count;
}
