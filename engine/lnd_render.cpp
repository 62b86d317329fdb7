// Terrain renderer: one frame of the landscape. Owns the frame set-up (clear,
// projection, camera rotation), the sky roof, the terrain walk over the sorted
// cell offsets with the corner rejection, back faces and coverage culling,
// the distance fade, the editor overlay, and the collection, test and drawing
// of the objects. Positions are sent to OpenGL relative to the camera; the
// modelview matrix holds only the camera's rotation.
//
// On the grouped path the terrain's triangles are gathered while the cells
// are walked and drawn once the walk is over, in one upload: the opaque ones
// grouped by texture (the depth test decides between them, whatever their
// order), then the sky where they left the background, then the blended ones
// (fading at the edge of the view) in the order of the walk, nearest first,
// as the other paths draw them.
#include "engine/lnd_render.h"

#include "engine/gen_batch.h"
#include "engine/gen_gl.h"
#include "engine/gen_math.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_map.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double DEG = 180.0 * (1.0 / 3.14); // radians (as the engine counts them) to degrees

lnd_render_stats g_stats;
int g_sort_count = 0; // entries of lnd_sort filled by the latest collection

// Texture coordinates (u, v) of corners 0..3 for the four rotations.
constexpr float UV[4][4][2] = {
    {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
    {{1, 0}, {0, 0}, {0, 1}, {1, 1}},
    {{1, 1}, {1, 0}, {0, 0}, {0, 1}},
    {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
};

struct Corner {
    float p[3];   // camera-relative position
    float rgb[3]; // colour
    float q;      // squared distance from the camera
    lnd_screen_point s;
};

// Everything the frame keeps while it is drawn.
struct Frame {
    lnd_map* map;
    bool t, o;
    float terrain_mul[3];
    float object_mul[3];
    double cam[3];
    double ang[3];
    float cs; // cell size
    int V;    // view distance in cells
    float R, R2;
    float F2;
    bool fade_possible; // F < R
    float k;
    float near_z;
    float w2, h2;
    bool fade_on;
    bool editor_on;
    int editor_mode;
    int editor_cx, editor_cz;
    float cursor_color;
    bool arrays;  // terrain triangles gathered into vertex arrays
    bool grouped; // ... and kept for drawing after the walk
};

// The terrain triangles of the frame on the grouped path, in the order of
// the walk: their vertices, texture slot and whether they blend. At most two
// triangles a cell.
constexpr int FRAME_TRIANGLES = 2 * LND_TERRAIN_SORT_COUNT;
float g_walk[FRAME_TRIANGLES * 3 * GEN_VERTEX_FLOATS];
short g_walk_slot[FRAME_TRIANGLES];
bool g_walk_blend[FRAME_TRIANGLES];
int g_walk_count = 0;
// The same triangles in drawing order, and the runs that draw them.
float g_drawn[FRAME_TRIANGLES * 3 * GEN_VERTEX_FLOATS];
gen_batch_run g_runs[FRAME_TRIANGLES];
int g_slot_count[GEN_TEX_SLOTS];
int g_slot_next[GEN_TEX_SLOTS];
uint32_t g_slot_texture[GEN_TEX_SLOTS];

void keep_triangle(int slot, bool blend, const float* v0, const float* v1, const float* v2) {
    if (g_walk_count >= FRAME_TRIANGLES) return;
    float* out = &g_walk[g_walk_count * 3 * GEN_VERTEX_FLOATS];
    std::memcpy(out, v0, GEN_VERTEX_FLOATS * sizeof(float));
    std::memcpy(out + GEN_VERTEX_FLOATS, v1, GEN_VERTEX_FLOATS * sizeof(float));
    std::memcpy(out + 2 * GEN_VERTEX_FLOATS, v2, GEN_VERTEX_FLOATS * sizeof(float));
    g_walk_slot[g_walk_count] = static_cast<short>(slot);
    g_walk_blend[g_walk_count] = blend;
    ++g_walk_count;
}

// Appends a run, or lengthens the last one when it draws the vertices just
// before with the same texture and blending.
void add_run(int* runs, int first, int count, uint32_t texture, int blend) {
    if (*runs > 0) {
        gen_batch_run& last = g_runs[*runs - 1];
        if (last.texture == texture && last.blend == blend && last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    g_runs[(*runs)++] = gen_batch_run{first, count, texture, blend};
}

void draw_sky(const Frame& f, bool behind_terrain);

// Draws the kept triangles: the opaque ones grouped by texture slot (slots
// in order of first use, triangles of a slot in walk order); then the sky
// where they left the background (when `sky`); then the blended ones in walk
// order.
void draw_kept_triangles(const Frame& f, bool sky) {
    if (g_walk_count == 0) {
        if (sky) {
            // As the other paths leave it after the sky.
            draw_sky(f, false);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_DEPTH_TEST);
        }
        return;
    }
    constexpr int TRI_FLOATS = 3 * GEN_VERTEX_FLOATS;
    int order[GEN_TEX_SLOTS];
    int used = 0;
    for (int t = 0; t < g_walk_count; ++t) {
        if (g_walk_blend[t]) continue;
        const int s = g_walk_slot[t];
        if (g_slot_count[s]++ == 0) order[used++] = s;
    }
    int runs = 0, next = 0;
    for (int i = 0; i < used; ++i) {
        const int s = order[i];
        g_slot_next[s] = next;
        add_run(&runs, next * 3, g_slot_count[s] * 3, g_slot_texture[s], 0);
        next += g_slot_count[s];
        g_slot_count[s] = 0;
    }
    for (int t = 0; t < g_walk_count; ++t) {
        if (g_walk_blend[t]) continue;
        std::memcpy(&g_drawn[g_slot_next[g_walk_slot[t]]++ * TRI_FLOATS], &g_walk[t * TRI_FLOATS],
                    TRI_FLOATS * sizeof(float));
    }
    const int opaque_runs = runs;
    for (int t = 0; t < g_walk_count; ++t) {
        if (!g_walk_blend[t]) continue;
        std::memcpy(&g_drawn[next * TRI_FLOATS], &g_walk[t * TRI_FLOATS], TRI_FLOATS * sizeof(float));
        add_run(&runs, next * 3, 3, g_slot_texture[g_walk_slot[t]], 1);
        ++next;
    }
    gen_batch_runs_upload(g_drawn, next * 3);
    gen_batch_draw_runs(g_runs, opaque_runs);
    if (sky) {
        draw_sky(f, true);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
    }
    gen_batch_draw_runs(g_runs + opaque_runs, runs - opaque_runs);
    // What follows finds the colour the walk's last vertex left, as on the
    // other paths.
    glColor4fv(&g_walk[(g_walk_count * 3 - 1) * GEN_VERTEX_FLOATS + 5]);
}

// What the terrain batch's triangles need of OpenGL; a change draws the batch
// first, so the triangles keep their order.
struct TerrainState {
    bool bound;     // a cell texture has been bound
    GLuint texture; // the cell texture bound
    bool blend;     // GL_BLEND is on
};
TerrainState g_terrain{};

void terrain_texture(const Frame& f, GLuint texture) {
    if (!f.arrays) {
        glBindTexture(GL_TEXTURE_2D, texture);
        return;
    }
    if (g_terrain.bound && g_terrain.texture == texture) return;
    gen_batch_flush();
    glBindTexture(GL_TEXTURE_2D, texture);
    g_terrain.bound = true;
    g_terrain.texture = texture;
}

void terrain_blend(bool on) {
    if (g_terrain.blend == on) return;
    gen_batch_flush();
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    g_terrain.blend = on;
}

double var(int n) {
    return gen_global_var_get(n);
}

// Truncates to int; far-off corners project to huge values, which are kept
// inside the int range.
int screen_coord(double v) {
    if (!(v > -1.0e9)) return -1000000000;
    if (v > 1.0e9) return 1000000000;
    return static_cast<int>(v);
}

void transform(const float p[3], float out[3]) {
    gen_matrix_transform(p, out, lnd_camera_matrix);
}

float cross_dot(const float a[3], const float b[3], const float c[3]) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    return x * c[0] + y * c[1] + z * c[2];
}

void set_identity_matrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gen_matrix_identity(lnd_camera_matrix);
    gen_matrix_identity(lnd_projection_matrix);
}

// The sky roof. Drawn first, with the depth test off, under everything;
// `behind_terrain`: drawn after the opaque terrain, only where that left the
// background (the depth buffer still clear), which gives the same pixels
// without shading the sky where the terrain covers it.
void draw_sky(const Frame& f, bool behind_terrain) {
    const int slot = static_cast<int>(var(LNDVAR_SKY_TEXTURE_NUMBER));
    if (slot < 0 || slot >= GEN_TEX_SLOTS) return;
    gen_texture tex{};
    if (!gen_tex_get_info(slot, &tex) || !tex.in_use) return;

    if (behind_terrain) {
        // The sky's fragments lie on the far plane, where the cleared depth
        // is: they pass only where nothing was drawn, and write no depth.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthRange(1, 1);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, tex.gl_texture);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);

    const float D = static_cast<float>(var(LNDVAR_SKY_DEPTH));
    const float H = static_cast<float>(var(LNDVAR_SKY_ALTITUDE));
    const float fs = static_cast<float>(var(LNDVAR_SKY_FOG_START) * 0.01);
    const float I = static_cast<float>(var(LNDVAR_SKY_INCLINATION));
    const float E = static_cast<float>(var(LNDVAR_SKY_TEXTURE_PROPORTION));
    const float ox = static_cast<float>(var(LNDVAR_SKY_OFFSET_X)) + tex.offset_x;
    const float oz = static_cast<float>(var(LNDVAR_SKY_OFFSET_Z)) + tex.offset_y;
    const float th = static_cast<float>(f.ang[1] - 1.57);
    const float U[2] = {std::cos(th), std::sin(th)};
    const float W[2] = {std::cos(th + 1.57f), std::sin(th + 1.57f)};
    const float y1 = H - I * H * fs;
    const float y2 = H - I * H;

    // Point a*U + b*W at height y.
    auto vertex = [&](float a, float b, float y) {
        const float x = a * U[0] + b * W[0];
        const float z = a * U[1] + b * W[1];
        glTexCoord2f(ox + E * x / D, oz + E * z / D);
        glVertex3f(x, y, z);
    };
    for (int s = 1; s >= -1; s -= 2) {
        gen_gl_count_draw(4);
        gen_gl_count_draw(4);
        gen_gl_count_bytes(8 * 5 * sizeof(float));
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_POLYGON);
        vertex(s * fs * D, -D, y1);
        vertex(s * fs * D, D, y1);
        vertex(0, D, H);
        vertex(0, -D, H);
        glEnd();
        glEnable(GL_BLEND);
        glBegin(GL_POLYGON);
        glColor4f(1, 1, 1, 0);
        vertex(s * D, -D, y2);
        vertex(s * D, D, y2);
        glColor4f(1, 1, 1, 1);
        vertex(s * fs * D, D, y1);
        vertex(s * fs * D, -D, y1);
        glEnd();
    }
    glDisable(GL_BLEND);
    if (behind_terrain) {
        glDepthMask(GL_TRUE);
        glDepthRange(0, 1);
        glDepthFunc(GL_LESS);
    }
}

// Collects the live objects inside the view radius into lnd_sort and orders
// them by cell distance, largest first.
void collect_objects(const Frame& f) {
    g_sort_count = 0;
    lnd_collect_view view{};
    for (int i = 0; i < 3; ++i)
        view.camera[i] = f.cam[i];
    std::memcpy(view.camera_matrix, lnd_camera_matrix, sizeof(gen_matrix));
    view.view_radius = f.R;
    view.cell_size = f.cs;

    for (int n = gen_obj_get_first(); n != -1; n = gen_obj_get_next()) {
        gen_object rec;
        if (!gen_obj_get(n, &rec) || !rec.in_use) {
            gen_error("strange error in lnd_render...");
            continue;
        }
        lnd_sort_entry e{};
        if (!lnd_sort_make_entry(view, n, rec.x, rec.y, rec.z, rec.alpha, &e)) continue;
        if (!lnd_sort || g_sort_count >= lnd_sort_capacity) {
            if (!lnd_sort_grow() || !lnd_sort || g_sort_count >= lnd_sort_capacity) {
                gen_error("not enough memory for more lnd_sort -> %i", g_sort_count);
                break;
            }
        }
        lnd_sort[g_sort_count++] = e;
    }
    lnd_sort_by_cell_distance(lnd_sort, g_sort_count);
    g_stats.objects_collected = g_sort_count;
}

void draw_cell(const Frame& f, int col, int row, const lnd_cell& cell) {
    lnd_map* map = f.map;
    const float cs = f.cs;
    const float x0 = static_cast<float>(col * static_cast<double>(cs) - f.cam[0]);
    const float z0 = static_cast<float>(row * static_cast<double>(cs) - f.cam[2]);
    const int stride = map->width + 1;
    const int vx[4] = {col, col, col + 1, col + 1};
    const int vz[4] = {row, row + 1, row + 1, row};
    const float cy = static_cast<float>(f.cam[1]);

    Corner c[4];
    int vidx[4];
    float alt_sum = 0;
    for (int i = 0; i < 4; ++i) {
        vidx[i] = vx[i] + vz[i] * stride;
        c[i].p[0] = (vx[i] == col) ? x0 : x0 + cs;
        c[i].p[2] = (vz[i] == row) ? z0 : z0 + cs;
        c[i].p[1] = map->altitude[vidx[i]] - cy;
        alt_sum += map->altitude[vidx[i]];
    }

    const float centre[3] = {x0 + cs / 2, alt_sum / 4 - cy, z0 + cs / 2};
    float ec[3];
    transform(centre, ec);
    if (ec[2] < -4 * cs) {
        ++g_stats.cells_rejected;
        return;
    }

    const bool clouds = var(LNDVAR_CLOUDS_SHADOWS) != 0;
    const double cloud_v = clouds ? var(LNDVAR_CLOUDS_SHADOWS_VALUE) : 0;
    int left = 0, right = 0, above = 0, below = 0, behind = 0, far = 0;
    for (int i = 0; i < 4; ++i) {
        const float* light = &map->light[vidx[i] * 3];
        float m = 1.0f;
        if (clouds) {
            const double p = vidx[i] % 57;
            m = static_cast<float>(1 +
                                   0.2 * (std::sin(10 * cloud_v + p) + std::sin(3 * cloud_v + p)));
        }
        for (int k = 0; k < 3; ++k)
            c[i].rgb[k] = light[k] * m * f.terrain_mul[k];
        float e[3];
        transform(c[i].p, e);
        if (e[2] > f.near_z) {
            const double xn = e[0] * lnd_projection_matrix[0][0] / e[2];
            const double yn = e[1] * lnd_projection_matrix[1][1] / e[2];
            c[i].s.x = screen_coord((xn + 1) * f.w2);
            c[i].s.y = screen_coord((yn + 1) * f.h2);
            if (xn < -1) ++left;
            if (xn > 1) ++right;
            if (yn > 1) ++above;
            if (yn < -1) ++below;
        } else {
            c[i].s.x = c[i].s.y = LND_BEHIND;
            ++behind;
        }
        c[i].q = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        if (c[i].q > f.R2) ++far;
    }
    if (left == 4 || right == 4 || above == 4 || below == 4 || behind == 4 || far == 4) {
        ++g_stats.cells_rejected;
        return;
    }

    int tri[2][3];
    const bool type1 = (cell.flags & 4) != 0;
    if (!type1) {
        static const int a[3] = {0, 1, 2}, b[3] = {0, 2, 3};
        const bool swap = lnd_diagonal_order(c[0].s, c[1].s, c[2].s, c[3].s);
        std::memcpy(tri[0], swap ? b : a, sizeof a);
        std::memcpy(tri[1], swap ? a : b, sizeof a);
    } else {
        static const int a[3] = {0, 1, 3}, b[3] = {3, 1, 2};
        const bool swap = lnd_diagonal_order(c[1].s, c[0].s, c[3].s, c[2].s);
        std::memcpy(tri[0], swap ? b : a, sizeof a);
        std::memcpy(tri[1], swap ? a : b, sizeof a);
    }

    const int rot = cell.flags & 3;
    const bool highlight =
        f.editor_on && f.editor_mode == 0 && col == f.editor_cx && row == f.editor_cz;
    bool bound = false;
    float tox = 0, toy = 0;
    for (const auto& t : tri) {
        const Corner& A = c[t[0]];
        const Corner& B = c[t[1]];
        const Corner& C = c[t[2]];
        if (cross_dot(A.p, B.p, C.p) > 0) {
            ++g_stats.triangles_back;
            continue;
        }
        if (f.t || f.o) {
            if (!lnd_visibility_triangle(A.s.x, A.s.y, B.s.x, B.s.y, C.s.x, C.s.y)) {
                ++g_stats.triangles_culled;
                continue;
            }
        }
        if (!bound) {
            gen_texture tex{};
            gen_tex_get_info(cell.texture, &tex);
            if (f.grouped)
                g_slot_texture[cell.texture] = tex.in_use ? tex.gl_texture : 0;
            else
                terrain_texture(f, tex.in_use ? tex.gl_texture : 0);
            tox = tex.offset_x;
            toy = tex.offset_y;
            bound = true;
        }
        float alpha[3] = {1, 1, 1};
        bool blend = false;
        for (int i = 0; i < 3; ++i) {
            const float q = c[t[i]].q;
            if (f.fade_on && f.fade_possible && q > f.F2) alpha[i] = 1 - (q - f.F2) * f.k;
            if (alpha[i] < 1) blend = true;
        }
        const float m = highlight ? f.cursor_color : 1.0f;
        if (f.grouped) {
            float v[3][GEN_VERTEX_FLOATS];
            for (int i = 0; i < 3; ++i) {
                const Corner& cv = c[t[i]];
                const float out[GEN_VERTEX_FLOATS] = {cv.p[0],
                                                      cv.p[1],
                                                      cv.p[2],
                                                      UV[rot][t[i]][0] + tox,
                                                      UV[rot][t[i]][1] + toy,
                                                      cv.rgb[0] * m,
                                                      cv.rgb[1] * m,
                                                      cv.rgb[2] * m,
                                                      alpha[i]};
                std::memcpy(v[i], out, sizeof out);
            }
            keep_triangle(cell.texture, blend, v[0], v[1], v[2]);
        } else if (f.arrays) {
            terrain_blend(blend);
            for (int i = 0; i < 3; ++i) {
                const Corner& v = c[t[i]];
                const float rgba[4] = {v.rgb[0] * m, v.rgb[1] * m, v.rgb[2] * m, alpha[i]};
                gen_batch_vertex_rgba(v.p, UV[rot][t[i]][0] + tox, UV[rot][t[i]][1] + toy, rgba);
            }
            if (highlight) { // the outline is drawn over the triangle, without blending
                gen_batch_flush();
                terrain_blend(false);
            }
        } else {
            if (blend) glEnable(GL_BLEND);
            gen_gl_count_draw(3);
            gen_gl_count_bytes(3 * GEN_VERTEX_FLOATS * sizeof(float));
            glBegin(GL_TRIANGLES);
            for (int i = 0; i < 3; ++i) {
                const Corner& v = c[t[i]];
                glColor4f(v.rgb[0] * m, v.rgb[1] * m, v.rgb[2] * m, alpha[i]);
                glTexCoord2f(UV[rot][t[i]][0] + tox, UV[rot][t[i]][1] + toy);
                glVertex3f(v.p[0], v.p[1], v.p[2]);
            }
            glEnd();
            if (blend) glDisable(GL_BLEND);
        }
        ++g_stats.triangles_drawn;
        if (highlight) {
            glDisable(GL_TEXTURE_2D);
            glColor4f(1, 1, 1, 1);
            glBegin(GL_LINES);
            glVertex3fv(A.p);
            glVertex3fv(B.p);
            glVertex3fv(C.p);
            glVertex3fv(A.p);
            glEnd();
            glEnable(GL_TEXTURE_2D);
        }
    }
}

// Editor cursor: a white vertical line through the cursor point, and in the
// free mode white and yellow lines along z and x.
void draw_cursor(const Frame& f) {
    if (!f.editor_on || f.editor_mode >= 2) return;
    float p[3];
    if (f.editor_mode == 0) {
        const lnd_map* map = f.map;
        float alt = 0;
        if (f.editor_cx >= 0 && f.editor_cx <= map->width && f.editor_cz >= 0 &&
            f.editor_cz <= map->height)
            alt = map->altitude[f.editor_cx + f.editor_cz * (map->width + 1)];
        p[0] = static_cast<float>(f.editor_cx * static_cast<double>(f.cs) - f.cam[0]);
        p[1] = static_cast<float>(alt - f.cam[1]);
        p[2] = static_cast<float>(f.editor_cz * static_cast<double>(f.cs) - f.cam[2]);
    } else {
        p[0] = static_cast<float>(var(LNDVAR_EDITOR_CURSOR_X) - f.cam[0]);
        p[1] = static_cast<float>(var(LNDVAR_EDITOR_CURSOR_Y) - f.cam[1]);
        p[2] = static_cast<float>(var(LNDVAR_EDITOR_CURSOR_Z) - f.cam[2]);
    }
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    glColor3f(1, 1, 1);
    glVertex3f(p[0], p[1] + 10000, p[2]);
    glVertex3f(p[0], p[1] - 10000, p[2]);
    if (f.editor_mode == 1) {
        glVertex3f(p[0], p[1], p[2] + 10000);
        glVertex3f(p[0], p[1], p[2] - 10000);
        glColor3f(1, 1, 0);
        glVertex3f(p[0] + 10000, p[1], p[2]);
        glVertex3f(p[0] - 10000, p[1], p[2]);
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

void draw_objects(const Frame& f) {
    lnd_sort_by_key(lnd_sort, g_sort_count);
    const int selected = static_cast<int>(var(LNDVAR_EDITOR_SELECTED_OBJECT));
    for (int i = 0; i < g_sort_count; ++i) {
        const lnd_sort_entry& e = lnd_sort[i];
        if (!e.visible) {
            ++g_stats.objects_culled;
            continue;
        }
        gen_object rec;
        if (!gen_obj_get(e.object, &rec)) continue;
        const float q = (rec.alpha != 1.0f) ? e.key + f.R2 : e.key;
        rec.alpha_multiplier =
            (f.fade_on && f.fade_possible && q > f.F2) ? 1 - (q - f.F2) * f.k : 1.0f;
        rec.red_multiplier = f.object_mul[0];
        rec.green_multiplier = f.object_mul[1];
        rec.blue_multiplier = f.object_mul[2];
        if (f.editor_on && f.editor_mode == 1 && e.object == selected)
            rec.alpha_multiplier = f.cursor_color;
        gen_obj_draw(&rec, static_cast<float>(f.cam[0]), static_cast<float>(f.cam[1]),
                     static_cast<float>(f.cam[2]), static_cast<float>(f.ang[0]),
                     static_cast<float>(f.ang[1]), static_cast<float>(f.ang[2]));
        ++g_stats.objects_drawn;
    }
}

} // namespace

int lnd_visibility_object(const gen_object* object) {
    if (static_cast<int>(var(LNDVAR_OBJECTS_VISIBILITY)) == 0) return 1;
    if (!object) return 1;
    const float r[3] = {static_cast<float>(object->x - var(LNDVAR_CAMERA_X)),
                        static_cast<float>(object->y - var(LNDVAR_CAMERA_Y)),
                        static_cast<float>(object->z - var(LNDVAR_CAMERA_Z))};
    float e[3];
    transform(r, e);
    gen_object_type type{};
    const float sx = object->scale_x, sy = object->scale_y; // packed record: copy first
    float rho = sx > sy ? sx : sy;
    if (gen_obj_get_type(object->type, &type) && type.category == GEN_OBJ_CATEGORY_MDL)
        rho = 120.0f;
    return lnd_visibility_eye_disc(e[0], e[1], e[2], rho);
}

lnd_render_stats lnd_render_get_stats() {
    return g_stats;
}

void lnd_render(lnd_map* map) {
    if (!lnd_check_inited()) return;
    g_stats = lnd_render_stats{};
    if (!gen_gl_ready() || !map || !map->allocated || map->width <= 0 || map->height <= 0 ||
        !(map->cell_size > 0))
        return;

    Frame f{};
    f.map = map;
    f.t = static_cast<int>(var(LNDVAR_TERRAIN_VISIBILITY)) != 0;
    f.o = static_cast<int>(var(LNDVAR_OBJECTS_VISIBILITY)) != 0;
    if (f.t || f.o) lnd_visibility_init();

    for (int i = 0; i < 3; ++i) {
        f.terrain_mul[i] = static_cast<float>(var(LNDVAR_TERRAIN_RED + i));
        f.object_mul[i] = static_cast<float>(var(LNDVAR_OBJECTS_RED + i));
    }
    glShadeModel(GL_SMOOTH);
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    f.w2 = vp[2] * 0.5f;
    f.h2 = vp[3] * 0.5f;

    for (int i = 0; i < 3; ++i) {
        f.cam[i] = var(LNDVAR_CAMERA_X + i);
        f.ang[i] = var(LNDVAR_CAMERA_ANGLE_X + i);
    }
    f.cs = map->cell_size;
    f.V = static_cast<int>(var(LNDVAR_VIEW_DISTANCE));
    if (f.V > 30) f.V = 30; // the sorted offsets reach 30 cells
    if (f.V < 0) f.V = 0;
    f.R = f.V * f.cs;
    f.R2 = f.R * f.R;
    const float F = static_cast<float>(var(LNDVAR_FOG_START) * f.R * 0.01);
    f.F2 = F * F;
    f.fade_possible = F < f.R;
    f.k = f.fade_possible ? 1.0f / (f.R2 - f.F2) : 0.0f;
    f.near_z = static_cast<float>(var(LNDVAR_MINIMUM_Z));
    f.fade_on = gen_is_enabled(2) != 0;
    f.editor_on = gen_is_enabled(3) != 0;
    f.editor_mode = static_cast<int>(var(LNDVAR_EDITOR_MODE));
    f.editor_cx = static_cast<int>(var(LNDVAR_EDITOR_CELL_X));
    f.editor_cz = static_cast<int>(var(LNDVAR_EDITOR_CELL_Z));
    f.cursor_color = static_cast<float>(var(LNDVAR_EDITOR_CURSOR_COLOR));

    glClearColor(static_cast<float>(var(LNDVAR_FOG_RED)), static_cast<float>(var(LNDVAR_FOG_GREEN)),
                 static_cast<float>(var(LNDVAR_FOG_BLUE)), 0);
    glClearDepth(500);
    // Only the viewport: around a view smaller than the window (full screen)
    // the caller's own background stays.
    glScissor(vp[0], vp[1], vp[2], vp[3]);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 1.8, f.near_z, 999999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(static_cast<float>(f.ang[2] * DEG), 0, 0, 1);
    glRotatef(static_cast<float>(f.ang[0] * DEG), 1, 0, 0);
    glRotatef(static_cast<float>(f.ang[1] * DEG), 0, 1, 0);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    gen_matrix_from_gl(lnd_camera_matrix, m);
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    gen_matrix_from_gl(lnd_projection_matrix, m);
    lnd_visibility_set_projection(lnd_projection_matrix[0][0], lnd_projection_matrix[1][1],
                                  f.near_z);

    gen_batch_frame_start();
    // The grouped path draws the sky after the opaque terrain. The editor's
    // highlighted cell draws its outline between its triangles: with the
    // overlay on, the terrain is drawn in the order of the walk.
    f.grouped = gen_batch_path() == GEN_DRAW_GROUPED && !f.editor_on;
    const bool sky = gen_is_enabled(1) != 0;
    if (sky && !f.grouped) draw_sky(f, false);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    collect_objects(f);

    // Camera cell.
    int cx = screen_coord(f.cam[0] / f.cs);
    int cz = screen_coord(f.cam[2] / f.cs);
    if (f.cam[0] < 0) --cx;
    if (f.cam[2] < 0) --cz;

    int untested = g_sort_count - 1; // lnd_sort is ordered largest cell distance first
    const int cells = (2 * f.V + 1) * (2 * f.V + 1);
    f.arrays = gen_batch_arrays() != 0;
    g_walk_count = 0;
    if (f.arrays && !f.grouped) {
        g_terrain = TerrainState{};
        gen_batch_begin(GL_TRIANGLES, 1);
    }
    for (int i = 0; lnd_terrain_sort && i < cells && i < LND_TERRAIN_SORT_COUNT; ++i) {
        const lnd_terrain_sort_entry& te = lnd_terrain_sort[i];
        while (untested >= 0 && lnd_sort[untested].cell_distance <= te.distance2) {
            gen_object rec;
            lnd_sort_entry& e = lnd_sort[untested];
            e.visible = (gen_obj_get(e.object, &rec) && lnd_visibility_object(&rec)) ? 1 : 0;
            --untested;
        }
        const long col = static_cast<long>(cx) + te.column;
        const long row = static_cast<long>(cz) + te.row;
        if (col < 0 || row < 0 || col >= map->width || row >= map->height) continue;
        const double dc = static_cast<double>(col - cx), dr = static_cast<double>(row - cz);
        if (f.V <= std::sqrt(dc * dc + dr * dr) - 1) continue;
        const lnd_cell& cell = map->cells[col + row * map->width];
        // -1 marks a cell that is not drawn; any other slot outside the table
        // comes from a damaged map and is not drawn either.
        if (cell.texture < 0 || cell.texture >= GEN_TEX_SLOTS) continue;
        ++g_stats.cells_considered;
        draw_cell(f, static_cast<int>(col), static_cast<int>(row), cell);
    }
    if (f.grouped) {
        draw_kept_triangles(f, sky);
    } else if (f.arrays) {
        gen_batch_end();
        if (g_terrain.blend) glDisable(GL_BLEND);
    }

    draw_cursor(f);
    draw_objects(f);

    glDisable(GL_DEPTH_TEST);
    set_identity_matrices();
}
