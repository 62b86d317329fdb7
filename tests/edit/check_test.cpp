// The checks of a generated mission: each broken map has one planted fault
// and must be reported with the right reason at the right object.
#include "tools/edit/check.h"
#include "tools/edit/reach.h"

#include "tools/content/models/models_parts.h"
#include "tools/content/world/world.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using content::MapData;
using content::MapObject;

// A flat 32 x 32 meadow: the start in the south, a key, a gate across a
// corridor between two cliffs, and the partner behind it.
MapData meadow() {
    MapData m;
    m.cell = 20;
    m.resize(32, 32);
    m.texnames = {"GRASS1", "LAVA"};
    for (float& a : m.alt) a = 10;
    for (int16_t& t : m.tex) t = 0;
    // A cliff wall across the map at rows 15 to 17, open only for cells 15 and 16.
    for (int z = 15; z <= 17; z++)
        for (int x = 0; x <= 32; x++)
            if (x < 15 || x > 17) m.altitude(x, z) = 90;
    auto add = [&](int type, double cx, double cz, double heading = 0) {
        MapObject o;
        o.type = type;
        o.x = cx * m.cell;
        o.z = cz * m.cell;
        o.y = m.height_at(static_cast<float>(o.x), static_cast<float>(o.z));
        o.angle[1] = heading;
        m.objects.push_back(o);
    };
    add(1, 16, 27);   // start
    add(299, 8, 22);  // key
    add(70, 16, 16);  // gate across the opening
    add(2, 16, 6);    // partner
    return m;
}

size_t object_of_type(const MapData& m, int type) {
    for (size_t i = 0; i < m.objects.size(); i++)
        if (m.objects[i].type == type) return i;
    return m.objects.size();
}

// The game's types, with a gate too tall to jump over (the shipped ones are not).
std::map<int, content::ObjectType> tall_gate_types() {
    auto types = content::make_object_types();
    types[70].skill[4] = 60;
    return types;
}

std::vector<edit::Problem> check(const MapData& m) {
    std::vector<int> lines;
    for (size_t i = 0; i < m.objects.size(); i++) lines.push_back(100 + static_cast<int>(i));
    return edit::check_world(m, tall_gate_types(), lines);
}

TEST(CheckWorld, AGoodMissionHasNoProblems) {
    const auto problems = check(meadow());
    for (const auto& p : problems) ADD_FAILURE() << edit::problem_text("m", p);
}

struct Fault {
    const char* name;
    std::function<void(MapData&)> plant;
    int blamed_type;      // the object the problem is reported at
    const char* reason;   // a part of its text
};

void fill_cells(MapData& m, int x0, int z0, int x1, int z1, int tex) {
    for (int z = z0; z <= z1; z++)
        for (int x = x0; x <= x1; x++) m.tex[static_cast<size_t>(z) * m.w + x] = static_cast<int16_t>(tex);
}

TEST(CheckWorld, ReportsEachPlantedFault) {
    const Fault faults[] = {
        {"key ringed by wide lava",
         [](MapData& m) { fill_cells(m, 1, 15, 14, 29, 1), fill_cells(m, 7, 21, 9, 23, 0); }, 299,
         "cannot reach this key"},
        {"key on a steep peak",
         [](MapData& m) {
             for (int z = 19; z <= 25; z++)
                 for (int x = 5; x <= 11; x++) m.altitude(x, z) = 10 + 60 * (3 - std::max(std::abs(x - 8), std::abs(z - 22)));
             m.objects[1].y = m.altitude(8, 22);
         },
         299, "cannot reach this key"},
        {"gap beside the gate",
         [](MapData& m) {
             for (int z = 15; z <= 17; z++) m.altitude(20, z) = m.altitude(21, z) = m.altitude(22, z) = 10;
         },
         70, "do not close the way"},
        {"partner walled in",
         [](MapData& m) {
             for (int x = 0; x <= 32; x++) m.altitude(x, 9) = m.altitude(x, 10) = 90;
         },
         2, "cannot reach the partner"},
        {"tree inside the gate",
         [](MapData& m) {
             MapObject o = m.objects[2];
             o.type = 80;
             o.x += 5;
             m.objects.push_back(o);
         },
         80, "stands inside the"},
    };
    for (const Fault& f : faults) {
        MapData m = meadow();
        f.plant(m);
        const auto problems = check(m);
        std::string all;
        for (const auto& p : problems) all += "\n  " + edit::problem_text("m", p);
        ASSERT_EQ(problems.size(), 1u) << f.name << ":" << all;
        const size_t blamed = object_of_type(m, f.blamed_type);
        EXPECT_EQ(problems[0].line, 100 + static_cast<int>(blamed)) << f.name;
        EXPECT_NE(problems[0].what.find(f.reason), std::string::npos) << f.name << ": " << problems[0].what;
        EXPECT_NEAR(problems[0].x, m.objects[blamed].x / m.cell, 1e-9) << f.name;
    }
}

