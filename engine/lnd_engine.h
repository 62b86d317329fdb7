// Landscape engine core: start and stop of the engine, its module-wide
// tables (the object sort table, the terrain sort table, the camera and
// projection matrices), the numbered engine variables, the hundred on/off
// switches, memory zones and the per-step update.
#pragma once
#include <cstdint>

// Engine variable numbers.
enum {
    LNDVAR_MAP_HEIGHT = 0,
    LNDVAR_MAP_WIDTH = 1,
    LNDVAR_CELL_SIZE = 2,
    LNDVAR_VIEW_DISTANCE = 3,
    LNDVAR_CAMERA_X = 4,
    LNDVAR_CAMERA_Y = 5,
    LNDVAR_CAMERA_Z = 6,
    LNDVAR_CAMERA_ANGLE_X = 7,
    LNDVAR_CAMERA_ANGLE_Y = 8,
    LNDVAR_CAMERA_ANGLE_Z = 9,
    LNDVAR_MINIMUM_Z = 10,
    LNDVAR_HEIGHTFIELD_MULTIPLY_VALUE = 11,
    LNDVAR_FOG_START = 12,
    LNDVAR_EDITOR_CELL_X = 13,
    LNDVAR_EDITOR_CELL_Z = 14,
    LNDVAR_EDITOR_CURSOR_DIST = 15,
    LNDVAR_CAMERA_OLD_X = 16,
    LNDVAR_CAMERA_OLD_Z = 17,
    LNDVAR_MEMORY_ZONE = 18,
    LNDVAR_SKY_TEXTURE_NUMBER = 19,
    LNDVAR_FOG_RED = 20,
    LNDVAR_FOG_GREEN = 21,
    LNDVAR_FOG_BLUE = 22,
    LNDVAR_EDITOR_CURSOR_X = 23,
    LNDVAR_EDITOR_CURSOR_Y = 24,
    LNDVAR_EDITOR_CURSOR_Z = 25,
    LNDVAR_EDITOR_CURSOR_COLOR = 26,
    LNDVAR_EDITOR_MODE = 27,
    LNDVAR_EDITOR_SELECTED_OBJECT = 28,
    LNDVAR_EDITOR_SPEED = 29,
    LNDVAR_SKY_OFFSET_X = 30,
    LNDVAR_SKY_OFFSET_Z = 31,
    LNDVAR_SKY_SPEED_X = 32,
    LNDVAR_SKY_SPEED_Z = 33,
    LNDVAR_SKY_TEXTURE_PROPORTION = 34,
    LNDVAR_SKY_DEPTH = 35,
    LNDVAR_SKY_ALTITUDE = 36,
    LNDVAR_SKY_FOG_START = 37,
    LNDVAR_SKY_INCLINATION = 38,
    LNDVAR_EDITOR_CM_NUMBER = 39,
    LNDVAR_EDITOR_CM_RAND = 40,
    LNDVAR_EDITOR_CM_RAND2 = 41,
    LNDVAR_EDITOR_CM_RADIOUS = 42,
    LNDVAR_EDITOR_CM_POINTS = 43,
    LNDVAR_EDITOR_CM_MEDIAN = 44,
    LNDVAR_HEIGHTFIELD_BITMAP_WIDTH = 45,
    LNDVAR_HEIGHTFIELD_BITMAP_HEIGHT = 46,
    LNDVAR_CLOUDS_SHADOWS = 47,
    LNDVAR_CLOUDS_SHADOWS_SPEED = 48,
    LNDVAR_CLOUDS_SHADOWS_VALUE = 49,
    LNDVAR_TERRAIN_RED = 50,
    LNDVAR_TERRAIN_GREEN = 51,
    LNDVAR_TERRAIN_BLUE = 52,
    LNDVAR_OBJECTS_RED = 53,
    LNDVAR_OBJECTS_GREEN = 54,
    LNDVAR_OBJECTS_BLUE = 55,
    LNDVAR_TERRAIN_VISIBILITY = 56,
    LNDVAR_OBJECTS_VISIBILITY = 57,
};
constexpr int LNDVAR_DEFINED = 58;   // variables 0..57 are created by lnd_init
constexpr int LND_ENGINE_VARS = 100; // slots given to gen_global_var_init by lnd_init
constexpr int GEN_SWITCHES = 100;

