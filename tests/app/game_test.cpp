// The game flow without a display: the menu codes, the volumes and their
// slider, the Missions line's limits, the briefing wait and the level music,
// pause, death and restart, the next and the last level, menu input from the
// keys and the action bytes, a recording saved when a menu opens over the game.
#include "app/app_flags.h"
#include "app/demo_file.h"
#include "app/game.h"
#include "app/game_menus.h"
#include "app/prefs.h"
#include "level_fixture.h"
#include "music/s3m_build.h"
#include "sound/sound_fixture.h"
#include "sound/wt_snd.h"
#include "toolkit/toolkit_fixture.h"
#include "app/app_main.h"
#include "input/wt_controls.h"
#include "input/wt_inp.h"
#include "input/wt_play.h"
#include "platform/plat_input.h"
#include "platform/plat_window.h"

#include <cstring>
#include <filesystem>

namespace {

using apptest::make_object;
using apptest::TestMap;

// Every menu holds the same four selectable lines; the main menu's escape
// code shows and hides it.
std::string menu_file() {
    std::string t;
    for (int n = 0; n < GAME_MENU_COUNT; ++n) {
        t += std::string("[") + game_menu_section(n) +
             "]\r\nNbLines=4\r\nPosition=0,0,100,100\r\nSpace=0\r\nTimeout=100000\r\nDelay=0\r\nEscape=1\r\n";
        const int codes[] = {1002, 3001, 12004, 1005};
        for (int i = 1; i <= 4; ++i) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "Type_%02d=4\r\nValue_%02d=%d\r\nNotif_%02d=50\r\nFont_%02d=2\r\nAlign_%02d=4\r\n"
                          "Line_%02d=Music **********\r\n",
                          i, i, codes[i - 1], i, i, i, i);
            t += line;
        }
    }
    return t;
}

std::string song_image() {
    s3m::Module m;
    m.samples.push_back(s3m::loop_sample());
    m.patterns[0].push_back({0, 0, 0x40, 1, 48, 0, 0});
    std::vector<uint8_t> img = s3m::build(m);
    return std::string(img.begin(), img.end());
}

uint32_t g_clock = 1000;
uint32_t test_clock() { return g_clock; }

int g_p_held = 0;
int device_key(int dik) { return dik == 25 ? g_p_held : 0; }

std::vector<int>& effects() {
    static std::vector<int> list;
    return list;
}

// The toolkit keeps the alert switches and the file layer's configuration by
// address, and later suites of this program use them: they live as long as
// the program.
const int kAlertsOff = 0;
WT_IO_CONFIG g_io{};

class GameFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        kwtest::boxes().clear();
        wt_set_message_box_hook(kwtest::capture_box);
        wt_error_global_alerts = 0;
        wt_error_init(&kAlertsOff);
        wt_list_init(&kAlertsOff);
        wt_mem_init(&kAlertsOff);
        wt_string_init(&kAlertsOff);
        g_io.alerts = 0;
        g_io.ini_file = "user.ini";
        ASSERT_EQ(wt_io_file_init(&g_io), 1);
        lndtest::exits().clear();
        wt_set_runtime_exit(lndtest::record_exit);
        wt_clear_close_requests();
        app_flags_reset();
        menu_set_clock(test_clock);
        demo_set_device_key_hook(device_key);
        g_p_held = 0;

        setenv("SDL_AUDIODRIVER", "dummy", 1);
        snd.alerts = 0;
        snd.active_cell = &sound_active;
        snd.music_cell = &music_on;
        snd.effects_cell = &effects_on;
        snd.music_volume_cell = &music_volume;
        snd.effects_volume_cell = &effects_volume;
        snd.quality_cell = &quality;
        ASSERT_EQ(wt_snd_start(&snd), 1);

        kwtest::write_file("menus.txt", menu_file());
        kwtest::write_file("song.s3m", song_image());
        font.cell_width = font.cell_height = 8;
        ASSERT_EQ(game_menus_load("menus.txt", &font, game_menu_command), 1);
        game_set_links(game_links{&font, nullptr, "texts.txt", "user.ini", actions});
        kwtest::write_file("user.ini", "[Preferences]\r\nLast_Avaliable_Mission=3\r\n");
        // Two of the effects exist; the others stay empty slots.
        kwtest::write_file("snd/menuentr.wav", sndtest::wav_image({}));
        kwtest::write_file("snd/get_ener.wav", sndtest::wav_image({}));
        mem_before = wt_mem_total();
        game_init(nullptr);
        clear_reports(); // no engine font here
        set_play_effect_hook([](int n) { effects().push_back(n); });
        effects().clear();
        write_levels({1, 2, 3, 5});
    }
    void TearDown() override {
        EXPECT_EQ(lndtest::reports(), std::vector<std::string>{});
        game_deinit();
        EXPECT_EQ(wt_mem_total(), mem_before); // everything the game took is given back
        game_menus_free();
        wt_snd_stop();
        demo_set_device_key_hook(nullptr);
        menu_set_clock(nullptr);
        game_set_links(game_links{});
        wt_set_runtime_exit(nullptr);
        wt_io_file_deinit();
        wt_set_message_box_hook(nullptr);
    }

    // Levels on one small map; level 2 has music.
    void write_levels(const std::vector<int>& defined) {
        TestMap map;
        map.objects = {make_object(1, 160, 0, 160)};
        lndtest::write_file("level.def", "LNDVAR_MAP_WIDTH 16\r\nLNDVAR_MAP_HEIGHT 16\r\nLNDVAR_CELL_SIZE 20\r\n" +
                                             apptest::standard_types());
        lndtest::write_file("level.map", map.bytes());
        std::string text;
        for (int n : defined) {
            text += "LEVEL " + std::to_string(n) + "\r\nNAME Mission " + std::to_string(n) +
                    "\r\nAREA_DEF level.def\r\nAREA_MAP level.map\r\n";
            if (n == 2) text += "MUSIC song.s3m\r\n";
        }
        lndtest::write_file("levels.eng", text);
        free_levels_information();
        init_levels_information("levels.eng");
    }

    // Starts a mission from the Missions menu and leaves its briefing.
    void play(int level) {
        prefs().mission_level = level;
        game_menu_command(12004, MENU_SELECT, 2);
        ASSERT_EQ(in_game, 1);
        ASSERT_EQ(briefing_wait, 1);
        gen_keyboard_vector[57] = 1;
        game_frame();
        gen_keyboard_vector[57] = 0;
        ASSERT_EQ(game_running, 1);
    }
    // Frames with the steps between them, as the main loop runs them.
    void frames(int n, int steps = 1) {
        for (int i = 0; i < n; ++i) {
            game_frame();
            for (int s = 0; s < steps; ++s) game_step();
            game_after_steps();
            g_clock += 10;
        }
    }
    static void clear_reports() {
        std::remove("error.txt");
        gen_mem_reset_run();
        wt_clear_close_requests();
    }
    int shown() const { return game_menu(game_current_menu())->shown; }

    ptrdiff_t mem_before = 0;
    std::atomic<int> sound_active{1};
    int quality = 4;
    wt_snd_config snd{};
    kwtest::TempDir dir_{"game"};
    wt_font font{};
    unsigned char actions[8] = {};
};

TEST_F(GameFlow, MenuCodesOpenMenus) {
    struct Case {
        int code, gender, running;
        int menu, line, help; // line -1: not checked
    } cases[] = {
        {1001, 0, 0, 10, 2, 0}, // Characters with line Gender + 3 selected
        {1001, 1, 0, 10, 3, 0},
        {1001, 0, 1, 5, -1, 0}, // a running game offers to quit it
        {1002, 0, 0, 1, -1, 0},
        {1003, 0, 0, 4, -1, 0},
        {1004, 0, 0, 9, -1, 1},
        {1005, 0, 0, 2, -1, 0},
        {1006, 0, 0, 3, -1, 0},
        {12008, 0, 0, 10, -1, 0},
        {14003, 1, 0, 8, 3, 0},
        {14004, 0, 0, 8, 3, 0},
    };
    for (const Case& c : cases) {
        game_open_menu(6, 0);
        game_menu(10)->current = 0;
        game_menu(8)->current = 0;
        pref_gender = c.gender;
        game_running = c.running;
        help_shown = 0;
        game_menu_command(c.code, MENU_SELECT, 0);
        EXPECT_EQ(game_current_menu(), c.menu) << c.code;
        EXPECT_EQ(shown(), 1) << c.code;
        EXPECT_EQ(menu_shown, 1) << c.code;
        if (c.line >= 0) {
            EXPECT_EQ(game_menu(c.menu)->current, c.line) << c.code;
        }
        EXPECT_EQ(help_shown, c.help) << c.code;
    }
    game_running = 0;
    EXPECT_EQ(pref_gender, 1); // 14004

    // Every way back to the main menu clears the help page; other codes do nothing.
    for (int code : {2004, 3006, 4002, 5006, 6005, 7002, 13001, 14006}) {
        game_menu_command(1004, MENU_SELECT, 0);
        game_menu_command(code, MENU_SELECT, 0);
        EXPECT_EQ(game_current_menu(), 0) << code;
        EXPECT_EQ(shown(), 1) << code;
        EXPECT_EQ(help_shown, 0) << code;
    }
    game_menu_command(1002, MENU_SELECT, 0);
    for (int code : {999, 1000, 1007, 5000, 20000}) game_menu_command(code, MENU_SELECT, 0);
    EXPECT_EQ(game_current_menu(), 1);

    game_menu_command(4001, MENU_SELECT, 0);
    EXPECT_EQ(wt_close_requests(), 1);
}

