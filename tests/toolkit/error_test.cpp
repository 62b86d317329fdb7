// Error registry limits, the composed alert text and wt_message_box logging.
#include "toolkit_fixture.h"

#include <cstring>

using namespace kwtest;

namespace {
const char* const table[] = {"first message", "second message"};
}

// The registry hands out ids in order, starting at the count already taken by the error module and
// the toolkit modules. It accepts names until WT_ERROR_MAX_MODULES slots are filled, and the next
// registration returns -1 without raising the count. The error state afterwards holds module 0 and
// code 0.
TEST_F(ToolkitTest, RegistryHandsOutIdsAndRefusesTheHundredAndFirst) {
    // The error module itself holds id 0 and the toolkit modules follow it.
    EXPECT_STREQ(wt_error_module_name(0), "\xCE\xF8\xE8\xE1\xEA\xE0");
    const int before = wt_error_module_count();
    int last = -1;
    for (int i = before; i < WT_ERROR_MAX_MODULES; ++i) {
        last = wt_error_register("Filler", table);
        ASSERT_EQ(last, i);
    }
    EXPECT_EQ(wt_error_register("One too many", table), -1);
    EXPECT_EQ(wt_error_module_count(), WT_ERROR_MAX_MODULES);
    EXPECT_EQ(wt_error_current_module(), 0);
    EXPECT_EQ(wt_error_current_code(), 0);
    EXPECT_TRUE(boxes().empty()); // switches off: silent
}

// A 45-character name is stored as its first 40 characters. The registration itself leaves code 1
// in the error state.
TEST_F(ToolkitTest, LongModuleNameIsCutToFortyCharacters) {
    const std::string name(45, 'n');
    const int id = wt_error_register(name.c_str(), table);
    ASSERT_GE(id, 0);
    EXPECT_EQ(std::string(wt_error_module_name(id)), std::string(40, 'n'));
    EXPECT_EQ(wt_error_current_code(), 1);
}

// With both switches on, wt_error_report joins three parts with blank lines: the module's name,
// the message of the code, and wt_error_context. It shows the result as a system-modal exclamation
// box captioned "Alert", then empties the context.
TEST_F(ToolkitTest, AlertTextNamesModuleMessageAndContextThenClearsContext) {
    start_io();
    // The report is handed &config_.alerts as its switch, and the fixture's alerts_ is set as
    // well.
    alerts_ = 1;
    config_.alerts = 1;
    // For "a.txt", "S" and "k" the context reads "a.txt,[S]k", which becomes the last line of the
    // alert text below.
    std::snprintf(wt_error_context, sizeof wt_error_context, "%s,[%s]%s", "a.txt", "S", "k");
    wt_error_report(wt_io_module_id(), WT_IO_ERR_NO_KEY, &config_.alerts);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text,
              "In module File I/O \n\n Can't find the key in the string file\n\na.txt,[S]k");
    EXPECT_EQ(boxes()[0].caption, "Alert");
    EXPECT_EQ(boxes()[0].type, WT_MB_ICONEXCLAMATION | WT_MB_SYSTEMMODAL);
    EXPECT_STREQ(wt_error_context, "");
    // The next alert has an empty context line.
    wt_error_report(wt_io_module_id(), WT_IO_ERR_OPEN, &config_.alerts);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text, "In module File I/O \n\n Could not open file\n\n");
}

// The context is filled with 'x' and has no terminator, so composing the alert must stop at the
// text buffer. A 256-byte buffer gets 255 characters and the zero, starting with the module line,
// code 0's message and the run of x.
TEST_F(ToolkitTest, OverlongAlertTextIsCutToItsBuffer) {
    const int id = wt_error_register("M", table);
    std::memset(wt_error_context, 'x', sizeof wt_error_context); // no terminator at all
    wt_error_report(id, 0, nullptr);
    char text[256];
    wt_error_alert_text(text, sizeof text);
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_EQ(std::string(text).rfind("In module M \n\n first message\n\nxxx", 0), 0u);
}

// Opening a missing file with no switch on still records the module, the code and the file name as
// context, so the failure can be read afterwards.
TEST_F(ToolkitTest, SilentReportStillRecordsModuleCodeAndContext) {
    start_io();
    EXPECT_EQ(wt_io_fopen("missing.txt", "rb"), nullptr);
    EXPECT_EQ(wt_error_current_module(), wt_io_module_id());
    EXPECT_EQ(wt_error_current_code(), WT_IO_ERR_OPEN);
    EXPECT_STREQ(wt_error_context, "missing.txt");
    EXPECT_TRUE(boxes().empty());
}

namespace {
// renderer_name is what the installed hook returns, and the loop changes it before each box.
const char* renderer_name = nullptr;
const char* renderer() {
    return renderer_name;
}
} // namespace

// Both renderer names let the box through, and nothing is logged while no logging cell is set.
// Once a cell holding 1 is installed, the box is shown and also written to Warning.txt as the
// module name, a colon and the text, ended by CR LF.
TEST_F(ToolkitTest, MessageBoxIsShownWithAnyRendererAndLoggedOnlyByTheSwitch) {
    wt_set_gl_renderer_hook(renderer);
    for (const char* name : {"Fast 3D Board", "GDI Generic"}) {
        renderer_name = name;
        wt_message_box("shown", "Cap", 0);
    }
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists("Warning.txt"));

    int logging = 1;
    wt_set_display_logging_cell(&logging);
    wt_message_box("both", nullptr, 0);
    EXPECT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes()[2].caption, "(null)"); // a null caption is passed on
    EXPECT_EQ(read_file("Warning.txt"), "\xCE\xF8\xE8\xE1\xEA\xE0: both\r\n");
}

namespace {
// The cells start at 1. observe_box records the active and acquired values at the moment the box
// is shown, and returns 7 so the test can see that the box's result is passed back.
std::atomic<int> active{1};
int display_active = 1, acquired = 1, switched_back = 0;
int seen_active = -1, seen_acquired = -1;
int observe_box(const char*, const char*, unsigned) {
    seen_active = active;
    seen_acquired = acquired;
    return 7;
}
void acquire(int on) {
    acquired = on;
}
int to_window() {
    return 1;
}
void back() {
    ++switched_back;
}
} // namespace

// While the box is up, the active cell and input acquisition both read 0. Afterwards active,
// display_active and acquisition are back at 1, and the second fullscreen hook has run once. The
// cells, the input hook and the fullscreen hooks are reset at the end.
TEST_F(ToolkitTest, MessageBoxPausesActivityAndInputAroundTheBox) {
    wt_set_message_box_hook(observe_box);
    wt_set_app_active_cells(&active, &display_active);
    wt_set_input_acquire_hook(acquire);
    wt_set_fullscreen_hooks(to_window, back);
    EXPECT_EQ(wt_message_box("q", "c", WT_MB_YESNO), 7);
    EXPECT_EQ(seen_active, 0);
    EXPECT_EQ(seen_acquired, 0);
    EXPECT_EQ(active.load(), 1);
    EXPECT_EQ(display_active, 1);
    EXPECT_EQ(acquired, 1);
    EXPECT_EQ(switched_back, 1);
    wt_set_app_active_cells(nullptr, nullptr);
    wt_set_input_acquire_hook(nullptr);
    wt_set_fullscreen_hooks(nullptr, nullptr);
}
