// The tests' key feed (KWENDO_TEST_KEYS) with the built data, headless: a
// mission started from the Missions menu after the attract mode played a demo
// plays its win script step for step as kwendo-demo plays it, whatever the
// live generator and the keyboard hold; with the variable a demo played back
// keeps its own keys, and without it the keyboard plays.
#include "app/demo.h"
#include "app/demo_file.h"
#include "app/game.h"
#include "app/game_menus.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/key_feed.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/player.h"
#include "app/prefs.h"
#include "app/trace.h"
#include "input/gen_keyboard.h"
#include "temp_dir.h"
#include "test_command.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kGame = fs::path(KWENDO_BINARY_DIR) / "game";
const fs::path kDemo = fs::path(KWENDO_BINARY_DIR) / "bin/kwendo-demo";
const fs::path kScripts = fs::path(KWENDO_SOURCE_DIR) / "tools/content/missions/scripts";

// A record no win beats: the Enter High-Score menu stays closed and the
// mission steps on after its win, as in kwendo-demo.
const std::string kFastRecord = "[Mission 01]\r\nSteps=1\r\nName=Fast\r\nCharacter=0\r\n";

const int kAlertsOff = 0;
WT_IO_CONFIG g_io{};
uint32_t g_clock = 1000;
uint32_t test_clock() { return g_clock; }

std::string step_line(long step) {
    char line[64];
    std::snprintf(line, sizeof line, "step %ld hash %016" PRIx64 "\n", step, game_state_hash());
    return line;
}

// kwendo-demo's closing line.
std::string state_line(long steps) {
    char line[160];
    std::snprintf(line, sizeof line, "level %d steps %ld hash %016" PRIx64 " energy %d keys_left %d won %d dead %d\n",
                  current_level, steps, game_state_hash(), player.player_energy, player.keys_left,
                  player.level_done, player.dead);
    return line;
}

// The first line where two outputs differ, both versions; empty when equal.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int n = 1;; n++) {
        const bool ga = static_cast<bool>(std::getline(sa, la)), gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga && !gb) return "";
        if (ga != gb || la != lb)
            return "line " + std::to_string(n) + ": \"" + (ga ? la : "(end)") + "\" vs \"" + (gb ? lb : "(end)") + "\"";
    }
}

class KeyFeed : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kGame / "DATA") || !fs::exists(kDemo)) GTEST_SKIP() << "no built game data";
        for (const auto& e : fs::directory_iterator(kGame))
            if (e.path().filename() != "RESOURCE.DAT")
                fs::copy(e.path(), dir_.path() / e.path().filename(), fs::copy_options::recursive);
        std::ofstream("RECORDS.INI", std::ios::binary) << kFastRecord;
        wt_error_init(&kAlertsOff);
        wt_list_init(&kAlertsOff);
        wt_mem_init(&kAlertsOff);
        wt_string_init(&kAlertsOff);
        g_io.ini_file = "KWENDO.INI";
        ASSERT_EQ(wt_io_file_init(&g_io), 1);
        menu_set_clock(test_clock);
        font_.cell_width = font_.cell_height = 8;
        ASSERT_EQ(game_menus_load("DATA\\MENU_ENG.TXT", &font_, game_menu_command), 1);
        game_set_links(game_links{&font_, nullptr, "DATA\\TEXTS.TXT", "KWENDO.INI", actions_});
        game_init(nullptr);
        init_levels_information("data\\levels.ENG");
        started_ = true;
    }
    void TearDown() override {
        unsetenv("KWENDO_TEST_KEYS");
        key_feed_init();
        if (!started_) return;
        std::memset(gen_keyboard_vector, 0, 256);
        game_deinit();
        game_menus_free();
        game_set_links(game_links{});
        menu_set_clock(nullptr);
        wt_io_file_deinit();
    }
    static std::string kwendo_demo(const std::string& args) {
        int status = 0;
        const std::string out = kwtest::run("'" + kDemo.string() + "' " + args + " 2>&1", &status);
        EXPECT_EQ(status, 0) << args << "\n" << out;
        return out;
    }
    // What the program ran before a mission: the attract mode played some of
    // a demo of another level, and the live generator runs from the clock.
    static void attract_mode_before() {
        std::ofstream("walk.keys") << "400 up+left\n";
        kwendo_demo("record 2 walk.keys attract.dat");
        ASSERT_EQ(demo_load_and_start("attract.dat"), 1);
        for (int i = 0; i < 300; i++) game_step();
        level_end();
        game_random_seed(0xBEEF);
        for (int i = 0; i < 17; i++) game_random();
    }
    // The player picks mission 1 in the Missions menu and leaves its briefing
    // with a new press of the space bar, which stays down.
    static void start_mission_one(int gender) {
        pref_gender = gender;
        prefs().mission_level = 1;
        game_menu_command(12004, MENU_SELECT, 0);
        ASSERT_EQ(briefing_wait, 1);
        gen_keyboard_vector[57] = 0;
        game_frame();
        ASSERT_EQ(briefing_wait, 1);
        gen_keyboard_vector[57] = 1;
        game_frame();
        ASSERT_EQ(game_running, 1);
    }

    kwtest::TempDir dir_{"key-feed"};
    wt_font font_{};
    unsigned char actions_[8] = {};
    bool started_ = false;
};

