// Height query: the ground height at a world position, interpolated on the
// two triangles of each cell exactly as the terrain is drawn.
#pragma once

struct lnd_map;

// World y of the ground at world (x, z); 0 after a report when outside the map.
float lnd_get_height(const lnd_map* map, float x, float z);
