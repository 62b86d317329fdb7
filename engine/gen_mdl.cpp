// MDL models. Owns the model table ("gen_mdl_var"), the MDL palette and
// transparent index, the reading of MDL files (version 6 and the older layout
// without frame types, sync type, size and frame names), the grouping of
// frames into named animations, skin textures and frame blending. Every count
// of a file is checked against the bytes actually there before anything is
// allocated or read, and triangle vertex indices against the vertex count.
#include "engine/gen_mdl.h"

#include "engine/gen_bitmap.h"
#include "engine/gen_mem.h"
#include "engine/gen_reader.h"
#include "engine/gen_texture.h"
#include "toolkit/wt_io.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Set only by gen_mdl_init and cleared only by gen_mdl_deinit; every public entry point except the
// palette and transparent-index setters checks it before touching g_slots.
bool g_inited = false;
// Table of g_slot_count slots allocated by gen_mdl_init; a slot is free while its in_use is 0.
gen_mdl_slot* g_slots = nullptr;
int g_slot_count = 0;
// Filled by gen_mdl_load_palette and used by gen_mdl_load to turn each skin's 8-bit indices into
// 32-bit colours.
gen_palette g_palette = {};
bool g_palette_loaded = false;
// -1 means no transparent index. The value is copied into a slot when the model loads, so a later
// change affects only models loaded afterwards.
int16_t g_transparent = -1;

// Reports with the caller's name and returns the flag, so callers can write a one-line early
// return.
bool check_inited(const char* name) {
    if (!g_inited) gen_error("%s: the mdl system is not inited", name);
    return g_inited;
}

using Reader = gen_reader;

// Accepts only 2 to 32768, so 1, 0, negative sizes and larger sizes are refused; for example 64
// passes and 96 fails.
bool power_of_two(int32_t v) {
    for (int32_t p = 2; p <= 32768; p *= 2)
        if (v == p) return true;
    return false;
}

// A zero-byte request becomes 1 byte, so an empty array (a model with 0 vertices, say) still gets
// a non-null pointer and is not taken for out of memory.
void* alloc_named(size_t size, const std::string& name) {
    return gen_mem_alloc(size ? size : 1, name.c_str());
}

// Frees both the single-frame and the group storage and nulls every pointer, so a zeroed or
// already freed frame can go through it again without harm. Group sub-frames are walked up to
// gframe.count, which read_frames sets only after zeroing them.
void free_frame(mdl_frame* f) {
    if (f->sframe.tv) gen_mem_free(f->sframe.tv);
    f->sframe.tv = nullptr;
    if (f->gframe.gsframe) {
        for (int j = 0; j < f->gframe.count; j++)
            if (f->gframe.gsframe[j].tv) gen_mem_free(f->gframe.gsframe[j].tv);
        gen_mem_free(f->gframe.gsframe);
    }
    f->gframe.gsframe = nullptr;
    if (f->gframe.gsframe_interval) gen_mem_free(f->gframe.gsframe_interval);
    f->gframe.gsframe_interval = nullptr;
}

void damaged(const char* part) {
    gen_error("MDL file is damaged or too short: %s do not fit the file", part);
}

// Reads a single frame's bounds, name (when the layout has one) and vertices.
// 1 read, 0 out of memory (reported), -1 the file ends too early.
int read_simple_frame(Reader& r, mdl_simple_frame* f, int32_t vertices, bool named,
                      const std::string& alloc_name) {
    // The bounds are two packed vertices of 4 bytes each; any short read returns -1 before
    // anything is allocated.
    if (!r.bytes(&f->bbox_min, 4) || !r.bytes(&f->bbox_max, 4)) return -1;
    if (named) {
        if (!r.bytes(f->name, 16)) return -1;
        // The file's 16 name bytes need not contain a zero, so the 17th byte terminates the name.
        f->name[16] = 0;
    } else {
        std::strcpy(f->name, "noname");
    }
    // V was checked non-negative by parse_into, and n is compared with the bytes left, so the read
    // after the allocation cannot come up short.
    const size_t n = size_t(vertices) * 4;
    if (n > r.left()) return -1;
    f->tv = static_cast<mdl_packed_vertex*>(alloc_named(n, alloc_name));
    if (!f->tv) {
        // The allocation name tells a sub-frame of a group apart from a single frame, which picks
        // the message.
        gen_error(alloc_name.find("gsframe") != std::string::npos
                      ? "Not enough memory for grouped frame vertex"
                      : "Not enough memory for frame triangles");
        return 0;
    }
    r.bytes(f->tv, n);
    return 1;
}

