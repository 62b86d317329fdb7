// Level viewer: shared pieces of kwendo-view (generated scene, camera path).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct lnd_map;

// Makes a texture slot `name` from width x height RGBA pixels; returns the
// slot or -1.
int view_texture_from_rgba(const char* name, int width, int height,
                           const std::vector<uint8_t>& rgba);

// Builds a hilly size x size map with textures, a sky and objects in memory
// (no files): sets the map, cell size and sky variables and allocates `map`.
// Returns 1 on success.
int view_build_hills(lnd_map* map, int size);

// Camera on the fly-through path at fraction u (0..1) of the closed loop
// around the map: position and angles (x pitch, y heading).
struct view_camera {
    double x, y, z;
    double angle_x, angle_y;
};
view_camera view_flight_camera(const lnd_map* map, double u);