// Kinds of engine variables.
enum { GEN_VAR_REAL = 0, GEN_VAR_INTEGER = 1, GEN_VAR_FREE = 2 };

struct gen_global_var {
    uint8_t inited;   // 0 unused, 1 defined
    uint8_t kind;     // GEN_VAR_REAL, GEN_VAR_INTEGER, GEN_VAR_FREE
    const char* name; // LNDVAR_... (a constant of the program)
    double value;
    double minimum; // checked for kinds 0 and 1 only
    double maximum;
};

// Entry of the object sort table built by each render (16 bytes).
struct lnd_sort_entry {
    int16_t object;
    float key;
    float cell_distance;
    uint8_t visible;
};
static_assert(sizeof(lnd_sort_entry) == 16);

// Entry of the terrain sort table: cell offsets around the camera's cell,
// nearest first.
struct lnd_terrain_sort_entry {
    int16_t column;
    int16_t row;
    float distance2; // squared distance in cells
};
static_assert(sizeof(lnd_terrain_sort_entry) == 8);

constexpr int LND_TERRAIN_SORT_SIDE = 61;
constexpr int LND_TERRAIN_SORT_COUNT = LND_TERRAIN_SORT_SIDE * LND_TERRAIN_SORT_SIDE; // 3721
constexpr int LND_INSTRUCTION_SLOTS = 50;

// Engine-wide tables shared with the renderer. lnd_sort has room for
// lnd_sort_capacity entries and grows by lnd_sort_step (lnd_sort_grow).
extern lnd_sort_entry* lnd_sort;
extern int lnd_sort_capacity;
extern int lnd_sort_step;
extern lnd_terrain_sort_entry* lnd_terrain_sort; // LND_TERRAIN_SORT_COUNT entries or null
// Camera and projection matrices (row-major, m[row][column]).
extern float lnd_camera_matrix[4][4];
extern float lnd_projection_matrix[4][4];

// Start and stop.
void lnd_init();
void lnd_deinit();
int lnd_is_inited(); // 1 while the engine runs, no report
// 1 when the engine runs; otherwise reports that lnd_init is needed and returns 0.
int lnd_check_inited();
void lnd_free_zone(int zone); // -1 frees every zone
void lnd_update(float t);
// Grows lnd_sort by lnd_sort_step entries, keeping its content; 1 on success,
// 0 (reported, table unchanged) when memory runs out.
int lnd_sort_grow();
// The memory zone stamped on resources created now (LNDVAR_MEMORY_ZONE as an integer).
int lnd_memory_zone();
// Instruction keyword slot (0..49) of the definition-file reader; "" for an empty
// slot, null outside the table.
const char* lnd_instruction_keyword(int slot);

// Switches 0..99.
void gen_enable(int n);
void gen_disable(int n);
int gen_is_enabled(int n);

// Engine variables.
int gen_global_var_init(int count);
void gen_global_var_deinit();
int gen_global_var_create(int n, const char* name, int kind, double value, double minimum,
                          double maximum);
int gen_global_var_set(int n, double value);
double gen_global_var_get(int n);
int gen_global_var_add(int n, double x);
int gen_global_var_seek(const char* name);
// Copies slot n out without reporting; 0 when n is outside the table.
int gen_global_var_record(int n, gen_global_var* out);
// Number of slots of the table, -1 when there is none.
int gen_global_var_count();
// Default given to variable n (0..57) by lnd_init; 0 for any other n.
double lnd_var_default(int n);
