// Input devices and players: the mouse threshold and diagonal rule, the
// joystick's dead zone and scale, the calibration check, acquisition through
// the window link, control sets and the combination into action bytes. The
// keyboard and pads are the platform layer's simulated ones.
#include "input/wt_controls.h"
#include "input/wt_inp.h"
#include "input/wt_play.h"
#include "platform/plat_input.h"
#include "platform/plat_window.h"
#include "toolkit/toolkit_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class InputTest : public kwtest::ToolkitTest {
  protected:
    void SetUp() override {
        kwtest::ToolkitTest::SetUp();
        plat_init(PLAT_HEADLESS);
        plat_pad_simulate(1, nullptr);
        ASSERT_EQ(wt_inp_init(&inp), 1);
        ASSERT_EQ(wt_play_init(&play), 1);
        wt_inp_mouse_threshold = 12;
    }
    void TearDown() override {
        wt_play_deinit();
        wt_inp_deinit();
        plat_pad_simulate(0, nullptr);
        for (int c = 0; c < 256; c++)
            plat_key_simulate_scan(c, 0);
        plat_msg_clear();
        kwtest::ToolkitTest::TearDown();
    }
    void pad(int16_t x, int16_t y, bool up = false, bool b1 = false) {
        plat_pad_state s{};
        s.left_x = x;
        s.left_y = y;
        s.dpad_up = up;
        s.button[0] = b1;
        plat_pad_simulate(1, &s);
    }
    int code() { return wt_error_current_code(); }
    wt_inp_config inp{0, 0};
    wt_play_config play{0};
    unsigned char actions[8] = {};
};

TEST_F(InputTest, MouseThresholdAndDiagonals) {
    const struct {
        int dx, dy;
        int up, down, left, right;
    } table[] = {
        {-30, -20, 0, 0, 30, 0},  {-20, -30, 30, 0, 0, 0}, {12, -12, 0, 0, 0, 0},
        {13, 0, 0, 0, 0, 13},     {-13, 0, 0, 0, 13, 0},   {500, 0, 0, 0, 0, 128},
        {30, 20, 0, 0, 0, 30},    {20, 30, 0, 30, 0, 0},   {-30, 20, 0, 20, 30, 0},
        {25, -40, 40, 0, 0, 25},
    };
    for (auto c : table) {
        unsigned char m[WT_INP_DEVICE_BYTES] = {};
        wt_inp_mouse_from(c.dx, c.dy, 0, m);
        EXPECT_EQ(m[0], c.up) << c.dx << "," << c.dy;
        EXPECT_EQ(m[1], c.down) << c.dx << "," << c.dy;
        EXPECT_EQ(m[2], c.left) << c.dx << "," << c.dy;
        EXPECT_EQ(m[3], c.right) << c.dx << "," << c.dy;
        EXPECT_EQ(m[4] | m[5], 0);
    }
    inp.free_diagonals = 1;
    unsigned char m[WT_INP_DEVICE_BYTES] = {};
    wt_inp_mouse_from(-30, -20, 0xF, m);
    EXPECT_EQ(m[2], 30);
    EXPECT_EQ(m[0], 20);
    for (int b = 6; b <= 9; b++)
        EXPECT_EQ(m[b], 128);
}

TEST_F(InputTest, StickDeadZoneIsHalfTheTravelAndFullTravelIs32) {
    const struct {
        int raw, value;
    } table[] = {{0, 0},        {16384, 0},     {-16384, 0},    {16385, 1},   {-16385, -1},
                 {24576, 17},   {32767, 32},    {-32768, -32},  {-32767, -32}, {20000, 8}};
    for (auto c : table)
        EXPECT_EQ(wt_inp_axis(c.raw), c.value) << c.raw;
}

TEST_F(InputTest, PadFillsTheJoystickArray) {
    pad(-32768, 0, true, true);
    EXPECT_EQ(wt_inp_poll(), 1);
    const unsigned char* j = wt_inp_joystick();
    EXPECT_EQ(j[2], 32); // left
    EXPECT_EQ(j[0], 32); // the d-pad's up
    EXPECT_EQ(j[1] | j[3] | j[4] | j[5], 0);
    EXPECT_EQ(j[6], 128);
    EXPECT_EQ(j[7], 0);
    plat_pad_simulate(1, nullptr); // unplugged
    EXPECT_EQ(wt_inp_poll(), 0);
    EXPECT_EQ(j[2], 0);
}

