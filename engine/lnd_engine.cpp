// Landscape engine core: owns the inited flag, the object and terrain sort
// tables, the camera and projection matrices, the engine variable table, the
// hundred switches, the instruction keyword table of the definition-file
// reader, the zone freeing and the per-step update. lnd_init starts the other
// engine modules in a fixed order and lnd_deinit stops them.
#include "engine/lnd_engine.h"

#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_visibility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Object sort table for the renderer; null until lnd_init allocates 100 zeroed entries, and
// replaced by a larger copy each time lnd_sort_grow runs, so no pointer into it stays valid across
// a grow.
lnd_sort_entry* lnd_sort = nullptr;
int lnd_sort_capacity = 0;
// Set to 100 by lnd_init even when the first allocation fails, so a later lnd_sort_grow starts
// from capacity 0 and still obtains 100 entries.
int lnd_sort_step = 0;
lnd_terrain_sort_entry* lnd_terrain_sort = nullptr;
// Both are reset to identity by lnd_init.
float lnd_camera_matrix[4][4];
float lnd_projection_matrix[4][4];

namespace {

// One row of the default variable table, handed field by field to gen_global_var_create.
struct var_definition {
    int number;
    const char* name;
    int kind;
    double value;
    double minimum;
    double maximum;
};

constexpr int R = GEN_VAR_REAL;
constexpr int I = GEN_VAR_INTEGER;
constexpr int F = GEN_VAR_FREE;

// Rows must stay in number order, since lnd_var_default reads k_vars[n] by position. Bounds only
// matter for kinds R and I: gen_global_var_set never checks them for F, so the 0..1 on
// LNDVAR_TERRAIN_RED limits nothing. A default outside its own bounds is refused by
// gen_global_var_create, leaving that variable defined at 0; LNDVAR_SKY_TEXTURE_NUMBER's 299
// passes because the maximum test is inclusive.
const var_definition k_vars[LNDVAR_DEFINED] = {
    {0, "LNDVAR_MAP_HEIGHT", I, 10, 1, 500},
    {1, "LNDVAR_MAP_WIDTH", I, 10, 1, 500},
    {2, "LNDVAR_CELL_SIZE", R, 20, 0.1, 1000},
    {3, "LNDVAR_VIEW_DISTANCE", I, 10, 1, 30},
    {4, "LNDVAR_CAMERA_X", F, 0, 0, 0},
    {5, "LNDVAR_CAMERA_Y", F, 0, 0, 0},
    {6, "LNDVAR_CAMERA_Z", F, 0, 0, 0},
    {7, "LNDVAR_CAMERA_ANGLE_X", F, 0, 0, 0},
    {8, "LNDVAR_CAMERA_ANGLE_Y", F, 0, 0, 0},
    {9, "LNDVAR_CAMERA_ANGLE_Z", F, 0, 0, 0},
    {10, "LNDVAR_MINIMUM_Z", R, 1, 0.1, 99999999},
    {11, "LNDVAR_HEIGHTFIELD_MULTIPLY_VALUE", R, 1, 0.01, 9999},
    {12, "LNDVAR_FOG_START", R, 75, 10, 100},
    {13, "LNDVAR_EDITOR_CELL_X", I, 0, -999999, 999999},
    {14, "LNDVAR_EDITOR_CELL_Z", I, 0, -999999, 999999},
    {15, "LNDVAR_EDITOR_CURSOR_DIST", R, 100, 1, 99999},
    {16, "LNDVAR_CAMERA_OLD_X", F, 0, 0, 0},
    {17, "LNDVAR_CAMERA_OLD_Z", F, 0, 0, 0},
    {18, "LNDVAR_MEMORY_ZONE", I, 0, 0, 255},
    {19, "LNDVAR_SKY_TEXTURE_NUMBER", I, 299, 0, 299},
    {20, "LNDVAR_FOG_RED", R, 1, 0, 1},
    {21, "LNDVAR_FOG_GREEN", R, 1, 0, 1},
    {22, "LNDVAR_FOG_BLUE", R, 1, 0, 1},
    {23, "LNDVAR_EDITOR_CURSOR_X", F, 0, 0, 0},
    {24, "LNDVAR_EDITOR_CURSOR_Y", F, 0, 0, 0},
    {25, "LNDVAR_EDITOR_CURSOR_Z", F, 0, 0, 0},
    {26, "LNDVAR_EDITOR_CURSOR_COLOR", R, 0, 0, 1},
    {27, "LNDVAR_EDITOR_MODE", I, 0, 0, 255},
    {28, "LNDVAR_EDITOR_SELECTED_OBJECT", I, -1, -1, 99999},
    {29, "LNDVAR_EDITOR_SPEED", I, 1, 1, 99999},
    {30, "LNDVAR_SKY_OFFSET_X", F, 0, 0, 0},
    {31, "LNDVAR_SKY_OFFSET_Z", F, 0, 0, 0},
    {32, "LNDVAR_SKY_SPEED_X", F, 0, 0, 0},
    {33, "LNDVAR_SKY_SPEED_Z", F, 0, 0, 0},
    {34, "LNDVAR_SKY_TEXTURE_PROPORTION", R, 8, 0.1, 99999},
    {35, "LNDVAR_SKY_DEPTH", R, 500, 1, 99999},
    {36, "LNDVAR_SKY_ALTITUDE", R, 30, 1, 99999},
    {37, "LNDVAR_SKY_FOG_START", R, 10, 1, 100},
    {38, "LNDVAR_SKY_INCLINATION", F, 10, 0, 0},
    {39, "LNDVAR_EDITOR_CM_NUMBER", I, 1, 1, 99999},
    {40, "LNDVAR_EDITOR_CM_RAND", I, 1, 1, 99999},
    {41, "LNDVAR_EDITOR_CM_RAND2", I, 1, 1, 99999},
    {42, "LNDVAR_EDITOR_CM_RADIOUS", I, 1, 1, 99999},
    {43, "LNDVAR_EDITOR_CM_POINTS", I, 1, 1, 99999},
    {44, "LNDVAR_EDITOR_CM_MEDIAN", I, 1, 1, 99999},
    {45, "LNDVAR_HEIGHTFIELD_BITMAP_WIDTH", I, 100, 1, 1000},
    {46, "LNDVAR_HEIGHTFIELD_BITMAP_HEIGHT", I, 100, 1, 1000},
    {47, "LNDVAR_CLOUDS_SHADOWS", I, 0, 0, 1},
    {48, "LNDVAR_CLOUDS_SHADOWS_SPEED", F, 0, 0, 0},
    {49, "LNDVAR_CLOUDS_SHADOWS_VALUE", F, 0, 0, 0},
    {50, "LNDVAR_TERRAIN_RED", F, 1, 0, 1},
    {51, "LNDVAR_TERRAIN_GREEN", F, 1, 0, 1},
    {52, "LNDVAR_TERRAIN_BLUE", F, 1, 0, 1},
    {53, "LNDVAR_OBJECTS_RED", F, 1, 0, 1},
    {54, "LNDVAR_OBJECTS_GREEN", F, 1, 0, 1},
    {55, "LNDVAR_OBJECTS_BLUE", F, 1, 0, 1},
    {56, "LNDVAR_TERRAIN_VISIBILITY", I, 0, 0, 1},
    {57, "LNDVAR_OBJECTS_VISIBILITY", I, 0, 0, 1},
};

// Instruction keywords of definition files, in slot order.
const char* const k_keywords[] = {"LOAD",
                                  "TEXTURE",
                                  "ANIMATED_TEXTURE",
                                  "SKY_TEXTURE",
                                  "MDL",
                                  "OBJECT_TYPE",
                                  "CATEGORY",
                                  "VAR",
                                  "ANIMATION",
                                  "SKIN",
                                  "RED",
                                  "GREEN",
                                  "BLUE",
                                  "ALPHA",
                                  "SCALE_X",
                                  "SCALE_Y",
                                  "SCALE_Z",
                                  "ROTATION_ORDER",
                                  "INITIAL_ANGLE_X",
                                  "INITIAL_ANGLE_Y",
                                  "INITIAL_ANGLE_Z",
                                  "MDL_LOAD_PALETTE",
                                  "MDL_PALETTE_TRANSPARENT_COLOR",
                                  "MDL_REPLACE_SKIN",
                                  "TEXTURE_PALETTE_TRANSPARENT_COLOR",
                                  "CM_ALTITUDE_TEXTURE",
                                  "OBJ_MAP_FILENAME",
                                  "HEIGHTFIELD_MAP_FILENAME",
                                  "PARAMETERS",
                                  "SKILL",
                                  "TEXTURE_OFFSET_X",
                                  "TEXTURE_OFFSET_Y",
                                  "TEXTURE_SPEED_X",
                                  "TEXTURE_SPEED_Y"};
// Keeps the list at the 34 entries lnd_init copies and LND_DEF_KEYWORDS declares.
static_assert(sizeof(k_keywords) / sizeof(k_keywords[0]) == 34);

bool g_inited = false;
// Null until lnd_init fills all 50 slots; lnd_instruction_keyword turns a null slot into "".
const char* g_instructions[LND_INSTRUCTION_SLOTS];

// Lets the first switch operation, whatever its number, clear the switches once; lnd_deinit does
// not reset it, so switch values survive a restart of the engine.
bool g_switches_cleared = false;
unsigned char g_switches[GEN_SWITCHES];

gen_global_var* g_vars = nullptr;
// -1 whenever g_vars is null, which gen_global_var_count relies on.
int g_var_count = -1;

void set_identity(float m[4][4]) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

// Checks a switch number; clears every switch the first time any switch
// operation runs.
bool switch_ok(int n) {
    if (!g_switches_cleared) {
        std::memset(g_switches, 0, sizeof g_switches);
        g_switches_cleared = true;
    }
    if (n < 0 || n >= GEN_SWITCHES) {
        gen_error("wrong value for gen_enable: %i", n);
        return false;
    }
    return true;
}

// Slot n exists and is defined; reports otherwise.
gen_global_var* used_var(int n) {
    // A missing table and a number outside it get the same report.
    if (g_vars == nullptr || n < 0 || n >= g_var_count) {
        gen_error("wrong number for an engine var : %i", n);
        return nullptr;
    }
    if (!g_vars[n].inited) {
        gen_error("the engine var number %i hasnt been inited", n);
        return nullptr;
    }
    return &g_vars[n];
}

// Fills the 61 x 61 offsets from +30 down to -30 on each axis, then orders them by squared
// distance. Example: i = 27, j = 26 gives column 3, row 4, distance2 25.
void build_terrain_sort() {
    for (int i = 0; i < LND_TERRAIN_SORT_SIDE; i++)
        for (int j = 0; j < LND_TERRAIN_SORT_SIDE; j++) {
            lnd_terrain_sort_entry& e = lnd_terrain_sort[i * LND_TERRAIN_SORT_SIDE + j];
            e.column = int16_t(30 - i);
            e.row = int16_t(30 - j);
            e.distance2 = float((30 - i) * (30 - i) + (30 - j) * (30 - j));
        }
    // The stable sort keeps fill order among equal distances: after (0,0) come (1,0), (0,1),
    // (0,-1), (-1,0).
    std::stable_sort(lnd_terrain_sort, lnd_terrain_sort + LND_TERRAIN_SORT_COUNT,
                     [](const lnd_terrain_sort_entry& a, const lnd_terrain_sort_entry& b) {
                         // Every distance2 is a whole number up to 1800, so the difference
                         // converts to int without loss and the test matches a < b.
                         return int(a.distance2 - b.distance2) < 0;
                     });
}

} // namespace

