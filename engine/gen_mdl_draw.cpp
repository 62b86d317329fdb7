// Drawing of model objects: the model matrix from the type's and the object's
// rotations and scales, the bounding-box visibility test against the screen,
// the blend of the animation's two frames into the model's work array, and
// the textured, flat-coloured triangles facing the camera.
#include "engine/gen_batch.h"
#include "engine/gen_gl.h"
#include "engine/gen_math.h"
#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_render.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Triple product (a x b) . c. With a = (1,0,0), b = (0,1,0) and c = (0,0,1) it is 1. For points
// given relative to the camera, its sign tells which side of the triangle faces the camera.
float cross_dot(const float a[3], const float b[3], const float c[3]) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    return x * c[0] + y * c[1] + z * c[2];
}

// Whether any corner of the frame's bounding box lies in front of the camera
// and strictly inside the screen.
bool box_on_screen(const mdl_simple_frame& frame, const gen_matrix B, const float r[3]) {
    // Corner i takes the maximum along x, y and z for bits 0, 1 and 2 of i, the same scheme as
    // gen_mdl_object_box.
    const mdl_packed_vertex* lim[2] = {&frame.bbox_min, &frame.bbox_max};
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {static_cast<float>(lim[i & 1]->v[0]),
                            static_cast<float>(lim[(i >> 1) & 1]->v[1]),
                            static_cast<float>(lim[(i >> 2) & 1]->v[2])};
        float q[3], e[3];
        gen_matrix_transform(p, q, B);
        // Adding r makes the corner camera-relative before the camera matrix takes it into view
        // space.
        for (int k = 0; k < 3; ++k)
            q[k] += r[k];
        gen_matrix_transform(q, e, lnd_camera_matrix);
        // Corners less than one unit in front, and NaN depths, are skipped before the divide.
        if (!(e[2] > 1.0f)) continue;
        // Perspective divide using the projection's x and y scale; a corner counts as on screen
        // only strictly inside -1..1.
        const float x = e[0] * lnd_projection_matrix[0][0] / e[2];
        const float y = e[1] * lnd_projection_matrix[1][1] / e[2];
        if (x > -1 && x < 1 && y > -1 && y < 1) return true;
    }
    return false;
}

} // namespace

