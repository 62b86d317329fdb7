// Object types and the object pool: the table of 300 object types declared by
// definition files, the pool of objects standing on the landscape with its
// dense list of live objects and its iteration. The object record is also the
// record of map files, so its byte layout is a file format.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the object record is stored little-endian byte for byte");

// Object record: 141 bytes, packed, little-endian.
#pragma pack(push, 1)
struct gen_object {
    uint8_t in_use;
    int16_t list_position; // index of this object in the live list
    int16_t type;
    double x, y, z;
    uint8_t rotation_order;
    double angle_x, angle_y, angle_z; // radians
    float scale_x, scale_y, scale_z;
    int16_t animation;
    float animation_phase;
    int16_t skin;
    float red, green, blue;
    float red_multiplier, green_multiplier, blue_multiplier;
    float alpha;
    float alpha_multiplier;
    float skill[8];
    uint8_t spare; // the game's; the engine only copies it
    int16_t extra; // low half of the type's extra
};
#pragma pack(pop)
static_assert(sizeof(gen_object) == 141);
static_assert(offsetof(gen_object, x) == 5 && offsetof(gen_object, rotation_order) == 29);
static_assert(offsetof(gen_object, scale_x) == 54 && offsetof(gen_object, animation) == 66);
static_assert(offsetof(gen_object, skin) == 72 && offsetof(gen_object, alpha) == 98);
static_assert(offsetof(gen_object, skill) == 106 && offsetof(gen_object, extra) == 139);

// Categories of object types.
constexpr uint8_t GEN_OBJ_CATEGORY_MDL = 0;
constexpr uint8_t GEN_OBJ_CATEGORY_SPRITE = 1;      // faces the camera
constexpr uint8_t GEN_OBJ_CATEGORY_SPRITE_ROLL = 2; // faces the camera, follows its roll
constexpr uint8_t GEN_OBJ_CATEGORY_FLAT_SPRITE = 9; // fixed in the world

struct gen_object_type {
    uint8_t in_use;
    uint8_t zone;
    uint8_t category; // 255 until set
    int32_t resource; // MDL slot (category 0) or texture slot (1, 2, 9); -1 none
    float scale_x, scale_y, scale_z;
    uint8_t rotation_order;
    float initial_angle_x, initial_angle_y, initial_angle_z;
    int16_t animation;
    int16_t skin;
    float red, green, blue, alpha;
    int32_t extra;
    char* parameters; // free text for the game (allocated "obj_type parameters"), or null
    float skill[8];
};

// Starts the system: `types` type slots, an object pool of `first_capacity`
// that grows by the same step. Returns 1, or 0 on failure (system left uninited).
int gen_obj_init(int types, int first_capacity);
void gen_obj_deinit();
// 1 while the object system is started.
int gen_obj_is_inited();

void gen_obj_init_type(int type, int zone);
// Copy a whole type record out or in; 1 when copied, 0 after a report.
int gen_obj_get_type(int type, gen_object_type* out);
int gen_obj_set_type(int type, const gen_object_type* in);
// Frees the types of a zone (-1: every zone) and their parameter texts.
void gen_obj_type_free_zone(int zone);

// Forgets every object (nothing is freed).
void gen_obj_init_stuff();
// Returns the new object's number, or -1 when the pool cannot grow.
int gen_obj_create(int type, float x, float y, float z);
void gen_obj_destroy(int object);
void gen_obj_destroy_all();
// Copy all 141 bytes; 1 when copied, 0 after a report.
int gen_obj_get(int object, gen_object* out);
int gen_obj_set(int object, const gen_object* in);
void gen_obj_asign_type_to_object(int type, gen_object* record);
void gen_obj_asign_type(int type, int object);
int gen_obj_count();

// Iteration over the live list.
int gen_obj_get_first();
int gen_obj_get_next();
int gen_obj_get_search_position();
void gen_obj_get_object_search_position(int position);

// Current pool capacity (number of object slots).
int gen_obj_capacity();
