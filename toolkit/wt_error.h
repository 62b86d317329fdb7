// Error modules and alerts: the registry of module names and message tables,
// the current report (module, code, context text), the alert text and the
// message box with its Warning.txt log.
#pragma once

// Limits of the registry.
constexpr int WT_ERROR_MAX_MODULES = 100;
constexpr int WT_ERROR_MAX_NAME = 40;

// Message-box style bits understood by wt_message_box and the platform hook.
constexpr unsigned WT_MB_OK = 0x0;
constexpr unsigned WT_MB_OKCANCEL = 0x1;
constexpr unsigned WT_MB_YESNO = 0x4;
constexpr unsigned WT_MB_ICONHAND = 0x10;
constexpr unsigned WT_MB_ICONQUESTION = 0x20;
constexpr unsigned WT_MB_ICONEXCLAMATION = 0x30;
constexpr unsigned WT_MB_ICONASTERISK = 0x40;
constexpr unsigned WT_MB_SYSTEMMODAL = 0x1000;

// Button results.
constexpr int WT_IDOK = 1;
constexpr int WT_IDCANCEL = 2;
constexpr int WT_IDYES = 6;
constexpr int WT_IDNO = 7;

// Context text of the current report; a reporter prints into it before
// calling wt_error_report. Emptied after every alert.
extern char wt_error_context[256];

// Global alerts switch: when non-zero every report becomes an alert. Starts at 0.
extern int wt_error_global_alerts;

int wt_error_init(const int* alerts);
int wt_error_deinit();
// Returns the new module id (0..99) or -1 when the registry is full.
int wt_error_register(const char* name, const char* const* messages);
// Records module and code; alerts when *alerts (may be null) or the global switch is on.
void wt_error_report(int module, int code, const int* alerts);
// Shows the alert of the current module and code, then empties wt_error_context.
void wt_error_alert();
// Composes the alert text of the current report into out (at most size-1 chars).
void wt_error_alert_text(char* out, int size);
// wt_message_box(text, "Alert", 0x30).
int wt_alert(const char* text);
// Logs to Warning.txt when needed and shows the box through the platform hook.
// Returns the button chosen, or 1 when the message was only logged.
int wt_message_box(const char* text, const char* caption, unsigned type);

// Current report and registry, for callers and tests.
int wt_error_current_module();
int wt_error_current_code();
int wt_error_module_count();
const char* wt_error_module_name(int module);       // null for an unused id
const char* wt_error_message(int module, int code); // null when unknown

// The error module's own name: six code-page-1251 bytes.
extern const char WT_ERROR_OWN_NAME[];