// The player jumps a lava strip about three cells wide but not one of six.
TEST(CheckWorld, JumpsCarryOverNarrowLavaOnly) {
    const auto types = tall_gate_types();
    for (const auto& [width, reachable] : {std::pair{2, true}, std::pair{3, true}, std::pair{6, false}}) {
        MapData m = meadow();
        fill_cells(m, 1, 20, 30, 19 + width, 1);
        edit::ReachMap r(m, edit::map_obstacles(m, types), 1);
        ASSERT_EQ(r.search(m.objects[0].x, m.objects[0].z), 1);
        EXPECT_EQ(r.reached_near(16 * 20, 18 * 20, 8), reachable) << "lava " << width << " cells wide";
    }
}

void add_object(MapData& m, int type, double cx, double cz) {
    MapObject o;
    o.type = type;
    o.x = cx * m.cell;
    o.z = cz * m.cell;
    o.y = m.height_at(static_cast<float>(o.x), static_cast<float>(o.z));
    m.objects.push_back(o);
}

// A key beyond lava seven cells wide, too wide to jump: reported, until a
// raft or stepping stones carry the player across.
TEST(CheckWorld, RaftsAndSteppingStonesCarryOverLava) {
    const struct {
        const char* name;
        std::function<void(MapData&)> carriers;
    } crossings[] = {
        {"a raft going to and fro between the shores",
         [](MapData& m) {
             add_object(m, 101, 16, 22);  // raft
             add_object(m, 190, 16, 18.5); // its landing on the key's side
             add_object(m, 190, 16, 25.6); // and on the start's
         }},
        {"stepping stones",
         [](MapData& m) {
             for (double z : {25.25, 23.5, 21.75, 20.0}) add_object(m, 100, 16, z);
         }},
    };
    for (const auto& c : crossings) {
        MapData m = meadow();
        fill_cells(m, 1, 19, 30, 25, 1);
        m.objects[1].z = 18 * m.cell; // the key, between the lava and the cliffs
        std::string all;
        for (const auto& p : check(m)) all += "\n  " + edit::problem_text("m", p);
        EXPECT_NE(all.find("cannot reach this key"), std::string::npos) << c.name << " left out:" << all;
        c.carriers(m);
        all.clear();
        for (const auto& p : check(m)) all += "\n  " + edit::problem_text("m", p);
        EXPECT_EQ(all, "") << c.name;
    }
}

// A raft's deck follows its path round, from the last waypoint back to the
// first, and goes nowhere else; a stone's stays where it is.
TEST(CheckWorld, CarriersFollowTheGamesPath) {
    MapData m = meadow();
    add_object(m, 101, 10, 10);   // raft: its first waypoint is the nearest
    add_object(m, 190, 13, 10);
    add_object(m, 190, 10, 14);   // nearer to the first than the third is
    add_object(m, 190, 17, 16);
    add_object(m, 191, 19, 17);   // near the last, but another follower's type
    add_object(m, 100, 20, 20);   // stone
    add_object(m, 80, 25, 25);    // a tree carries nobody
    const auto carriers = edit::map_carriers(m, content::make_object_types());
    ASSERT_EQ(carriers.size(), 2u);
    const std::vector<std::array<double, 2>> round = {{260, 200}, {200, 280}, {340, 320}};
    EXPECT_EQ(carriers[0].path, round);
    EXPECT_EQ(carriers[0].radius, content::RAFT_REACH);
    EXPECT_NEAR(carriers[0].feet, m.objects[4].y + 6.5 + 2.0833 + 1, 1e-4);
    const std::vector<std::array<double, 2>> still = {{400, 400}};
    EXPECT_EQ(carriers[1].path, still);
}

TEST(CheckWorld, TheJumpRisesAndFallsAsTheGamesDoes) {
    const MapData m = meadow();
    edit::ReachMap r(m, {}, -1);
    // 2.0833 up, 0.065 less each step: the top after 33 steps, 34.43 up,
    // and back at the start's height after 65.
    EXPECT_NEAR(r.jump_height(1), 2.0833, 1e-9);
    EXPECT_NEAR(r.jump_height(33), 34.43, 0.01);
    EXPECT_LT(r.jump_height(34), r.jump_height(33));
    EXPECT_LT(r.jump_height(32), r.jump_height(33));
    EXPECT_GT(r.jump_height(64), 0);
    EXPECT_LT(r.jump_height(66), 0);
}

} // namespace
