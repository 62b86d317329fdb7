// Height query: the ground height at a world position, interpolated on the
// same two triangles per cell that the terrain renderer draws.
#include "engine/lnd_height.h"

#include "engine/gen_mem.h"
#include "engine/lnd_map.h"

#include <cmath>

namespace {

// Column and row offsets of the corners 0..3 of a cell.
constexpr int kCornerCol[4] = {0, 0, 1, 1};
constexpr int kCornerRow[4] = {0, 1, 1, 0};

} // namespace

float lnd_get_height(const lnd_map* map, float x, float z) {
    if (!map || !map->allocated || !(map->cell_size > 0)) {
        gen_error("lnd_get_height : coordinates out of the map x:%f z%f", double(x), double(z));
        return 0;
    }
    const float size = map->cell_size;
    const float fc = x / size, fr = z / size;
    // Also refuses NaN and positions too far out for an integer.
    if (!(x >= 0) || !(z >= 0) || !(fc < float(map->width)) || !(fr < float(map->height))) {
        gen_error("lnd_get_height : coordinates out of the map x:%f z%f", double(x), double(z));
        return 0;
    }
    const int col = int(fc), row = int(fr);
    if (col >= map->width || row >= map->height) {
        gen_error("lnd_get_height : coordinates out of the map x:%f z%f", double(x), double(z));
        return 0;
    }
    const float lx = x - float(col) * size, lz = z - float(row) * size;
    float h[4];
    for (int i = 0; i < 4; i++)
        h[i] = map->altitude[(col + kCornerCol[i]) + (row + kCornerRow[i]) * (map->width + 1)];

    const int type = (map->cells[col + row * map->width].flags >> 2) & 1;
    // Two edges crossed by the line at depth lz, and a fallback corner.
    const char* pick;
    if (type == 0)
        pick = lx < lz ? "01020" : "02322";
    else
        pick = -lx + size >= lz ? "01311" : "31323";
    const int e1a = pick[0] - '0', e1b = pick[1] - '0', e2a = pick[2] - '0', e2b = pick[3] - '0';
    const int fallback = pick[4] - '0';

    const float t = lz / size;
    const float H1 = h[e1a] + (h[e1b] - h[e1a]) * t;
    const float X1 = size * (float(kCornerCol[e1a]) + t * float(kCornerCol[e1b] - kCornerCol[e1a]));
    const float H2 = h[e2a] + (h[e2b] - h[e2a]) * t;
    const float X2 = size * (float(kCornerCol[e2a]) + t * float(kCornerCol[e2b] - kCornerCol[e2a]));
    if (X2 - X1 != 0) return H1 + (lx - X1) * (H2 - H1) / (X2 - X1);
    return h[fallback];
}
