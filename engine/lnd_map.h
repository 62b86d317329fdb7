// The landscape map: the map record with its cells, altitudes and lights, its
// allocation and checked accessors, the altitude-texture table filled by
// definition files, and the map file (grid, lights, texture names and the
// objects standing on the map).
#pragma once

#include <cstddef>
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

// Layout of a map file image, as found by lnd_map_file_scan. Offsets are from
// the start of the image.
struct lnd_map_file_layout {
    int16_t version;
    int32_t width, height; // cells in the file
    float cell_size;       // the cell size the file was made with
    size_t altitude_offset, light_offset, cell_offset;
    int texture_entries;  // entries of the texture table read
    int32_t object_count; // complete object records present
    size_t object_offset;
};
enum { LND_MAP_FILE_WHOLE = 0, LND_MAP_FILE_NO_GRID = 1, LND_MAP_FILE_SHORT = 2 };
// Checks a map file image and finds its parts; calls `texture` (when not null)
// for each texture table entry with its number and name (`length` bytes, not
// terminated). Returns LND_MAP_FILE_WHOLE, LND_MAP_FILE_NO_GRID when the
// header, altitudes, lights and cells are not all there (nothing else is
// set), or LND_MAP_FILE_SHORT when the file ends inside the texture table or
// the objects (the layout then holds what was found). Reports nothing.
int lnd_map_file_scan(const uint8_t* data, size_t size, lnd_map_file_layout* out,
                      void (*texture)(void* context, int number, const char* name, int length),
                      void* context);

// Altitude-texture table: count -1 until the first definition file;
// lnd_altitude_textures_init (called at the start of each definition file)
// empties it.
void lnd_altitude_textures_init();
void lnd_altitude_textures_add(float altitude, const char* texture);
int lnd_altitude_textures_count();
