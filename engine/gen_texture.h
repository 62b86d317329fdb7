// Textures and animated textures: the engine's texture table (named slots
// with their OpenGL texture, transparency, size and scrolling offsets), the
// animation table, loading from PCX files, time steps, zones and the OpenGL
// helpers shared with the 2D bitmaps.
#pragma once
#include <cstdint>

struct gen_bitmap;

constexpr int GEN_TEX_SLOTS = 300;
constexpr int GEN_TEX_ANIMATIONS = 100;
constexpr int GEN_TEX_MAX_FRAMES = 50;

struct gen_texture {
    uint8_t in_use;
    uint8_t zone;
    char* name;          // upper case, unique among slots in use
    uint32_t gl_texture; // 0 when no rendering context existed
    uint8_t has_alpha;
    int32_t width;
    int32_t height;
    int32_t depth;
    float offset_x;
    float offset_y;
    float speed_x;
    float speed_y;
};

struct gen_tex_animation {
    uint8_t in_use;
    uint8_t zone;
    int32_t frame_count; // 0..50
    int32_t texture;     // the animation's own texture slot
    float* delay;        // 50 entries
    int32_t* frames;     // 50 texture slots (-1 for an unknown name)
    float total;
    int16_t current_frame;
    float time_left;
};

int gen_tex_init(int textures, int animations);
void gen_tex_deinit();
int gen_tex_seek(const char* name);
int gen_tex_create_var(const char* name, int zone);
// alpha_file may be null (no alpha map). Returns the slot or -1.
int gen_tex_load(const char* name, const char* file, const char* alpha_file, int zone);
int gen_tex_get_info(int slot, gen_texture* out);
int gen_tex_set_info(int slot, const gen_texture* in);
int gen_tex_create_animation(const char* name, int zone);
int gen_tex_add_frame_to_animation(int animation, const char* texture_name, float delay);
int gen_tex_get_animation(int animation, gen_tex_animation* out);
void gen_tex_scroll(float t);
void gen_tex_animate(float t);
void gen_tex_free_zone(int zone);
void gen_tex_set_transparent_color(int index);
int gen_tex_get_transparent_color();
int lnd_set_sky_texture(const char* name);
int gen_tex_count();
int gen_tex_animation_count();
// 1 when the animation slot is taken (no report).
int gen_tex_animation_in_use(int animation);
int gen_tex_is_inited();

// OpenGL helpers (through the engine's GL guard): 0 / nothing without a context.
uint32_t gen_tex_gl_create();
void gen_tex_gl_upload(uint32_t texture, gen_bitmap* bitmap);
void gen_tex_gl_delete(uint32_t texture);