// 0 memory, 1 read, -1 damaged
int read_frames(Reader& r, mdl_model* m, int32_t count, bool v6) {
    const int32_t V = m->vertex_count;
    // Smallest frame: a version-6 frame group without sub-frames (type, count,
    // bounds), or an older single frame (extra value, bounds, vertices).
    const size_t min_frame = v6 ? 4 + 4 + 8 : 4 + 8 + size_t(V) * 4;
    // The 32767 cap keeps every frame index within the int16_t first and last fields of an
    // animation.
    if (count < 0 || count > 32767 || size_t(count) > r.left() / min_frame) return -1;
    m->frame = static_cast<mdl_frame*>(alloc_named(sizeof(mdl_frame) * count, "model->frame"));
    if (!m->frame) {
        gen_error("Not enough memory for model->frame");
        return 0;
    }
    // Zeroed so that free_frame on a frame that was only partly read finds null pointers in
    // everything it did not get to.
    std::memset(m->frame, 0, sizeof(mdl_frame) * size_t(count));
    for (int32_t k = 0; k < count; k++) {
        mdl_frame* f = &m->frame[k];
        const std::string base = "model->frame[" + std::to_string(k) + "]";
        if (v6) {
            // Only version 6 stores a frame type. The older layout has a 4-byte value here, which
            // is skipped, and every frame is taken as single.
            if (!r.i32(&f->type)) return -1;
        } else {
            f->type = 0;
            if (!r.skip(4)) return -1;
        }
        if (f->type == 0) {
            // Only version-6 frames carry a name; older frames are named "noname".
            const int got = read_simple_frame(r, &f->sframe, V, v6, base + ".sframe.tv");
            // frame_count still excludes frame k here, so gen_mdl_model_free would never free it;
            // it is freed on the spot and the 0 or -1 is passed up.
            if (got != 1) {
                free_frame(f);
                return got;
            }
        } else {
            // The group is reported but still read through, so the frames after it are read from
            // the right place.
            gen_error("Grouped frames not suported yet");
            mdl_group_frame* g = &f->gframe;
            int32_t n;
            if (!r.i32(&n) || !r.bytes(&g->bbox_min, 4) || !r.bytes(&g->bbox_max, 4)) return -1;
            // Each sub-frame holds a 4-byte interval plus bounds (8), name (16) and vertices; with
            // V = 10 that is 68 bytes.
            const size_t per_sub = 4 + 8 + 16 + size_t(V) * 4;
            if (n < 0 || size_t(n) > r.left() / per_sub) return -1;
            g->gsframe_interval = static_cast<float*>(
                alloc_named(sizeof(float) * n, base + ".gframe.gsframe_interval"));
            if (!g->gsframe_interval) {
                // Nothing else of this frame has been allocated yet, so there is nothing to free.
                gen_error("Not enough memory for frame intervals");
                return 0;
            }
            if (!r.bytes(g->gsframe_interval, sizeof(float) * n)) {
                free_frame(f);
                return -1;
            }
            g->gsframe = static_cast<mdl_simple_frame*>(
                alloc_named(sizeof(mdl_simple_frame) * n, base + ".gframe.gsframe"));
            if (!g->gsframe) {
                free_frame(f);
                gen_error("Not enough memory for grouped frames");
                return 0;
            }
            std::memset(g->gsframe, 0, sizeof(mdl_simple_frame) * size_t(n));
            // count is set only after the sub-frames are zeroed, so free_frame never walks
            // uninitialised entries.
            g->count = n;
            for (int32_t j = 0; j < n; j++) {
                const int got =
                    read_simple_frame(r, &g->gsframe[j], V, true,
                                      base + ".gframe.gsframe[" + std::to_string(j) + "].tv");
                if (got != 1) {
                    free_frame(f);
                    return got;
                }
            }
        }
        // frame_count covers only frames read in full, so gen_mdl_model_free frees exactly those.
        m->frame_count = k + 1;
    }
    return 1;
}

