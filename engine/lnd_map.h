// The landscape map: the map record with its cells, altitudes and lights, its
// allocation and checked accessors, the altitude-texture table filled by
// definition files, and the map file (grid, lights, texture names and the
// objects standing on the map).
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct lnd_cell {
    uint8_t flags;   // bits 0-1 texture rotation, bit 2 type (diagonal 0-2 or 1-3)
    int16_t texture; // texture slot, -1 = not drawn
};
#pragma pack(pop)
static_assert(sizeof(lnd_cell) == 3);

// Vertex (x, z) at index x + z * (width + 1); cell (x, z) at x + z * width.
struct lnd_map {
    int32_t width;  // cells along x
    int32_t height; // cells along z
    uint8_t allocated;
    float* altitude; // (width + 1) * (height + 1)
    lnd_cell* cells; // width * height
    float* light;    // three floats (r, g, b) per vertex
    float cell_size;
};

// 0 on success, non-zero when an allocation fails.
int lnd_map_alloc(lnd_map* map, int width, int height, float cell_size);
void lnd_map_free(lnd_map* map);

void lnd_set_altitude(lnd_map* map, int x, int z, float altitude);
float lnd_get_altitude(const lnd_map* map, int x, int z);
void lnd_set_light(lnd_map* map, int x, int z, const float rgb[3]);
void lnd_get_light(const lnd_map* map, int x, int z, float rgb[3]);
void lnd_set_cell_type(lnd_map* map, int x, int z, int type);
int lnd_get_cell_type(const lnd_map* map, int x, int z);
void lnd_set_cell_rotation(lnd_map* map, int x, int z, int rotation);
int lnd_get_cell_rotation(const lnd_map* map, int x, int z);

// 0 after loading, non-zero when the file cannot be opened or is damaged.
int lnd_map_load(lnd_map* map, const char* file);

// Altitude-texture table: count -1 until the first definition file;
// lnd_altitude_textures_init (called at the start of each definition file)
// empties it.
void lnd_altitude_textures_init();
void lnd_altitude_textures_add(float altitude, const char* texture);
int lnd_altitude_textures_count();
