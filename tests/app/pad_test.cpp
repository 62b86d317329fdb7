// A game pad in a mission (SDL's virtual game controller, read by the input
// devices as the main loop reads them): Start pauses and resumes as P does,
// and the pad shakes when the player is hurt and when a key is taken, unless
// the settings turn the shaking off.
#include "app/game.h"
#include "input/wt_controls.h"
#include "input/wt_inp.h"
#include "level_fixture.h"
#include "platform/plat_input.h"
#include "platform/plat_window.h"

namespace {

using apptest::make_object;
using apptest::TestMap;

class PadInGame : public apptest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        plat_init(PLAT_HEADLESS);
        ASSERT_EQ(wt_inp_init(&inp), 1);
        const plat_pad_virtual_desc desc{1, 0x4B57, 0x0001, "Kwendo Test Pad", &rumble};
        pad = plat_pad_virtual_attach_ex(&desc);
        if (pad < 0) GTEST_SKIP() << "no virtual pads in this SDL";
        wt_inp_poll(); // the pad is picked up as in a frame
        demo_set_device_key_hook(wt_inp_device_key);
        // The game's own effect handler, which also shakes the pad.
        set_play_effect_hook([](int n) {
            effects().push_back(n);
            game_play_effect(n);
        });
    }
    void TearDown() override {
        if (pad >= 0) plat_pad_virtual_detach(pad);
        demo_set_device_key_hook(nullptr);
        wt_controls_set_rumble(1);
        wt_inp_deinit();
        plat_shutdown();
        GameTest::TearDown();
    }
    // Holds or lets go of a pad input; the devices are read as a frame does
    // (a virtual pad's change shows from the second read).
    void pad_input(int input, bool down) {
        plat_pad_virtual_input(pad, input, down ? 1 : 0);
        wt_inp_poll();
        wt_inp_poll();
    }
    wt_inp_config inp{0, 0};
    plat_pad_rumble_log rumble{};
    int pad = -1;
};

TEST_F(PadInGame, StartPausesAndStartAgainResumes) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    ASSERT_TRUE(load_and_settle(map));
    pad_input(PLAT_PAD_START, true);
    run(1);
    EXPECT_EQ(paused, 1);
    run(10); // held: one press, one change
    pad_input(PLAT_PAD_START, false);
    run(10);
    EXPECT_EQ(paused, 1);
    const double time = game_time;
    run(10);
    EXPECT_EQ(game_time, time); // nothing moves
    pad_input(PLAT_PAD_START, true);
    run(1);
    EXPECT_EQ(paused, 0);
    pad_input(PLAT_PAD_START, false);
    run(10);
    EXPECT_EQ(paused, 0);
    EXPECT_GT(game_time, time);
}

// SDL hands a request to the pad only when its strengths differ from the
// shaking under way, and here the steps take no time: each request that
// counts has strengths of its own.
TEST_F(PadInGame, HurtAndEveryKeyTakenShakeThePadUnlessRumbleIsOff) {
    // Two keys on the way north; the last one also opens the barrier.
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(299, 160, 0, 110),
                   make_object(299, 160, 0, 80), make_object(70, 60, 0, 60)};
    for (int on : {1, 0}) {
        SCOPED_TRACE(on ? "Rumble=1" : "Rumble=0");
        wt_controls_set_rumble(on);
        rumble = {};
        effects().clear();
        level_end();
        ASSERT_TRUE(load_and_settle(map));
        hold(72, true);
        run(70);
        hold(72, false);
        ASSERT_EQ(player.keys_left, 0);
        EXPECT_EQ(rumble.requests, on ? 2 : 0);
        player_hurt(1);
        EXPECT_EQ(rumble.requests, on ? 3 : 0);
    }
}

} // namespace
