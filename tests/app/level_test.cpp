// Level loading and ending, the level sequence, particles, and whole runs
// replayed from their recording with the same state at every step.
#include "level_fixture.h"

#include "app/demo_file.h"

#include <cmath>

namespace {

using apptest::GameTest;
using apptest::make_object;
using apptest::TestMap;

// The map holds two type-1 starts and a type-2 partner. The first start placed, at (100, 100) with
// angle 1.0, must become the player, and the duplicate is reported once. The second half sets
// pref_gender to 1 and removes the duplicate. It expects the figure types to swap: the start gets
// type 2 and the partner's object gets type 1.
TEST_F(GameTest, StartPositionsAndFigureTypes) {
    TestMap map;
    map.objects = {make_object(1, 100, 0, 100, 1.0), make_object(2, 200, 0, 200), make_object(1, 60, 0, 60)};
    ASSERT_TRUE(load(map));
    EXPECT_EQ(lndtest::count_reports("There's more than one player start position in the map!"), 1);
    // The unary plus gives EXPECT_EQ a plain value instead of a reference to a member of the
    // struct that object() returns.
    EXPECT_EQ(+object(player_start).x, 100.0);
    EXPECT_FLOAT_EQ(player.heading, 1.0f);
    EXPECT_EQ(partner_position[0], 200.0);
    EXPECT_EQ(+object(player_start).skill[0], PLAYER_OBJECT_MARK);
    EXPECT_EQ(+object(player_shadow).type, 5);
    EXPECT_EQ(gen_global_var_get(LNDVAR_TERRAIN_VISIBILITY), 1.0);
    EXPECT_EQ(in_game, 1);
    // level_end must clear in_game and remove every object, the player's figure and shadow
    // included.
    level_end();
    EXPECT_EQ(in_game, 0);
    EXPECT_EQ(gen_obj_count(), 0);

    pref_gender = 1;
    map.objects.pop_back();
    // Reports are cleared so that the second load is checked on its own.
    clear_reports();
    ASSERT_TRUE(load(map));
    EXPECT_EQ(+object(player_start).type, 2);
    EXPECT_EQ(+object(find_type(1)).x, 200.0); // the partner figure took type 1
    EXPECT_EQ(lndtest::reports(), std::vector<std::string>{});
}

// A level without a type-1 start is refused with exactly one report. It leaves no objects and does
// not enter the game.
TEST_F(GameTest, LevelsThatCannotRunAreRefused) {
    TestMap map;
    map.objects = {make_object(2, 200, 0, 200)};
    EXPECT_FALSE(load(map));
    EXPECT_EQ(lndtest::reports(), std::vector<std::string>{"There's no player start position in the map!"});
    EXPECT_EQ(in_game, 0);
    EXPECT_EQ(gen_obj_count(), 0);

    clear_reports();
    // Level 4 has only a name, level 5 only a definition file, and level 6 is absent. All three
    // must be reported as not defined.
    lndtest::write_file("levels.eng", "LEVEL 4\r\nNAME no files\r\nLEVEL 5\r\nAREA_DEF level.def\r\n");
    init_levels_information("levels.eng");
    for (int level : {4, 5, 6}) {
        current_level = level;
        start_level();
    }
    EXPECT_EQ(lndtest::reports(), (std::vector<std::string>{"start game:level 4 has not been defined",
                                                            "start game:level 5 has not been defined",
                                                            "start game:level 6 has not been defined"}));
    EXPECT_EQ(in_game, 0);
}

// A demo that cannot be played leaves the current level as it was: its level
// is outside the table, not defined, or its map cannot be played.
TEST_F(GameTest, ADemoThatCannotStartKeepsTheCurrentLevel) {
    TestMap map;
    map.objects = {make_object(2, 200, 0, 200)}; // no player start
    lndtest::write_file("level.def", "LNDVAR_MAP_WIDTH 16\r\nLNDVAR_MAP_HEIGHT 16\r\nLNDVAR_CELL_SIZE 20\r\n" +
                                         apptest::standard_types());
    lndtest::write_file("level.map", map.bytes());
    lndtest::write_file("levels.eng", "LEVEL 2\r\nAREA_DEF level.def\r\nAREA_MAP level.map\r\n");
    init_levels_information("levels.eng");
    // Level 45 is outside the table, 17 is not in the levels file, and 2 is defined but its map
    // has no player start. current_level is set to 5 before each try so that any change would
    // show.
    for (int level : {45, 17, 2}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(demo_file_write("demo.dat", level, 0, 0), 1);
        current_level = 5;
        EXPECT_EQ(demo_load_and_start("demo.dat"), 0);
        EXPECT_EQ(current_level, 5);
        EXPECT_EQ(demo_playback, 0);
        EXPECT_EQ(in_game, 0);
    }
}

TEST_F(GameTest, NextLevelStartsTheFollowingMissionThenReturnsToTheMenus) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(2, 160, 0, 150)};
    lndtest::write_file("level.def", "LNDVAR_MAP_WIDTH 16\r\nLNDVAR_MAP_HEIGHT 16\r\nLNDVAR_CELL_SIZE 20\r\n" +
                                         apptest::standard_types());
    lndtest::write_file("level.map", map.bytes());
    lndtest::write_file("levels.eng", "LEVEL 1\r\nAREA_DEF level.def\r\nAREA_MAP level.map\r\n"
                                      "LEVEL 2\r\nAREA_DEF level.def\r\nAREA_MAP level.map\r\n");
    init_levels_information("levels.eng");
    // The variable is static so that the captureless lambda below can reach it. It is reset to
    // zero because a static keeps its value between runs.
    static int writes;
    writes = 0;
    level_hooks hooks{};
    hooks.write_preferences = [] { writes++; };
    level_set_hooks(&hooks);
    // Winning level 1 must raise this to 2 and write the preferences exactly once.
    pref_last_available_mission = 1;
    current_level = 1;
    start_level();
    ASSERT_EQ(in_game, 1);
    EXPECT_EQ(briefing_wait, 1);
    run(10);
    // While briefing_wait is set, game_step does not advance game_steps.
    EXPECT_EQ(game_steps, 0); // the briefing holds the steps
    briefing_wait = 0;
    game_running = 1;
    // No keys are held. The partner stands 10 units from the start, and the level is expected to
    // end within 800 steps. game_after_steps follows each step, as between frames.
    for (int i = 0; i < 800 && current_level == 1; i++) {
        game_step();
        game_after_steps();
    }
    EXPECT_EQ(current_level, 2);
    EXPECT_EQ(pref_last_available_mission, 2);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(in_game, 1);
    briefing_wait = 0;
    game_running = 1;
    for (int i = 0; i < 800 && in_game; i++) {
        game_step();
        game_after_steps();
        // Level 2 is the last one defined. Key 57 is held only while a final message shows, to get
        // past it. Afterwards in_game is 0 and current_level reads 3.
        hold(57, player.final_message != 0);
    }
    EXPECT_EQ(in_game, 0);
    EXPECT_EQ(current_level, 3);
    // The hooks are removed so that later tests do not call this test's lambda.
    level_set_hooks(nullptr);
}

