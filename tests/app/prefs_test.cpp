// Preferences: defaults from the display flags, the round trip through the
// settings file, the demo switch always off, clamped indices.
#include "app/app_fixture.h"
#include "app/prefs.h"

namespace {

using Preferences = AppDir;

// With no settings file the values come from the defaults: display flags 9 turn sky and fog on and
// flags 7 turn both off, while the mission level starts at 1, the last available level at 3, and
// gender and the demo switch at 0.
TEST_F(Preferences, DefaultsFollowTheDisplayFlags) {
    preferences_read("none.ini", 8 | 1);
    EXPECT_EQ(prefs().sky, 1);
    EXPECT_EQ(prefs().fog, 1);
    EXPECT_EQ(prefs().mission_level, 1);
    EXPECT_EQ(prefs().last_available, 3);
    EXPECT_EQ(prefs().gender, 0);
    EXPECT_EQ(prefs().demo_save, 0);
    preferences_read("none.ini", 7);
    EXPECT_EQ(prefs().sky, 0);
    EXPECT_EQ(prefs().fog, 0);
}

TEST_F(Preferences, RoundTripKeepsEveryValueButTheDemoSwitch) {
    write("user.ini", "[Display]\r\nFlags=8\r\n");
    // The aggregate's order, as the checks below read it back, is sky, fog, mission level, last
    // available, gender, demo switch; the demo switch is set here so that the read below shows it
    // dropped.
    prefs() = preferences{0, 1, 12, 17, 1, 1};
    ASSERT_EQ(preferences_write("user.ini"), 1);
    // Reset first, so every value checked next can only have come from the file.
    prefs() = preferences{};
    preferences_read("user.ini", 8);
    EXPECT_EQ(prefs().sky, 0);
    EXPECT_EQ(prefs().fog, 1);
    EXPECT_EQ(prefs().mission_level, 12);
    EXPECT_EQ(prefs().last_available, 17);
    EXPECT_EQ(prefs().gender, 1);
    EXPECT_EQ(prefs().demo_save, 0);
    const std::string text = read("user.ini");
    // The write leaves the existing Display section in place; the demo switch is still written as
    // 1, after Sky=, even though reading ignores it.
    EXPECT_NE(text.find("[Display]\r\nFlags=8\r\n"), std::string::npos);
    EXPECT_LT(text.find("Sky="), text.find("Demo_Save_Activated=1"));
}

TEST_F(Preferences, OutOfRangeValuesAreClamped) {
    struct Case {
        const char* level;
        const char* gender;
        int want_level, want_gender;
    } cases[] = {{"0", "-1", 1, 0}, {"-7", "2", 1, 1}, {"30", "99999", 29, 1}, {"29", "1", 29, 1}};
    for (const Case& c : cases) {
        write("user.ini", std::string("[Preferences]\r\nMission Level=") + c.level +
                              "\r\nGender=" + c.gender + "\r\n");
        preferences_read("user.ini", 0);
        EXPECT_EQ(prefs().mission_level, c.want_level) << c.level;
        EXPECT_EQ(prefs().gender, c.want_gender) << c.gender;
    }
}

} // namespace