TEST_F(KeyFeed, AMissionPlaysItsWinScriptStepForStepAsKwendoDemo) {
    const fs::path script = kScripts / "mission1_win.keys";
    setenv("KWENDO_TEST_KEYS", kScripts.c_str(), 1);
    ASSERT_EQ(key_feed_init(), 1);
    for (int gender : {0, 1}) {
        SCOPED_TRACE("gender " + std::to_string(gender));
        const std::string want =
            kwendo_demo("run 1 '" + script.string() + "' --trace 1 --gender " + std::to_string(gender));
        ASSERT_NE(want.find(" won 1 dead 0\n"), std::string::npos) << want;
        const long length = std::count(want.begin(), want.end(), '\n') - 2; // step 0 and the closing line

        attract_mode_before();
        start_mission_one(gender);
        std::string got = step_line(0);
        long won_at = 0;
        for (long step = 1; step <= length; step++) {
            // Keys held on the keyboard change nothing while the script plays;
            // after the win the player's own keys count again.
            gen_keyboard_vector[75] = player.level_done ? 0 : 0x80;
            gen_keyboard_vector[57] = player.level_done ? 0 : 1;
            if (step == 1 || step == length) {
                const trace_state s = trace_sample();
                EXPECT_EQ(s.feed, step == 1 ? 1 : 0) << step;
                EXPECT_NE(trace_format(0, "change", s, nullptr).find(step == 1 ? " feed=1" : " feed=0"),
                          std::string::npos);
            }
            game_step();
            if (player.level_done && won_at == 0) won_at = step;
            got += step_line(step);
        }
        got += state_line(length);
        EXPECT_EQ(first_difference(got, want), "");
        EXPECT_GT(won_at, 100);
        EXPECT_EQ(player.level_steps, won_at);
        level_end();
    }
}

TEST_F(KeyFeed, ADemoKeepsItsKeysAndWithoutTheVariableTheKeyboardPlays) {
    // With the variable, a demo played back is not fed: it ends as
    // kwendo-demo plays it.
    setenv("KWENDO_TEST_KEYS", kScripts.c_str(), 1);
    ASSERT_EQ(key_feed_init(), 1);
    std::ofstream("turn.keys") << "200 right\n150 up\n";
    kwendo_demo("record 1 turn.keys turn.dat");
    const std::string want = kwendo_demo("play turn.dat");
    ASSERT_EQ(demo_load_and_start("turn.dat"), 1);
    long steps = 0;
    while (game_running && steps < movement_count) {
        EXPECT_EQ(key_feed_playing(), 0);
        game_step();
        steps++;
    }
    EXPECT_EQ(state_line(steps), want);
    level_end();

    // Without it: no feed field in the trace, and the keys held move the
    // player.
    unsetenv("KWENDO_TEST_KEYS");
    ASSERT_EQ(key_feed_init(), 0);
    start_mission_one(0);
    EXPECT_EQ(trace_format(0, "change", trace_sample(), nullptr).find("feed="), std::string::npos);
    const double start[3] = {player.player_pos[0], player.player_pos[1], player.player_pos[2]};
    for (int i = 0; i < 100; i++) {
        gen_keyboard_vector[72] = 0x80;
        game_step();
    }
    gen_keyboard_vector[72] = 0;
    EXPECT_GT(std::abs(player.player_pos[0] - start[0]) + std::abs(player.player_pos[2] - start[2]), 50.0);
    level_end();
}

} // namespace