TEST_F(GameFlow, SkyAndFogToggleAndReachTheMenuLines) {
    pref_sky = 1;
    pref_fog = 0;
    game_menu_command(2001, MENU_SELECT, 0);
    game_menu_command(2002, MENU_RIGHT, 0);
    EXPECT_EQ(pref_sky, 0);
    EXPECT_EQ(pref_fog, 1);
    EXPECT_EQ(game_menu_state().sky, 0);
    EXPECT_EQ(game_menu_state().fog, 1);
    game_deinit(); // writes the preferences
    int sky = -1, fog = -1;
    wt_io_get_int("Preferences", "Sky", &sky, "user.ini");
    wt_io_get_int("Preferences", "Fog", &fog, "user.ini");
    EXPECT_EQ(sky, 0);
    EXPECT_EQ(fog, 1);
    game_init(nullptr);
    clear_reports();
}

TEST_F(GameFlow, VolumesStepByTenWithinTheirRangeAndShowTheSlider) {
    struct Case {
        int code, start, event, want;
    } cases[] = {
        {3001, 65, MENU_RIGHT, 75}, {3001, 95, MENU_SELECT, 100}, {3001, 100, MENU_RIGHT, 100},
        {3001, 15, MENU_LEFT, 5},   {3001, 5, MENU_LEFT, 0},      {3002, 65, MENU_SELECT, 75},
        {3002, 0, MENU_LEFT, 0},    {3002, 0, MENU_RIGHT, 10},
    };
    for (const Case& c : cases) {
        if (c.code == 3001)
            wt_snd_music_volume(c.start);
        else
            wt_snd_effects_volume(c.start);
        game_menu_command(c.code, c.event, 1);
        EXPECT_EQ(c.code == 3001 ? music_volume : effects_volume, c.want) << c.code << " from " << c.start;
    }

    // Switched off: either direction switches it on again at its volume.
    for (int event : {MENU_LEFT, MENU_RIGHT}) {
        wt_snd_music_volume(60);
        wt_snd_toggle_music();
        ASSERT_EQ(music_volume, -2);
        game_menu_command(3001, event, 1);
        EXPECT_EQ(music_on, 1);
        EXPECT_EQ(music_volume, 60);
    }
    wt_snd_effects_volume(40);
    wt_snd_toggle_effects();
    game_menu_command(3002, MENU_LEFT, 1);
    EXPECT_EQ(effects_on, 1);
    EXPECT_EQ(effects_volume, 40);

    // The menu line shows the volume: 75 puts the marker at the 7th place.
    wt_snd_music_volume(65);
    game_menu_command(3001, MENU_RIGHT, 1);
    wt_menu_line* line = game_menu(2)->lines[1];
    game_menu_display(game_menu(2), line);
    EXPECT_STREQ(line->texts[0], "Music ------*---");
}

TEST_F(GameFlow, MissionLevelStaysWithinTheMissionsReached) {
    struct Case {
        int level, last, event, want;
    } cases[] = {
        {1, 3, MENU_LEFT, 1},  {2, 3, MENU_LEFT, 1},  {2, 3, MENU_RIGHT, 3},
        {3, 3, MENU_RIGHT, 3}, // above the last mission reached
        {3, 9, MENU_RIGHT, 3}, // level 4 is not defined
        {29, 29, MENU_RIGHT, 29},
    };
    for (const Case& c : cases) {
        prefs().mission_level = c.level;
        pref_last_available_mission = c.last;
        game_menu_command(12004, c.event, 2);
        EXPECT_EQ(prefs().mission_level, c.want) << c.level << " last " << c.last << " event " << c.event;
        EXPECT_EQ(in_game, 0);
    }
    prefs().mission_level = 2;
    game_menu_command(12004, MENU_RIGHT, 2);
    EXPECT_STREQ(game_menu_state().mission_name, "Mission 3");
}

