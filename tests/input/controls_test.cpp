// The player's key bindings: scan-code names, the [Controls] section read and
// written, a clash swapped or refused, and the bindings given to control set 1
// in play and in the menus.
#include "input/wt_controls.h"
#include "input/wt_inp.h"
#include "input/wt_play.h"
#include "platform/plat_input.h"
#include "platform/plat_window.h"
#include "toolkit/toolkit_fixture.h"

#include <array>
#include <vector>

namespace {

using Keys = std::array<int, WT_CONTROLS_ACTIONS>;

// Copies the global key bindings in action order: Up, Down, Left, Right, Action, Spare, Jump,
// Action2.
Keys current() {
    Keys k{};
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i)
        k[size_t(i)] = wt_controls_keys()[i];
    return k;
}

// The defaults in that order; the name table maps 200 to Up, 208 to Down, 157 to RightControl, 57
// to Space and 29 to LeftControl.
const Keys kDefaults = {200, 208, 203, 205, 157, 24, 57, 29};

class Controls : public kwtest::ToolkitTest {
  protected:
    // Bindings are module globals, so every test starts and ends with the defaults.
    void SetUp() override {
        kwtest::ToolkitTest::SetUp();
        wt_controls_reset();
    }
    void TearDown() override {
        wt_controls_reset();
        kwtest::ToolkitTest::TearDown();
    }
};

TEST_F(Controls, ScanCodeNamesGoBothWays) {
    const struct {
        int code;
        const char* name;
    } table[] = {{200, "Up"},           {208, "Down"},        {57, "Space"},
                 {157, "RightControl"}, {29, "LeftControl"},  {28, "Return"},
                 {30, "A"},             {11, "0"},            {156, "KeypadEnter"},
                 {72, "Keypad8"},       {211, "Delete"},      {1, "Escape"}};
    // Each pair in the table must convert both ways.
    for (const auto& c : table) {
        EXPECT_STREQ(wt_controls_key_name(c.code), c.name);
        EXPECT_EQ(wt_controls_key_code(c.name), c.code) << c.name;
    }
    // Names match in any letter case but must have no trailing space or extra text. Unknown names,
    // the empty name and null give -1, and codes 0 and 256 have no name.
    EXPECT_EQ(wt_controls_key_code("space"), 57);
    EXPECT_EQ(wt_controls_key_code("SPACE"), 57);
    for (const char* bad : {"", "Spacebar", "Up ", "F13"})
        EXPECT_EQ(wt_controls_key_code(bad), -1) << bad;
    EXPECT_EQ(wt_controls_key_code(nullptr), -1);
    EXPECT_EQ(wt_controls_key_name(0), nullptr);
    EXPECT_EQ(wt_controls_key_name(256), nullptr);
    // Every named code reads back as itself, and no name is given twice.
    for (int code = 0; code < 256; ++code) {
        const char* name = wt_controls_key_name(code);
        if (!name) continue;
        EXPECT_EQ(wt_controls_key_code(name), code) << name;
    }
    for (int code : kDefaults)
        EXPECT_NE(wt_controls_key_name(code), nullptr) << code;
}

