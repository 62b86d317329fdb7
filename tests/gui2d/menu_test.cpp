// Menus without a display: loading and layout, the delay between events,
// the time-out, escape, navigation over hidden and unselectable lines,
// codes to the notification hook, code 1 toggling the menu, a menu without a
// selectable line, refused counts, and the display hook before drawing.
#include "gui2d/gui2d_fixture.h"
#include "gui2d/wt_menu.h"
#include "toolkit/wt_error.h"

#include <tuple>

namespace {

// The menu reads time only through the hook installed in SetUp, so each test sets this value
// before an event and the delay and time-out checks run on exact numbers.
uint32_t g_now = 0;
uint32_t test_clock() {
    return g_now;
}

// Every call the menu makes to its notification hook is kept here as (code, event, line), so tests
// can check what reached the hook and in which order.
std::vector<std::tuple<int, int, int>> g_codes;
void record(int code, int event, int line) {
    g_codes.emplace_back(code, event, line);
}

int g_display_calls = 0;
// Counts each call and pushes the line's option past its count; the drawing test then expects the
// option back at 0 after menu_draw.
void display_bad_option(wt_menu*, wt_menu_line* line) {
    ++g_display_calls;
    line->option = 7; // more than the line has
}

const char* kMain =
    "[Main]\r\nNbLines=6\r\nPosition=10,10,80,80\r\nSpace=8\r\nDelay=100\r\nTimeout=1000\r\n"
    "Default=2\r\n"
    "Type_01=1\r\nFont_01=2\r\nAlign_01=1\r\nLine_01=Title\r\n"
    "Type_02=4\r\nValue_02=1001\r\nNotif_02=2\r\nFont_02=2\r\nAlign_02=2\r\nLine_02=Play\r\n"
    "Type_03=8\r\nNbOptions_03=3\r\nValue_03=3001\r\nNotif_03=50\r\nFont_03=2\r\nAlign_03=3\r\n"
    "Line_03_01=On\r\nLine_03_02=Off\r\nLine_03_03=Gone\r\n"
    "Type_04=20\r\nValue_04=1002\r\nNotif_04=2\r\nFont_04=2\r\nAlign_04=1\r\nLine_04=Full\r\n"
    "Type_05=4\r\nValue_05=1\r\nNotif_05=2\r\nFont_05=2\r\nAlign_05=4\r\nLine_05=Close\r\n"
    "Type_06=2\r\nValue_06=2001\r\nNotif_06=2\r\nFont_06=2\r\nAlign_06=1\r\nLine_06=Status\r\n";

class Menus : public TempDir {
  protected:
    // Module state and the recorded hook results are shared by every test, so each one starts them
    // afresh here; the fixed 8 x 8 cells make a text eight pixels wide per character.
    void SetUp() override {
        TempDir::SetUp();
        wt_error_init(&off);
        menu_settings s{&off, 320, 240};
        ASSERT_EQ(menu_module_start(&s), 1);
        menu_set_clock(test_clock);
        g_now = 0;
        g_codes.clear();
        g_display_calls = 0;
        font.cell_width = 8;
        font.cell_height = 8;
    }
    void TearDown() override {
        // Freeing here also covers tests that stop early on a failed assertion; the clock hook is
        // taken away so no later test reads this file's g_now.
        menu_free(&menu);
        menu_set_clock(nullptr);
        TempDir::TearDown();
    }
    // The text goes through a real file because menu_load takes a path; both hooks and the font
    // are passed on every load.
    int load(const std::string& text, const char* section = "Main") {
        write_file("menu.txt", std::vector<unsigned char>(text.begin(), text.end()));
        return menu_load(&menu, "menu.txt", section, display_bad_option, record, &font);
    }
    // The clock is set first because the menu compares the event's time against the delay and the
    // time-out.
    int event_at(uint32_t t, int event) {
        g_now = t;
        return menu_event(&menu, event);
    }
    static void expect_rect(const wt_rect& r, int x, int y, int w, int h, const char* what) {
        EXPECT_EQ(r.x, x) << what;
        EXPECT_EQ(r.y, y) << what;
        EXPECT_EQ(r.width, w) << what;
        EXPECT_EQ(r.height, h) << what;
    }