void gen_mdl_draw(const gen_object* object, float camera_x, float camera_y, float camera_z) {
    if (!object || !gen_gl_ready()) return;
    // The object's position relative to the camera; every vertex is offset by it, so the drawn
    // positions are camera-relative.
    const float r[3] = {static_cast<float>(object->x - camera_x),
                        static_cast<float>(object->y - camera_y),
                        static_cast<float>(object->z - camera_z)};
    gen_object_type type{};
    if (!gen_obj_get_type(object->type, &type)) return;
    if (type.category != GEN_OBJ_CATEGORY_MDL) {
        gen_error("gen_mdl_draw: wrong category of object! -> %i", type.category);
        return;
    }
    if (type.resource < 0 || type.resource >= gen_mdl_count()) {
        gen_error("gen_mdl_draw: mdl_var is out of range -> %i", type.resource);
        return;
    }
    const gen_mdl_slot* slot = gen_mdl_get(type.resource);
    if (!slot || !slot->in_use || !slot->model) {
        gen_error("gen_mdl_draw: mdl_var is not defined -> %i", type.resource);
        return;
    }
    mdl_model* model = slot->model;

    gen_matrix B;
    gen_mdl_object_matrix(object, &type, model, B);

    if (object->animation < 0 || object->animation >= model->animation_count) {
        gen_error("gen_mdl_draw: animation out of range %i", object->animation);
        return;
    }
    int fa = 0, fb = 0;
    float w = 0;
    if (!gen_mdl_blend_frames(model, object->animation, object->animation_phase, &fa, &fb, &w))
        return;
    // Only single frames carry vertices; a damaged model must not reach drawing.
    if (fa < 0 || fa >= model->frame_count || fb < 0 || fb >= model->frame_count) return;
    const mdl_frame& A = model->frame[fa];
    const mdl_frame& Bf = model->frame[fb];
    // Only single frames carry vertices, so a group frame or a frame without vertices draws
    // nothing.
    if (A.type != 0 || !A.sframe.tv || Bf.type != 0 || !Bf.sframe.tv || !model->aux_vertex) return;

    // Only the box of frame a is tested.
    if (!box_on_screen(A.sframe, B, r)) return;

    // With w = 0.25, a coordinate of 100 in frame a and 120 in frame b gives 105. Blending is
    // skipped when both frames are the same or the weight is 0.
    const bool blend_frames = fa != fb && w != 0;
    for (int i = 0; i < model->vertex_count; ++i) {
        float p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = A.sframe.tv[i].v[k];
            if (blend_frames) p[k] += (Bf.sframe.tv[i].v[k] - p[k]) * w;
        }
        float q[3];
        gen_matrix_transform(p, q, B);
        for (int k = 0; k < 3; ++k)
            model->aux_vertex[i][k] = q[k] + r[k];
    }

    // Only an alpha of exactly 1 turns blending off and sends the colour without alpha.
    const float alpha = object->alpha * object->alpha_multiplier;
    const bool blend = alpha != 1.0f;
    if (blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // Models loaded with a transparent index drop texels whose alpha is 0.
    if (slot->transparent != -1) {
        glAlphaFunc(GL_NOTEQUAL, 0);
        glEnable(GL_ALPHA_TEST);
    }
    glShadeModel(GL_FLAT);

    // The skin is checked after blending and alpha test were set, so both are switched off again
    // before returning.
    if (object->skin < 0 || object->skin >= model->skin_count || !model->skin) {
        gen_error("gen_mdl_draw: wrong skin number -> %i", object->skin);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, model->skin[object->skin].gl_texture);
    const float red = object->red * object->red_multiplier;
    const float green = object->green * object->green_multiplier;
    const float blue = object->blue * object->blue_multiplier;
    if (blend)
        glColor4f(red, green, blue, alpha);
    else
        glColor3f(red, green, blue);

    // s and t are in pixels, so they are divided by the skin size to get 0..1; a size of 0 is
    // treated as 1 to avoid dividing by zero.
    const float sw = model->skin_width > 0 ? static_cast<float>(model->skin_width) : 1.0f;
    const float sh = model->skin_height > 0 ? static_cast<float>(model->skin_height) : 1.0f;
    // sent counts only vertices sent one call at a time, for the draw statistics.
    const bool arrays = gen_batch_arrays() != 0;
    long sent = 0; // vertices sent one call at a time
    if (arrays)
        gen_batch_begin(GL_TRIANGLES, 0);
    else
        glBegin(GL_TRIANGLES);
    for (int t = 0; t < model->triangle_count; ++t) {
        const mdl_triangle& tri = model->triangle[t];
        const float* P[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const int v = tri.vertex[k];
            // A triangle with an index outside the vertices is skipped instead of reading past
            // aux_vertex.
            if (v < 0 || v >= model->vertex_count)
                valid = false;
            else
                P[k] = model->aux_vertex[v];
        }
        // Triangles whose triple product is negative face away from the camera and are not drawn.
        if (!valid || cross_dot(P[0], P[1], P[2]) < 0) continue;
        for (int k = 0; k < 3; ++k) {
            const mdl_texcoord& tc = model->vertex[tri.vertex[k]];
            float u = tc.s / sw;
            // A seam vertex of a triangle with faces_front 0 takes the right half of the skin:
            // with width 64 and s = 10, u = 0.15625 + 0.5 = 0.65625.
            if (tc.on_seam == 32 && tri.faces_front == 0) u += 0.5f;
            if (arrays) {
                gen_batch_vertex(P[k], u, tc.t / sh);
            } else {
                glTexCoord2f(u, tc.t / sh);
                glVertex3fv(P[k]);
                ++sent;
            }
        }
    }
    if (arrays) {
        gen_batch_end();
    } else {
        glEnd();
        gen_gl_count_draw(sent);
        // Five floats per vertex: three for position and two for texture coordinates.
        gen_gl_count_bytes(sent * 5 * static_cast<long>(sizeof(float)));
    }
    // Blending and alpha test are left off for whatever draws next.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}
