// Object types as the definition file declares them, and the writer of map
// files: grid, vertex lights, cells, texture table and object records.
#pragma once

#include "tools/content/core/util.h"

#include <map>
#include <string>

namespace content {

struct ObjectType {
    int number = 0;
    int category = 255;   // 0 model, 1 facing sprite, 2 facing sprite with roll, 9 flat sprite
    std::string resource; // model or texture name
    float scale[3] = {1, 1, 1};
    int rotation_order = 0;
    float angle[3] = {0, 0, 0};
    int animation = 0, skin = 0;
    float rgba[4] = {1, 1, 1, 1};
    float skill[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::string comment;
    std::string name; // what mission files call the type, e.g. "wolf"
};

struct MapObject {
    int type = 0;
    double x = 0, y = 0, z = 0;
    double angle[3] = {0, 0, 0};
};

struct MapData {
    int w = 0, h = 0;
    float cell = 20;
    std::vector<float> alt;     // (w + 1) * (h + 1), vertex (x, z) at x + z * (w + 1)
    std::vector<float> light;   // three per vertex
    std::vector<uint8_t> flags; // per cell: bits 0-1 rotation, bit 2 diagonal type
    std::vector<int16_t> tex;   // per cell: index into texnames, -1 undrawn
    std::vector<std::string> texnames;
    std::vector<MapObject> objects;

    void resize(int width, int height);
    float& altitude(int x, int z) {
        return alt[static_cast<size_t>(x) + static_cast<size_t>(z) * (w + 1)];
    }
    float altitude(int x, int z) const {
        return alt[static_cast<size_t>(x) + static_cast<size_t>(z) * (w + 1)];
    }
    // Ground height at a world point, interpolated on the triangles the cells are split into.
    float height_at(float x, float z) const;
};

constexpr size_t kObjectRecordSize = 141;

// One object record as stored in map files, with the type's values filled in.
Bytes object_record(const MapObject& o, const ObjectType* type, int list_position);

// Encodes the map; types supply the per-type fields of the object records.
Bytes map_encode(const MapData& m, const std::map<int, ObjectType>& types);

} // namespace content