// Won one after the other, the missions of a levels file run in order and
// the closing messages follow the last one, whatever its number: the help
// level 29 and any level after a gap are never reached this way.
TEST_F(GameTest, ClosingMessagesFollowTheLastMissionWhateverItsNumber) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(2, 160, 0, 150)};
    lndtest::write_file("level.def", "LNDVAR_MAP_WIDTH 16\r\nLNDVAR_MAP_HEIGHT 16\r\nLNDVAR_CELL_SIZE 20\r\n" +
                                         apptest::standard_types());
    lndtest::write_file("level.map", map.bytes());
    const struct {
        std::vector<int> defined;
        int last; // the mission after which the game returns to the menus
    } cases[] = {
        {{1, 2, 3}, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 29}, 12},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28},
         28},
        {{1, 2, 3, 4, 5, 6, 7, 9, 10}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        std::string levels;
        for (int level : c.defined)
            levels += "LEVEL " + std::to_string(level) + "\r\nAREA_DEF level.def\r\nAREA_MAP level.map\r\n";
        lndtest::write_file("levels.eng", levels);
        init_levels_information("levels.eng");
        pref_last_available_mission = 1;
        current_level = 1;
        start_level();
        std::vector<int> played, closing;
        // The cap of 40 levels ends the loop if the sequence never stops.
        while (in_game && played.size() < 40) {
            const int level = current_level;
            played.push_back(level);
            briefing_wait = 0;
            game_running = 1;
            bool shown = false;
            // Each level is played until it ends or changes. Example with levels {1..7, 9, 10}:
            // level 8 is missing, so the closing message shows after 7, and 9 and 10 are never
            // played.
            for (int i = 0; i < 2000 && in_game && current_level == level; i++) {
                game_step();
                game_after_steps();
                shown = shown || player.final_message != 0;
                hold(57, player.final_message != 0);
            }
            hold(57, false);
            if (shown) closing.push_back(level);
        }
        std::vector<int> expected;
        for (int level = 1; level <= c.last; level++)
            expected.push_back(level);
        EXPECT_EQ(played, expected);
        EXPECT_EQ(closing, std::vector<int>{c.last});
        EXPECT_EQ(pref_last_available_mission, c.last);
        EXPECT_EQ(in_game, 0);
        // The table is freed before the next case reads a new levels file.
        free_levels_information();
    }
}