TEST_F(InputTest, CalibrationCheckDisablesADriftingPad) {
    pad(0, 0);
    EXPECT_EQ(wt_inp_check_joystick(), 1);
    plat_pad_simulate(1, nullptr);
    EXPECT_EQ(wt_inp_check_joystick(), 1); // absent is fine
    pad(20000, 0); // leans right all the time
    kwtest::boxes().clear();
    EXPECT_EQ(wt_inp_check_joystick(), 0);
    ASSERT_EQ(kwtest::boxes().size(), 1u);
    EXPECT_EQ(kwtest::boxes()[0].caption, "Warning!");
    EXPECT_EQ(kwtest::boxes()[0].text.rfind("Warning!  Your joystick appears to be uncalibrated!\n", 0), 0u);
    EXPECT_EQ(wt_inp_poll(), 0);
    EXPECT_EQ(wt_inp_joystick()[3], 0);
}

TEST_F(InputTest, ReleasedDevicesGiveZeroActions) {
    ASSERT_EQ(wt_play_add(actions), 1);
    plat_key_simulate_scan(200, 1); // Up
    pad(0, 0, false, true);         // joystick button 1: action 6
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(actions[0], 0x80);
    EXPECT_EQ(actions[6], 128);
    EXPECT_EQ(wt_inp_any_pressed(), 1);
    EXPECT_EQ(wt_inp_key(200), 0x80);
    EXPECT_EQ(wt_inp_key(300), 0);

    for (std::uint32_t m : {WM_KILLFOCUS, WM_ENTERMENULOOP, WM_ENTERSIZEMOVE}) {
        wt_inp_acquire(1);
        wt_inp_proc(0, m, 0, 0);
        EXPECT_EQ(wt_inp_released(), 1) << m;
        wt_inp_poll();
        wt_play_update();
        EXPECT_EQ(wt_inp_any_pressed(), 0) << m;
        for (unsigned char a : actions)
            EXPECT_EQ(a, 0) << m;
    }
    // Focus comes back through the private message the link posts to itself.
    wt_inp_proc(7, WM_SETFOCUS, 0, 0);
    plat_msg msg{};
    ASSERT_EQ(plat_msg_peek(&msg, PM_REMOVE | PM_NOYIELD), 1);
    EXPECT_EQ(msg.message, WM_USER + 69);
    wt_inp_proc(7, msg.message, 0, 0);
    EXPECT_EQ(wt_inp_released(), 0);
    wt_inp_proc(7, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(wt_inp_released(), 1);
    wt_inp_proc(7, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(wt_inp_released(), 0);
}

TEST_F(InputTest, AKeyHeldWhenTheDevicesAreAcquiredCountsOnlyAfterItWasLetGo) {
    // Escape closes a menu and is still down when the game takes the keys
    // again: it must not also reach the game.
    plat_key_simulate_scan(1, 1);
    wt_inp_acquire(1);
    plat_key_simulate_scan(30, 1); // pressed afterwards: counts at once
    for (int poll = 0; poll < 2; ++poll) {
        wt_inp_poll();
        EXPECT_EQ(wt_inp_key(1), 0) << poll;
        EXPECT_EQ(wt_inp_key(30), 0x80) << poll;
    }
    plat_key_simulate_scan(1, 0);
    wt_inp_poll();
    plat_key_simulate_scan(1, 1);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_key(1), 0x80);
}

TEST_F(InputTest, APressIsDeliveredOncePerPollAndNoneIsLostOrKeptBeyondTheCap) {
    const struct {
        int waiting, presses;
        int delivered, left;
    } table[] = {
        {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 2, 1, 1}, {1, 0, 1, 0},
        {2, 3, 1, WT_INP_PRESSES_KEPT - 1}, {0, 200, 1, WT_INP_PRESSES_KEPT - 1},
    };
    for (auto c : table) {
        unsigned char queue = static_cast<unsigned char>(c.waiting);
        EXPECT_EQ(wt_inp_take_press(c.presses, &queue), c.delivered) << c.waiting << "+" << c.presses;
        EXPECT_EQ(queue, c.left) << c.waiting << "+" << c.presses;
    }
    EXPECT_EQ(wt_inp_take_press(1, nullptr), 0);
}

TEST_F(InputTest, ATapBetweenTwoPollsIsSeenByTheNextOneAndCountsOnce) {
    ASSERT_EQ(wt_play_add(actions), 1);
    // Return tapped twice and Space once, all let go before the poll.
    for (int tap = 0; tap < 2; tap++) {
        plat_key_simulate_scan(28, 1);
        plat_key_simulate_scan(28, 0);
    }
    plat_key_simulate_scan(57, 1);
    plat_key_simulate_scan(57, 0);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(wt_inp_key(28), 0x80);
    EXPECT_EQ(wt_inp_key_pressed(28), 1);
    EXPECT_EQ(actions[6], 0x80);
    EXPECT_EQ(wt_play_pressed(actions, 6), 1);
    EXPECT_EQ(wt_play_pressed(actions, 7), 1);
    EXPECT_EQ(wt_inp_any_new(), 1);
    // The second tap of Return in the next poll, then nothing.
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(wt_inp_key_pressed(28), 1);
    EXPECT_EQ(wt_inp_key_pressed(57), 0);
    EXPECT_EQ(actions[6], 0);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_key(28), 0);
    EXPECT_EQ(wt_inp_any_new(), 0);

    // Held across polls: one new press, then only held; let go and pressed
    // again between two polls: a new press though it was held at both.
    plat_key_simulate_scan(200, 1);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(wt_play_pressed(actions, 0), 1);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(actions[0], 0x80);
    EXPECT_EQ(wt_play_pressed(actions, 0), 0);
    plat_key_simulate_scan(200, 0);
    plat_key_simulate_scan(200, 1);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(wt_play_pressed(actions, 0), 1);
    EXPECT_EQ(wt_play_pressed(actions, 8), 0);
    EXPECT_EQ(wt_play_pressed(nullptr, 0), 0);
}

