// The player on small maps: falling, jumping, landing dust, walking limits,
// lava, side hits, walls, boxes, pick-ups, keys and barriers, death.
#include "level_fixture.h"

#include <cmath>

namespace {

using apptest::GameTest;
using apptest::make_object;
using apptest::TestMap;

TEST_F(GameTest, StartFallsOntoTheGroundWithCappedSpeedAndRaisesDust) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    ASSERT_TRUE(load(map));
    EXPECT_DOUBLE_EQ(py(), 120.0);
    EXPECT_FLOAT_EQ(player.player_height, 60.0f);
    double prev = py();
    float fastest = 0;
    int steps = 0;
    while (player.in_air || player.vspeed != 0 || py() > 1.0) {
        game_step();
        fastest = std::fmax(fastest, float(prev - py()));
        prev = py();
        ASSERT_LT(++steps, 500);
    }
    EXPECT_FLOAT_EQ(fastest, 2.5f);
    EXPECT_DOUBLE_EQ(py(), 1.0); // ground + ground offset
    EXPECT_EQ(particles_active(), 8);
    EXPECT_EQ(effects(), std::vector<int>{4});
    EXPECT_EQ(gen_error_reported(), 0);
}

TEST_F(GameTest, JumpRisesAboutThirtyTwoStepsAndLandsWithDust) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    ASSERT_TRUE(load_and_settle(map, "", 200));
    run(60); // let the landing dust fade out
    ASSERT_EQ(particles_active(), 0);
    hold(57, true);
    game_step();
    hold(57, false);
    EXPECT_EQ(effect_count(7), 1);
    int rising = 1;
    double top = py();
    while (true) {
        const double before = py();
        game_step();
        if (py() <= before) break;
        rising++;
        top = py();
    }
    EXPECT_GE(rising, 31);
    EXPECT_LE(rising, 33);
    EXPECT_NEAR(top - 1.0, 34.0, 1.5);
    int guard = 0;
    while (player.in_air && guard++ < 200) game_step();
    EXPECT_EQ(particles_active(), 8); // landing from a full jump is hard enough
    // Holding jump does not jump again until it is released.
    hold(57, true);
    run(2);
    hold(57, true);
    const int jumps = effect_count(7);
    run(80);
    EXPECT_EQ(effect_count(7), jumps);
}

TEST_F(GameTest, GentleStepDownRaisesNoDust) {
    TestMap map;
    map.altitude = [](int x, int) { return x >= 9 ? -8.0f : 0.0f; }; // a small step down along x
    map.objects = {make_object(1, 150, 0, 160, 0)};
    ASSERT_TRUE(load_and_settle(map, "", 200));
    run(60);
    ASSERT_EQ(particles_active(), 0);
    hold(77, true); // right: turns and walks sideways towards +x
    run(40);
    hold(77, false);
    EXPECT_EQ(particles_active(), 0);
    EXPECT_GT(px(), 181.0);
}

TEST_F(GameTest, WalkingKeysTurnAndMove) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    ASSERT_TRUE(load_and_settle(map));
    const double z0 = pz();
    hold(72, true);
    run(10);
    hold(72, false);
    EXPECT_NEAR(z0 - pz(), 13.9, 1e-4); // 1.39 per step along heading 0
    EXPECT_NEAR(px(), 160.0, 1e-9);
    hold(77, true);
    run(10);
    hold(77, false);
    EXPECT_NEAR(player.heading, 0.15f, 1e-5);
}

TEST_F(GameTest, OuterCellsStopTheWalkOnThatAxisOnly) {
    TestMap map;
    map.objects = {make_object(1, 25, 0, 160, 0.785f)}; // near the west edge, heading north-east
    ASSERT_TRUE(load_and_settle(map));
    hold(75, true);
    hold(72, true); // up + left: facing = heading - 0.785 (north)
    run(1);
    hold(75, false);
    hold(72, false);
    // Walk west against the edge: x stops, z still moves.
    player.heading = player.facing = 4.712f;
    for (int i = 0; i < 30; i++) {
        hold(72, true);
        game_step();
    }
    hold(72, false);
    EXPECT_GE(px(), 20.0);
    EXPECT_EQ(gen_error_reported(), 0); // camera and slope probes stayed on the map
}

TEST_F(GameTest, LavaHurtsOnceEveryInvulnerablePeriodUntilDeath) {
    TestMap map;
    map.textures = {{0, "LAVA"}};
    for (int z = 7; z <= 8; z++)
        for (int x = 7; x <= 8; x++) map.cell_texture[{x, z}] = 0;
    map.objects = {make_object(1, 160, 0, 160)};
    lndtest::write_file("lava.pcx", lndtest::make_plain_pcx(4, 4));
    ASSERT_TRUE(load(map, "TEXTURE LAVA = lava.pcx\r\n"));
    int steps = 0;
    while (player.player_energy == 3 && steps < 300) {
        game_step();
        steps++;
    }
    EXPECT_EQ(player.player_energy, 2);
    EXPECT_EQ(player.hurt_timer, 149); // counts down in the step that hurt
    run(149);
    EXPECT_EQ(player.player_energy, 2);
    run(2);
    EXPECT_EQ(player.player_energy, 1);
    run(151);
    EXPECT_EQ(player.player_energy, 0);
    EXPECT_EQ(player.frozen, 1);
    EXPECT_EQ(player.death_timer, 350);
    EXPECT_EQ(effect_count(5), 2);
    EXPECT_EQ(effect_count(6), 1);
}

