// Drawing of objects and sprites: gen_obj_draw dispatches an object record by
// its type's category, gen_spr_draw draws the textured quad of a sprite
// (camera-facing for categories 1 and 2, fixed in the world for 9). Positions
// are camera-relative; the modelview matrix holds only the camera rotation.
#include "engine/gen_batch.h"
#include "engine/gen_gl.h"
#include "engine/gen_math.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_render.h"

#include <GL/gl.h>

namespace {
// Type numbers are checked against this fixed size before gen_obj_get_type is called.
constexpr int OBJECT_TYPES = 300; // size of the object type table (lnd_init)
}

void gen_obj_draw(const gen_object* object, float camera_x, float camera_y, float camera_z,
                  float camera_angle_x, float camera_angle_y, float camera_angle_z) {
    if (!object || !gen_gl_ready()) return;
    gen_object_type type{};
    if (object->type < 0 || object->type >= OBJECT_TYPES) {
        gen_error("gen_obj_draw: obj_type is out of range -> %i", object->type);
        return;
    }
    if (!gen_obj_get_type(object->type, &type) || !type.in_use) {
        gen_error("gen_obj_draw: obj_type is not defined -> %i", object->type);
        return;
    }
    // Category 255, the default of a type that has not been set up, falls to the default branch
    // and is reported.
    switch (type.category) {
    case GEN_OBJ_CATEGORY_MDL:
        gen_mdl_draw(object, camera_x, camera_y, camera_z);
        break;
    case GEN_OBJ_CATEGORY_SPRITE:
    case GEN_OBJ_CATEGORY_SPRITE_ROLL:
    case GEN_OBJ_CATEGORY_FLAT_SPRITE:
        gen_spr_draw(object, camera_x, camera_y, camera_z, camera_angle_x, camera_angle_y,
                     camera_angle_z);
        break;
    default:
        gen_error("gen_obj_draw: category is out of range -> %i", type.category);
        break;
    }
}

void gen_spr_draw(const gen_object* object, float camera_x, float camera_y, float camera_z,
                  float camera_angle_x, float camera_angle_y, float camera_angle_z) {
    if (!object || !gen_gl_ready()) return;
    // The camera-relative offset is computed in double and only then cast to float, so large world
    // coordinates lose precision only after the subtraction.
    const float r[3] = {static_cast<float>(object->x - camera_x),
                        static_cast<float>(object->y - camera_y),
                        static_cast<float>(object->z - camera_z)};
    gen_object_type type{};
    if (!gen_obj_get_type(object->type, &type)) return;
    const int category = type.category;
    if (category != GEN_OBJ_CATEGORY_SPRITE && category != GEN_OBJ_CATEGORY_SPRITE_ROLL &&
        category != GEN_OBJ_CATEGORY_FLAT_SPRITE) {
        gen_error("gen_spr_draw: wrong category of object! -> %i", category);
        return;
    }
    // Flat sprites get perspective-correct texturing, while camera-facing quads use the cheaper
    // hint. Every exit path below restores GL_NICEST.
    glHint(GL_PERSPECTIVE_CORRECTION_HINT,
           category == GEN_OBJ_CATEGORY_FLAT_SPRITE ? GL_NICEST : GL_FASTEST);

    const float alpha = object->alpha * object->alpha_multiplier;
    // Blending is on only when the combined alpha differs from 1. For example, alpha 0.5 with
    // multiplier 1 gives 0.5, so the quad is blended and its colour is set with glColor4f.
    const bool blend = alpha != 1.0f;
    if (blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);

    gen_texture tex{};
    if (type.resource < 0 || type.resource >= GEN_TEX_SLOTS) {
        gen_error("gen_spr_draw: texture is out of range -> %i", type.resource);
        glDisable(GL_BLEND);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        return;
    }
    if (!gen_tex_get_info(type.resource, &tex) || !tex.in_use) {
        gen_error("gen_spr_draw: texture is not in use! %i", type.resource);
        glDisable(GL_BLEND);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex.gl_texture);
    if (tex.has_alpha) {
        // Texels with alpha 0 are discarded outright, so the transparent parts of the texture draw
        // nothing.
        glAlphaFunc(GL_NOTEQUAL, 0);
        glEnable(GL_ALPHA_TEST);
    }
    const float red = object->red * object->red_multiplier;
    const float green = object->green * object->green_multiplier;
    const float blue = object->blue * object->blue_multiplier;
    if (blend)
        glColor4f(red, green, blue, alpha);
    else
        glColor3f(red, green, blue);

    gen_matrix M;
    // A flat sprite's orientation combines the type's initial angles and scale with the object's
    // own angles in its rotation order. The camera angles play no part.
    if (category == GEN_OBJ_CATEGORY_FLAT_SPRITE) {
        gen_matrix T, O;
        gen_matrix_identity(T);
        gen_matrix_identity(O);
        gen_matrix_rotation(T, type.rotation_order, -type.initial_angle_x, -type.initial_angle_y,
                            -type.initial_angle_z);
        gen_matrix_scale(T, object->scale_x, object->scale_y, object->scale_z);
        gen_matrix_rotation(O, object->rotation_order, static_cast<float>(-object->angle_x),
                            static_cast<float>(-object->angle_y),
                            static_cast<float>(-object->angle_z));
        gen_matrix_multiply(4, O, T, M);
    } else {
        // Camera-facing sprites take the camera's x and y angles so the quad turns toward the
        // viewer. Only the roll comes from the type and the object, plus the camera's roll for
        // category 2.
        float roll = type.initial_angle_z + static_cast<float>(object->angle_z);
        if (category == GEN_OBJ_CATEGORY_SPRITE_ROLL) roll += camera_angle_z;
        gen_matrix_identity(M);
        gen_matrix_rotation(M, 4, camera_angle_x, -camera_angle_y, roll);
        gen_matrix_scale(M, object->scale_x, object->scale_y, object->scale_z);
    }

    const float ox = tex.offset_x, oy = tex.offset_y;
    // The corners form a unit square centred on the object in the quad's own plane; scale_x and
    // scale_y then set its size.
    const float corner[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    // The texture's scroll offsets shift every coordinate equally. v is 1+oy at the corners with y
    // -0.5 and oy at those with y 0.5.
    const float uv[4][2] = {{ox, 1 + oy}, {ox, oy}, {1 + ox, oy}, {1 + ox, 1 + oy}};
    const bool arrays = gen_batch_arrays() != 0;
    if (arrays)
        gen_batch_begin(GL_POLYGON, 0);
    else
        glBegin(GL_POLYGON);
    for (int i = 0; i < 4; ++i) {
        const float p[3] = {corner[i][0], corner[i][1], 0};
        float q[3];
        // Each corner is rotated and scaled by M, then moved to the object's camera-relative
        // position r.
        gen_matrix_transform(p, q, M);
        const float v[3] = {q[0] + r[0], q[1] + r[1], q[2] + r[2]};
        if (arrays) {
            gen_batch_vertex(v, uv[i][0], uv[i][1]);
        } else {
            glTexCoord2f(uv[i][0], uv[i][1]);
            glVertex3f(v[0], v[1], v[2]);
        }
    }
    if (arrays) {
        gen_batch_end();
    } else {
        glEnd();
        gen_gl_count_draw(4);
        // Only the immediate path counts here. Four vertices of 5 floats each (3 position, 2
        // texture) with 4-byte floats give 80 bytes.
        gen_gl_count_bytes(4 * 5 * static_cast<long>(sizeof(float)));
    }

    // Alpha test and blending are left off and the hint is left at GL_NICEST for whatever draws
    // next.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}