void lnd_init() {
    // A second call does nothing, so settings made after the first lnd_init are kept.
    if (g_inited) return;
    set_identity(lnd_camera_matrix);
    set_identity(lnd_projection_matrix);
    // Switch 4 starts on; this first switch call also performs the one-time clear of all switches.
    gen_enable(4);

    lnd_sort =
        static_cast<lnd_sort_entry*>(gen_mem_alloc(100 * sizeof(lnd_sort_entry), "lnd_sort"));
    // On failure the engine still starts with capacity 0 and no table; lnd_sort_grow can allocate
    // one later.
    if (lnd_sort == nullptr) {
        gen_error("lnd_init: not enough memory for lnd_sort");
        lnd_sort_capacity = 0;
    } else {
        std::memset(lnd_sort, 0, 100 * sizeof(lnd_sort_entry));
        lnd_sort_capacity = 100;
    }
    lnd_sort_step = 100;

    lnd_terrain_sort = static_cast<lnd_terrain_sort_entry*>(
        gen_mem_alloc(LND_TERRAIN_SORT_COUNT * sizeof(lnd_terrain_sort_entry), "lnd_terrain_sort"));
    // A failed allocation leaves lnd_terrain_sort null, as the header allows for its users.
    if (lnd_terrain_sort == nullptr)
        gen_error("lnd_init: not enough memory for lnd_terrain_sort");
    else
        build_terrain_sort();

    gen_tex_init(GEN_TEX_SLOTS, GEN_TEX_ANIMATIONS);
    // 100 slots, of which only 0..57 are created below; setting or reading 58..99 is reported as
    // not inited until gen_global_var_create defines them.
    gen_global_var_init(LND_ENGINE_VARS);
    gen_obj_init(300, 50);
    gen_mdl_init(50);

    // Slots past the keyword list get "" rather than null.
    for (int i = 0; i < LND_INSTRUCTION_SLOTS; i++)
        g_instructions[i] = "";
    for (int i = 0; i < 34; i++)
        g_instructions[i] = k_keywords[i];

    // Must follow gen_global_var_init, whose zeroed table lets each create succeed.
    for (const var_definition& v : k_vars)
        gen_global_var_create(v.number, v.name, v.kind, v.value, v.minimum, v.maximum);
    // Set even when an allocation above failed, so lnd_check_inited passes with a partial engine.
    g_inited = true;
}

