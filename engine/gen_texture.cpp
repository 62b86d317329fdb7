// Textures and animated textures: owns the texture table (300 named slots),
// the animation table (100 slots of up to 50 frames), the texture transparent
// index, loading textures from PCX pictures with an optional alpha map, the
// scroll and animation time steps, freeing by zone, and the OpenGL texture
// helpers (through the engine's GL guard).
#include "engine/gen_texture.h"

#include "engine/gen_bitmap.h"
#include "engine/gen_gl.h"
#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"

#include <cmath>
#include <cstring>

namespace {

// gen_tex_init allocates each table once, and the two counts are their lengths. g_transparent
// stays -1 until gen_tex_set_transparent_color and is passed to every later load.
bool g_inited = false;
gen_texture* g_textures = nullptr;
int g_texture_count = 0;
gen_tex_animation* g_animations = nullptr;
int g_animation_count = 0;
int16_t g_transparent = -1;

bool check_inited(const char* operation) {
    if (g_inited) return true;
    gen_error("%s: the textures system is not inited", operation);
    return false;
}

// The copy is a tracked block owned by the texture slot, and gen_tex_free_zone frees it.
char* copy_name(const char* name) {
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(gen_mem_alloc(length + 1, "texture name"));
    if (copy != nullptr) std::memcpy(copy, name, length + 1);
    return copy;
}

bool power_of_two(int v) {
    // Accepted sizes run from 2 to 32768, so 1 fails. gen_tex_load only reports a failure and goes
    // on loading.
    for (int p = 2; p <= 32768; p *= 2)
        if (v == p) return true;
    return false;
}

// Animation number check shared by the frame and copy operations.
gen_tex_animation* checked_animation(const char* operation, int animation) {
    // An uninited system, an out-of-range number and a free slot are each reported and give null,
    // so callers only test for null.
    if (!check_inited(operation)) return nullptr;
    if (animation < 0 || animation >= g_animation_count) {
        gen_error("%s: animation out of range -> %i", operation, animation);
        return nullptr;
    }
    if (!g_animations[animation].in_use) {
        gen_error("%s: animation number not in use -> %i", operation, animation);
        return nullptr;
    }
    return &g_animations[animation];
}

// The animation's own texture slot shows frame `frame`.
void show_frame(gen_tex_animation& a, int frame) {
    // An animation's own slot shares the frame's OpenGL texture and alpha flag instead of owning
    // one. A frame whose slot is -1 or no longer in use shows texture 0.
    if (a.texture < 0 || a.texture >= g_texture_count) return;
    gen_texture& own = g_textures[a.texture];
    const int slot = a.frames[frame];
    if (slot >= 0 && slot < g_texture_count && g_textures[slot].in_use) {
        own.gl_texture = g_textures[slot].gl_texture;
        own.has_alpha = g_textures[slot].has_alpha;
    } else {
        own.gl_texture = 0;
        own.has_alpha = 0;
    }
}

// An animation moves only when its delays are not negative and add up to
// more than zero; otherwise a time step would never use up its time.
bool can_animate(const gen_tex_animation& a) {
    // The checks are written as !(x > 0) and !(x >= 0) so that NaN totals and delays are refused
    // too. For example, delays 0.5 and -0.1 give a total of 0.4 but still fail.
    if (a.frame_count < 1 || !(a.total > 0.0f)) return false;
    for (int i = 0; i < a.frame_count; i++)
        if (!(a.delay[i] >= 0.0f)) return false;
    return true;
}

bool animation_texture(int slot) {
    // This linear scan lets freeing tell an animation's own slot from an ordinary texture.
    for (int i = 0; i < g_animation_count; i++)
        if (g_animations[i].in_use && g_animations[i].texture == slot) return true;
    return false;
}

void free_animation_arrays(gen_tex_animation& a) {
    if (a.delay != nullptr) gen_mem_free(a.delay);
    if (a.frames != nullptr) gen_mem_free(a.frames);
    a.delay = nullptr;
    a.frames = nullptr;
}

} // namespace

