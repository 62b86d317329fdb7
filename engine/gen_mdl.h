// MDL models: the model table, reading of MDL files (version 6 and the older
// layout), grouping of frames into named animations, skin textures and the
// frame blending used when a model object is drawn.
#pragma once

#include "engine/gen_math.h"

#include <cstddef>
#include <cstdint>

struct gen_bitmap;

struct mdl_packed_vertex {
    uint8_t v[3]; // x, y, z: model space = scale * v + origin
    uint8_t normal;
};

struct mdl_texcoord {
    int32_t on_seam; // 32 on the seam (older files' 1 is turned into 32)
    int32_t s, t;    // pixels
};

struct mdl_triangle {
    int32_t faces_front;
    int32_t vertex[3]; // always below the model's vertex count
};

struct mdl_simple_frame {
    mdl_packed_vertex bbox_min, bbox_max;
    char name[17];         // zero-terminated
    mdl_packed_vertex* tv; // vertex_count vertices
};

struct mdl_group_frame {
    int32_t count;
    mdl_packed_vertex bbox_min, bbox_max;
    float* gsframe_interval;   // count
    mdl_simple_frame* gsframe; // count
};

struct mdl_frame {
    int32_t type; // 0 single frame (sframe), else a frame group (gframe)
    mdl_simple_frame sframe;
    mdl_group_frame gframe;
};

struct mdl_skin {
    int32_t type;        // 0 single skin
    uint8_t* pixels;     // skin_width * skin_height palette indices; null once uploaded
    uint32_t gl_texture; // OpenGL texture (0 without a rendering context)
};

constexpr int MDL_MAX_ANIMATIONS = 100;

struct mdl_animation {
    char* name; // base name: the frame name cut at its first digit
    int16_t first, last;
};

// Model record. Array counts always match what was actually read: a load
// stopped by a report leaves the counts of unread parts at 0.
struct mdl_model {
    int32_t version;
    float scale[3];
    float origin[3];
    float radius;
    float eye[3];
    int32_t skin_count, skin_width, skin_height;
    int32_t vertex_count, triangle_count, frame_count;
    int32_t sync_type, flags;
    float size;
    mdl_skin* skin;
    mdl_texcoord* vertex;
    mdl_triangle* triangle;
    mdl_frame* frame;
    int16_t animation_count;
    mdl_animation animation[MDL_MAX_ANIMATIONS];
    float (*aux_vertex)[3]; // work array, one position per vertex
};

// Model slot of the table "gen_mdl_var".
struct gen_mdl_slot {
    uint8_t in_use;
    uint8_t zone;
    int16_t transparent; // MDL transparent index at load (-1 none)
    char* name;
    mdl_model* model;
};

int gen_mdl_init(int slots);
void gen_mdl_deinit();
int gen_mdl_is_inited();
void gen_mdl_load_palette(const char* file);
void gen_mdl_set_transparent_color(int index);
int gen_mdl_seek(const char* name);
// Returns the slot, or -1.
int gen_mdl_load(const char* name, const char* file, int zone);
void gen_mdl_free_zone(int zone);
void gen_mdl_replace_skin(const char* name, int skin, gen_bitmap* bitmap);

// The slot record of a model in use, or null.
const gen_mdl_slot* gen_mdl_get(int slot);
// Number of model slots (0 when not inited).
int gen_mdl_count();

// Reads an MDL file image into a fresh model record (skins keep their
// indices, nothing is uploaded). Returns the model, also when a report stopped
// the reading part way (then *complete = 0); null only when the record itself
// cannot be allocated. Free it with gen_mdl_model_free.
mdl_model* gen_mdl_parse(const uint8_t* data, size_t size, int* complete);
void gen_mdl_model_free(mdl_model* model);

// Frames to draw for animation phase `phase` of an animation: a and b are the
// two frames, w the blend weight of b. Returns 0 (nothing set) when the
// animation is not one of the model's.
int gen_mdl_blend_frames(const mdl_model* model, int animation, float phase, int* a, int* b,
                         float* w);

struct gen_object;
struct gen_object_type;

// The matrix that maps a packed vertex of `model` to a position relative to
// `object` (of type `type`): the type's rotation, the model's origin and
// scale, then the object's rotation and scale.
void gen_mdl_object_matrix(const gen_object* object, const gen_object_type* type,
                           const mdl_model* model, gen_matrix out);
// The corners of the box around the frame a model object is drawn with (the
// first frame of its current animation blend), relative to the object's
// position: corner i lies at the box's maximum along the model's x when bit 0
// of i is set, along y for bit 1 and along z for bit 2. 1, or 0 (corners left
// as they were) when the object is not a model that can be drawn.
int gen_mdl_object_box(const gen_object* object, float corners[8][3]);
