// Key and random recording, playback and the ends of both tables.
#include "app/demo.h"
#include "app/game_state.h"
#include "engine/lnd_test_support.h"
#include "input/gen_keyboard.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with a fresh keyboard vector and fresh demo tables, and the live generator
// seeded with 1234 so its values repeat from run to run.
class DemoTest : public lndtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(gen_keyboard_init(), 1);
        ASSERT_EQ(demo_tables_init(), 1);
        game_random_seed(1234);
        // Clears earlier close requests so that the check of wt_close_requests() in the overflow
        // test sees only its own.
        wt_clear_close_requests();
    }
    void TearDown() override {
        // Frees in the reverse order of SetUp: the demo tables, then the keyboard.
        demo_tables_free();
        gen_keyboard_free();
        EngineTest::TearDown();
    }
};

TEST_F(DemoTest, LiveKeysComeFromTheKeyboardVector) {
    // KEY_ACTION appears twice because both scan codes 28 and 29 must read as that key.
    const struct { int bit; int code; } table[] = {
        {KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_UP, 72}, {KEY_DOWN, 80},
        {KEY_JUMP, 57}, {KEY_ACTION, 28}, {KEY_ACTION, 29},
    };
    for (const auto& c : table) {
        gen_keyboard_vector[c.code] = 3;
        EXPECT_EQ(get_key(c.bit), 1) << c.code;
        gen_keyboard_vector[c.code] = 0;
        EXPECT_EQ(get_key(c.bit), 0) << c.code;
    }
    // 3 is not one of the key bits in the table, so get_key reports it once and reads 0.
    EXPECT_EQ(get_key(3), 0);
    EXPECT_EQ(lndtest::count_reports("wrong key number in get_key -> 3"), 1);
}

TEST_F(DemoTest, RecordedStepsReplayKeysAndRandomValues) {
    demo_recording_start();
    std::vector<int> keys, randoms;
    for (int step = 0; step < 50; ++step) {
        gen_keyboard_vector[75] = (step % 3 == 0) ? 1 : 0;
        gen_keyboard_vector[57] = (step % 7 == 0) ? 1 : 0;
        // Packs left into bit 0 and jump into bit 4, so one int per step records both keys.
        keys.push_back(get_key(KEY_LEFT) | get_key(KEY_JUMP) << 4);
        // A value every fifth step of 50 gives steps 0, 5, ..., 45: 10 values, the count checked
        // below.
        if (step % 5 == 0) randoms.push_back(game_random());
        get_next_key();
    }
    const int steps = movement_step, values = rand_index;
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(values, 10);

    // The live keys are cleared and the generator is reseeded, so matching results can only come
    // from the recorded tables.
    gen_keyboard_vector[75] = gen_keyboard_vector[57] = 0;
    game_running = 1;
    demo_playback_start(steps, values);
    game_random_seed(999); // the live generator must not be consulted
    std::vector<int> keys2, randoms2;
    for (int step = 0; step < 50; ++step) {
        ASSERT_EQ(game_running, 1) << step;
        keys2.push_back(get_key(KEY_LEFT) | get_key(KEY_JUMP) << 4);
        if (step % 5 == 0) randoms2.push_back(game_random());
        get_next_key();
    }
    EXPECT_EQ(keys, keys2);
    EXPECT_EQ(randoms, randoms2);
    EXPECT_EQ(game_running, 0);
}

TEST_F(DemoTest, PlaybackRunsAllKeyStepsAndReadsZeroPastTheRandomValues) {
    // Regression: the last recorded random value drawn early must not end the demo.
    rand_table[0] = 77;
    game_running = 1;
    // Five key steps and one random value: the first draw returns 77, the next returns 0, and only
    // the fifth get_next_key ends the game.
    demo_playback_start(5, 1);
    EXPECT_EQ(game_random(), 77);
    EXPECT_EQ(game_random(), 0);
    for (int i = 0; i < 4; ++i) {
        get_next_key();
        EXPECT_EQ(game_running, 1) << i;
    }
    get_next_key();
    EXPECT_EQ(game_running, 0);
    // Playback is switched off here so that it is not left running after the test.
    demo_playback = 0;
}

TEST_F(DemoTest, RecordingPastTheKeyTableStopsCleanly) {
    demo_recording_start();
    for (int i = 0; i < DEMO_MOVEMENT_STEPS + 10; ++i) {
        get_key(KEY_UP);
        get_next_key();
    }
    EXPECT_EQ(demo_recording, 0);
    EXPECT_EQ(demo_recording_full, 1);
    EXPECT_EQ(movement_step, DEMO_MOVEMENT_STEPS);
    EXPECT_EQ(gen_error_reported(), 0);
    EXPECT_EQ(wt_close_requests(), 0);
}

TEST_F(DemoTest, LiveGeneratorIsFifteenBitsAndFollowsItsSeed) {
    game_random_seed(42);
    std::vector<int> a;
    for (int i = 0; i < 1000; ++i) {
        a.push_back(game_random());
        ASSERT_GE(a.back(), 0);
        ASSERT_LE(a.back(), 32767);
    }
    game_random_seed(42);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(game_random(), a[i]);
    game_random_seed(43);
    int same = 0;
    for (int i = 0; i < 1000; ++i) same += game_random() == a[i];
    EXPECT_LT(same, 10);
}

TEST_F(DemoTest, RandomTableOverflowIsReportedAndNotWritten) {
    demo_recording_start();
    // Starting one slot before the end: the first draw reaches the end and is reported once, and a
    // second draw does not move the index further.
    rand_index = DEMO_RAND_VALUES - 1;
    game_random();
    EXPECT_EQ(rand_index, DEMO_RAND_VALUES);
    EXPECT_EQ(lndtest::count_reports("Too many rand steps..."), 1);
    game_random();
    EXPECT_EQ(rand_index, DEMO_RAND_VALUES);
    demo_recording = 0;
}

} // namespace
