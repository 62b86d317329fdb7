// The display's mode table on a test display: each program's mode filter,
// the start mode, lookups, the 16-bit toggle, the full-screen commands, the
// view's limits, window fitting against the work area and the Display
// preferences.
#include "shell/shell_fixture.h"

#include "toolkit/wt_io.h"

#include <fstream>
#include <sstream>
#include <tuple>

namespace {

// Copies each table entry's width, height and depth in table order, so a whole table can be
// checked with one comparison; the refresh rate is left out, so two entries that differ only in
// rate give equal tuples.
std::vector<std::tuple<int, int, int>> table() {
    std::vector<std::tuple<int, int, int>> out;
    for (int i = 0; i < wt_dsp_mode_count(); ++i) {
        const wt_dsp_mode* m = wt_dsp_mode_at(i);
        out.emplace_back(m->width, m->height, m->depth);
    }
    return out;
}

// Dereferences the current mode without a check, so it needs a mode to be selected, as it is once
// the fixture's window has opened.
std::tuple<int, int, int> current() {
    const wt_dsp_mode* m = wt_dsp_current_mode();
    return {m->width, m->height, m->depth};
}

// Binary mode keeps the "\r\n" line endings that the checks on the written preferences search for.
std::string read_file(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// With keep_all_modes returning false, the table goes through the program's mode filter instead of
// keeping every mode of the test display.
class GameModes : public ShellWindow {
  protected:
    bool keep_all_modes() override { return false; }
};

// Only the 640, 800 and 1280 widths are kept, each at 16 and 24 bits, with the 16-bit entry listed
// first.
TEST_F(GameModes, KeepsOnlyTheGameWidthsAtBothDepths) {
    using T = std::tuple<int, int, int>;
    std::vector<T> want = {{640, 480, 16},  {640, 480, 24},   {800, 600, 16},
                           {800, 600, 24},  {1280, 1024, 16}, {1280, 1024, 24}};
    EXPECT_EQ(table(), want);
    // Start in the desktop mode, windowed; the window remembers it too.
    EXPECT_EQ(current(), T(1280, 1024, 24));
    EXPECT_EQ(wt_dsp_current_index(), wt_dsp_desktop_index());
    EXPECT_EQ(wt_dsp_last_windowed(), wt_dsp_desktop_index());
    // The low resolution (320 x 240) is not listed: its command does nothing
    // but resume the game.
    drain();
    // drain() just before this call means the resume click found afterwards can only have come
    // from full_low, which finds no 320 x 240 entry and leaves full screen off.
    wt_dsp_full_low();
    EXPECT_EQ(wt_dsp_fullscreen(), 0);
    EXPECT_TRUE(has(drain(), WM_LBUTTONDOWN));
}

// find_mode matches width, height and depth and returns the first index; the 24-bit twin sits
// right after the 16-bit entry, and a missing depth or size gives -1.
TEST_F(ShellWindow, AllModesProgramKeepsEveryModeAndFindsTheFirstMatch) {
    EXPECT_EQ(wt_dsp_mode_count(), 10);
    int i = wt_dsp_find_mode(320, 240, 16);
    ASSERT_GE(i, 0);
    EXPECT_EQ(wt_dsp_mode_at(i)->width, 320);
    EXPECT_EQ(wt_dsp_find_mode(320, 240, 24), i + 1);
    EXPECT_EQ(wt_dsp_find_mode(320, 240, 32), -1);
    EXPECT_EQ(wt_dsp_find_mode(1600, 1200, 16), -1);
}

// The expected indices fit two entries per listed mode, 16-bit then 24-bit: 1280 x 1024 at 0 and 1
// (1 being the desktop), the two 640 x 480 rates at 2 to 5, then width 1000 + k at 6 + 2k and 7 +
// 2k, so the last of the 100 slots, index 99, is width 1046.
class RefreshRates : public ShellWindow {
  protected:
    std::vector<plat_display_mode> modes() override {
        std::vector<plat_display_mode> v = {{1280, 1024, 24, 60}};
        for (int hz : {75, 60})
            v.push_back({640, 480, 24, hz});
        // More modes than the table holds: it keeps its first 100.
        for (int i = 0; i < 80; ++i)
            v.push_back({1000 + i, 700, 24, 60});
        return v;
    }
    // The saved resolution names a size listed at two refresh rates; the start mode is the first
    // of them, the 75 Hz entry at index 2.
    std::vector<std::pair<std::string, std::string>> display_keys() override {
        return {{"Resolution", "640x480x16"}};
    }
};

TEST_F(RefreshRates, TableStopsAtItsSizeAndLookupsTakeTheFirstEntry) {
    EXPECT_EQ(wt_dsp_mode_count(), WT_DSP_MAX_MODES);
    EXPECT_EQ(wt_dsp_mode_at(WT_DSP_MAX_MODES - 1)->width, 1000 + 46);
    EXPECT_EQ(wt_dsp_desktop_index(), 1);
    // Two refresh rates of one size: the first listed is found and started in.
    int i = wt_dsp_find_mode(640, 480, 16);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(wt_dsp_mode_at(i)->refresh, 75);
    EXPECT_EQ(wt_dsp_current_index(), 2);
}

struct start_case {
    // A null resolution writes only Fullscreen=0, so the Display section exists but has no
    // Resolution key.
    const char* resolution; // null: key missing
    std::tuple<int, int, int> mode;
};

class StartMode : public ShellWindow, public ::testing::WithParamInterface<start_case> {
  protected:
    std::vector<std::pair<std::string, std::string>> display_keys() override {
        if (!GetParam().resolution) return {{"Fullscreen", "0"}};
        return {{"Resolution", GetParam().resolution}};
    }
};

// A missing key, a size the table lacks ("1600x1200x16") and a value with no depth ("800x600") all
// fall back to the desktop mode; whatever is chosen also becomes the last full-screen mode
// although the start is windowed.
TEST_P(StartMode, ComesFromTheSavedResolutionWhenTheTableHasIt) {
    EXPECT_EQ(current(), GetParam().mode);
    EXPECT_EQ(wt_dsp_last_fullscreen(), wt_dsp_current_index());
    EXPECT_EQ(wt_dsp_fullscreen(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, StartMode,
    ::testing::Values(start_case{nullptr, {1280, 1024, 24}},
                      start_case{"1600x1200x16", {1280, 1024, 24}},
                      start_case{"800x600", {1280, 1024, 24}},
                      start_case{"800x600x16", {800, 600, 16}},
                      start_case{"640x480x24", {640, 480, 24}}));

TEST_F(ShellWindow, SixteenBitColourSwitchesBetweenTheDepthsOfOneSize) {
    ASSERT_EQ(current(), std::make_tuple(1280, 1024, 24));
    EXPECT_EQ(wt_dsp_color16(), 0);
    // Command 50004 switches to the other depth of the same size, and color16 follows the depth: 1
    // at 16 bits, 0 at 24.
    send(WM_COMMAND, 50004);
    EXPECT_EQ(current(), std::make_tuple(1280, 1024, 16));
    EXPECT_EQ(wt_dsp_color16(), 1);
    send(WM_COMMAND, 50004);
    EXPECT_EQ(current(), std::make_tuple(1280, 1024, 24));
    EXPECT_EQ(wt_dsp_color16(), 0);
}

// The shell writes 1 into the cell of the command just used and 0 into the other; both commands
// use 16-bit modes, fill the mode from the origin and publish the same size to the fixture's
// fullscreen flag, view copy and client area.
TEST_F(ShellWindow, FullScreenLowAndHighFillTheModeAndPublishTheCells) {
    int low = -1, high = -1;
    cfg.low_cell = &low;
    cfg.high_cell = &high;
    struct {
        int id;
        int w, h, low, high;
    } steps[] = {{50001, 320, 240, 1, 0}, {50002, 640, 480, 0, 1}};
    for (auto s : steps) {
        SCOPED_TRACE(s.id);
        send(WM_COMMAND, static_cast<plat_wparam>(s.id));
        EXPECT_EQ(wt_dsp_fullscreen(), 1);
        EXPECT_EQ(fullscreen, 1);
        EXPECT_EQ(current(), std::make_tuple(s.w, s.h, 16));
        EXPECT_EQ(low, s.low);
        EXPECT_EQ(high, s.high);
        const wt_bitmap* v = wt_dsp_view();
        EXPECT_EQ(v->width, s.w);
        EXPECT_EQ(v->height, s.h);
        EXPECT_EQ(v->x, 0);
        EXPECT_EQ(v->y, 0);
        EXPECT_EQ(view_copy.width, s.w);
        int x, y, cw, ch;
        plat_window_client_rect(cfg.window, &x, &y, &cw, &ch);
        EXPECT_EQ(cw, s.w);
        EXPECT_EQ(ch, s.h);
    }
    // Back to the window: the desktop mode and the window's own size.
    EXPECT_EQ(wt_dsp_toggle_fullscreen(), 1);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(current(), std::make_tuple(1280, 1024, 24));
    EXPECT_EQ(wt_dsp_view()->width, 320);
    // Maximising is full screen at the low resolution.
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_MAXIMIZE), 0);
    EXPECT_EQ(current(), std::make_tuple(320, 240, 16));
}

TEST_F(ShellWindow, KeysOneToFourKeepTheFullScreenViewWithinItsLimits) {
    send(WM_COMMAND, 50002); // 640 x 480
    wt_bitmap* v = wt_dsp_view();
    ASSERT_EQ(v->width, 640);
    // '2' and '4' grow the view; a size larger than the 640 x 480 mode is refused, leaving the
    // view unchanged.
    send(WM_KEYDOWN, '2'); // wider than the mode: refused
    send(WM_KEYDOWN, '4');
    EXPECT_EQ(v->width, 640);
    EXPECT_EQ(v->height, 480);
    // Forty rounds are far more than needed; the shrinking stops at the limits, and width and
    // height stop separately, so the result is 328 x 240, not 4:3.
    for (int i = 0; i < 40; ++i) {
        send(WM_KEYDOWN, '1');
        send(WM_KEYDOWN, '3');
    }
    // Down in steps of 12 but never below 320 x 240, centred in the mode.
    EXPECT_EQ(v->width, 328);
    EXPECT_EQ(v->height, 240);
    EXPECT_EQ(v->x, (640 - 328) / 2);
    EXPECT_EQ(v->y, (480 - 240) / 2);
    // The full-screen rectangle is the view's own position and size, the value saved as
    // FullPosition.
    wt_dsp_frame f = wt_dsp_full_rect();
    EXPECT_EQ(f.left, v->x);
    EXPECT_EQ(f.right - f.left, 328);
    // In a window the keys leave the view alone.
    wt_dsp_toggle_fullscreen();
    int w = v->width;
    send(WM_KEYDOWN, '2');
    EXPECT_EQ(v->width, w);
}

class FittingArea : public ShellWindow {
  protected:
    // The four values are x, y, width and height, as the expected frames show: the area spans 0 to
    // 1280 across and 24 to 1000 down.
    std::vector<int> work_area() override { return {0, 24, 1280, 976}; }
};

TEST_F(FittingArea, WindowIsKeptInsideTheWorkArea) {
    // Traced from the expected frames: x beyond 1280 or y beyond 1000 resets to 0, a top above 24
    // moves to 24, a size larger than the area is cut to the area's width or height without moving
    // the corner, and a client below 320 x 240 grows to it (420 - 100, 290 - 50).
    struct {
        int x, y, cw, ch;
        wt_dsp_frame want;
    } cases[] = {
        {100, 50, 400, 300, {100, 50, 500, 350}},
        {100, 0, 400, 300, {100, 24, 500, 324}},     // above: moved down, height kept
        {-50, 100, 400, 300, {0, 100, 400, 400}},    // left of the area
        {1400, 100, 400, 300, {0, 100, 400, 400}},   // right of the area: x = 0
        {100, 1100, 400, 300, {100, 0, 500, 300}},   // below the area: y = 0
        {100, 50, 1500, 300, {100, 50, 1380, 350}},  // wider: cut to the area's width
        {100, 50, 400, 1200, {100, 50, 500, 1026}},  // taller: cut to its height
        {100, 50, 100, 100, {100, 50, 420, 290}},    // below the minimum client
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        wt_dsp_frame r{};
        wt_dsp_fit_window(c.x, c.y, c.cw, c.ch, &r);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
    // Without a rectangle the window moves there and the view follows.
    wt_dsp_fit_window(200, 0, 480, 360, nullptr);
    int x, y, cw, ch;
    plat_window_client_rect(cfg.window, &x, &y, &cw, &ch);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(cw, 480);
    EXPECT_EQ(wt_dsp_view()->width, 480);
    EXPECT_EQ(wt_dsp_view()->height, 360);
}

// Standard size gives 320 x 240 both in a window and in full screen, where it is centred in 640 x
// 480 at ((640 - 320) / 2, (480 - 240) / 2) = (160, 120).
TEST_F(ShellWindow, StandardSizeRestoresTheDefaultClientOrView) {
    wt_dsp_fit_window(10, 10, 600, 400, nullptr);
    send(WM_COMMAND, 50005);
    EXPECT_EQ(wt_dsp_view()->width, 320);
    EXPECT_EQ(wt_dsp_view()->height, 240);
    send(WM_COMMAND, 50002);
    ASSERT_EQ(wt_dsp_view()->width, 640);
    send(WM_COMMAND, 50005);
    EXPECT_EQ(wt_dsp_view()->width, 320);
    EXPECT_EQ(wt_dsp_view()->x, 160);
    EXPECT_EQ(wt_dsp_view()->y, 120);
}

class SavedDisplay : public ShellWindow {
  protected:
    std::vector<std::pair<std::string, std::string>> display_keys() override {
        return {{"Resolution", "800x600x16"},
                {"WindowPosition", "40,60,400,300"},
                {"Fullscreen", "0"},
                {"FullPosition", "10,20,600,400"}};
    }
    // The fixture's view size matches the 400 x 300 saved in WindowPosition.
    int view_width() override { return 400; }
    int view_height() override { return 300; }
};

TEST_F(SavedDisplay, KeysAreReadAtStartAndWrittenBackAtClose) {
    EXPECT_EQ(current(), std::make_tuple(800, 600, 16));
    EXPECT_EQ(wt_dsp_fullscreen(), 0);
    int x, y, cw, ch;
    plat_window_client_rect(cfg.window, &x, &y, &cw, &ch);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(cw, 400);
    EXPECT_EQ(ch, 300);
    // FullPosition is left, top, width, height: the bottom is 20 + 400 = 420.
    wt_dsp_frame f = wt_dsp_full_rect();
    EXPECT_EQ(f.left, 10);
    EXPECT_EQ(f.bottom, 420);
    // Until the orderly shutdown the file says full screen.
    int fs = 0;
    // A return above 0 means the key was found and read.
    ASSERT_GT(wt_io_get_int("Display", "Fullscreen", &fs, ini_path()), 0);
    EXPECT_EQ(fs, 1);

    wt_dsp_close();
    std::string text = read_file(ini_path());
    EXPECT_NE(text.find("Resolution=800x600x16\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WindowPosition=40,60,400,300\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Fullscreen=0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("FullPosition=10,20,600,400\r\n"), std::string::npos) << text;
    // Closing puts the desktop mode back.
    EXPECT_EQ(current(), std::make_tuple(1280, 1024, 24));
}

class OversizedFullPosition : public ShellWindow {
  protected:
    std::vector<std::pair<std::string, std::string>> display_keys() override {
        return {{"Resolution", "640x480x16"}, {"Fullscreen", "1"}, {"FullPosition", "5,5,2000,2000"}};
    }
};

// A saved 2000 x 2000 view cannot fit 640 x 480, so the view becomes the whole mode at the origin.
TEST_F(OversizedFullPosition, SavedViewLargerThanTheModeBecomesTheWholeMode) {
    ASSERT_EQ(wt_dsp_fullscreen(), 1);
    EXPECT_EQ(current(), std::make_tuple(640, 480, 16));
    EXPECT_EQ(wt_dsp_view()->width, 640);
    EXPECT_EQ(wt_dsp_view()->height, 480);
    EXPECT_EQ(wt_dsp_view()->x, 0);
    EXPECT_EQ(wt_dsp_view()->y, 0);
}

// Each box is recorded as caption, a bar, then its text; a null caption gives an entry that starts
// with the bar, and returning 1 answers every box the same way.
std::vector<std::string> g_boxes;
int collect_box(const char* text, const char* caption, unsigned) {
    g_boxes.push_back(std::string(caption ? caption : "") + "|" + text);
    return 1;
}

class RefusedMode : public ShellWindow {
  protected:
    // Any mode change to width 640 fails on the test display.
    int refused_width() override { return 640; }
};

TEST_F(RefusedMode, FallsBackToTheDesktopInAWindow) {
    g_boxes.clear();
    wt_set_message_box_hook(collect_box);
    drain();
    send(WM_COMMAND, 50002); // full screen 640 x 480, refused
    std::vector<std::string> want = {
        "ChangeDisplaySettings Failed|The graphics mode is not supported.",
        "|An error occured while switching video mode. Using default video mode."};
    // Exactly two boxes: the platform's failure and the fallback notice; the program keeps running
    // windowed in the desktop mode and stays ready.
    EXPECT_EQ(g_boxes, want);
    EXPECT_FALSE(has(drain(), WM_CLOSE));
    EXPECT_EQ(wt_dsp_fullscreen(), 0);
    EXPECT_EQ(current(), std::make_tuple(1280, 1024, 24));
    EXPECT_EQ(ready, 1);
}

TEST_F(ShellWindow, DesktopRefusedTooClosesTheProgram) {
    g_boxes.clear();
    wt_set_message_box_hook(collect_box);
    // From now on the desktop's width fails: the 16-bit twin of the desktop
    // mode, then the desktop mode itself.
    plat_display_test t{test_modes.data(), static_cast<int>(test_modes.size()), desktop(), 0, 0,
                        1280, 1000, 1280};
    plat_display_set_test(&t);
    drain();
    send(WM_COMMAND, 50004);
    ASSERT_FALSE(g_boxes.empty());
    // Only the last box is checked; earlier boxes depend on the fallback steps, but the fatal one
    // is last and a close is posted.
    EXPECT_EQ(g_boxes.back(), "Fatal Error|Error switching mode, Quitting!");
    EXPECT_TRUE(has(drain(), WM_CLOSE));
}

TEST_F(ShellWindow, MenuInASmallFullScreenModeOpensInTheDesktopSizedMode) {
    send(WM_COMMAND, 50001); // 320 x 240
    ASSERT_EQ(current(), std::make_tuple(320, 240, 16));
    drain();
    // Entering the menu from 320 x 240 switches to the desktop-sized mode at the same 16-bit
    // depth, stays full screen and reposts the menu message so the menu opens there.
    send(WM_ENTERMENULOOP);
    EXPECT_EQ(current(), std::make_tuple(1280, 1024, 16));
    EXPECT_EQ(wt_dsp_fullscreen(), 1);
    EXPECT_TRUE(has(drain(), WM_ENTERMENULOOP)); // the menu opens again there
    // A display change to a listed mode is followed.
    send(WM_DISPLAYCHANGE, 24, plat_make_lparam(800, 600));
    EXPECT_EQ(current(), std::make_tuple(800, 600, 24));
}

class NoDesktopMode : public ShellWindow {
  protected:
    std::vector<plat_display_mode> modes() override { return {{640, 480, 24, 60}}; }
    // The desktop's mode is not in this one-mode table, so start-up fails and the fixture is told
    // not to expect an open window.
    bool expect_open() override { return false; }
};

TEST_F(NoDesktopMode, StopsStartUpAfterTwoTries) {
    // Searching again from first + 1 proves the message was shown at least twice, once per try.
    size_t first = open_errors.find("We could not determine the graphic mode");
    ASSERT_NE(first, std::string::npos) << open_errors;
    EXPECT_NE(open_errors.find("We could not determine the graphic mode", first + 1),
              std::string::npos);
}

} // namespace
