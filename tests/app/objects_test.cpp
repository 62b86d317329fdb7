// Object behaviours on small maps: the partner and the win, wanderers,
// strikers, knockers, platforms, path followers, bouncers, launchers and
// launched objects, shadows, and the faults mended in them.
#include "level_fixture.h"

#include <cmath>

namespace {

using apptest::GameTest;
using apptest::make_object;
using apptest::TestMap;

// Distance in the ground plane; height (y) is ignored.
double distance(const gen_object& o, double x, double z) { return std::hypot(o.x - x, o.z - z); }

// Cosine between an object's heading and the direction to a point.
double facing_cosine(const gen_object& o, double x, double z) {
    const double dx = x - o.x, dz = z - o.z, d = std::hypot(dx, dz);
    // A heading of angle_y faces (sin, -cos) in x and z. Its dot product with the direction to the
    // point, divided by the distance, is the cosine. For example, at angle 0 a point at smaller z
    // gives 1.
    return (std::sin(o.angle_y) * dx - std::cos(o.angle_y) * dz) / d;
}

TEST_F(GameTest, PartnerWinsTheLevelAndTheCelebrationReturnsToTheMenus) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(2, 160, 0, 100), make_object(200, 60, 0, 260),
                   make_object(70, 260, 0, 60)};
    ASSERT_TRUE(load_and_settle(map));
    const int partner = find_type(2);
    EXPECT_GT(facing_cosine(object(partner), px(), pz()), 0.999); // the partner faces the player
    // Holding input 72 for 60 steps walks the player to the partner at z 100. This map holds no
    // type 299 object, so nothing is left to collect and the level is won.
    hold(72, true);
    run(60);
    hold(72, false);
    ASSERT_EQ(player.level_done, 1);
    EXPECT_EQ(effect_count(15), 1);
    EXPECT_EQ(find_type(200), -1); // every object of type 200 or more is gone
    EXPECT_EQ(+object(find_type(70)).x, -99999.0);
    EXPECT_EQ(player.frozen, 1);
    // Static, so the capture-less lambda below can count into it. It is zeroed here because it
    // outlives a single test run.
    static int menus;
    menus = 0;
    level_hooks hooks{};
    hooks.open_main_menu = [] { menus++; };
    level_set_hooks(&hooks);
    int steps = 0;
    // Steps the celebration until final_message is set, capped at 1000 steps. More than 450 steps
    // shows it runs on for a while.
    while (!player.final_message && steps++ < 1000) {
        game_step();
        game_after_steps();
    }
    EXPECT_GT(steps, 450);
    EXPECT_GT(particles_active(), 0);
    run(100); // waits at the closing messages until jump
    game_after_steps();
    EXPECT_EQ(in_game, 1);
    hold(57, true);
    run(2);
    game_after_steps();
    EXPECT_EQ(in_game, 0);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(menu_shown, 1);
    // Cleared because the hooks point at a local that ends with this test.
    level_set_hooks(nullptr);
}

TEST_F(GameTest, PartnerWaitsForTheKeysAndForTheSameHeight) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(2, 160, 0, 100), make_object(299, 40, 0, 40)};
    ASSERT_TRUE(load_and_settle(map));
    hold(72, true);
    run(40); // next to the partner
    hold(72, false);
    EXPECT_EQ(player.level_done, 0);
    // The type 299 object leaves one key outstanding, so reaching the partner does not win.
    EXPECT_EQ(player.keys_left, 1);
    player.keys_left = 0;
    player.player_pos[1] += 5; // hovering above the partner's height: stopped, no win
    player.vspeed = 0;
    game_step();
    EXPECT_EQ(player.level_done, 0);
    // Once the player settles back to the partner's height, the win follows.
    run(100);
    EXPECT_EQ(player.level_done, 1);
}

TEST_F(GameTest, PartnerKeepsItsShadowWhenTheFiguresAreSwapped) {
    pref_gender = 1;
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(2, 160, 0, 100), make_object(214, 60, 0, 60)};
    ASSERT_TRUE(load_and_settle(map));
    EXPECT_EQ(+object(player_start).type, 2);
    const int partner = find_type(1);
    ASSERT_GE(partner, 0);
    // skill[7] holds the object's slot in enemies, as the other tests read it.
    int slot = int(object(partner).skill[7]);
    const int shadow = enemies[slot].shadow;
    ASSERT_GE(shadow, 0);
    // Winning must leave the partner's shadow in use with type 5 and still linked to its slot.
    level_won();
    EXPECT_EQ(enemies[slot].shadow, shadow);
    EXPECT_EQ(+object(shadow).in_use, 1);
    EXPECT_EQ(+object(shadow).type, 5);
    // The spinner's shadow went; the partner's shadow number is not reused by a new object.
    particle p{};
    p.fade = 0.5f;
    particle_emit(18, &p);
    // The particle's new object must not take the partner's shadow's number.
    EXPECT_NE(particles[0].object, shadow);
}