TEST_F(GameFlow, BriefingWaitsForSpaceWhichStartsTheLevelMusic) {
    game_open_menu(8, 1);
    prefs().mission_level = 2;
    game_menu_command(12004, MENU_SELECT, 2);
    EXPECT_EQ(current_level, 2);
    EXPECT_EQ(briefing_wait, 1);
    EXPECT_EQ(game_current_menu(), 0);
    EXPECT_EQ(menu_shown, 0);
    frames(20, 3);
    EXPECT_EQ(game_steps, 0);
    EXPECT_EQ(music_loaded, 0);

    gen_keyboard_vector[57] = 1;
    frames(1); // the frame that leaves the briefing is followed by its steps
    EXPECT_EQ(briefing_wait, 0);
    EXPECT_EQ(game_running, 1);
    EXPECT_EQ(game_steps, 1);
    EXPECT_EQ(music_loaded, 1);
    EXPECT_NE(game_music_song(), nullptr);
    EXPECT_EQ(wt_snd_music_playing(), 1);

    // Leaving the level stops and frees its music.
    game_menu_command(7001, MENU_SELECT, 0);
    EXPECT_EQ(music_loaded, 0);
    EXPECT_EQ(game_music_song(), nullptr);
    EXPECT_EQ(wt_snd_music_playing(), 0);
}

TEST_F(GameFlow, LevelMusicWithTheMusicSwitchedOffIsLoadedButNotStarted) {
    music_on = 0;
    level_music_start("song.s3m");
    EXPECT_EQ(music_loaded, 1);
    EXPECT_EQ(wt_snd_music_playing(), 0);
    music_on = 1;
    level_music_start("song.s3m"); // the previous one is stopped first
    EXPECT_EQ(music_loaded, 1);
    EXPECT_EQ(wt_snd_music_playing(), 1);
    level_music_start("missing.s3m");
    EXPECT_EQ(music_loaded, 0);
    EXPECT_EQ(wt_snd_music_playing(), 0);
    level_music_start("");
    EXPECT_EQ(music_loaded, 0);
    level_music_stop(); // harmless with nothing loaded
    EXPECT_EQ(music_loaded, 0);
}

TEST_F(GameFlow, PTogglesPauseOncePerPress) {
    play(1);
    frames(3);
    const int64_t before = game_steps;
    g_p_held = 1;
    frames(10);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(game_steps, before);
    g_p_held = 0;
    frames(5);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(game_steps, before);
    g_p_held = 1;
    frames(3);
    g_p_held = 0;
    frames(4);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(game_steps, before + 7); // the step that resumes runs

    // No pause in demo playback.
    demo_playback = 1;
    g_p_held = 1;
    frames(3);
    EXPECT_EQ(paused, 0);
    g_p_held = 0;
    demo_playback = 0;
}

TEST_F(GameFlow, DeathOpensRestartWhichRestartsOrGoesBack) {
    play(2);
    auto die = [] {
        player.dying = 1;
        player.dying_delay = 0;
        player.dead = 1;
    };
    die();
    frames(1);
    EXPECT_EQ(game_current_menu(), 7);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(menu_shown, 1);
    const int64_t before = game_steps;
    frames(5);
    EXPECT_EQ(game_steps, before); // no steps under the Restart menu

    game_menu_command(11004, MENU_SELECT, 0);
    EXPECT_EQ(current_level, 2);
    EXPECT_EQ(in_game, 1);
    EXPECT_EQ(briefing_wait, 1);
    EXPECT_EQ(player.dying, 0);
    EXPECT_EQ(menu_shown, 0);
    EXPECT_EQ(music_loaded, 0); // restarted at the briefing: music again with space
    gen_keyboard_vector[57] = 1;
    frames(1);
    EXPECT_EQ(music_loaded, 1);

    die();
    frames(1);
    game_menu_command(7001, MENU_SELECT, 0);
    EXPECT_EQ(in_game, 0);
    EXPECT_EQ(game_current_menu(), 0);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(music_loaded, 0);
}