TEST_F(Controls, TheControlsSectionIsReadKeepingDefaultsForWhatIsMissingOrClashes) {
    const struct {
        const char* name;
        const char* ini; // the file's text, null: no file
        int all;         // every action read from the file
        Keys keys;
    } cases[] = {
        {"no file", nullptr, 0, kDefaults},
        {"no section", "[Display]\r\nFullscreen=0\r\n", 0, kDefaults},
        {"all eight",
         "[Controls]\r\nUp=W\r\nDown=S\r\nLeft=A\r\nRight=D\r\nAction=E\r\nSpare=Q\r\n"
         "Jump=Space\r\nAction2=LeftShift\r\n",
         1, {17, 31, 30, 32, 18, 16, 57, 42}},
        {"LF ends, any letter case", "[Controls]\nJump=return\nUp=keypad8\n", 0,
         {72, 208, 203, 205, 157, 24, 28, 29}},
        {"an unknown name keeps that default", "[Controls]\nUp=Joystick\nDown=X\n", 0,
         {200, 45, 203, 205, 157, 24, 57, 29}},
        {"one key named twice: both keep defaults", "[Controls]\nUp=W\nDown=W\nLeft=J\n", 0,
         {200, 208, 36, 205, 157, 24, 57, 29}},
        {"a named key that is another's default", "[Controls]\nUp=Space\n", 0, kDefaults},
        {"a swap written out in full",
         "[Controls]\nUp=Space\nDown=Down\nLeft=Left\nRight=Right\nAction=RightControl\n"
         "Spare=O\nJump=Up\nAction2=LeftControl\n",
         1, {57, 208, 203, 205, 157, 24, 200, 29}},
    };
    // Loading starts from the defaults, so the Up binding to 17 made just before each load never
    // survives. It returns 1 only when all eight actions were read. A name used twice, or a key
    // that is another action's default and is not moved away in the same file, leaves the actions
    // involved at their defaults, while the file's other lines are still taken.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed first so the no-file case finds none.
        std::filesystem::remove("user.ini");
        if (c.ini) kwtest::write_file("user.ini", c.ini);
        wt_controls_bind(0, 17, nullptr); // something to be replaced
        EXPECT_EQ(wt_controls_load("user.ini"), c.all);
        EXPECT_EQ(current(), c.keys);
    }
}

TEST_F(Controls, SavedBindingsAreNamesThatReadBackTheSame) {
    kwtest::write_file("user.ini", "[Display]\r\nFullscreen=1\r\n");
    int swapped = 0;
    // Left Control belongs to Action2, so Action2 takes Space, Jump's old key, and swapped reports
    // index 7.
    ASSERT_EQ(wt_controls_bind(6, 29, &swapped), 1); // Jump on Left Control
    EXPECT_EQ(swapped, 7);
    ASSERT_EQ(wt_controls_save("user.ini"), 1);
    // Saving keeps the other section, adds [Controls] after a blank line and writes each key by
    // name, then the pad bindings and Rumble.
    EXPECT_EQ(kwtest::read_file("user.ini"),
              "[Display]\r\nFullscreen=1\r\n\r\n[Controls]\r\nUp=Up\r\nDown=Down\r\nLeft=Left\r\n"
              "Right=Right\r\nAction=RightControl\r\nSpare=O\r\nJump=LeftControl\r\n"
              "Action2=Space\r\nPadUp=Up\r\nPadDown=Down\r\nPadLeft=Left\r\nPadRight=Right\r\n"
              "PadAction=X\r\nPadSpare=None\r\nPadJump=A\r\nPadAction2=B\r\nRumble=1\r\n");
    const Keys saved = current();
    wt_controls_reset();
    // It returns 1 because all eight keys were written.
    EXPECT_EQ(wt_controls_load("user.ini"), 1);
    EXPECT_EQ(current(), saved);
}

TEST_F(Controls, BindingAKeyInUseSwapsItAndUnnamedCodesAreRefused) {
    int swapped = 5;
    // Jump onto Up's key: Up takes the space bar.
    ASSERT_EQ(wt_controls_bind(6, 200, &swapped), 1);
    EXPECT_EQ(swapped, 0);
    EXPECT_EQ(current(), (Keys{57, 208, 203, 205, 157, 24, 200, 29}));
    // A free key: nothing swapped.
    ASSERT_EQ(wt_controls_bind(0, 17, &swapped), 1);
    EXPECT_EQ(swapped, -1);
    // Its own key again: nothing changes.
    ASSERT_EQ(wt_controls_bind(0, 17, &swapped), 1);
    EXPECT_EQ(swapped, -1);
    const Keys before = current();
    // Actions outside 0 to 7 and codes with no name (0, 256, 250) are refused; swapped is set to
    // -1 and no binding changes.
    for (auto [action, code] : std::vector<std::pair<int, int>>{{-1, 30}, {8, 30}, {0, 0},
                                                                {0, 256}, {0, 250}}) {
        EXPECT_EQ(wt_controls_bind(action, code, &swapped), 0) << action << " " << code;
        EXPECT_EQ(swapped, -1);
    }
    EXPECT_EQ(current(), before);
    wt_controls_reset();
    EXPECT_EQ(current(), kDefaults);
}