// Frees what lnd_init builds plus the visibility data; the keyword table and the switches are left
// as they are.
void lnd_deinit() {
    if (!g_inited) return;
    if (lnd_sort != nullptr) gen_mem_free(lnd_sort);
    lnd_sort = nullptr;
    lnd_sort_capacity = 0;
    if (lnd_terrain_sort != nullptr) gen_mem_free(lnd_terrain_sort);
    lnd_terrain_sort = nullptr;
    lnd_visibility_free();
    gen_tex_deinit();
    gen_obj_deinit();
    gen_mdl_deinit();
    gen_global_var_deinit();
    g_inited = false;
}

int lnd_is_inited() {
    return g_inited ? 1 : 0;
}

int lnd_check_inited() {
    if (g_inited) return 1;
    gen_error("the engine has not been inited, use lnd_init() first!");
    return 0;
}

// Releases the zone's textures, object types and models; engine variables and the sort tables are
// not tied to zones.
void lnd_free_zone(int zone) {
    gen_tex_free_zone(zone);
    gen_obj_type_free_zone(zone);
    gen_mdl_free_zone(zone);
}

void lnd_update(float t) {
    if (!lnd_check_inited()) return;
    gen_global_var_add(LNDVAR_SKY_OFFSET_X, gen_global_var_get(LNDVAR_SKY_SPEED_X) * t);
    gen_global_var_add(LNDVAR_SKY_OFFSET_Z, gen_global_var_get(LNDVAR_SKY_SPEED_Z) * t);
    gen_global_var_add(LNDVAR_CLOUDS_SHADOWS_VALUE,
                       gen_global_var_get(LNDVAR_CLOUDS_SHADOWS_SPEED) * t);
    gen_tex_scroll(t);
}