TEST_F(InputTest, PressesMadeWhileReleasedDoNotReachTheGame) {
    wt_inp_acquire(0);
    plat_key_simulate_scan(28, 1);
    plat_key_simulate_scan(28, 0);
    plat_pad_simulate_press(PLAT_PAD_A);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_any_new(), 0);
    wt_inp_acquire(1);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_key(28), 0);
    EXPECT_EQ(wt_inp_any_new(), 0);
}

TEST_F(InputTest, APadButtonTappedBetweenPollsShowsOnItsBytesOnce) {
    ASSERT_EQ(wt_play_add(actions), 1);
    pad(0, 0); // a pad at rest
    wt_inp_poll();
    EXPECT_EQ(wt_inp_any_new(), 0);
    plat_pad_simulate_press(PLAT_PAD_A);
    plat_pad_simulate_press(PLAT_PAD_DPAD_LEFT);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(wt_inp_pad(PLAT_PAD_A), 128);
    EXPECT_EQ(wt_inp_pad_pressed(PLAT_PAD_A), 1);
    EXPECT_EQ(wt_inp_joystick()[6], 128); // button 1: action 6
    EXPECT_EQ(wt_play_pressed(actions, 6), 1);
    EXPECT_EQ(wt_inp_joystick()[2], 32); // the d-pad's left: action 2
    EXPECT_EQ(wt_play_pressed(actions, 2), 1);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(wt_inp_pad(PLAT_PAD_A), 0);
    EXPECT_EQ(wt_play_pressed(actions, 6), 0);
    // A stick pushed is new in the poll that finds it pushed, not after.
    pad(-32768, 0);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_is_new(wt_inp_joystick() + 2), 1);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_is_new(wt_inp_joystick() + 2), 0);
    const unsigned char elsewhere = 0;
    EXPECT_EQ(wt_inp_is_new(&elsewhere), 0);
}