TEST_F(Controls, SetOneFollowsTheBindingsInPlayAndInTheMenus) {
    // The input and play modules run headless, and after wt_controls_start the file's bindings are
    // in force for the actions array.
    plat_init(PLAT_HEADLESS);
    wt_inp_config inp{0, 0};
    wt_play_config play{0};
    ASSERT_EQ(wt_inp_init(&inp), 1);
    ASSERT_EQ(wt_play_init(&play), 1);
    unsigned char actions[8] = {};
    ASSERT_EQ(wt_play_add(actions), 1);
    kwtest::write_file("user.ini", "[Controls]\nUp=W\nJump=J\nAction=E\nAction2=K\n");
    wt_controls_start(actions, "user.ini");

    struct Case {
        int menu, key, action; // the one action the key drives, -1: none
    } cases[] = {
        {0, 17, 0},  {0, 200, -1}, {0, 36, 6}, {0, 57, -1}, {0, 18, 4},
        {0, 37, 7},  {0, 157, -1}, {0, 28, -1}, {0, 208, 1},
        // Menus: the bound directions and jump; I and Return for the actions.
        {1, 17, 0},  {1, 36, 6},   {1, 28, 7}, {1, 23, 4}, {1, 18, -1}, {1, 37, -1},
    };
    unsigned char* keys = wt_inp_keyboard();
    for (const Case& c : cases) {
        wt_controls_apply(actions, c.menu);
        // 0x80 marks the key as held; it is cleared after the update so the next case starts with
        // no key down.
        keys[c.key] = 0x80;
        wt_play_update();
        keys[c.key] = 0;
        for (int a = 0; a < 8; ++a)
            EXPECT_EQ(actions[a] != 0, a == c.action)
                << "menu " << c.menu << " key " << c.key << " action " << a;
    }
    wt_play_deinit();
    wt_inp_deinit();
    plat_shutdown();
}

using Pads = std::array<int, WT_CONTROLS_ACTIONS>;

Pads current_pads() {
    Pads p{};
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i)
        p[size_t(i)] = wt_controls_pads()[i];
    return p;
}

// Spare has no pad input by default; the directions use WT_PAD values and the buttons PLAT_PAD
// ones.
const Pads kPadDefaults = {WT_PAD_UP, WT_PAD_DOWN, WT_PAD_LEFT, WT_PAD_RIGHT,
                           PLAT_PAD_X, WT_PAD_NONE, PLAT_PAD_A, PLAT_PAD_B};

TEST_F(Controls, PadBindingsAreReadSwappedAndWrittenLikeKeys) {
    // Names both ways, including the shared directions and None.
    for (int pad = 0; pad < 200; ++pad) {
        const char* name = wt_controls_pad_name(pad);
        if (name) {
            EXPECT_EQ(wt_controls_pad_code(name), pad) << name;
        }
    }
    // Pad names also match in any letter case.
    EXPECT_EQ(wt_controls_pad_code("rightshoulder"), PLAT_PAD_RIGHT_SHOULDER);
    EXPECT_EQ(wt_controls_pad_code("LeftStickUp"), PLAT_PAD_LEFT_UP);
    for (const char* bad : {"", "Z", "Button7", "Up "})
        EXPECT_EQ(wt_controls_pad_code(bad), -1) << bad;

    const struct {
        const char* name;
        const char* ini;
        Pads pads;
        int rumble;
    } cases[] = {
        {"nothing", "[Controls]\n", kPadDefaults, 1},
        {"jump on a shoulder, rumble off", "[Controls]\nPadJump=RightShoulder\nRumble=0\n",
         {WT_PAD_UP, WT_PAD_DOWN, WT_PAD_LEFT, WT_PAD_RIGHT, PLAT_PAD_X, WT_PAD_NONE,
          PLAT_PAD_RIGHT_SHOULDER, PLAT_PAD_B},
         0},
        {"None may be given twice", "[Controls]\nPadAction=None\nPadSpare=None\n",
         {WT_PAD_UP, WT_PAD_DOWN, WT_PAD_LEFT, WT_PAD_RIGHT, WT_PAD_NONE, WT_PAD_NONE,
          PLAT_PAD_A, PLAT_PAD_B},
         1},
        {"a clash keeps both defaults", "[Controls]\nPadAction=Y\nPadSpare=Y\nPadJump=Z\n",
         kPadDefaults, 1},
    };
    // Each load starts from the pad defaults and rumble 1, so the rumble of 0 read in the second
    // case is gone in the third. Y named for two actions leaves both at their defaults, and the
    // unknown Z leaves Jump at A.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kwtest::write_file("user.ini", c.ini);
        wt_controls_load("user.ini");
        EXPECT_EQ(current_pads(), c.pads);
        EXPECT_EQ(wt_controls_rumble(), c.rumble);
    }

    wt_controls_reset();
    int swapped = 0;
    ASSERT_EQ(wt_controls_bind_pad(6, PLAT_PAD_B, &swapped), 1); // Jump on B: Action2 takes A
    EXPECT_EQ(swapped, 7);
    ASSERT_EQ(wt_controls_bind_pad(4, WT_PAD_NONE, &swapped), 1);
    EXPECT_EQ(swapped, -1); // None is never taken from another action
    // An input code without a name, and an action past 7, are refused.
    EXPECT_EQ(wt_controls_bind_pad(4, 50, &swapped), 0);
    EXPECT_EQ(wt_controls_bind_pad(8, PLAT_PAD_Y, &swapped), 0);
    const Pads bound = current_pads();
    EXPECT_EQ(bound[6], PLAT_PAD_B);
    EXPECT_EQ(bound[7], PLAT_PAD_A);
    // The swapped pad bindings survive a save and a fresh load.
    ASSERT_EQ(wt_controls_save("user.ini"), 1);
    wt_controls_reset();
    EXPECT_EQ(wt_controls_load("user.ini"), 1);
    EXPECT_EQ(current_pads(), bound);
}