// The death sequence darkens the fog, the terrain and the objects through the
// engine variables; the next level loaded, the same one restarted or another,
// starts in the light its own definition file gives (the engine's defaults
// where it gives none).
TEST_F(GameTest, EveryLevelStartsInItsOwnLightAfterADeath) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    // Example: only terrain green (light index 1), objects blue (index 5) and fog red are set.
    // Every other value is expected to read 1.
    const std::string lit = "LNDVAR_TERRAIN_GREEN 0.5\r\nLNDVAR_OBJECTS_BLUE 0.25\r\nLNDVAR_FOG_RED 0.3\r\n";
    struct Case {
        const char* what;
        std::string def;
        double light[6]; // variables 50..55
        double fog[3];
    } cases[] = {
        {"its own light", lit, {1, 0.5, 1, 1, 1, 0.25}, {0.3, 1, 1}},
        {"the same again", lit, {1, 0.5, 1, 1, 1, 0.25}, {0.3, 1, 1}},
        {"a level that sets none", "", {1, 1, 1, 1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ending here closes the previous case's level, which was left darkened by its death. The
        // second case therefore restarts the same definition after a death.
        level_end();
        ASSERT_TRUE(load_and_settle(map, c.def));
        // The six light variables are read from LNDVAR_TERRAIN_RED onward: terrain red, green and
        // blue, then objects red, green and blue.
        for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(gen_global_var_get(LNDVAR_TERRAIN_RED + i), c.light[i]) << i;
        for (int i = 0; i < 3; i++) {
            EXPECT_DOUBLE_EQ(gen_global_var_get(LNDVAR_FOG_RED + i), c.fog[i]) << i;
            EXPECT_FLOAT_EQ(level_fog_colour[i], float(c.fog[i])) << i;
        }
        // Hurting the player by its whole energy starts the death. Within 2000 steps the player
        // must be dead and the colours must have fallen below 0.5.
        player_hurt(player.player_energy);
        for (int i = 0; i < 2000 && !player.dead; i++) game_step();
        ASSERT_EQ(player.dead, 1);
        EXPECT_LT(gen_global_var_get(LNDVAR_TERRAIN_RED), 0.5);
        EXPECT_LT(gen_global_var_get(LNDVAR_OBJECTS_RED), 0.5);
        EXPECT_LT(gen_global_var_get(LNDVAR_FOG_GREEN), 0.5);
    }
    EXPECT_EQ(lndtest::reports(), std::vector<std::string>{});
}

TEST_F(GameTest, ParticlesMoveFadeAndDropWhenTheTableIsFull) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    ASSERT_TRUE(load(map));
    particles_init();
    // This ring gives 8 particles. An object waits parked at x -9999 until its particle shows.
    particle_ring(15, 100, 5, 100, 5.0f, 0.06f, 1.0f, 0.0f);
    ASSERT_EQ(particles_active(), 8);
    const int first = particles[0].object;
    EXPECT_EQ(+object(first).x, -9999.0);
    particles_step();
    EXPECT_EQ(+object(first).x, -9999.0); // waits one step with delay 0
    particles_step();
    // After the second step the particle sits at z 94 (100 − 5 − 1). Its alpha has dropped by one
    // 0.06 step.
    EXPECT_FLOAT_EQ(float(object(first).z), 100 - 5 - 1);
    EXPECT_NEAR(object(first).alpha, 1 - 0.06, 1e-6);
    // Example: the alpha falls by 0.06 on each of 17 visible steps. After 16 it is 0.04 and the
    // particle is still live; after 17 it is −0.02 and every particle is dropped.
    for (int i = 0; i < 15; i++) particles_step();
    EXPECT_EQ(particles_active(), 8);
    particles_step();
    EXPECT_EQ(particles_active(), 0);
    // The 8 particle objects are freed along with their particles.
    EXPECT_EQ(gen_obj_count(), 2); // the player's figure and shadow

    // Four rings of 8 ask for 32 particles. The table holds 30, so two are dropped, and the object
    // count is 30 plus the figure and shadow.
    particle_ring(17, 0, 0, 0, 5, -0.02f, 0.6f, 0);
    for (int i = 0; i < 3; i++) particle_ring(16, 0, 0, 0, 5, -0.02f, 0.6f, 0);
    EXPECT_EQ(particles_active(), 30);
    EXPECT_EQ(gen_obj_count(), 32);
    int steps = 0;
    while (particles_active() > 0 && steps < 100) {
        particles_step();
        steps++;
    }
    EXPECT_NEAR(steps, 51, 1); // more opaque each step until alpha 2
    // After particles_reset, stepping must report once that the system is not initialised.
    // particles_init has to come first.
    particles_reset();
    particles_step();
    EXPECT_EQ(lndtest::count_reports("particles system not inited"), 1);
}