// Frames of one animation share a base name followed by digits.
bool same_animation(const char* base, const char* name) {
    // Walks both strings together. For base "run", "run3" matches (the base ends where the name
    // goes on with a digit) and "runner" does not (the base ends where the name goes on with 'n').
    for (int i = 0;; i++) {
        const unsigned char b = base[i], c = name[i];
        const bool bd = b >= '0' && b <= '9', cd = c >= '0' && c <= '9';
        if (b == 0) return c == 0 || cd;
        if (bd && cd) return true;
        if (b != c) return false;
    }
}

void build_animations(mdl_model* m) {
    m->animation_count = 0;
    // Points at the name copy of the newest animation, against which the next frame is compared.
    const char* previous = nullptr; // no base name yet: nothing belongs to it
    for (int k = 0; k < m->frame_count; k++) {
        const mdl_frame& f = m->frame[k];
        // A group frame starts no animation and does not end the current one, so a later single
        // frame with the same base name still extends it.
        if (f.type != 0) {
            gen_error("MDL frame type not suported yet");
            continue;
        }
        const char* name = f.sframe.name;
        if (previous && same_animation(previous, name)) {
            // Extending the newest animation keeps its frames contiguous, from first to k.
            m->animation[m->animation_count - 1].last = int16_t(k);
            continue;
        }
        // Past the limit, a frame with a new base name is reported and left out of every
        // animation.
        if (m->animation_count >= MDL_MAX_ANIMATIONS) {
            gen_error("Too many animations in model!");
            continue;
        }
        // len counts the characters before the first digit; "stand12" gives 5, so the base name is
        // "stand".
        size_t len = 0;
        while (name[len] && !(name[len] >= '0' && name[len] <= '9'))
            len++;
        const int xani = m->animation_count;
        char* copy = static_cast<char*>(
            alloc_named(len + 1, "model->animation[" + std::to_string(xani) + "].name"));
        // previous is left as it was, so the following frames are compared against the last
        // animation that was created.
        if (!copy) {
            gen_error("Not enough memory for model->animation.name");
            continue;
        }
        std::memcpy(copy, name, len);
        copy[len] = 0;
        m->animation[xani].name = copy;
        m->animation[xani].first = m->animation[xani].last = int16_t(k);
        m->animation_count++;
        previous = copy;
    }
    // The last animation is stretched to the final frame, so trailing frames that started no
    // animation of their own, such as group frames, become part of it.
    if (m->animation_count > 0)
        m->animation[m->animation_count - 1].last = int16_t(m->frame_count - 1);
}