int gen_tex_init(int textures, int animations) {
    if (g_inited) {
        gen_error("textures have been already inited");
        return 0;
    }
    // Non-positive sizes return 0 without a report.
    if (textures < 1 || animations < 1) return 0;
    g_textures = static_cast<gen_texture*>(
        gen_mem_alloc(size_t(textures) * sizeof(gen_texture), "gen_textures"));
    g_animations = static_cast<gen_tex_animation*>(
        gen_mem_alloc(size_t(animations) * sizeof(gen_tex_animation), "gen_tex_animation"));
    if (g_textures == nullptr || g_animations == nullptr) {
        // The two tables come in pairs, so a half-allocated pair is released and the system stays
        // uninited.
        if (g_textures != nullptr) gen_mem_free(g_textures);
        if (g_animations != nullptr) gen_mem_free(g_animations);
        g_textures = nullptr;
        g_animations = nullptr;
        return 0;
    }
    std::memset(g_textures, 0, size_t(textures) * sizeof(gen_texture));
    std::memset(g_animations, 0, size_t(animations) * sizeof(gen_tex_animation));
    g_texture_count = textures;
    g_animation_count = animations;
    g_transparent = -1;
    g_inited = true;
    return 1;
}

void gen_tex_deinit() {
    if (!g_inited) return;
    // Names, OpenGL textures and animation arrays are freed before the tables themselves go.
    gen_tex_free_zone(-1);
    gen_mem_free(g_textures);
    gen_mem_free(g_animations);
    g_textures = nullptr;
    g_animations = nullptr;
    g_texture_count = 0;
    g_animation_count = 0;
    g_inited = false;
}

int gen_tex_is_inited() {
    return g_inited ? 1 : 0;
}

int gen_tex_seek(const char* name) {
    if (!check_inited("gen_tex_seek") || name == nullptr) return -1;
    // The first in-use slot with an exactly matching name is returned. Names are unique because
    // gen_tex_create_var refuses duplicates.
    for (int i = 0; i < g_texture_count; i++)
        if (g_textures[i].in_use && g_textures[i].name != nullptr &&
            std::strcmp(g_textures[i].name, name) == 0)
            return i;
    return -1;
}

int gen_tex_create_var(const char* name, int zone) {
    if (!check_inited("gen_tex_create_var") || name == nullptr) return -1;
    if (gen_tex_seek(name) != -1) {
        gen_error("texture name %s is already in use", name);
        return -1;
    }
    for (int i = 0; i < g_texture_count; i++) {
        gen_texture& t = g_textures[i];
        if (t.in_use) continue;
        // The slot is cleared before use, so a reused slot keeps no OpenGL texture, size or scroll
        // speed from its previous texture.
        std::memset(&t, 0, sizeof t);
        t.name = copy_name(name);
        // If the name copy fails, the slot stays free.
        if (t.name == nullptr) return -1;
        t.in_use = 1;
        t.zone = static_cast<uint8_t>(zone);
        return i;
    }
    gen_error("no more empty texture slots");
    return -1;
}

int gen_tex_load(const char* name, const char* file, const char* alpha_file, int zone) {
    // The slot is taken and named before the file is read, so a duplicate name fails without
    // touching the file.
    const int slot = gen_tex_create_var(name, zone);
    if (slot == -1) return -1;

    gen_bitmap bitmap;
    gen_palette palette;
    if (!gen_bit_pcx_load(&bitmap, file) || !gen_bit_pcx_load_palette(palette, file)) {
        // Only reached when the program's exit returned: give the slot back.
        gen_bit_free(&bitmap);
        gen_mem_free(g_textures[slot].name);
        std::memset(&g_textures[slot], 0, sizeof(gen_texture));
        return -1;
    }
    if (!power_of_two(bitmap.width) || !power_of_two(bitmap.height))
        gen_error("gen_tex_load: texture bitmap %s has a non power of 2 width (%i) or height (%i)",
                  name, bitmap.width, bitmap.height);
    // The bitmap is converted to 32 bits through the palette, using the index set with
    // gen_tex_set_transparent_color.
    gen_bit_8_to_32(&bitmap, palette, g_transparent);

    if (alpha_file != nullptr) {
        gen_bitmap alpha;
        // An alpha map that fails to load is skipped, and the texture keeps the alpha from the
        // conversion.
        if (gen_bit_pcx_load(&alpha, alpha_file)) {
            if (alpha.width != bitmap.width || alpha.height != bitmap.height)
                gen_error("gen_tex_load: width and height of the alpha map should be the same that "
                          "the texture %s %s",
                          file, alpha_file);
            gen_bit_modify_alpha(&bitmap, &alpha);
        }
        gen_bit_free(&alpha);
    }

    const uint32_t gl = gen_tex_gl_create();
    gen_tex_gl_upload(gl, &bitmap);
    gen_texture& t = g_textures[slot];
    t.gl_texture = gl;
    // has_alpha is what later switches on the alpha test in gen_spr_draw.
    t.has_alpha = bitmap.has_transparency;
    t.width = bitmap.width;
    t.height = bitmap.height;
    t.depth = bitmap.depth;
    // The pixels have already been handed to OpenGL, so the bitmap is released.
    gen_bit_free(&bitmap);
    return slot;
}