TEST_F(Controls, ThePadDrivesItsBoundActionsInPlayAndMovesAndChoosesInTheMenus) {
    plat_init(PLAT_HEADLESS);
    wt_inp_config inp{0, 0};
    wt_play_config play{0};
    ASSERT_EQ(wt_inp_init(&inp), 1);
    ASSERT_EQ(wt_play_init(&play), 1);
    unsigned char actions[8] = {};
    ASSERT_EQ(wt_play_add(actions), 1);
    // RightShoulder takes Jump away from A, and Spare gets LeftTrigger.
    kwtest::write_file("user.ini", "[Controls]\nPadJump=RightShoulder\nPadSpare=LeftTrigger\n");
    wt_controls_start(actions, "user.ini");

    struct Case {
        int menu;
        int input;  // a pad input held, or -1: the d-pad's up
        int action; // the one action it drives, -1: none
    } cases[] = {
        {0, PLAT_PAD_RIGHT_SHOULDER, 6}, {0, PLAT_PAD_A, -1}, {0, PLAT_PAD_B, 7},
        {0, PLAT_PAD_X, 4},              {0, PLAT_PAD_LEFT_TRIGGER, 5}, {0, -1, 0},
        {1, PLAT_PAD_A, 7},              {1, PLAT_PAD_RIGHT_SHOULDER, 6},
        {1, PLAT_PAD_B, -1},             {1, PLAT_PAD_X, -1}, {1, -1, 0},
    };
    // Each case feeds one held input through the simulated pad, then polls and updates. In play, A
    // no longer drives anything. In the menus, A chooses Action2, B and X do nothing, Jump stays
    // on its shoulder and the d-pad's up still drives Up.
    for (const Case& c : cases) {
        wt_controls_apply(actions, c.menu);
        plat_pad_state s{};
        if (c.input < 0) {
            // The d-pad's up is set both as the flag and as an input value, so either reading sees
            // it held.
            s.dpad_up = 1;
            s.input[PLAT_PAD_DPAD_UP] = 32;
        } else {
            s.input[c.input] = 32;
        }
        plat_pad_simulate(1, &s);
        wt_inp_poll();
        wt_play_update();
        for (int a = 0; a < 8; ++a)
            EXPECT_EQ(actions[a] != 0, a == c.action)
                << "menu " << c.menu << " input " << c.input << " action " << a;
        EXPECT_NE(wt_inp_pad(c.input < 0 ? PLAT_PAD_DPAD_UP : c.input), 0);
    }
    plat_pad_simulate(0, nullptr);
    wt_play_deinit();
    wt_inp_deinit();
    plat_shutdown();
}

} // namespace