// Reads the header and data sections. Returns true when the whole file was read.
bool parse_into(Reader& r, mdl_model* m) {
    int32_t ident, skins, skin_w, skin_h, verts, tris, frames;
    // The header is read field by field in file order; any short read means the file is too short
    // and is reported as damaged.
    if (!r.i32(&ident) || !r.i32(&m->version) || !r.bytes(m->scale, 12) ||
        !r.bytes(m->origin, 12) || !r.f32(&m->radius) || !r.bytes(m->eye, 12) || !r.i32(&skins) ||
        !r.i32(&skin_w) || !r.i32(&skin_h) || !r.i32(&verts) || !r.i32(&tris) || !r.i32(&frames)) {
        damaged("the header fields");
        return false;
    }
    // Only version 6 has sync type and size before the flags; the older layout has the flags
    // alone.
    const bool v6 = m->version == 6;
    if (v6) {
        if (!r.i32(&m->sync_type) || !r.i32(&m->flags) || !r.f32(&m->size)) {
            damaged("the header fields");
            return false;
        }
    } else if (!r.i32(&m->flags)) {
        damaged("the header fields");
        return false;
    }
    m->skin_width = skin_w;
    m->skin_height = skin_h;

    // Skins.
    if (skins < 0) {
        damaged("the skins");
        return false;
    }
    // With no skins, the skin size is not checked at all.
    if (skins > 0) {
        if (!power_of_two(skin_w) || !power_of_two(skin_h)) {
            gen_error("A model skin bitmap has a non power of 2 width (%i) or height (%i)", skin_w,
                      skin_h);
            return false;
        }
        // Each skin is a 4-byte type followed by skin_w * skin_h index bytes, so a 64 x 64 skin
        // takes 4100 bytes. Both sizes are at most 32768, so the product cannot overflow size_t.
        const size_t per_skin = 4 + size_t(skin_w) * size_t(skin_h);
        if (size_t(skins) > r.left() / per_skin) {
            damaged("the skins");
            return false;
        }
        m->skin = static_cast<mdl_skin*>(alloc_named(sizeof(mdl_skin) * skins, "model->skin"));
        if (!m->skin) {
            gen_error("Not enough memory for model skins");
            return false;
        }
        std::memset(m->skin, 0, sizeof(mdl_skin) * skins);
        for (int32_t k = 0; k < skins; k++) {
            mdl_skin* s = &m->skin[k];
            // The per-skin size check above already proves that the type and the pixels fit, so
            // these reads are not tested.
            r.i32(&s->type);
            if (s->type != 0) {
                gen_error("Skin groups not soported yet");
                return false;
            }
            const size_t n = size_t(skin_w) * size_t(skin_h);
            s->pixels = static_cast<uint8_t*>(
                alloc_named(n, "model->skin[" + std::to_string(k) + "].bitmap"));
            if (!s->pixels) {
                gen_error("Not enough memory for model skin bitmap");
                return false;
            }
            r.bytes(s->pixels, n);
            // skin_count grows only once a skin's pixels are in place, so gen_mdl_model_free frees
            // exactly the buffers that exist.
            m->skin_count = k + 1;
        }
    }

    // Texture-coordinate vertices.
    if (verts < 0 || size_t(verts) > r.left() / 12) {
        damaged("the texture vertices");
        return false;
    }
    m->vertex =
        static_cast<mdl_texcoord*>(alloc_named(sizeof(mdl_texcoord) * verts, "model->vertex"));
    if (!m->vertex) {
        gen_error("Not enough memory for model vertex");
        return false;
    }
    r.bytes(m->vertex, size_t(verts) * 12);
    // Older files mark a seam vertex with 1; turning it into 32 lets the drawing test a single
    // value.
    if (!v6)
        for (int32_t i = 0; i < verts; i++)
            if (m->vertex[i].on_seam == 1) m->vertex[i].on_seam = 32;
    m->vertex_count = verts;

    // Triangles; an index outside the vertices refuses the model.
    if (tris < 0 || size_t(tris) > r.left() / 16) {
        damaged("the triangles");
        return false;
    }
    m->triangle =
        static_cast<mdl_triangle*>(alloc_named(sizeof(mdl_triangle) * tris, "model->triangle"));
    if (!m->triangle) {
        gen_error("Not enough memory for model triangles");
        return false;
    }
    r.bytes(m->triangle, size_t(tris) * 16);
    for (int32_t i = 0; i < tris; i++)
        for (int c = 0; c < 3; c++) {
            const int32_t v = m->triangle[i].vertex[c];
            if (v < 0 || v >= verts) {
                gen_error("MDL triangle %i uses vertex %i but the model has %i vertices", i, v,
                          verts);
                // Only the triangles before the bad one are counted.
                m->triangle_count = i;
                return false;
            }
        }
    m->triangle_count = tris;

    // Frames.
    const int fr = read_frames(r, m, frames, v6);
    if (fr < 0) damaged("the frames");
    if (fr != 1) return false;
    return true;
}

} // namespace

mdl_model* gen_mdl_parse(const uint8_t* data, size_t size, int* complete) {
    // Cleared first, so every early return below leaves it 0.
    if (complete) *complete = 0;
    auto* m = static_cast<mdl_model*>(gen_mem_alloc(sizeof(mdl_model), "mdl_model"));
    if (!m) {
        gen_error("not enough memory for mdl_model");
        return nullptr;
    }
    // Zeroed so that the counts of unread parts stay 0 and their pointers null; this is what lets
    // gen_mdl_model_free release a model that was read only part way.
    std::memset(m, 0, sizeof(*m));
    Reader r{data, size};
    // A model that was read only part way is still returned, and the caller owns it.
    if (!parse_into(r, m)) return m;
    build_animations(m);
    // One xyz triple per vertex, rewritten by gen_mdl_draw on each draw with the blended,
    // camera-relative positions.
    m->aux_vertex = static_cast<float(*)[3]>(
        alloc_named(sizeof(float) * 3 * m->vertex_count, "model->aux_vertex"));
    if (!m->aux_vertex) {
        gen_error("Not enough memory for aux_vertex");
        return m;
    }
    if (complete) *complete = 1;
    return m;
}