TEST_F(GameTest, WanderersReachTheirTargetsAroundHome) {
    TestMap map;
    map.objects = {make_object(1, 40, 0, 40), make_object(205, 200, 0, 200)};
    ASSERT_TRUE(load(map));
    const int n = find_type(205);
    const int slot = int(object(n).skill[7]);
    int reached = 0;
    double farthest = 0;
    // Over 3000 steps, each change of state from 0 to -1 counts as a target reached. At least 10
    // are needed, and the wanderer must never get 50 or more from its home at (200, 200).
    for (int i = 0; i < 3000; i++) {
        const int before = enemies[slot].state;
        game_step();
        if (before == 0 && enemies[slot].state == -1) reached++;
        farthest = std::fmax(farthest, distance(object(n), 200, 200));
    }
    EXPECT_GE(reached, 10);
    EXPECT_LT(farthest, 50.0);
    EXPECT_EQ(gen_error_reported(), 0);
}

TEST_F(GameTest, WanderersChaseAPlayerNearTheirHome) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(200, 160, 0, 220)};
    ASSERT_TRUE(load_and_settle(map, "", 1));
    const int n = find_type(200);
    run(80);
    // The wanderer starts 60 units from the player and must close to under 40 within 80 steps.
    EXPECT_LT(distance(object(n), px(), pz()), 40.0);
    EXPECT_EQ(effect_count(9), 1); // called once on noticing the player
}

TEST_F(GameTest, StrikersFaceAndStrikeAPlayerInReach) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(210, 130, 0, 150)};
    ASSERT_TRUE(load_and_settle(map, "", 300));
    const int n = find_type(210);
    EXPECT_GT(facing_cosine(object(n), px(), pz()), 0.999);
    EXPECT_GE(effect_count(13), 1);
    // The striker, about 32 units away, must face the player, play effect 13 and cost energy.
    EXPECT_LT(player.player_energy, 3);
}

TEST_F(GameTest, KnockersPushThePlayerAway) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(211, 160, 0, 120)};
    ASSERT_TRUE(load_and_settle(map));
    hold(72, true);
    int steps = 0;
    while (effect_count(14) == 0 && steps++ < 100) game_step();
    hold(72, false);
    ASSERT_EQ(effect_count(14), 1);
    EXPECT_EQ(player.player_energy, 2);
    run(40);
    // The player walked toward smaller z and is thrown back past z 170 while x stays near 160.
    EXPECT_GT(pz() - 120, 50.0); // about 56 units away from the knocker
    EXPECT_NEAR(px(), 160.0, 1.0);
}

TEST_F(GameTest, SinkingPlatformSinksUnderThePlayerOnly) {
    TestMap map;
    // Ground at -40 everywhere leaves the platform room to sink below its start of -10.
    map.altitude = [](int, int) { return -40.0f; };
    map.objects = {make_object(1, 160, 0, 160), make_object(113, 160, -10, 160)};
    ASSERT_TRUE(load_and_settle(map, "", 150));
    const int n = find_type(113);
    EXPECT_LT(+object(n).y, -10.0);
    // The player stands 13.5 above the platform's y, the same offset as on the static cylinder
    // below.
    EXPECT_NEAR(py(), object(n).y + 10 + 3.5, 0.21);
    // Jump off: the platform stops sinking.
    hold(57, true);
    hold(72, true);
    run(3);
    hold(57, false);
    run(60);
    hold(72, false);
    const double y = object(n).y;
    run(50);
    // After the player leaves, the platform keeps its height over 50 steps.
    EXPECT_EQ(+object(n).y, y);
}

TEST_F(GameTest, StaticObjectsNameNoPlatformSlot) {
    // Slots 0..2 are spinners, slot 3 a sinking platform; the static low cylinder
    // carries skill 7 = 3 as its shadow type and must not make slot 3 sink.
    TestMap map;
    map.objects = {make_object(1, 160, 0, 160), make_object(214, 40, 0, 40), make_object(214, 60, 0, 40),
                   make_object(214, 80, 0, 40), make_object(113, 260, 0, 260), make_object(103, 160, 0, 160)};
    ASSERT_TRUE(load_and_settle(map, "", 150));
    const int platform = find_type(113);
    ASSERT_EQ(int(object(platform).skill[7]), 3);
    EXPECT_NEAR(py(), 13.5, 1e-4); // standing on the static cylinder
    // The player stands on an object whose skill 7 equals the platform's slot, yet the platform
    // stays at 0.
    EXPECT_EQ(+object(platform).y, 0.0);
}