int gen_tex_get_info(int slot, gen_texture* out) {
    if (!check_inited("gen_tex_get_info")) return 0;
    if (slot < 0 || slot >= g_texture_count) {
        gen_error("gen_tex_get_info: num texture out of range -> %i", slot);
        return 0;
    }
    // A null out only checks the slot number. Otherwise out gets the record by value, including
    // the name pointer the table still owns.
    if (out != nullptr) *out = g_textures[slot];
    return 1;
}

int gen_tex_set_info(int slot, const gen_texture* in) {
    if (!check_inited("gen_tex_set_info")) return 0;
    if (slot < 0 || slot >= g_texture_count) {
        gen_error("gen_tex_set_info: num texture out of range -> %i", slot);
        return 0;
    }
    // The whole record is replaced, including the name pointer and OpenGL texture that
    // gen_tex_free_zone later frees and deletes.
    if (in != nullptr) g_textures[slot] = *in;
    return 1;
}

int gen_tex_create_animation(const char* name, int zone) {
    if (!check_inited("gen_tex_create_animation")) return -1;
    int index = -1;
    // The free animation slot is found before the texture slot is taken, so a full animation table
    // leaves no orphan named texture.
    for (int i = 0; i < g_animation_count && index == -1; i++)
        if (!g_animations[i].in_use) index = i;
    if (index == -1) {
        gen_error("gen_tex_create_animation: cant create more animations");
        return -1;
    }
    // Without its own texture slot the animation could show nothing: refuse it.
    const int texture = gen_tex_create_var(name, zone);
    if (texture == -1) return -1;
    gen_tex_animation& a = g_animations[index];
    std::memset(&a, 0, sizeof a);
    // Both arrays always hold GEN_TEX_MAX_FRAMES entries, and frame_count says how many are used.
    a.delay = static_cast<float*>(
        gen_mem_alloc(GEN_TEX_MAX_FRAMES * sizeof(float), "gen_tex_animation.delay"));
    a.frames = static_cast<int32_t*>(
        gen_mem_alloc(GEN_TEX_MAX_FRAMES * sizeof(int32_t), "gen_tex_animation.texture"));
    if (a.delay == nullptr || a.frames == nullptr) {
        free_animation_arrays(a);
        gen_mem_free(g_textures[texture].name);
        // The texture slot taken above is given back; the animation slot is still free because its
        // in_use stays 0.
        std::memset(&g_textures[texture], 0, sizeof(gen_texture));
        return -1;
    }
    std::memset(a.delay, 0, GEN_TEX_MAX_FRAMES * sizeof(float));
    std::memset(a.frames, 0, GEN_TEX_MAX_FRAMES * sizeof(int32_t));
    a.in_use = 1;
    a.zone = static_cast<uint8_t>(zone);
    a.texture = texture;
    return index;
}

int gen_tex_add_frame_to_animation(int animation, const char* texture_name, float delay) {
    gen_tex_animation* a = checked_animation("gen_tex_add_frame_to_animation", animation);
    if (a == nullptr) return 0;
    if (a->frame_count >= GEN_TEX_MAX_FRAMES) {
        gen_error("gen_tex_add_frame_to_animation: too many frames -> %i", a->frame_count);
        return 0;
    }
    const int slot = gen_tex_seek(texture_name);
    if (slot == -1)
        gen_error("gen_tex_add_frame_to_animation: this texture name doesnt exist -> %s",
                  texture_name != nullptr ? texture_name : "");
    // A missing texture name still adds the frame with slot -1 and its delay, so the timing stays
    // as written. That frame shows texture 0 and the call returns 0.
    a->frames[a->frame_count] = slot;
    a->delay[a->frame_count] = delay;
    a->total += delay;
    a->frame_count++;
    // The first frame is shown at once with its full delay, so the animation has a picture before
    // any time step.
    if (a->frame_count == 1) {
        show_frame(*a, 0);
        a->current_frame = 0;
        a->time_left = delay;
    }
    return slot != -1 ? 1 : 0;
}

int gen_tex_get_animation(int animation, gen_tex_animation* out) {
    gen_tex_animation* a = checked_animation("gen_tex_get_animation", animation);
    if (a == nullptr) return 0;
    if (out != nullptr) *out = *a;
    return 1;
}