// Works on any state gen_mdl_parse can leave, because each array is freed only up to its count and
// each pointer only when set.
void gen_mdl_model_free(mdl_model* m) {
    if (!m) return;
    if (m->aux_vertex) gen_mem_free(m->aux_vertex);
    for (int i = 0; i < m->animation_count; i++)
        if (m->animation[i].name) gen_mem_free(m->animation[i].name);
    if (m->frame) {
        for (int k = 0; k < m->frame_count; k++)
            free_frame(&m->frame[k]);
        gen_mem_free(m->frame);
    }
    if (m->triangle) gen_mem_free(m->triangle);
    if (m->vertex) gen_mem_free(m->vertex);
    if (m->skin) {
        for (int k = 0; k < m->skin_count; k++) {
            if (m->skin[k].pixels) gen_mem_free(m->skin[k].pixels);
            // gl_texture is nonzero only for skins that were uploaded.
            if (m->skin[k].gl_texture) gen_tex_gl_delete(m->skin[k].gl_texture);
        }
        gen_mem_free(m->skin);
    }
    gen_mem_free(m);
}

// h is the position inside the animation in frames. For first 10, last 14 and phase 0.6, h = 4 *
// 0.6 + 10 = 12.4, which gives a = 12, b = 13 and w = 0.4.
int gen_mdl_blend_frames(const mdl_model* m, int animation, float phase, int* a, int* b, float* w) {
    if (!m || animation < 0 || animation >= m->animation_count) return 0;
    const int f = m->animation[animation].first, l = m->animation[animation].last;
    // A negative or non-finite phase would select frames outside the animation.
    if (!(phase >= 0) || !std::isfinite(phase)) phase = 0;
    // Keeps only the fraction, so 2.25 plays like 0.25 and exactly 1.0 goes back to the first
    // frame.
    if (phase >= 1.0f) phase -= std::floor(phase);
    float h = float(l - f) * phase + float(f);
    // The clamps keep float rounding from pushing a outside first to last.
    if (h >= float(l) + 1) h = float(l) + 0.99f;
    if (h < float(f)) h = float(f);
    int fa = int(h);
    if (fa > l) fa = l;
    *a = fa;
    *b = fa < l ? fa + 1 : f;
    *w = h - float(fa);
    return 1;
}

// A second init is refused without touching the existing table, and a count below 1 is refused.
int gen_mdl_init(int slots) {
    if (g_inited) {
        gen_error("mdl system have been already inited");
        return 0;
    }
    if (slots < 1) return 0;
    g_slots =
        static_cast<gen_mdl_slot*>(gen_mem_alloc(sizeof(gen_mdl_slot) * slots, "gen_mdl_var"));
    if (!g_slots) return 0;
    // Zeroed, so every slot starts free with no name and no model.
    std::memset(g_slots, 0, sizeof(gen_mdl_slot) * slots);
    g_slot_count = slots;
    // A palette must be loaded again after each init.
    g_palette_loaded = false;
    g_transparent = -1;
    g_inited = true;
    return 1;
}

// Frees every slot (zone -1) before the table itself.
void gen_mdl_deinit() {
    if (!g_inited) return;
    gen_mdl_free_zone(-1);
    gen_mem_free(g_slots);
    g_slots = nullptr;
    g_slot_count = 0;
    g_inited = false;
}

int gen_mdl_is_inited() {
    return g_inited ? 1 : 0;
}

void gen_mdl_load_palette(const char* file) {
    // The flag is set only on success, so a failed load keeps any palette loaded earlier.
    if (gen_bit_pcx_load_palette(g_palette, file)) g_palette_loaded = true;
}

void gen_mdl_set_transparent_color(int index) {
    g_transparent = int16_t(index);
}

// Linear search over the slots in use; returns -1 when the name is absent or the system is not
// inited.
int gen_mdl_seek(const char* name) {
    if (!check_inited("gen_mdl_seek")) return -1;
    for (int i = 0; i < g_slot_count; i++)
        if (g_slots[i].in_use && g_slots[i].name && std::strcmp(g_slots[i].name, name) == 0)
            return i;
    return -1;
}