TEST_F(GameFlow, NextLevelRaisesTheLastMissionAndTheLastLevelGoesBack) {
    play(2);
    player.level_done = 1;
    player.level_done_delay = 0;
    frames(1);
    EXPECT_EQ(current_level, 3);
    EXPECT_EQ(in_game, 1);
    EXPECT_EQ(briefing_wait, 1);
    EXPECT_EQ(menu_shown, 0);
    EXPECT_EQ(game_current_menu(), 0);
    EXPECT_EQ(shown(), 0); // the menu agrees with the rules at once
    EXPECT_EQ(pref_last_available_mission, 3);

    // Level 3 is followed by nothing defined: back to the main menu.
    gen_keyboard_vector[57] = 1;
    frames(1);
    player.level_done = 1;
    player.level_done_delay = 0;
    frames(1);
    EXPECT_EQ(in_game, 0);
    EXPECT_EQ(game_current_menu(), 0);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(menu_shown, 1);

    // From level 1 on a game that had reached only 1, level 2 becomes available and is written.
    pref_last_available_mission = 1;
    play(1);
    player.level_done = 1;
    player.level_done_delay = 0;
    frames(1);
    EXPECT_EQ(current_level, 2);
    EXPECT_EQ(pref_last_available_mission, 2);
    int last = 0;
    EXPECT_GT(wt_io_get_int("Preferences", "Last_Avaliable_Mission", &last, "user.ini"), 0);
    EXPECT_EQ(last, 2);
}

TEST_F(GameFlow, MenuInputFromKeysAndActionBytes) {
    // Attract mode: any key shows the main menu.
    unsigned char* keys = wt_inp_keyboard();
    ASSERT_EQ(shown(), 0);
    keys[30] = 0x80;
    frames(1);
    keys[30] = 0;
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(effects(), std::vector<int>{3});

    // Down moves the selection; select sends the line's code (1002: Game Setup).
    effects().clear();
    game_menu(0)->current = 3;
    actions[1] = 0x80;
    frames(1);
    actions[1] = 0;
    EXPECT_EQ(game_menu(0)->current, 0);
    actions[6] = 0x80;
    frames(1);
    actions[6] = 0;
    EXPECT_EQ(game_current_menu(), 1);
    EXPECT_EQ((effects()), (std::vector<int>{2, 1}));

    // A running game: Escape shows the menu over it and the steps stop; a
    // key without Escape does not.
    play(1);
    effects().clear();
    keys[30] = 0x80;
    frames(1);
    keys[30] = 0;
    EXPECT_EQ(shown(), 0);
    const int64_t before = game_steps;
    keys[1] = 0x80;
    frames(1);
    keys[1] = 0;
    frames(3);
    EXPECT_EQ(game_current_menu(), 0);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(menu_shown, 1);
    EXPECT_EQ(game_steps, before);
    EXPECT_EQ(game_menu_state().game_running, 1);
}

TEST_F(GameFlow, SkyAndFogChooseTheFogColourOfEachFrame) {
    write_levels({1});
    lndtest::write_file("levels.eng", "LEVEL 1\r\nAREA_DEF level.def\r\nAREA_MAP level.map\r\n"
                                      "SOLID_RED 40\r\nSOLID_GREEN 90\r\nSOLID_BLUE 10\r\n");
    free_levels_information();
    init_levels_information("levels.eng");
    play(1);
    level_fog_colour[0] = 0.25f;
    level_fog_colour[1] = 0.5f;
    level_fog_colour[2] = 0.75f;
    const double dark = 0.125; // what the death sequence leaves
    struct Case {
        int sky, fog, dying, restart;
        double red; // the fog red after the frame
    } cases[] = {
        {1, 1, 0, 0, 0.25}, // the level's own fog colour
        {0, 0, 0, 0, 0.40}, // the level's solid colour, in percent
        {1, 0, 1, 0, dark}, // left alone while the player dies
        {0, 1, 1, 0, dark},
        {1, 1, 0, 1, dark}, // and under the Restart menu
    };
    for (const Case& c : cases) {
        pref_sky = c.sky;
        pref_fog = c.fog;
        player.dying = c.dying;
        game_open_menu(c.restart ? 7 : 0, c.restart);
        menu_shown = c.restart;
        gen_global_var_set(LNDVAR_FOG_RED, dark);
        game_frame();
        EXPECT_EQ(gen_is_enabled(1), c.sky);
        EXPECT_EQ(gen_is_enabled(2), c.fog);
        EXPECT_FLOAT_EQ(float(gen_global_var_get(LNDVAR_FOG_RED)), float(c.red))
            << "sky " << c.sky << " dying " << c.dying << " restart " << c.restart;
        if (!c.dying && !c.restart) {
            EXPECT_FLOAT_EQ(float(gen_global_var_get(LNDVAR_FOG_GREEN)), c.sky ? 0.5f : 0.9f);
        }
    }
    player.dying = 0;
}

