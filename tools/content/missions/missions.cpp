// The missions as data. Every mission starts the player at the south end of
// a path looking north (towards -z); the three keys lie on the way, the
// barrier that falls with the last key closes the path, and the partner waits
// behind it. Animals and other acting things keep their homes away from the
// path so that a careful walk wins; lava, a pool of fire, lies to one side.
#include "tools/content/missions/missions.h"

#include "tools/content/text/texts.h"

namespace content {

namespace {

constexpr float kNorth = 0, kSouth = 3.14159265f, kEast = 1.5707963f;

// Object types (see the object types of the world folder).
enum {
    START = 1,
    PARTNER = 2,
    GATE = 70,  // barrier: a wall of wood
    WALL = 71,  // barrier: a block of stone
    PINE = 80,
    OAK = 81,
    BOULDER = 82,
    FENCE = 83,
    CRATE = 84,
    CRYSTAL = 95, // spinner
    STONEPAD = 100, // sinks under the player
    RAFT = 101,     // follows the waypoints of type 190
    RAFT_FLAG = 190,
    HEDGEHOG_FLAG = 191,
    WOLF = 200, // wanders around its home, attacks
    BOAR = 201,
    BEE = 220, // flies
    ANT = 225, // fast
    HEDGEHOG = 230, // follows the waypoints of type 191 on the ground
    PLANT = 240,    // strikes
    CACTUS = 241,   // knocks the player away
    BEAR = 250,
    CANNON = 264, // launches rolling boulders and logs on a fixed-heading level
    JELLY = 270,  // bounces
    LIFE = 297,   // one more energy
    FLASK = 298,  // full energy
    KEY = 299
};

// Level 1: a green valley. Wanderers, a striker, a knocker, a bouncer, a
// spinner, and a lava pit with a sinking stepping stone.
MissionPlan green_valley() {
    MissionPlan s;
    s.level = 1;
    s.title = "Mission 1: the green valley";
    s.def_file = "DATA\\MISSION1.DEF";
    s.map_file = "DATA\\MISSION1.MAP";
    s.seed = 1101;
    s.hills = {{22, 33, 5, 45}, {42, 33, 5, 45}, {14, 20, 8, 60}, {50, 16, 9, 70},
               {12, 50, 6, 25}};
    s.flats = {{30, 20, 34, 59}};
    s.pools = {{43, 58.7f, 2.5f, true}};
    s.objects = {
        {START, 32, 54, kNorth},
        {KEY, 32, 50},
        {LIFE, 32, 47},
        {KEY, 32, 44},
        {KEY, 32, 38},
        {FLASK, 27, 44},
        {GATE, 32, 33, kNorth},
        {FENCE, 30, 33, kNorth},
        {FENCE, 34, 33, kNorth},
        {PARTNER, 32, 26, kSouth},
        {WOLF, 20, 46, 0.8f},
        {BOAR, 45, 46, -1.0f},
        {PLANT, 38, 41},
        {CACTUS, 25, 53},
        {JELLY, 38, 52},
        {CRYSTAL, 28, 58},
        {STONEPAD, 44.8f, 57.2f},
        {BOULDER, 28, 40},
        {CRATE, 36, 46, 0.3f},
        {PINE, 27, 30}, {PINE, 37, 29, 1.0f}, {OAK, 28, 22, 2.0f}, {OAK, 36, 22},
        {PINE, 18, 38}, {OAK, 46, 36, 0.5f}, {PINE, 48, 52}, {OAK, 16, 56, 1.2f},
    };
    return s;
}

// Level 2: a ravine with a fixed heading (left and right step sideways). The
// launcher at its north end rolls boulders and logs down the eastern lane;
// the path of the keys runs along the western one.
MissionPlan rolling_ravine() {
    MissionPlan s;
    s.level = 2;
    s.title = "Mission 2: the rolling ravine";
    s.def_file = "DATA\\MISSION2.DEF";
    s.map_file = "DATA\\MISSION2.MAP";
    s.level_type = 1;
    s.seed = 2201;
    s.roughness = 5;
    s.fog = {0.74f, 0.70f, 0.62f};
    s.hills = {{30, 30, 3, 30}, {30, 44, 3, 30}, {16, 25, 3, 45}, {28, 25, 3, 45},
               {54, 40, 8, 60}};
    s.flats = {{19, 14, 25, 60}, {36, 10, 44, 60}, {8, 29, 13, 35}};
    s.pools = {{12, 57, 2, true}};
    s.objects = {
        {START, 22, 57, kNorth},
        {KEY, 22, 50},
        {LIFE, 22, 46},
        {KEY, 22, 42},
        {FLASK, 22, 38},
        {KEY, 22, 34},
        {WALL, 22, 26, kNorth},
        {FENCE, 20, 26, kNorth},
        {FENCE, 24, 26, kNorth},
        {PARTNER, 22, 20, kSouth},
        {CANNON, 40, 14},
        {BEE, 12, 44, 0, 10},
        {BEE, 31, 52, 1.0f, 10},
        {ANT, 12, 50, 2.5f},
        {HEDGEHOG, 9, 32},
        {HEDGEHOG_FLAG, 9, 30}, {HEDGEHOG_FLAG, 12, 30}, {HEDGEHOG_FLAG, 12, 34},
        {HEDGEHOG_FLAG, 9, 34},
        {JELLY, 31, 37},
        {CRYSTAL, 30, 57},
        {PINE, 16, 14}, {PINE, 28, 14, 0.7f}, {OAK, 16, 40}, {OAK, 29, 49, 1.9f},
        {BOULDER, 46, 30}, {BOULDER, 47, 50, 1.0f}, {PINE, 50, 20},
    };
    return s;
}

// Level 3: the lake and the fire field, the busiest mission: 120 things act
// at once. A raft crosses the lake on its waypoints; herds of every kind of
// animal keep to the east and west.
MissionPlan lake_and_fire() {
    MissionPlan s;
    s.level = 3;
    s.title = "Mission 3: the lake and the fire field";
    s.def_file = "DATA\\MISSION3.DEF";
    s.map_file = "DATA\\MISSION3.MAP";
    s.seed = 3301;
    s.fog = {0.70f, 0.72f, 0.82f};
    s.hills = {{25, 32, 3, 40}, {39, 32, 3, 40}, {52, 14, 8, 55}, {10, 58, 5, 30}};
    s.flats = {{30, 16, 34, 60}, {40, 34, 52, 46}};
    s.pools = {{16, 30, 7, false}, {46, 40, 3, true}, {42, 59.7f, 2, true}};
    s.objects = {
        {START, 32, 55, kNorth},
        {KEY, 32, 51},
        {LIFE, 32, 48},
        {KEY, 32, 45},
        {FLASK, 32, 42},
        {KEY, 32, 39},
        {GATE, 32, 32, kNorth},
        {WALL, 30, 32, kNorth},
        {WALL, 34, 32, kNorth},
        {PARTNER, 32, 25, kSouth},
        {RAFT, 10.5f, 30, kEast},
        {RAFT_FLAG, 11, 30}, {RAFT_FLAG, 15, 30}, {RAFT_FLAG, 19, 30},
        {STONEPAD, 45, 40}, {STONEPAD, 47, 40},
        {BEAR, 46, 50, 1.0f},
        {BEAR, 20, 50, -2.0f},
        {PLANT, 38, 20},
        {CACTUS, 26, 20},
        {CRYSTAL, 27, 58},
        {JELLY, 27, 44},
        {PINE, 28, 28}, {PINE, 36, 28, 0.4f}, {OAK, 28, 18}, {OAK, 36, 18, 2.2f},
    };
    // Herds: homes at least seven cells from the path, so they notice a player
    // who keeps to it only when they roam.
    s.herds = {
        {WOLF, 16, 42, 48, 56, 54},  {BOAR, 16, 42, 10, 58, 30},  {BEE, 16, 8, 42, 24, 58, 10},
        {ANT, 16, 40, 22, 58, 32},   {BEAR, 8, 50, 48, 58, 58},   {JELLY, 12, 52, 32, 58, 46},
        {CRYSTAL, 10, 8, 10, 22, 20}, {PLANT, 5, 40, 10, 50, 20}, {CACTUS, 5, 10, 8, 24, 16},
    };
    return s;
}

// Level 29: the help level, a short path that shows the keys, an energy
// item, the barrier and the partner.
MissionPlan help_level() {
    MissionPlan s;
    s.level = 29;
    s.title = "Help level: how a mission is played";
    s.def_file = "DATA\\HELP.DEF";
    s.map_file = "DATA\\HELP.MAP";
    s.size = 32;
    s.seed = 2901;
    s.roughness = 4;
    s.rim = 50;
    s.hills = {{9, 11, 3, 35}, {23, 11, 3, 35}};
    s.flats = {{14, 6, 18, 27}};
    s.pools = {{22, 22, 1.5f, true}};
    s.objects = {
        {START, 16, 25, kNorth},
        {KEY, 16, 21},
        {LIFE, 16, 19},
        {KEY, 16, 17},
        {KEY, 16, 14},
        {GATE, 16, 11, kNorth},
        {FENCE, 14, 11, kNorth},
        {FENCE, 18, 11, kNorth},
        {PARTNER, 16, 8, kSouth},
        {CRYSTAL, 19, 24},
        {OAK, 12, 20}, {PINE, 20, 16},
    };
    return s;
}

} // namespace

const std::vector<MissionPlan>& mission_plans() {
    static const std::vector<MissionPlan> all = {green_valley(), rolling_ravine(), lake_and_fire(),
                                                 help_level()};
    return all;
}

std::vector<std::pair<std::string, Bytes>> mission_files(const std::map<int, ObjectType>& types) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const MissionPlan& s : mission_plans()) {
        std::string def = mission_def(s);
        files.emplace_back(s.def_file, Bytes(def.begin(), def.end()));
        files.emplace_back(s.map_file, map_encode(mission_map(s), types));
    }
    for (const LanguageInfo& lang : languages()) {
        std::string text = levels_file_text(lang.abbreviation);
        files.emplace_back(std::string("DATA\\LEVELS.") + lang.abbreviation,
                           Bytes(text.begin(), text.end()));
    }
    return files;
}

} // namespace content