// A level with everything that draws random numbers or moves by itself.
TestMap busy_map() {
    TestMap map;
    // The ground is uneven, within ±14, so moving objects keep changing height.
    map.altitude = [](int x, int z) { return float(8 * std::sin(x * 0.7) + 6 * std::cos(z * 0.5)); };
    map.objects = {make_object(1, 160, 0, 160),  make_object(2, 160, 0, 40),    make_object(200, 100, 0, 120),
                   make_object(205, 220, 0, 200), make_object(210, 120, 0, 200), make_object(211, 200, 0, 120),
                   make_object(212, 80, 30, 80),  make_object(213, 160, 0, 20),  make_object(215, 0, 0, 0),
                   make_object(214, 240, 0, 240), make_object(299, 150, 0, 100), make_object(299, 180, 0, 60),
                   make_object(220, 60, 0, 200),  make_object(250, 250, 0, 60),  make_object(230, 40, 0, 280),
                   make_object(192, 40, 0, 280),  make_object(192, 140, 0, 280), make_object(192, 140, 0, 240)};
    return map;
}

// Keys of step i of the scripted run.
void script_keys(int i, unsigned char* vec) {
    // Each key follows the step index. For example, key 72 is released on steps 80–119, 200–239
    // and so on, and key 77 is held on steps 70–139 and 350–419.
    vec[72] = (i / 40) % 3 != 2;
    vec[77] = (i / 70) % 4 == 1;
    vec[75] = (i / 90) % 5 == 3;
    // Key 57 is held on the first 3 steps of every 50.
    vec[57] = i % 50 < 3;
}

