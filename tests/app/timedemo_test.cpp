// The program's arguments: the timedemo with its view size and drawing
// path, the game without arguments, and arguments that cannot be used; the
// frame-time percentiles the timedemo prints.
#include "app/timedemo.h"

#include "engine/gen_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One command line: the arguments after the program name, the expected result of parsing (1 for a
// timedemo, 0 for no arguments, -1 for unusable ones), and the options expected on success, with
// the drawing path defaulting to the grouped one.
struct ArgsCase {
    std::vector<const char*> args; // after the program's name
    int result;
    const char* demo;
    int width, height;
    int path = GEN_DRAW_GROUPED;
};

class TimedemoArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(TimedemoArgs, Parse) {
    const ArgsCase& c = GetParam();
    std::vector<const char*> argv{"kwendo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Fields start at null and -1 so that an option the parser never set shows up as a mismatch.
    timedemo_options o{nullptr, -1, -1, -1};
    ASSERT_EQ(timedemo_parse(static_cast<int>(argv.size()), argv.data(), &o), c.result);
    // Only a successful parse fills the options, so for 0 and -1 results the expected fields are
    // never compared.
    if (c.result != 1) return;
    ASSERT_NE(o.demo, nullptr);
    EXPECT_STREQ(o.demo, c.demo);
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    EXPECT_EQ(o.draw_path, c.path);
}

// The size and draw options may come before or after --timedemo, the size separator may be x or X,
// and without --size the view is 640x480. Every -1 case is refused: an unknown or missing draw
// value, --draw or --size without --timedemo, a missing or empty demo name, sizes with one or
// three parts, 200x100, an unknown option, and a bare file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimedemoArgs,
    ::testing::Values(ArgsCase{{}, 0, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "DATA\\DEMO1.DAT"}, 1, "DATA\\DEMO1.DAT", 640, 480},
                      ArgsCase{{"--size", "1280x960", "--timedemo", "d.dat"}, 1, "d.dat", 1280, 960},
                      ArgsCase{{"--timedemo", "d.dat", "--size", "3840X1080"}, 1, "d.dat", 3840, 1080},
                      ArgsCase{{"--timedemo", "d.dat", "--draw", "arrays"}, 1, "d.dat", 640, 480, GEN_DRAW_ARRAYS},
                      ArgsCase{{"--draw", "calls", "--timedemo", "d.dat"}, 1, "d.dat", 640, 480, GEN_DRAW_CALLS},
                      ArgsCase{{"--timedemo", "d.dat", "--draw", "fast"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--draw"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--draw", "grouped"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", ""}, -1, nullptr, 0, 0},
                      ArgsCase{{"--size", "640x480"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--size", "640"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--size", "640x480x32"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--size", "200x100"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--fast"}, -1, nullptr, 0, 0},
                      ArgsCase{{"DATA\\DEMO1.DAT"}, -1, nullptr, 0, 0}));

// Frame times in milliseconds, in any order, and the four values expected from them.
struct PercentileCase {
    std::vector<double> ms;
    timedemo_frame_times want;
};

class TimedemoPercentiles : public ::testing::TestWithParam<PercentileCase> {};

// Nearest rank over the sorted times: unordered input, a single frame, a
// long tail that only the high percentiles and the worst see, and no frames.
TEST_P(TimedemoPercentiles, NearestRank) {
    PercentileCase c = GetParam();
    // The times are passed as a pointer and a count; an empty vector gives a count of 0, for which
    // every result is expected to be 0.
    const timedemo_frame_times t = timedemo_percentiles(c.ms.data(), static_cast<long>(c.ms.size()));
    EXPECT_DOUBLE_EQ(t.p50, c.want.p50);
    EXPECT_DOUBLE_EQ(t.p95, c.want.p95);
    EXPECT_DOUBLE_EQ(t.p99, c.want.p99);
    EXPECT_DOUBLE_EQ(t.worst, c.want.worst);
}

// One hundred times in descending order: 94 of 10 ms, four of 20, one of 40 and one of 90. Sorted
// ascending, rank 50 is 10, rank 95 is 20, rank 99 is 40 and the worst is 90.
std::vector<double> hundred_with_tail() {
    std::vector<double> v;
    for (int i = 100; i >= 1; --i)
        v.push_back(i <= 94 ? 10.0 : i <= 98 ? 20.0 : i == 99 ? 40.0 : 90.0);
    return v;
}

// For 5, 1, 4, 2, 3, sorted to 1..5, the median is rank 3, giving 3, while ranks 95 and 99 both
// land on the last frame, giving 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimedemoPercentiles,
    ::testing::Values(PercentileCase{{5, 1, 4, 2, 3}, {3, 5, 5, 5}},
                      PercentileCase{{7.5}, {7.5, 7.5, 7.5, 7.5}},
                      PercentileCase{hundred_with_tail(), {10, 20, 40, 90}},
                      PercentileCase{{}, {0, 0, 0, 0}}));

} // namespace
