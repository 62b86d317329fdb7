// The program's arguments: the timedemo with its view size, the game without
// arguments, and arguments that cannot be used.
#include "app/timedemo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct ArgsCase {
    std::vector<const char*> args; // after the program's name
    int result;
    const char* demo;
    int width, height;
};

class TimedemoArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(TimedemoArgs, Parse) {
    const ArgsCase& c = GetParam();
    std::vector<const char*> argv{"kwendo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    timedemo_options o{nullptr, -1, -1};
    ASSERT_EQ(timedemo_parse(static_cast<int>(argv.size()), argv.data(), &o), c.result);
    if (c.result != 1) return;
    ASSERT_NE(o.demo, nullptr);
    EXPECT_STREQ(o.demo, c.demo);
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimedemoArgs,
    ::testing::Values(ArgsCase{{}, 0, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "DATA\\DEMO1.DAT"}, 1, "DATA\\DEMO1.DAT", 640, 480},
                      ArgsCase{{"--size", "1280x960", "--timedemo", "d.dat"}, 1, "d.dat", 1280, 960},
                      ArgsCase{{"--timedemo", "d.dat", "--size", "3840X1080"}, 1, "d.dat", 3840, 1080},
                      ArgsCase{{"--timedemo"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", ""}, -1, nullptr, 0, 0},
                      ArgsCase{{"--size", "640x480"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--size", "640"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--size", "640x480x32"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--size", "200x100"}, -1, nullptr, 0, 0},
                      ArgsCase{{"--timedemo", "d.dat", "--fast"}, -1, nullptr, 0, 0},
                      ArgsCase{{"DATA\\DEMO1.DAT"}, -1, nullptr, 0, 0}));

} // namespace
