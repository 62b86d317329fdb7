// The tests' clock speed-up: which values of KWENDO_TEST_CLOCK count, and
// that a timer tick then counts that many steps while the clock runs as fast.
#include "app/app_flags.h"
#include "app/app_main.h"
#include "app/test_clock.h"
#include "platform/plat_timer.h"

#include <cstdlib>

namespace {

class TestClock : public ::testing::Test {
  protected:
    void TearDown() override {
        unsetenv("KWENDO_TEST_CLOCK");
        test_clock_init();
        app_flags_reset();
    }
};

TEST_F(TestClock, OnlyAWholeFactorFromTwoToAHundredCounts) {
    struct Case {
        const char* value; // null: the variable is not set
        int factor;
    } cases[] = {{nullptr, 1}, {"", 1}, {"1", 1}, {"0", 1}, {"-4", 1}, {"4x", 1},
                 {"x", 1},     {"101", 1}, {"2", 2}, {"4", 4}, {"100", 100}};
    for (const Case& c : cases) {
        if (c.value)
            setenv("KWENDO_TEST_CLOCK", c.value, 1);
        else
            unsetenv("KWENDO_TEST_CLOCK");
        EXPECT_EQ(test_clock_init(), c.factor) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(test_clock_factor(), c.factor) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(TestClock, ATickCountsTheFactorInStepsAndTheClockRunsAsFast) {
    setenv("KWENDO_TEST_CLOCK", "4", 1);
    ASSERT_EQ(test_clock_init(), 4);
    app_flags_reset();
    app_active = 1;
    display_ready = 1;
    timer_callback(nullptr);
    timer_callback(nullptr);
    EXPECT_EQ(tick_count.load(), 8);
    app_active = 0;
    timer_callback(nullptr);
    EXPECT_EQ(tick_count.load(), 8); // an inactive window still counts nothing

    const uint32_t before = plat_tick_count();
    const uint32_t scaled = test_clock_ms();
    const uint32_t after = plat_tick_count();
    EXPECT_GE(scaled, before * 4u);
    EXPECT_LE(scaled, after * 4u);
}

int steps_run = 0;
void count_step() { ++steps_run; }

TEST_F(TestClock, AFrameCatchesUpFifteenTicksOfTheFactorsSteps) {
    // A frame slower than fifteen ticks runs the steps of fifteen ticks (the
    // rest are dropped), so the speed-up is not lost to slow frames.
    setenv("KWENDO_TEST_CLOCK", "4", 1);
    ASSERT_EQ(test_clock_init(), 4);
    steps_run = 0;
    tick_count = 100;
    EXPECT_EQ(run_steps(count_step, nullptr), 4 * APP_MAX_STEPS);
    EXPECT_EQ(steps_run, 4 * APP_MAX_STEPS);
    EXPECT_EQ(tick_count.load(), 0);
}

} // namespace
