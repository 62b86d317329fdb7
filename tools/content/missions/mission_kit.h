// The mission kit: a mission is described as data (the shape of its ground as
// a few features, and tables of object placements) and the kit turns that
// description into the level's definition file and map file. Positions in
// the tables are in cells (the world position is cell x cell size); a
// heading follows the game: 0 looks towards -z, pi/2 towards +x.
#pragma once

#include "tools/content/world/map_writer.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace content {

// A round bump of the ground (a hollow when the height is negative).
struct Hill {
    float cx, cz, radius, height;
};

// A long bank of high ground from (x0, z0) to (x1, z1): each point's height is
// `height` x exp(-(d / width)^2), d its distance from the segment. Steep enough
// (height over width above about 16), it keeps the player out like a cliff.
struct Ridge {
    float x0, z0, x1, z1, width, height;
};

// A round pool with a flat floor: lava hurts whoever stands in it, water is scenery.
struct Pool {
    float cx, cz, radius;
    bool lava;
};

// A rectangle of cells levelled to the mission's ground height and drawn as a path.
struct Flat {
    float x0, z0, x1, z1;
};

// One object: type, cell position, heading, and height above the ground.
struct Placement {
    int type;
    float cx, cz;
    float heading = 0;
    float lift = 0;
};

// `count` objects of one type scattered over a rectangle of cells, with
// headings and positions drawn from the mission's own seed.
struct Herd {
    int type, count;
    float x0, z0, x1, z1;
    float lift = 0;
};

// What covers the open ground away from paths, pools and slopes.
enum class Cover { grass, sand, snow };

// A stroke of the ground brush over the cells within `radius` of the centre,
// strongest there and fading to nothing at the edge: raise or lower the
// ground by up to `strength`, pull it towards `level` (flatten) or towards
// the mean of its neighbours (smooth) by the fraction `strength`, or paint
// the cells with one ground kind. Strokes apply after the features, in order.
struct GroundEdit {
    enum Brush { raise, lower, flatten, smooth, paint };
    Brush brush = raise;
    float cx = 0, cz = 0, radius = 1, strength = 0, level = 0;
    int kind = 0; // paint: index in ground_kinds()
};

// The ground kinds a brush paints, in the map's texture order ("grass1",
// "grass2", "earth", "path", "sand", "rock", "cliff", "snow", "water", "lava").
const std::vector<std::string>& ground_kinds();

struct MissionPlan {
    int level = 0;
    std::string title;    // comment at the top of the definition file
    std::string def_file; // e.g. DATA\MISSION1.DEF
    std::string map_file;
    int level_type = 0;
    int size = 64;        // cells per side (the game needs square maps)
    float cell = 20;
    float ground = 10;    // height of paths and meadows
    float roughness = 6;  // amplitude of the noise elsewhere
    float rim = 70;       // height the mountains at the map's edge climb to
    unsigned seed = 1;
    std::string landscape = "valley"; // the named asset set (world/landscapes.h)
    Cover cover = Cover::grass;
    std::array<float, 3> fog = {0.62f, 0.76f, 0.93f};
    std::vector<Hill> hills;
    std::vector<Ridge> ridges;
    std::vector<Pool> pools;
    std::vector<Flat> flats;
    std::vector<GroundEdit> edits;
    std::vector<Placement> objects;
    std::vector<Herd> herds;
};

// The map of a mission: ground, lights, textures and every object. The
// texture names and the light are those of the plan's landscape.
MapData mission_map(const MissionPlan& plan);

// The mission's definition file (it loads DATA\BASE.DEF and then the
// landscape's own file), CR LF line ends.
std::string mission_def(const MissionPlan& plan);

// Number of objects that act in the game (movement skill not 0) once the
// level is loaded, including the 30 launched objects the game adds on levels
// whose type is not 0.
int acting_objects(const MapData& map, int level_type, const std::map<int, ObjectType>& types);

} // namespace content