void gen_tex_scroll(float t) {
    if (!check_inited("gen_tex_scroll")) return;
    for (int i = 0; i < g_texture_count; i++) {
        gen_texture& tex = g_textures[i];
        if (!tex.in_use) continue;
        // The offsets accumulate without a limit, and gen_spr_draw adds them to every texture
        // coordinate. For example, speed 0.25 with t 2 adds 0.5.
        tex.offset_x += t * tex.speed_x;
        tex.offset_y += t * tex.speed_y;
    }
}

void gen_tex_animate(float t) {
    if (!check_inited("gen_tex_animate")) return;
    for (int i = 0; i < g_animation_count; i++) {
        gen_tex_animation& a = g_animations[i];
        if (!a.in_use || !can_animate(a)) continue;
        float step = t;
        // A step longer than two whole cycles first drops the whole cycles it
        // would only pass through.
        if (step > 2.0f * a.total) step -= a.total * std::floor(step / a.total - 1.0f);
        // Each pass uses up the current frame's remaining time and carries the overshoot into the
        // next frame. For example, with delays 0.5 and 0.5, time_left 0.2 and step 0.3, the frame
        // advances with 0.1 over, and frame 1 keeps 0.4.
        for (;;) {
            a.time_left -= step;
            if (a.time_left > 0.0f) break;
            const float over = -a.time_left;
            a.current_frame =
                int16_t(a.current_frame + 1 >= a.frame_count ? 0 : a.current_frame + 1);
            a.time_left = a.delay[a.current_frame];
            show_frame(a, a.current_frame);
            step = over;
            // An exact hit leaves the new frame with its full delay.
            if (step == 0.0f) break;
        }
    }
}

void gen_tex_free_zone(int zone) {
    if (!check_inited("gen_tex_free_zone")) return;
    // Textures are freed before animations so animation_texture still sees this zone's animations,
    // and their own slots are not deleted as ordinary textures.
    for (int i = 0; i < g_texture_count; i++) {
        gen_texture& t = g_textures[i];
        if (!t.in_use || (zone != -1 && t.zone != zone)) continue;
        t.in_use = 0;
        if (t.name != nullptr) gen_mem_free(t.name);
        t.name = nullptr;
        // An animation's own slot only shows the OpenGL texture of a frame,
        // which belongs to that frame's slot (possibly of another zone).
        if (!animation_texture(i)) gen_tex_gl_delete(t.gl_texture);
        t.gl_texture = 0;
    }
    for (int i = 0; i < g_animation_count; i++) {
        gen_tex_animation& a = g_animations[i];
        if (!a.in_use || (zone != -1 && a.zone != zone)) continue;
        a.in_use = 0;
        // The animation's own texture slot was created with the same zone, so the first loop has
        // already freed its name in this call.
        free_animation_arrays(a);
    }
}

void gen_tex_set_transparent_color(int index) {
    // The index is truncated to int16_t and only affects textures loaded afterwards.
    g_transparent = static_cast<int16_t>(index);
}

int gen_tex_get_transparent_color() {
    return g_transparent;
}

int lnd_set_sky_texture(const char* name) {
    const int slot = gen_tex_seek(name);
    if (slot == -1) {
        gen_error("cant set sky texture because texture %s doest exist",
                  name != nullptr ? name : "");
        return 0;
    }
    // The slot number is stored, not the name, so the sky shows whatever texture later occupies
    // that slot.
    return gen_global_var_set(LNDVAR_SKY_TEXTURE_NUMBER, slot);
}

int gen_tex_count() {
    return g_texture_count;
}

int gen_tex_animation_count() {
    return g_animation_count;
}

int gen_tex_animation_in_use(int animation) {
    // This query reports nothing for an uninited system or a bad number; it just returns 0.
    if (!g_inited || animation < 0 || animation >= g_animation_count) return 0;
    return g_animations[animation].in_use ? 1 : 0;
}

uint32_t gen_tex_gl_create() {
    return gen_gl_gen_texture();
}

void gen_tex_gl_upload(uint32_t texture, gen_bitmap* bitmap) {
    if (!gen_gl_ready() || bitmap == nullptr || bitmap->pixels == nullptr) return;
    const int max = gen_gl_max_texture_size();
    // Each side is clamped on its own, so with max 1024 a 2048x512 bitmap is resized to 1024x512.
    // A max of 0 or less turns the clamp off.
    if (max > 0 && (bitmap->width > max || bitmap->height > max))
        gen_bit_resize(bitmap, bitmap->width > max ? max : bitmap->width,
                       bitmap->height > max ? max : bitmap->height);
    gen_gl_tex_image(texture, bitmap->width, bitmap->height, bitmap->depth, bitmap->pixels);
}

void gen_tex_gl_delete(uint32_t texture) {
    gen_gl_delete_texture(texture);
}