TEST_F(GameTest, PathPlatformCarriesThePlayerAlongItsOwnWaypoints) {
    TestMap map;
    map.objects = {make_object(1, 100, 0, 100),   make_object(120, 100, 0, 100), make_object(190, 100, 0, 100),
                   make_object(190, 200, 0, 100), make_object(191, 20, 0, 60),   make_object(120, 60, 0, 250),
                   make_object(191, 60, 0, 250),  make_object(191, 160, 0, 250)};
    ASSERT_TRUE(load_and_settle(map, "", 150));
    int first = -1, second = -1;
    for (int i = 0; i < ENEMIES_MAX; i++) {
        if (!enemies[i].active || enemies[i].path_length == 0) continue;
        (first < 0 ? first : second) = i;
    }
    ASSERT_GE(second, 0);
    // Each path keeps to the waypoint type it started with.
    EXPECT_EQ(enemies[first].path_length, 2);
    EXPECT_EQ(enemies[second].path_length, 2);
    EXPECT_EQ(enemies[first].path[1].x, 200.0f);
    // The 190 path reaches x 200 and the 191 path reaches x 160. The 191 waypoint at (20, 60)
    // joins neither.
    EXPECT_EQ(enemies[second].path[1].x, 160.0f);
    const int platform = enemies[first].object;
    // Put the player on the moving platform and let it land there.
    player.player_pos[0] = player.player_prev_pos[0] = object(platform).x + 5;
    player.player_pos[2] = player.player_prev_pos[1] = object(platform).z;
    player.player_pos[1] = object(platform).y + 10 + 4;
    player.vspeed = 0;
    run(3);
    // platform_object holds the enemy slot, not the object number.
    ASSERT_EQ(player.platform_object, first);
    const double dx = px() - object(platform).x, dz = pz() - object(platform).z;
    run(60);
    EXPECT_NEAR(px() - object(platform).x, dx, 1e-6);
    // The player's offset from the platform stays within 1e-6 over 60 steps, so it is carried
    // exactly.
    EXPECT_NEAR(pz() - object(platform).z, dz, 1e-6);
    EXPECT_GT(+object(platform).x, 130.0);
    EXPECT_EQ(+object(find_type(190)).x, -999999.0); // waypoints leave the world
}

TEST_F(GameTest, PathFaults) {
    TestMap map;
    map.objects = {make_object(1, 100, 0, 100), make_object(120, 200, 0, 200)};
    for (int i = 0; i < 22; i++) map.objects.push_back(make_object(190, 20 + 10 * i, 0, 40));
    map.objects.push_back(make_object(120, 30, 0, 40));
    ASSERT_TRUE(load(map));
    // The follower at (200, 200) has no waypoint under it, so step 0 is not found. The one at (30,
    // 40) sits on the second waypoint and finds a path that runs over the limit.
    EXPECT_EQ(lndtest::count_reports("Cant find the step number 0 for object type 120 in position x:200.000000 "
                                     "y:0.000000 z:200.000000"),
              1);
    EXPECT_EQ(lndtest::count_reports("too many enemy movement steps -> 21"), 1);
    const int lonely = int(object(0 + 1).skill[7]);
    EXPECT_EQ(enemies[lonely].path_length, 0);
    run(50); // a follower with no path stays put
    // Object 1 is that pathless follower; it stays at x 200.
    EXPECT_EQ(+object(1).x, 200.0);
}

TEST_F(GameTest, BouncersReachTheSameHeightEveryBounce) {
    TestMap map;
    map.objects = {make_object(1, 40, 0, 40), make_object(212, 200, 40, 200)};
    ASSERT_TRUE(load(map));
    const int n = find_type(212);
    std::vector<double> tops;
    double prev = object(n).y, top = prev;
    bool rising = false;
    for (int i = 0; i < 3000 && tops.size() < 4; i++) {
        game_step();
        const double y = object(n).y;
        if (y > prev) rising = true;
        // A fall right after a rise makes the previous height a top.
        if (rising && y < prev) {
            tops.push_back(prev);
            rising = false;
        }
        top = std::fmax(top, y);
        prev = y;
    }
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_NEAR(tops[3], tops[1], 0.1);
    // The second and fourth tops agree within 0.1, near the drop height of 40.
    EXPECT_NEAR(tops[1], 40.0, 3.0);
}

TEST_F(GameTest, LauncherWithoutDelayRangeThrowsRollingObjects) {
    TestMap map;
    map.objects = {make_object(1, 160, 0, 200), make_object(213, 160, 0, 40), make_object(215, 9999, 9999, 9999)};
    ASSERT_TRUE(load(map));
    const int thrown = find_type(215);
    const int slot = int(object(thrown).skill[7]);
    run(3);
    EXPECT_NE(enemies[slot].state, -800);
    bool rolled = false;
    // Runs until the thrown object's slot reaches state -800, at most 300 steps, noting whether
    // launch_phase was ever 0.
    for (int i = 0; i < 300 && enemies[slot].state != -800; i++) {
        game_step();

        rolled = rolled || enemies[slot].launch_phase == 0;
    }
    EXPECT_TRUE(rolled);
    EXPECT_EQ(enemies[slot].state, -800);
    EXPECT_EQ(gen_error_reported(), 0);
}

TEST_F(GameTest, HeightQueriesStayOnTheMap) {
    // Camera 70 behind at the south edge, wanderer homes and targets at a corner.
    TestMap map;
    map.objects = {make_object(1, 160, 0, 295), make_object(205, 2, 0, 2), make_object(212, 318, 40, 318)};
    ASSERT_TRUE(load_and_settle(map, "", 300));
    // Holding input 80 for 50 steps must raise no engine error and no request to close the window.
    hold(80, true);
    run(50);
    EXPECT_EQ(gen_error_reported(), 0);
    EXPECT_EQ(wt_close_requests(), 0);
}

} // namespace