TEST_F(GameTest, RecordingReplaysTheSameStateAtEveryStep) {
    // With this preference set, loading a level starts a recording.
    pref_demo_save_activated = 1;
    game_time = 0;
    ASSERT_TRUE(load(busy_map()));
    ASSERT_EQ(demo_recording, 1);
    std::vector<uint64_t> hashes;
    // The loop stops early if the recording ends. The assert below requires all 1500 steps to have
    // been recorded.
    for (int i = 0; i < 1500 && demo_recording; i++) {
        script_keys(i, gen_keyboard_vector);
        game_step();
        hashes.push_back(game_state_hash());
    }
    ASSERT_EQ(hashes.size(), 1500u);
    // The number of recorded steps and of random values drawn are kept, then handed to
    // demo_playback_start.
    const int steps = movement_step, values = rand_index;
    EXPECT_GT(values, 100);
    EXPECT_GT(effect_count(9), 0); // an animal noticed the player
    EXPECT_EQ(gen_error_reported(), 0);
    demo_recording = 0;
    level_end();
    // Ending the level must keep the recorded counts in the tables.
    EXPECT_EQ(movement_step, steps); // the recording stays in the tables
    // Engine variables outlive a level (a death fades the colours): start afresh.
    lnd_deinit();
    lnd_init();

    std::memset(gen_keyboard_vector, 0, 256);
    // A different seed shows that the playback does not depend on the generator's seed.
    game_random_seed(99999);
    game_time = 0;
    demo_draws_reset();
    game_steps_reset();
    demo_playback_start(steps, values);
    ASSERT_TRUE(load(busy_map()));
    for (size_t i = 0; i < hashes.size(); i++) {
        ASSERT_EQ(game_running, 1) << i;
        // The program's frames set the fog colour from the Sky preference
        // between steps; that is drawing, not the game's state.
        gen_global_var_set(LNDVAR_FOG_RED, 0.25);
        gen_global_var_set(LNDVAR_FOG_GREEN, 0.5);
        gen_global_var_set(LNDVAR_FOG_BLUE, 0.75);
        game_step();
        ASSERT_EQ(game_state_hash(), hashes[i]) << "step " << i;
    }
    EXPECT_EQ(game_running, 0); // over after its key steps
}

TEST_F(GameTest, RunsFromTheSameSeedAgree) {
    std::vector<uint64_t> first;
    // Both runs start from seed 5 with the same keys. Each step's hash in the second run must
    // equal the first run's. Between the runs, the engine is restarted to reset its variables.
    for (int run_number = 0; run_number < 2; run_number++) {
        game_random_seed(5);
        game_time = 0;
        demo_draws_reset();
        game_steps_reset();
        ASSERT_TRUE(load(busy_map()));
        for (int i = 0; i < 600; i++) {
            script_keys(i, gen_keyboard_vector);
            game_step();
            if (run_number == 0) first.push_back(game_state_hash());
            else ASSERT_EQ(game_state_hash(), first[i]) << i;
        }
        level_end();
        lnd_deinit();
        lnd_init();
    }
}

} // namespace

namespace {

// The device key table is read through the hook. Codes outside 0..255 read 0.
int g_device_keys[256];
int device_key(int dik) { return dik >= 0 && dik < 256 ? g_device_keys[dik] : 0; }

class OptionKeysTest : public GameTest {
  protected:
    // The keys are cleared before the hook is installed, and TearDown removes the hook before the
    // base teardown runs.
    void SetUp() override {
        GameTest::SetUp();
        std::memset(g_device_keys, 0, sizeof g_device_keys);
        demo_set_device_key_hook(device_key);
    }
    void TearDown() override {
        demo_set_device_key_hook(nullptr);
        GameTest::TearDown();
    }
};

TEST_F(OptionKeysTest, PauseSkyFogAndInvulnerability) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    ASSERT_TRUE(load_and_settle(map));
    g_device_keys[25] = 1; // P: one toggle per press
    run(5);
    EXPECT_EQ(paused, 1);
    // While paused, five steps with the key released must leave the state hash unchanged.
    const uint64_t h = game_state_hash();
    g_device_keys[25] = 0;
    run(5);
    EXPECT_EQ(game_state_hash(), h);
    g_device_keys[25] = 1;
    run(1);
    g_device_keys[25] = 0;
    EXPECT_EQ(paused, 0);

