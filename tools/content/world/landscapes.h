// The landscapes a mission can be set in, each a named set of assets: the
// texture of every kind of ground, the sky with the solid background that
// stands for it, a fog colour and a light, the scenery that grows there and
// the song that fits. The green valley is the one DATA\BASE.DEF holds; every
// other landscape has a definition file of its own with its pictures, which
// a mission's definition file loads after DATA\BASE.DEF (landscape_loads).
#pragma once

#include "tools/content/world/map_writer.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace content {

// The kinds of ground a map is painted with, in the order of the valley's
// texture table (GRASS1, GRASS2, EARTH, PATH, SAND, ROCK, CLIFF, SNOW,
// WATER, LAVA). Lava is always the texture LAVA: the game hurts whoever
// stands on cells of that name.
enum GroundKind {
    G_GRASS1, // open ground
    G_GRASS2, // open ground, the second look
    G_EARTH,  // bare patches, gentle slopes
    G_PATH,   // paths and levelled places
    G_SAND,   // banks of water
    G_ROCK,   // steep slopes
    G_CLIFF,  // steeper still
    G_SNOW,   // high ground
    G_WATER,  // pools
    G_LAVA,   // fire pools
    kGroundKinds
};

struct Landscape {
    std::string name;     // what a mission names, e.g. "desert"
    std::string title;    // a few words for people
    std::string def_file; // its definition file; empty for the valley (DATA\BASE.DEF)
    std::array<std::string, kGroundKinds> ground; // texture name of each ground kind
    std::string sky;      // texture name of the sky
    std::string sky_file; // its picture, e.g. GFX\DESERTSKY.PCX
    std::array<int, 3> solid{}; // average colour of the sky in percent (the levels
                                // file's SOLID_RED, SOLID_GREEN, SOLID_BLUE)
    std::array<float, 3> fog{};   // fog colour (LNDVAR_FOG_RED ...)
    std::array<float, 3> sun{};   // direction towards the sun (need not be unit length)
    std::array<float, 3> light{}; // colour of the light on the ground, 0..1 per channel
    std::array<float, 2> sky_speed{}; // drift of the clouds along x and z
    std::vector<int> scenery;     // object types that grow or lie there
    std::string music;            // the song that fits, e.g. music\desert.s3m
    std::string showcase_def, showcase_map; // a small map that shows it all
};

// Every landscape, the valley first.
const std::vector<Landscape>& landscapes();

// The landscape of that name, or null.
const Landscape* landscape_by_name(const std::string& name);

// Text of the landscape's own definition file (its textures, animations, sky
// and cloud drift), CR LF line ends; empty for the valley.
std::string landscape_def(const Landscape& l);

// The lines a mission's definition file starts with: LOAD DATA\BASE.DEF and,
// beyond the valley, LOAD of the landscape's own file. CR LF line ends.
std::string landscape_loads(const Landscape& l);

// Lights every vertex of the map by the landscape's sun and light colour
// (ground facing the sun bright, the rest in sky light). For the valley this
// is the light the missions have always had.
void light_map(const Landscape& l, MapData& m);

// The landscape's showcase: a small map with hills, a path, a pool of water
// and one of fire, the player's start looking north along the path, and the
// landscape's scenery, a row of each kind beside the path and more around.
MapData landscape_showcase(const Landscape& l, const std::map<int, ObjectType>& types);
std::string landscape_showcase_def(const Landscape& l, const MapData& m);

} // namespace content