int gen_mdl_load(const char* name, const char* file, int zone) {
    if (!check_inited("gen_mdl_load")) return -1;
    // A missing palette is only reported; the skins are still converted with the palette's current
    // contents.
    if (!g_palette_loaded) gen_error("you must load a palette for the mdls");
    // Names are unique across the table.
    if (gen_mdl_seek(name) != -1) {
        gen_error("mdl name %s is already in use", name);
        return -1;
    }
    int slot = -1;
    for (int i = 0; i < g_slot_count && slot < 0; i++)
        if (!g_slots[i].in_use) slot = i;
    if (slot < 0) {
        gen_error("no more empty mdl slots");
        return -1;
    }
    gen_mdl_slot& s = g_slots[slot];
    const size_t len = std::strlen(name);
    s.name = static_cast<char*>(gen_mem_alloc(len + 1, "mdl_name"));
    // in_use is not set yet, so the slot stays free when the name cannot be allocated.
    if (!s.name) return -1;
    std::memcpy(s.name, name, len + 1);
    // The slot is marked in use before the file is read. A failed load therefore keeps holding the
    // slot and the name, and a new load under that name is refused until gen_mdl_free_zone clears
    // the slot.
    s.in_use = 1;
    s.zone = uint8_t(zone);
    s.transparent = g_transparent;
    s.model = nullptr;

    // The whole file is read into memory and checked there.
    WT_IO_WHOLE whole;
    if (!gen_mem_read_whole(file, "mdl file", &whole)) {
        gen_error("cant open mdl file %s", file);
        // A missing file leaves an empty zeroed model in the slot, so the slot still has a model
        // record with 0 animations and skins.
        s.model = static_cast<mdl_model*>(gen_mem_alloc(sizeof(mdl_model), "mdl_model"));
        if (s.model) std::memset(s.model, 0, sizeof(mdl_model));
        return -1;
    }
    int complete = 0;
    s.model = gen_mdl_parse(whole.data, whole.size, &complete);
    // The parsed model has its own copies of everything, so the file image is released at once.
    gen_mem_free(whole.data);
    if (!s.model || !complete) return -1;

    mdl_model* m = s.model;
    // Each skin's index buffer goes into an 8-bit bitmap, which is converted with the palette and
    // the transparent index. A texture is created only when the conversion gives 32 bits;
    // otherwise gl_texture stays 0.
    for (int k = 0; k < m->skin_count; k++) {
        gen_bitmap bmp{m->skin_width, m->skin_height, m->skin[k].pixels, 8, 0};
        gen_bit_8_to_32(&bmp, g_palette, g_transparent);
        if (bmp.depth == 32) {
            m->skin[k].gl_texture = gen_tex_gl_create();
            gen_tex_gl_upload(m->skin[k].gl_texture, &bmp);
        }
        gen_bit_free(&bmp);
        // gen_bit_free has released the buffer, so the pointer is cleared to keep
        // gen_mdl_model_free from releasing it again.
        m->skin[k].pixels = nullptr;
    }
    return slot;
}

void gen_mdl_free_zone(int zone) {
    if (!check_inited("gen_mdl_free_zone")) return;
    for (int i = 0; i < g_slot_count; i++) {
        gen_mdl_slot& s = g_slots[i];
        // Zone -1 selects every slot in use.
        if (!s.in_use || (zone != -1 && s.zone != zone)) continue;
        s.in_use = 0;
        gen_mdl_model_free(s.model);
        s.model = nullptr;
        if (s.name) gen_mem_free(s.name);
        s.name = nullptr;
    }
}

void gen_mdl_replace_skin(const char* name, int skin, gen_bitmap* bitmap) {
    const int slot = gen_mdl_seek(name);
    if (slot < 0) {
        gen_error("gen_mdl_replace_skin: cant find MDL name %s", name);
        return;
    }
    const mdl_model* m = g_slots[slot].model;
    // The bitmap must match the model's skin size exactly, and the skin index must be one of the
    // model's skins.
    if (!m || !bitmap || bitmap->width != m->skin_width || bitmap->height != m->skin_height) {
        gen_error("gen_mdl_replace_skin: the width and height of the bitmap should be the same of "
                  "the skin");
        return;
    }
    if (skin < 0 || skin >= m->skin_count) {
        gen_error("gen_mdl_replace_skin: skin number out of range -> %i", skin);
        return;
    }
    if (bitmap->depth != 32) gen_error("gen_mdl_replace_skin: bitmap should be 32 bits depth");
    if (bitmap->pixels) gen_tex_gl_upload(m->skin[skin].gl_texture, bitmap);
}

const gen_mdl_slot* gen_mdl_get(int slot) {
    // Null when the system is not inited, the index is out of range or the slot is free.
    if (!g_inited || slot < 0 || slot >= g_slot_count || !g_slots[slot].in_use) return nullptr;
    return &g_slots[slot];
}

int gen_mdl_count() {
    return g_inited ? g_slot_count : 0;
}