// Builds a fresh block of capacity + step entries, zeroes it, copies the old entries in and frees
// the old block. Example: 100 + 100 gives 200 entries, the first 100 copied and 100..199 zero. On
// failure the old table and capacity remain.
int lnd_sort_grow() {
    const int capacity = lnd_sort_capacity + lnd_sort_step;
    auto* grown = static_cast<lnd_sort_entry*>(
        gen_mem_alloc(size_t(capacity) * sizeof(lnd_sort_entry), "lnd_sort"));
    if (grown == nullptr) {
        gen_error("not enough memory for more lnd_sort -> %i", capacity);
        return 0;
    }
    std::memset(grown, 0, size_t(capacity) * sizeof(lnd_sort_entry));
    if (lnd_sort != nullptr) {
        std::memcpy(grown, lnd_sort, size_t(lnd_sort_capacity) * sizeof(lnd_sort_entry));
        gen_mem_free(lnd_sort);
    }
    lnd_sort = grown;
    lnd_sort_capacity = capacity;
    return 1;
}

int lnd_memory_zone() {
    // A missing variable reads as -999999 and a NaN fails both tests, so both yield zone 0; a
    // value such as 3.7, stored with only a report, truncates to zone 3.
    const double zone = gen_global_var_get(LNDVAR_MEMORY_ZONE);
    if (!(zone >= 0.0 && zone <= 255.0)) return 0;
    return int(zone);
}

const char* lnd_instruction_keyword(int slot) {
    // No report for a slot outside 0..49.
    if (slot < 0 || slot >= LND_INSTRUCTION_SLOTS) return nullptr;
    return g_instructions[slot] != nullptr ? g_instructions[slot] : "";
}

void gen_enable(int n) {
    if (switch_ok(n)) g_switches[n] = 1;
}

void gen_disable(int n) {
    if (switch_ok(n)) g_switches[n] = 0;
}

int gen_is_enabled(int n) {
    // An out-of-range number is reported and reads as off.
    if (!switch_ok(n)) return 0;
    return g_switches[n];
}