// A levels file may give its solid colour as 0..255 components: whatever the
// numbers, the fog colour stays a colour the engine accepts.
TEST_F(GameFlow, SolidColourOutsideAHundredPercentIsClamped) {
    struct Case {
        int red, green, blue;
        double fog[3];
    } cases[] = {
        {110, 80, 50, {1.0, 0.80, 0.50}},
        {255, 255, 255, {1.0, 1.0, 1.0}},
        {-3, 100, 0, {0.0, 1.0, 0.0}},
    };
    pref_sky = 0;
    for (const Case& c : cases) {
        level_end();
        lndtest::write_file("levels.eng", "LEVEL 1\r\nAREA_DEF level.def\r\nAREA_MAP level.map\r\nSOLID_RED " +
                                              std::to_string(c.red) + "\r\nSOLID_GREEN " + std::to_string(c.green) +
                                              "\r\nSOLID_BLUE " + std::to_string(c.blue) + "\r\n");
        free_levels_information();
        init_levels_information("levels.eng");
        play(1);
        frames(2);
        for (int i = 0; i < 3; i++)
            EXPECT_FLOAT_EQ(float(gen_global_var_get(LNDVAR_FOG_RED + i)), float(c.fog[i]))
                << c.red << " " << c.green << " " << c.blue << " component " << i;
        EXPECT_EQ(lndtest::reports(), std::vector<std::string>{});
        clear_reports();
    }
}

TEST_F(GameFlow, ControlsFollowWhetherTheMenuIsShown) {
    wt_play_config config{0};
    ASSERT_EQ(wt_play_init(&config), 1);
    ASSERT_EQ(wt_play_add(actions), 1);
    struct Case {
        int shown, key, action5, action8;
    } cases[] = {
        {1, 28, 0, 1},  // Return selects in a menu
        {1, 23, 1, 0},  // I
        {1, 29, 0, 0},  // left Control does nothing there
        {1, 57, 0, 0},  // the space bar stays action 7
        {0, 29, 0, 1},  // in the game: left Control
        {0, 157, 1, 0}, // right Control
        {0, 28, 0, 0},
    };
    unsigned char* keys = wt_inp_keyboard();
    for (const Case& c : cases) {
        game_open_menu(0, c.shown);
        controls_for_menu();
        keys[c.key] = 0x80;
        wt_play_update();
        keys[c.key] = 0;
        EXPECT_EQ(actions[4] != 0, c.action5 != 0) << "key " << c.key << " shown " << c.shown;
        EXPECT_EQ(actions[7] != 0, c.action8 != 0) << "key " << c.key << " shown " << c.shown;
        EXPECT_EQ(actions[6] != 0, c.key == 57) << "key " << c.key << " shown " << c.shown;
    }
    wt_play_deinit();
}

// A pad SDL takes for a plugged-in game controller walks the menus as the
// main loop does: devices read, the player's actions, the keyboard vector,
// then the frame.
// Keys through the devices as the main loop reads them, once a frame: a key
// held across frames, taps let go before the frame that reads them.
class KeyedFlow : public GameFlow {
  protected:
    void SetUp() override {
        GameFlow::SetUp();
        plat_init(PLAT_HEADLESS);
        ASSERT_EQ(wt_inp_init(&inp), 1);
        ASSERT_EQ(wt_play_init(&play_config), 1);
        ASSERT_EQ(wt_play_add(actions), 1);
        wt_controls_reset();
        controls_for_menu();
    }
    void TearDown() override {
        for (int c = 0; c < 256; c++)
            plat_key_simulate_scan(c, 0);
        wt_play_deinit();
        wt_inp_deinit();
        plat_shutdown();
        GameFlow::TearDown();
    }
    void frame() {
        wt_inp_poll();
        wt_play_update();
        actions_to_keyboard(gen_keyboard_vector, actions, 1);
        frames(1);
    }
    void tap(int code) {
        plat_key_simulate_scan(code, 1);
        plat_key_simulate_scan(code, 0);
    }
    static constexpr int kReturn = 28, kSpace = 57;
    wt_inp_config inp{0, 0};
    wt_play_config play_config{0};
};

