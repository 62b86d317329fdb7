// Mission records with the built data, headless: a win of mission 1 that
// beats a planted slow record opens Enter High-Score, takes the name typed
// into the window and keeps the record in RECORDS.INI, then the celebration
// goes on; the same win played back as a demo enters no record.
#include "app/demo.h"
#include "app/demo_file.h"
#include "app/game.h"
#include "app/game_menus.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/player.h"
#include "app/prefs.h"
#include "app/records.h"
#include "engine/gen_mem.h"
#include "input/gen_keyboard.h"
#include "input/wt_inp.h"
#include "temp_dir.h"
#include "test_command.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kGame = fs::path(KWENDO_BINARY_DIR) / "game";
const fs::path kDemo = fs::path(KWENDO_BINARY_DIR) / "bin/kwendo-demo";
const fs::path kWinScript = fs::path(KWENDO_SOURCE_DIR) / "tools/content/missions/scripts/mission1_win.keys";

const std::string kPlanted = "[Records]\r\nLast_Name=Kwame\r\n[Mission 01]\r\nSteps=99999\r\nName=Slow\r\n"
                             "Character=0\r\n";

uint32_t g_clock = 1000;
uint32_t test_clock() { return g_clock; }

// The key bytes of a key script: lines "STEPS KEYS", KEYS "-" or names
// joined by '+'.
std::vector<uint8_t> script_keys(const fs::path& path) {
    const std::pair<const char*, uint8_t> names[] = {{"left", KEY_LEFT}, {"right", KEY_RIGHT}, {"up", KEY_UP},
                                                     {"down", KEY_DOWN}, {"jump", KEY_JUMP},   {"action", KEY_ACTION}};
    std::vector<uint8_t> keys;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        long steps = 0;
        std::string what;
        if (line.empty() || line[0] == '#' || !(words >> steps >> what)) continue;
        uint8_t bits = 0;
        for (const auto& [name, bit] : names)
            if (what.find(name) != std::string::npos) bits |= bit;
        keys.insert(keys.end(), static_cast<size_t>(steps), bits);
    }
    return keys;
}

void press(uint8_t bits) {
    const std::pair<uint8_t, int> codes[] = {{KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_UP, 72},
                                             {KEY_DOWN, 80}, {KEY_JUMP, 57},  {KEY_ACTION, 28}};
    for (const auto& [bit, code] : codes) gen_keyboard_vector[code] = (bits & bit) ? 0x80 : 0;
}

const int kAlertsOff = 0;
WT_IO_CONFIG g_io{};

class MissionRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kGame / "DATA") || !fs::exists(kDemo)) GTEST_SKIP() << "no built game data";
        for (const auto& e : fs::directory_iterator(kGame))
            if (e.path().filename() != "RESOURCE.DAT")
                fs::copy(e.path(), dir_.path() / e.path().filename(), fs::copy_options::recursive);
        write("RECORDS.INI", kPlanted);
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
        if (!started_) return;
        game_deinit();
        game_menus_free();
        game_set_links(game_links{});
        menu_set_clock(nullptr);
        wt_io_file_deinit();
    }
    static void write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
    static std::string read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    static bool menu_up(int n) { return game_current_menu() == n && game_menu(n)->shown; }
    // A frame with the action bytes given, a second after the last one.
    void frame_with(int action, unsigned char value) {
        actions_[action] = value;
        g_clock += 1000;
        game_frame();
        actions_[action] = 0;
    }

    kwtest::TempDir dir_{"records"};
    wt_font font_{};
    unsigned char actions_[8] = {};
    bool started_ = false;
};

TEST_F(MissionRecords, AWinBeatingTheRecordTakesTheTypedNameAndKeepsIt) {
    prefs().mission_level = 1;
    pref_gender = 1;
    game_menu_command(12004, MENU_SELECT, 0);
    gen_keyboard_vector[57] = 1; // the space bar leaves the briefing
    game_frame();
    ASSERT_EQ(game_running, 1);

    int steps = 0;
    for (uint8_t k : script_keys(kWinScript)) {
        press(k);
        game_step();
        steps++;
        if (player.level_done) break;
    }
    press(0);
    ASSERT_EQ(player.level_done, 1);
    EXPECT_EQ(player.level_steps, steps);
    EXPECT_TRUE(menu_up(6));
    EXPECT_EQ(std::string(name_entry_text()), "Kwame"); // the last name entered
    // The game waits on the menu: the celebration does not go on.
    const float delay = player.level_done_delay;
    game_step();
    EXPECT_EQ(player.level_done_delay, delay);

    // Characters come from the window: Backspace takes the default off,
    // WM_CHAR bytes are Windows-1252; the space bar types a blank, it does
    // not select.
    for (int i = 0; i < 5; i++) wt_inp_proc(0, WM_KEYDOWN, VK_BACK, 0);
    for (unsigned char c : std::string("Adjoa \xE9\x01")) wt_inp_proc(0, WM_CHAR, c, 1);
    frame_with(6, 0x80);
    EXPECT_EQ(std::string(name_entry_text()), "Adjoa \xE9");
    EXPECT_TRUE(menu_up(6));
    EXPECT_EQ(read("RECORDS.INI"), kPlanted);

    frame_with(7, 0x80); // Enter
    EXPECT_FALSE(menu_up(6));
    const std::string kept = read("RECORDS.INI");
    EXPECT_NE(kept.find("[Mission 01]\r\nSteps=" + std::to_string(steps) + "\r\nName=Adjoa \xE9\r\nCharacter=1\r\n"),
              std::string::npos)
        << kept;
    EXPECT_NE(kept.find("Last_Name=Adjoa \xE9\r\n"), std::string::npos) << kept;
    game_step();
    EXPECT_LT(player.level_done_delay, delay);

    // The High-Scores line of mission 1 shows the new record.
    char time[16], want[64], line[64];
    record_time_text(steps, time, sizeof time);
    std::snprintf(want, sizeof want, " 1. %7s %-12s Kofi", time, "Adjoa \xE9");
    record_line_text(1, line, sizeof line);
    EXPECT_EQ(std::string(line), want);
}

TEST_F(MissionRecords, ADemoPlaybackOfTheSameWinEntersNoRecord) {
    int status = 0;
    const std::string out = kwtest::run("'" + kDemo.string() + "' record 1 '" + kWinScript.string() + "' win.dat 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_EQ(demo_load_and_start("win.dat"), 1);
    for (int i = 0; i < 20000 && game_running; i++) game_step();
    EXPECT_EQ(player.level_done, 1);
    EXPECT_NE(game_current_menu(), 6);
    EXPECT_EQ(read("RECORDS.INI"), kPlanted);
    level_end();
}

} // namespace