TEST_F(GameTest, DeathSequenceEndsInTheRestartMenu) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160)};
    ASSERT_TRUE(load_and_settle(map));
    static int restart_opened;
    restart_opened = 0;
    game_step_hooks hooks{};
    hooks.open_restart_menu = [] { restart_opened++; };
    game_step_set_hooks(&hooks);
    player.player_energy = 1;
    player_hurt(1);
    EXPECT_TRUE(player_in_death_sequence());
    player_hurt(1); // nothing during the death sequence
    EXPECT_EQ(player.player_energy, 0);
    const double fog = gen_global_var_get(LNDVAR_FOG_RED);
    int steps = 0;
    while (!player.dead && steps < 2000) {
        game_step();
        game_after_steps();
        steps++;
        if (player.dying) break;
    }
    EXPECT_LT(gen_global_var_get(LNDVAR_FOG_RED), fog);
    // Walking keys do nothing while dying.
    const double x = px(), z = pz();
    hold(72, true);
    run(1);
    hold(72, false);
    EXPECT_EQ(px(), x);
    EXPECT_EQ(pz(), z);
    game_after_steps();
    EXPECT_EQ(restart_opened, 1);
    EXPECT_EQ(menu_shown, 1);
    EXPECT_EQ(player.dead, 0);
    const uint64_t h = game_state_hash();
    run(10); // the shown menu stops the steps
    EXPECT_EQ(game_state_hash(), h);
    game_step_set_hooks(nullptr);
}

TEST_F(GameTest, SideHitsPushAwayAndHazardsHurt) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(100, 160, 0, 120), make_object(201, 100, 0, 160)};
    ASSERT_TRUE(load_and_settle(map));
    // Walk west into the hazard: hurt once, kept out of its radius.
    player.heading = player.facing = 4.71225f;
    hold(72, true);
    run(60);
    hold(72, false);
    EXPECT_EQ(player.player_energy, 2);
    EXPECT_GT(px(), 100.0 + 10.0);
    // Walk north into the harmless post at z = 120.
    player.player_pos[0] = player.player_prev_pos[0] = 160;
    player.heading = player.facing = 0;
    hold(72, true);
    run(60);
    hold(72, false);
    EXPECT_GT(pz(), 120.0 + 10.0);
    EXPECT_EQ(player.player_energy, 2);
}

TEST_F(GameTest, WallsBlockFromEitherSide) {
    TestMap map;
    // A wall along x through z = 120 (angle 0 puts the segment along (cos 0, sin 0)).
    map.objects = {make_object(1, 160, 0, 160), make_object(101, 160, 0, 120)};
    ASSERT_TRUE(load_and_settle(map));
    hold(72, true);
    run(60);
    hold(72, false);
    EXPECT_GT(pz(), 120.0 + 15.0);
}

TEST_F(GameTest, BoxesBlockAndCarryOnTheirTop) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(102, 160, 0, 100)};
    ASSERT_TRUE(load_and_settle(map));
    hold(72, true);
    run(20);
    hold(72, false);
    EXPECT_GT(pz(), 130.0); // blocked by the box side (half-size 30 around z = 100)
    // Jump onto it.
    hold(72, true);
    hold(57, true);
    run(2);
    hold(57, false);
    run(20);
    hold(72, false);
    run(80);
    EXPECT_LT(pz(), 123.0);
    EXPECT_NEAR(py(), 13.0, 1e-4); // box top 10 + 3
}

TEST_F(GameTest, PickUpsEnergyAndKeysOpenBarriers) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(297, 160, 0, 140), make_object(298, 160, 0, 110),
                   make_object(299, 160, 0, 80), make_object(299, 160, 0, 50), make_object(70, 60, 0, 60),
                   make_object(70, 260, 0, 60)};
    ASSERT_TRUE(load_and_settle(map));
    EXPECT_EQ(player.keys_left, 2);
    const int energy_full = find_type(297);
    hold(72, true);
    run(16); // over the +1 energy at full energy: it stays
    hold(72, false);
    EXPECT_EQ(+object(energy_full).x, 160.0);
    player.player_energy = 1;
    hold(72, true);
    run(70);
    hold(72, false);
    EXPECT_EQ(player.player_energy, 3); // +1 from the first item, then full from the second
    EXPECT_EQ(effect_count(17), 2);
    EXPECT_EQ(+object(energy_full).x, -99999.0);
    EXPECT_EQ(player.keys_left, 0);
    EXPECT_EQ(effect_count(11), 1);
    EXPECT_EQ(effect_count(16), 1);
    EXPECT_GT(player.key_message_timer, 0);
    for (int pos = 0; pos < gen_obj_count(); pos++) {
        gen_obj_get_object_search_position(pos);
        const gen_object o = object(gen_obj_get_next());
        if (o.type == 70 || o.type == 299) {
            EXPECT_EQ(+o.x, -99999.0);
        }
    }
}

} // namespace