TEST_F(InputTest, ControlSetsAndTheFirstNonZeroSetWins) {
    ASSERT_EQ(wt_play_add(actions), 1);
    unsigned char second[8] = {};
    ASSERT_EQ(wt_play_add(second), 1); // not the first: no defaults
    // Set 2 for the first player: action 0 on A (30), action 4 on mouse button 1.
    ASSERT_EQ(wt_play_setup(actions, 2, 30, -1, -1, -1, 406, -1, -1, -1), 1);
    ASSERT_EQ(wt_play_setup(second, 1, 17, 31, 30, 32, -1, -1, -1, -1), 1);

    plat_key_simulate_scan(30, 1);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(actions[0], 0x80); // set 1 has nothing: set 2's A
    EXPECT_EQ(second[2], 0x80);  // A is the second player's left
    EXPECT_EQ(second[0], 0);

    // Set 1 (Up and the mouse's up) wins over set 2 while it has something.
    plat_key_simulate_scan(30, 0);
    plat_key_simulate_scan(200, 1);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(actions[0], 0x80);
    // The start-up call for set 1: Right Control for action 4.
    ASSERT_EQ(wt_play_setup(actions, 1, 200, 208, 203, 205, 157, 24, 57, 29), 1);
    plat_key_simulate_scan(157, 1);
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(actions[4], 0x80);
}

TEST_F(InputTest, PlayerErrors) {
    ASSERT_EQ(wt_play_add(actions), 1);
    const int module = wt_play_module();
    EXPECT_EQ(wt_play_add(nullptr), 0);
    EXPECT_EQ(code(), WT_PLAY_ERR_NULL);
    EXPECT_EQ(wt_error_current_module(), module);
    EXPECT_EQ(wt_play_setup(actions, 6, 1, 1, 1, 1, 1, 1, 1, 1), 0);
    EXPECT_STREQ(wt_error_message(module, code()),
                 "Trying to assign a configuration out of limit in wt_play_setup");
    for (int bad : {300, 450, 538, -2}) {
        EXPECT_EQ(wt_play_setup(actions, 1, bad, -1, -1, -1, -1, -1, -1, -1), 0) << bad;
        EXPECT_EQ(code(), WT_PLAY_ERR_NO_CONTROL) << bad;
    }
    plat_key_simulate_scan(200, 1); // action 0 is still Up
    wt_inp_poll();
    wt_play_update();
    EXPECT_EQ(actions[0], 0x80);
    unsigned char stranger[8] = {};
    EXPECT_EQ(wt_play_remove(stranger), 0);
    EXPECT_EQ(code(), WT_PLAY_ERR_NOT_REGISTERED);
    EXPECT_EQ(wt_play_remove(actions), 1);
    EXPECT_EQ(wt_play_remove(actions), 0);
}

} // namespace

namespace {

// Pads through SDL's own game-controller path: virtual pads plugged in and out
// while the devices are polled.
TEST_F(InputTest, PadsPluggedInAndOutWhileRunning) {
    plat_pad_simulate(0, nullptr);
    const int first = plat_pad_virtual_attach();
    if (first < 0) GTEST_SKIP() << "no virtual pads in this SDL";
    plat_pad_virtual_set(first, -32768, 0, 0, 1);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_poll(), 1);
    EXPECT_EQ(wt_inp_joystick()[2], 32);
    EXPECT_EQ(wt_inp_joystick()[6], 128);

    // A press of the current pad is counted from its events, once.
    unsigned char presses[PLAT_PAD_INPUTS];
    plat_pad_presses(nullptr);
    plat_pad_virtual_input(first, PLAT_PAD_B, 1);
    EXPECT_EQ(plat_pad_poll(nullptr), 1);
    plat_pad_virtual_input(first, PLAT_PAD_B, 0);
    EXPECT_EQ(plat_pad_poll(nullptr), 1);
    plat_pad_presses(presses);
    EXPECT_EQ(presses[PLAT_PAD_B], 1);
    EXPECT_EQ(presses[PLAT_PAD_A], 0);
    plat_pad_presses(presses);
    EXPECT_EQ(presses[PLAT_PAD_B], 0);