TEST_F(KeyedFlow, AReturnHeldAtTheAttractModeOpensTheMainMenuAndNothingMore) {
    frame();
    ASSERT_EQ(shown(), 0);
    plat_key_simulate_scan(kReturn, 1);
    for (int i = 0; i < 4; i++) {
        frame();
        g_clock += 200; // a slow frame rate: the menu's delay is long over
    }
    plat_key_simulate_scan(kReturn, 0);
    frame();
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(game_current_menu(), 0);
    EXPECT_EQ(effects(), std::vector<int>{3});
}

TEST_F(KeyedFlow, EveryTapCountsOnceEachOnTheScreenShownWhenItIsRead) {
    tap(kReturn);
    frame(); // shows the main menu
    ASSERT_EQ(shown(), 1);
    game_menu(0)->current = 0;
    // Two taps before one frame: the first chooses Game Setup (1002), the
    // second waits for the next frame and chooses on Game Setup's own line
    // (its last: Options, 1005).
    tap(kReturn);
    tap(kReturn);
    frame();
    EXPECT_EQ(game_current_menu(), 1);
    frame();
    EXPECT_EQ(game_current_menu(), 2);
    frame();
    EXPECT_EQ(game_current_menu(), 2);
    EXPECT_EQ(effects(), (std::vector<int>{3, 1, 1}));
}

TEST_F(KeyedFlow, APressTooSoonForTheMenuActsALittleLaterAndOnlyOnItsOwnScreen) {
    for (int n = 0; n < GAME_MENU_COUNT; n++) game_menu(n)->delay = 150;
    g_clock += 200;
    tap(kReturn);
    frame(); // shows the main menu
    ASSERT_EQ(shown(), 1);
    game_menu(0)->current = 0;
    g_clock += 200;
    tap(kReturn);
    frame(); // Game Setup opens: its delay starts
    ASSERT_EQ(game_current_menu(), 1);
    tap(kReturn);
    frame(); // 10 ms later: too soon for Game Setup, kept
    EXPECT_EQ(game_current_menu(), 1);
    g_clock += 200;
    frame(); // and taken: its last line, Options (1005)
    EXPECT_EQ(game_current_menu(), 2);

    // A jump in play is no press for the Restart menu that opens after it.
    play(1);
    frame();
    tap(kSpace);
    frame();
    player.dying = 1;
    player.dying_delay = 0;
    player.dead = 1;
    frame();
    ASSERT_EQ(game_current_menu(), 7);
    g_clock += 200;
    frame();
    EXPECT_EQ(game_current_menu(), 7);
    EXPECT_EQ(shown(), 1);
}

TEST_F(KeyedFlow, ReturnChoosesOnTheRestartMenuAndTheBriefingWaitsForANewSpace) {
    play(1);
    frame();
    player.dying = 1;
    player.dying_delay = 0;
    player.dead = 1;
    frame();
    ASSERT_EQ(game_current_menu(), 7);
    ASSERT_EQ(shown(), 1);
    // Return chooses the mission line (12004): the mission starts again.
    game_menu(7)->current = 2;
    prefs().mission_level = 1;
    tap(kReturn);
    frame();
    ASSERT_EQ(in_game, 1);
    EXPECT_EQ(briefing_wait, 1);

    // Back on the Restart menu, the space bar chooses it; still held, it does
    // not also begin the mission.
    player.dying = 1;
    player.dying_delay = 0;
    player.dead = 1;
    briefing_wait = 0;
    game_running = 1;
    frame();
    ASSERT_EQ(game_current_menu(), 7);
    game_menu(7)->current = 2;
    plat_key_simulate_scan(kSpace, 1);
    frame();
    ASSERT_EQ(briefing_wait, 1);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_EQ(briefing_wait, 1);
    plat_key_simulate_scan(kSpace, 0);
    frame();
    EXPECT_EQ(briefing_wait, 1);
    tap(kSpace); // a new press, let go before the frame reads it
    frame();
    EXPECT_EQ(briefing_wait, 0);
    EXPECT_EQ(game_running, 1);
}