// A count outside 1..2000 is reported, but only a count below 1 stops here; any existing table is
// freed first, losing its variables, even when the new allocation then fails.
int gen_global_var_init(int count) {
    if (count < 1 || count > 2000) gen_error("wrong ammount of global vars %i", count);
    if (g_vars != nullptr) gen_global_var_deinit();
    if (count < 1) return 0;
    g_vars = static_cast<gen_global_var*>(
        gen_mem_alloc(size_t(count) * sizeof(gen_global_var), "gen_global_var"));
    if (g_vars == nullptr) {
        g_var_count = -1;
        return 0;
    }
    // Zeroing marks each slot unused, so every slot can be created once.
    std::memset(g_vars, 0, size_t(count) * sizeof(gen_global_var));
    g_var_count = count;
    return 1;
}

void gen_global_var_deinit() {
    if (g_vars == nullptr) return;
    gen_mem_free(g_vars);
    g_vars = nullptr;
    g_var_count = -1;
}

int gen_global_var_create(int n, const char* name, int kind, double value, double minimum,
                          double maximum) {
    // Same range check and report as used_var, but here the slot must still be undefined.
    if (g_vars == nullptr || n < 0 || n >= g_var_count) {
        gen_error("wrong number for an engine var : %i", n);
        return 0;
    }
    gen_global_var& v = g_vars[n];
    if (v.inited) {
        gen_error("the engine var number %i has already been inited", n);
        return 0;
    }
    // Fields and inited are stored before the value because gen_global_var_set goes through
    // used_var, which refuses an undefined slot; value starts at 0, so a default refused by the
    // bounds leaves the variable defined at 0 and the call returns 0.
    v.minimum = minimum;
    v.maximum = maximum;
    v.kind = uint8_t(kind);
    v.name = name;
    v.value = 0.0;
    v.inited = 1;
    return gen_global_var_set(n, value);
}

int gen_global_var_set(int n, double value) {
    gen_global_var* v = used_var(n);
    if (v == nullptr) return 0;
    const char* name = v->name != nullptr ? v->name : "";
    // Kind GEN_VAR_FREE, and any other kind, skips every check and stores the value as given.
    if (v->kind == GEN_VAR_REAL || v->kind == GEN_VAR_INTEGER) {
        // An integer variable is bounded by its whole part (30.5 passes a
        // maximum of 30 and then fails the whole-number check); written so
        // that a NaN fails both checks.
        const double bounded = v->kind == GEN_VAR_INTEGER ? std::trunc(value) : value;
        if (!(bounded >= v->minimum)) {
            gen_error("The engine var %s cant have a value minor than %f -> %f", name, v->minimum,
                      value);
            return 0;
        }
        if (!(bounded <= v->maximum)) {
            gen_error("The engine var %s cant have a value bigger than %f -> %f", name, v->maximum,
                      value);
            return 0;
        }
        // A fraction only draws a report: the value is still stored and 1 returned. Example: 2.5
        // for LNDVAR_MAP_WIDTH truncates to 2, passes 1..500, is reported and stored as 2.5.
        if (v->kind == GEN_VAR_INTEGER && std::floor(value) != value)
            gen_error("the engine var %s can only be set with integer values, not %f", name, value);
    }
    v->value = value;
    return 1;
}

double gen_global_var_get(int n) {
    const gen_global_var* v = used_var(n);
    // A stored -999999, which LNDVAR_EDITOR_CELL_X and LNDVAR_EDITOR_CELL_Z accept, reads the same
    // as a failure.
    if (v == nullptr) return -999999.0;
    return v->value;
}

int gen_global_var_add(int n, double x) {
    if (used_var(n) == nullptr) return 0;
    // The sum passes the same bounds as a direct set; LNDVAR_FOG_START at 75 plus 30 gives 105,
    // which is refused and leaves 75.
    return gen_global_var_set(n, g_vars[n].value + x);
}

// Linear, case-sensitive search over defined slots; the first match wins, -1 when none.
int gen_global_var_seek(const char* name) {
    if (g_vars == nullptr || name == nullptr) return -1;
    for (int i = 0; i < g_var_count; i++)
        if (g_vars[i].inited && g_vars[i].name != nullptr && std::strcmp(g_vars[i].name, name) == 0)
            return i;
    return -1;
}

int gen_global_var_record(int n, gen_global_var* out) {
    if (g_vars == nullptr || n < 0 || n >= g_var_count || out == nullptr) return 0;
    *out = g_vars[n];
    return 1;
}

int gen_global_var_count() {
    // Counts slots, not defined variables: 100 after lnd_init, though only 58 are created.
    return g_vars != nullptr ? g_var_count : -1;
}

double lnd_var_default(int n) {
    // The position in k_vars stands for the variable number, which holds while the table is in
    // number order.
    if (n < 0 || n >= LNDVAR_DEFINED) return 0.0;
    return k_vars[n].value;
}