    const int second = plat_pad_virtual_attach(); // the last attached is used
    ASSERT_GE(second, 0);
    plat_pad_virtual_set(second, 0, 20000, 1, 0);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_poll(), 1);
    EXPECT_EQ(plat_pad_count(), 2);
    EXPECT_EQ(wt_inp_joystick()[2], 0);
    EXPECT_EQ(wt_inp_joystick()[0], 32); // its d-pad's up wins over the stick
    EXPECT_EQ(wt_inp_joystick()[6], 0);

    plat_pad_virtual_detach(second); // back to the first
    wt_inp_poll();
    EXPECT_EQ(wt_inp_poll(), 1);
    EXPECT_EQ(plat_pad_count(), 1);
    EXPECT_EQ(wt_inp_joystick()[2], 32);
    plat_pad_virtual_detach(first);
    EXPECT_EQ(wt_inp_poll(), 0);
    EXPECT_EQ(wt_inp_joystick()[2], 0);
}

std::vector<std::string> g_notices;
void record_notice(const char* fields) {
    g_notices.push_back(fields);
}

// A joystick SDL has no mapping for becomes a pad through a line of
// gamecontrollerdb.txt read at start, in a file whose other lines are
// damaged; the notice for the trace names it with its GUID.
TEST_F(InputTest, AMappingFileReadAtStartMakesAJoystickAPadThatTheNoticeNames) {
    plat_pad_simulate(0, nullptr);
    g_notices.clear();
    wt_set_notice_hook(record_notice);
    const plat_pad_virtual_desc desc{0, 0x4B57, 0x0024, "Kwendo Test Stick", nullptr};
    const int stick = plat_pad_virtual_attach_ex(&desc);
    if (stick < 0) {
        wt_set_notice_hook(nullptr);
        GTEST_SKIP() << "no virtual joysticks in this SDL";
    }
    char guid[33] = "";
    ASSERT_EQ(plat_pad_virtual_guid(stick, guid, sizeof guid), 1);
    // Vendor and product as little-endian words at bytes 4 and 8.
    EXPECT_EQ(std::string(guid).substr(8, 4), "574b");
    EXPECT_EQ(std::string(guid).substr(16, 4), "2400");
    wt_inp_poll();
    EXPECT_EQ(plat_pad_count(), 0) << "SDL mapped the stick itself";
    EXPECT_EQ(g_notices, std::vector<std::string>{});

    // Physical button 3 is A, 4 Start.
    const std::string mapping = std::string(guid) +
                                ",Kwendo Mapped Pad,a:b3,b:b2,x:b1,y:b0,back:b5,start:b4,"
                                "dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,"
                                "platform:Linux,\n";
    std::string damaged = std::string(200000, 'x') + "\n";
    for (int i = 0; i < 512; ++i) damaged += static_cast<char>((i * 37) & 0xFF);
    damaged += "\n,,,platform:Linux,\n" + std::string(guid) + ",platform:Linux,a:b99999999999\n";
    kwtest::write_file("gamecontrollerdb.txt",
                       damaged + mapping + "03000000ffff,broken,platform:Lin");
    ASSERT_EQ(wt_play_add(actions), 1);
    kwtest::write_file("user.ini", "[Controls]\r\nJump=J\r\n");
    wt_controls_start(actions, "user.ini");
    EXPECT_EQ(wt_controls_keys()[6], 36) << "the bindings are read after the mappings";

    plat_pad_virtual_input(stick, 3, 1);
    wt_inp_poll();
    EXPECT_EQ(wt_inp_poll(), 1);
    EXPECT_EQ(plat_pad_count(), 1);
    EXPECT_EQ(wt_inp_pad(PLAT_PAD_A), 128);
    EXPECT_EQ(wt_inp_pad(PLAT_PAD_Y), 0);
    EXPECT_EQ(g_notices,
              (std::vector<std::string>{"pads=1", "pad=Kwendo_Mapped_Pad guid=" + std::string(guid)}));
    plat_pad_virtual_detach(stick);
    wt_controls_reset();
    wt_set_notice_hook(nullptr);
}

} // namespace