    static inline const int off = 0;
    wt_font font{}; // fixed pitch 8 x 8 is all the layout measures
    wt_menu menu{};
};

TEST_F(Menus, LoadsAndLaysOutTheLines) {
    ASSERT_EQ(load(kMain), 1);
    EXPECT_STREQ(menu.name, "Main");
    ASSERT_EQ(menu.line_count, 6);
    expect_rect(menu.box, 32, 24, 256, 192, "box");
    EXPECT_EQ(menu.current, 1);
    EXPECT_EQ(menu.lines[2]->option_count, 3);
    EXPECT_STREQ(menu.lines[2]->texts[2], "Gone");
    // Height (192 - 5 x 8) / 6 = 25; widest text "Status", 48 pixels.
    expect_rect(menu.lines[0]->rects[0], 53, 24, 213, 25, "centred");
    expect_rect(menu.lines[1]->rects[0], 32, 57, 170, 25, "left");
    expect_rect(menu.lines[2]->rects[0], 203, 90, 85, 25, "right");
    expect_rect(menu.lines[4]->rects[0], 32, 156, 256, 25, "full");
    EXPECT_EQ(menu.timeout, 1000);
    EXPECT_EQ(menu.escape_code, 1);
}

TEST_F(Menus, PositionsAndSizes) {
    struct Case {
        const char* what;
        const char* keys;
        wt_rect box;
        int code; // last report, -1 none expected
        int height;
    } cases[] = {
        {"whole screen", "Position=0,0,100,100\r\nSpace=0\r\n", {0, 0, 320, 240}, -1, 120},
        {"pixels", "Position=-10,-5,50,50\r\nSpace=0\r\n", {10, 5, 160, 120}, -1, 60},
        {"three numbers", "Position=10,10,10\r\nSpace=0\r\n", {80, 60, 160, 120}, MENU_ERR_POSITION,
         60},
        {"default space", "Position=0,0,100,100\r\n", {0, 0, 320, 240}, MENU_ERR_SIZE, 0},
    };
    // Positive Position values are screen percentages and negative ones pixels: -10,-5,50,50 gives
    // x 10, y 5 and half the screen, 160 x 120. Three numbers report MENU_ERR_POSITION and give a
    // centred half-size box, (320 - 160) / 2 = 80. With Space=0 the two lines split the box
    // height, 240 / 2 = 120; leaving Space out gives height 0 and MENU_ERR_SIZE.
    for (const Case& c : cases) {
        std::string t = std::string("[Main]\r\nNbLines=2\r\n") + c.keys +
                        "Type_01=4\r\nValue_01=1001\r\nNotif_01=2\r\nFont_01=2\r\nAlign_01=4\r\n"
                        "Line_01=A\r\nType_02=1\r\nFont_02=2\r\nAlign_02=4\r\nLine_02=B\r\n";
        wt_error_report(0, 0, nullptr); // forget earlier reports
        ASSERT_EQ(load(t), 1) << c.what;
        expect_rect(menu.box, c.box.x, c.box.y, c.box.width, c.box.height, c.what);
        EXPECT_EQ(menu.lines[0]->rects[0].height, c.height) << c.what;
        if (c.code >= 0) {
            EXPECT_EQ(wt_error_current_code(), c.code) << c.what;
        }
        // Each case loads into the same menu, so the previous one is freed first.
        menu_free(&menu);
    }
}

// Delay=100 refuses events that come less than 100 ms after the last accepted one: 1050 is
// refused, 1200 is taken.
TEST_F(Menus, EventsDelayNavigationCodesAndTimeout) {
    ASSERT_EQ(load(kMain), 1);
    g_now = 1000;
    menu_open(&menu, 1);
    EXPECT_EQ(menu.shown, 1);
    EXPECT_EQ(event_at(1050, MENU_DOWN), 0); // within the delay
    EXPECT_EQ(event_at(1200, MENU_DOWN), 1);
    EXPECT_EQ(menu.current, 2);
    EXPECT_TRUE(g_codes.empty()); // "Play" sends only on select
    // The right press on the options line reaches the hook with Value_03 as the code and leaves
    // the current line where it is.
    EXPECT_EQ(event_at(1400, MENU_RIGHT), 1);
    ASSERT_EQ(g_codes.size(), 1u);
    EXPECT_EQ(g_codes[0], std::make_tuple(3001, MENU_RIGHT, 2));
    // Line 4 shows only in full screen: skipped.
    EXPECT_EQ(event_at(1600, MENU_DOWN), 1);
    EXPECT_EQ(menu.current, 4);
    // Code 1 toggles the menu and does not reach the hook.
    EXPECT_EQ(event_at(1800, MENU_SELECT), 1);
    EXPECT_EQ(menu.shown, 0);
    EXPECT_EQ(g_codes.size(), 1u);
    // Hidden: navigation is idle; escape shows it again.
    EXPECT_EQ(event_at(2000, MENU_UP), 0);
    EXPECT_EQ(menu.current, 4);
    EXPECT_EQ(event_at(2200, MENU_ESCAPE), 1);
    EXPECT_EQ(menu.shown, 1);
    // Time-out: idle sends the escape code once per time-out.
    EXPECT_EQ(event_at(2300, MENU_IDLE), 0);
    // The idle at 2300 does not restart the count. 3200 is 1000 ms after the escape at 2200 but
    // only 900 ms after that idle, and it ends the time-out.
    EXPECT_EQ(event_at(3200, MENU_IDLE), 1);
    EXPECT_EQ(menu.shown, 0);
    // Wrapping down past the unselectable lines 6 and 1 to line 2, and back up.
    menu_open(&menu, 1);
    EXPECT_EQ(event_at(5000, MENU_DOWN), 1);
    EXPECT_EQ(menu.current, 1);
    EXPECT_EQ(event_at(5200, MENU_UP), 1);
    EXPECT_EQ(menu.current, 4);
    EXPECT_EQ(event_at(5400, MENU_UP), 1);
    EXPECT_EQ(event_at(5600, MENU_SELECT), 1);
    EXPECT_EQ(g_codes.back(), std::make_tuple(3001, MENU_SELECT, 2));
}

TEST_F(Menus, OpeningSelectsTheDefaultOrTheLastSelectableLine) {
    std::string t = kMain;
    t.replace(t.find("Default=2"), 9, "Default=1");
    ASSERT_EQ(load(t), 1);
    EXPECT_EQ(menu.current, 0); // the default, though not selectable
    menu.current = -1;
    menu_open(&menu, 0);
    EXPECT_EQ(menu.current, 4);
    EXPECT_EQ(menu.shown, 0);
}

TEST_F(Menus, AMenuWithoutSelectableLinesSendsNothingAndEnds) {
    // With Delay=0, events only 10 ms apart are all taken. Both lines are of unselectable kinds,
    // so menu_open finds no current line.
    ASSERT_EQ(load("[Main]\r\nNbLines=2\r\nPosition=0,0,100,100\r\nSpace=0\r\nDelay=0\r\n"
                   "Type_01=1\r\nFont_01=2\r\nAlign_01=1\r\nLine_01=\r\n"
                   "Type_02=2\r\nValue_02=1001\r\nNotif_02=63\r\nFont_02=2\r\nAlign_02=1\r\n"
                   "Line_02=\r\n"),
              1);
    menu_open(&menu, 1);
    EXPECT_EQ(menu.current, -1);
    for (int e : {MENU_SELECT, MENU_UP, MENU_DOWN, MENU_LEFT, MENU_RIGHT})
        event_at(g_now + 10, e);
    EXPECT_TRUE(g_codes.empty());
    EXPECT_EQ(menu.current, -1);
    // All texts empty: nothing to share the width out by.
    EXPECT_EQ(menu.lines[0]->rects[0].width, 0);
}

TEST_F(Menus, RefusesHugeOrNegativeCounts) {
    // Counts the loader does not take, and a missing NbLines, make the load fail; only the missing
    // count is checked for MENU_ERR_LINE.
    EXPECT_EQ(load("[Main]\r\nNbLines=2000000000\r\nPosition=0,0,100,100\r\n"), 0);
    EXPECT_EQ(load("[Main]\r\nNbLines=-4\r\nPosition=0,0,100,100\r\n"), 0);
    EXPECT_EQ(load("[Main]\r\nPosition=0,0,100,100\r\n"), 0);
    EXPECT_EQ(wt_error_current_code(), MENU_ERR_LINE);
    // The file has no [Main] section, so the load fails.
    EXPECT_EQ(load("[Other]\r\nNbLines=1\r\n"), 0);
    // An empty menu loads, and an event on it still returns 1, with no line to move to.
    EXPECT_EQ(load("[Main]\r\nNbLines=0\r\nPosition=0,0,100,100\r\n"), 1);
    EXPECT_EQ(menu.line_count, 0);
    menu_open(&menu, 1);
    EXPECT_EQ(event_at(1000, MENU_DOWN), 1);
    menu_free(&menu);
    // NbOptions_01=100000 is cut down to one option holding Line_01's text. Type_02 lies beyond
    // NbLines=1 and does not stop the load.
    ASSERT_EQ(load("[Main]\r\nNbLines=1\r\nPosition=0,0,100,100\r\nSpace=0\r\n"
                   "Type_01=8\r\nNbOptions_01=100000\r\nValue_01=5\r\nNotif_01=2\r\nFont_01=2\r\n"
                   "Align_01=1\r\nLine_01=One\r\nType_02=1\r\n"),
              1);
    EXPECT_EQ(menu.lines[0]->option_count, 1);
    EXPECT_STREQ(menu.lines[0]->texts[0], "One");
}

TEST_F(Menus, DrawingCallsTheDisplayHookAndKeepsTheOptionInRange) {
    ASSERT_EQ(load(kMain), 1);
    wt_bitmap target = make_bitmap(320, 240, std::vector<unsigned char>());
    // The menu has not been opened yet, so drawing skips every line and never calls the hook.
    menu_draw(&menu, &font, &target, 1, 0); // not shown: nothing
    EXPECT_EQ(g_display_calls, 0);
    menu_open(&menu, 1);
    menu_draw(&menu, &font, &target, 1, 2);
    EXPECT_EQ(g_display_calls, 2); // lines 3 and 6; line 4 is hidden
    EXPECT_EQ(menu.lines[2]->option, 0);
    EXPECT_EQ(menu.lines[5]->option, 0);
    // Options 2: the current line's frame in the colour.
    const wt_rect& r = menu.lines[1]->rects[0];
    // The pixel one row above the current line's rect and three to the right of its left edge, (57
    // - 1) x 320 + 35, carries colour 1.
    EXPECT_EQ(target.pixels[(r.y - 1) * 320 + r.x + 3], 1);
    wt_bit_free(&target);
}

} // namespace