    const int sky = pref_sky;
    // After 31 held steps the preference is flipped, and one more step flips it back.
    g_device_keys[31] = 1; // S, held: toggles every 31 steps
    run(31);
    EXPECT_EQ(pref_sky, !sky);
    run(1);
    EXPECT_EQ(pref_sky, sky);
    g_device_keys[31] = 0;
    run(40);
    // The device keys alone do not switch invulnerability. It turns on only once Shift is held in
    // the keyboard vector.
    g_device_keys[157] = g_device_keys[23] = 1; // Control + I needs Shift in the keyboard vector
    run(1);
    EXPECT_EQ(player.invulnerable, 0);
    hold(GEN_KEYBOARD_SHIFT, true);
    run(1);
    EXPECT_EQ(player.invulnerable, 1);
    EXPECT_EQ(+object(player_start).red, 0.0f);
    player_hurt(1);
    EXPECT_EQ(player.player_energy, 3);
}

TEST_F(OptionKeysTest, NoPauseDuringPlayback) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    // During playback the pause key is ignored, and all 5 steps are counted.
    demo_playback_start(100, 0);
    ASSERT_TRUE(load(map));
    g_device_keys[25] = 1;
    run(5);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(game_steps, 5);
}

TEST_F(GameTest, StrafingLevelsKeepTheHeadingAndSendRollingObjects) {
    // SetUp leaves current_level at 0, so this LEVEL 0 entry applies to the loaded map.
    lndtest::write_file("levels.eng", "LEVEL 0\r\nLEVEL_TYPE 1\r\n");
    init_levels_information("levels.eng");
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160, 0.5)};
    ASSERT_TRUE(load_and_settle(map));
    int rolling = 0;
    // 30 enemies must be active with state -800. The heading is 0 even though the start's angle is
    // 0.5.
    for (int i = 0; i < ENEMIES_MAX; i++) rolling += enemies[i].active && enemies[i].state == -800;
    EXPECT_EQ(rolling, 30);
    EXPECT_EQ(player.heading, 0.0f);
    const double x = px(), z = pz();
    hold(75, true);
    run(10);
    hold(75, false);
    // Ten steps with key 75 held move x by −13.9 while z stays within 0.5.
    EXPECT_NEAR(px(), x - 13.9, 0.01);
    EXPECT_NEAR(pz(), z, 0.5); // each step turns by 0.015 before the heading returns to 0
    EXPECT_EQ(player.heading, 0.0f);
    hold(80, true); // down walks straight back
    run(10);
    hold(80, false);
    EXPECT_NEAR(pz(), z + 13.9, 0.5);
}

} // namespace

namespace {

TEST_F(GameTest, DataErrorsAreReportedAndTheStepGoesOn) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(296, 40, 0, 40), make_object(290, 60, 0, 40),
                   make_object(291, 80, 0, 40)};
    ASSERT_TRUE(load(map));
    // Type 291 sets skill 1 but no skill 7, so it is reported once at load.
    EXPECT_EQ(lndtest::count_reports("shadow not defined for object type 291"), 1);
    run(2);
    // The bad shape and movement are reported on each step, so two steps give two reports each.
    EXPECT_EQ(lndtest::count_reports("wrong object shape -> 7"), 2);
    EXPECT_EQ(lndtest::count_reports("wrong object movement type -> 77"), 2);
    // An object whose slot number is out of the table.
    const int n = find_type(290);
    gen_object o = object(n);
    // skill 7 is set to 120, and one step must report that enemy number once.
    o.skill[7] = 120;
    gen_obj_set(n, &o);
    run(1);
    EXPECT_EQ(lndtest::count_reports("wrong enemy number -> 120"), 1);

    level_end();
    clear_reports();
    map.objects = {make_object(1, 160, 0, 160)};
    // 121 type-214 objects stand on an 11×11 grid 25 units apart, from (20, 20) to (270, 270). The
    // load still succeeds, with the single report "Too many enemies".
    for (int i = 0; i < 121; i++) map.objects.push_back(make_object(214, 20 + i % 11 * 25, 0, 20 + i / 11 * 25));
    ASSERT_TRUE(load(map));
    EXPECT_EQ(lndtest::reports(), std::vector<std::string>{"Too many enemies"});
}

} // namespace