TEST_F(GameFlow, APadMovesThroughTheMenusGoesBackAndStartsAMission) {
    plat_init(PLAT_HEADLESS);
    wt_inp_config inp{0, 0};
    wt_play_config play_config{0};
    ASSERT_EQ(wt_inp_init(&inp), 1);
    ASSERT_EQ(wt_play_init(&play_config), 1);
    ASSERT_EQ(wt_play_add(actions), 1);
    wt_controls_reset();
    controls_for_menu();
    const int pad = plat_pad_virtual_attach();
    if (pad < 0) {
        wt_play_deinit();
        wt_inp_deinit();
        plat_shutdown();
        GTEST_SKIP() << "no virtual pads in this SDL";
    }
    // One frame with `input` held (-1: nothing), then one with it released.
    auto press = [&](int input) {
        for (int held : {1, 0}) {
            if (input >= 0) plat_pad_virtual_input(pad, input, held);
            wt_inp_poll(); // as a frame does: once
            wt_play_update();
            actions_to_keyboard(gen_keyboard_vector, actions, 1);
            frames(1);
        }
    };
    press(-1);
    ASSERT_EQ(shown(), 0);
    press(PLAT_PAD_A); // attract mode: any button shows the main menu
    ASSERT_EQ(shown(), 1);
    ASSERT_EQ(game_current_menu(), 0);
    game_menu(0)->current = 0;

    // A chooses the first line (Game Setup); B goes back (the escape code).
    effects().clear();
    press(PLAT_PAD_A);
    EXPECT_EQ(game_current_menu(), 1);
    EXPECT_EQ(shown(), 1);
    press(PLAT_PAD_B);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(effects(), (std::vector<int>{1, 3}));
    game_open_menu(0, 1);
    controls_for_menu();
    game_menu(0)->current = 0;

    // The d-pad and the left stick move down to the mission line; A starts
    // the mission, and A, the jump button in play, leaves its briefing.
    press(PLAT_PAD_DPAD_DOWN);
    EXPECT_EQ(game_menu(0)->current, 1);
    press(PLAT_PAD_LEFT_DOWN);
    EXPECT_EQ(game_menu(0)->current, 2);
    press(PLAT_PAD_LEFT_UP);
    press(PLAT_PAD_DPAD_DOWN);
    ASSERT_EQ(game_menu(0)->current, 2);
    prefs().mission_level = 2;
    press(PLAT_PAD_A);
    ASSERT_EQ(in_game, 1);
    EXPECT_EQ(current_level, 2);
    EXPECT_EQ(briefing_wait, 1);
    press(PLAT_PAD_A);
    EXPECT_EQ(briefing_wait, 0);
    EXPECT_EQ(game_running, 1);

    plat_pad_virtual_detach(pad);
    wt_play_deinit();
    wt_inp_deinit();
    plat_shutdown();
}

TEST_F(GameFlow, MenuOverTheGameSavesTheRecording) {
    pref_demo_save_activated = 1;
    play(1);
    actions[0] = 0;
    gen_keyboard_vector[72] = 0x80;
    frames(30);
    ASSERT_EQ(demo_recording, 1);
    wt_inp_keyboard()[1] = 0x80;
    frames(1);
    wt_inp_keyboard()[1] = 0;
    frames(1); // the next frame's scene finds the menu shown
    EXPECT_EQ(demo_recording, 0);
    int level = 0, steps = 0, values = 0;
    char why[100] = "";
    ASSERT_EQ(demo_file_read("demo1.dat", &level, &steps, &values, why, sizeof why), 1) << why;
    EXPECT_EQ(level, 1);
    EXPECT_EQ(steps, 30);
}

TEST_F(GameFlow, CreditLinesAreCentredInEighteenCharacters) {
    struct Case {
        const char* line;
        const char* want;
        int faded;
    } cases[] = {
        {"KWENDO", "      KWENDO      ", 0},
        {"@MUSIC", "      MUSIC      ", 1}, // (18 - 5) / 2 blanks each side
        {"EIGHTEEN CHARACTER", "EIGHTEEN CHARACTER", 0},
        {"A LINE LONGER THAN EIGHTEEN", "A LINE LONGER THAN EIGHTEEN", 0},
        {"", "                  ", 0},
        {"@", "                  ", 1},
    };
    for (const Case& c : cases) {
        char out[64];
        int faded = -1;
        credit_line_text(c.line, out, sizeof out, &faded);
        EXPECT_STREQ(out, c.want) << c.line;
        EXPECT_EQ(faded, c.faded) << c.line;
    }
    char small[8];
    credit_line_text("KWENDO", small, sizeof small, nullptr);
    EXPECT_STREQ(small, "      K");
}

} // namespace
