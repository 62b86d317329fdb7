// Where a model object stands in the world: the matrix from a model's packed
// vertices to a position relative to its object, and the box around the frame
// the object is drawn with, for code that must keep clear of what is drawn.
#include "engine/gen_math.h"
#include "engine/gen_mdl.h"
#include "engine/gen_object.h"

void gen_mdl_object_matrix(const gen_object* object, const gen_object_type* type,
                           const mdl_model* model, gen_matrix out) {
    gen_matrix T, O;
    gen_matrix_identity(T);
    gen_matrix_identity(O);
    gen_matrix_rotation(T, type->rotation_order, -type->initial_angle_x, -type->initial_angle_y,
                        -type->initial_angle_z);
    gen_matrix_translate(T, model->origin[0], model->origin[1], model->origin[2]);
    gen_matrix_scale(T, model->scale[0], model->scale[1], model->scale[2]);
    gen_matrix_rotation(O, object->rotation_order, static_cast<float>(-object->angle_x),
                        static_cast<float>(-object->angle_y), static_cast<float>(-object->angle_z));
    gen_matrix_scale(O, object->scale_x, object->scale_y, object->scale_z);
    gen_matrix_multiply(4, O, T, out);
}

int gen_mdl_object_box(const gen_object* object, float corners[8][3]) {
    if (!object || !object->in_use) return 0;
    gen_object_type type{};
    if (!gen_obj_get_type(object->type, &type) || type.category != GEN_OBJ_CATEGORY_MDL) return 0;
    if (type.resource < 0 || type.resource >= gen_mdl_count()) return 0;
    const gen_mdl_slot* slot = gen_mdl_get(type.resource);
    if (!slot || !slot->in_use || !slot->model) return 0;
    const mdl_model* model = slot->model;
    if (object->animation < 0 || object->animation >= model->animation_count) return 0;
    int fa = 0, fb = 0;
    float w = 0;
    if (!gen_mdl_blend_frames(model, object->animation, object->animation_phase, &fa, &fb, &w))
        return 0;
    if (fa < 0 || fa >= model->frame_count || model->frame[fa].type != 0) return 0;
    const mdl_simple_frame& frame = model->frame[fa].sframe;
    // The rotation orders are the engine's own: an order outside them is
    // reported by the drawing, not here.
    if (type.rotation_order > 5 || object->rotation_order > 5) return 0;
    gen_matrix B;
    gen_mdl_object_matrix(object, &type, model, B);
    const mdl_packed_vertex* lim[2] = {&frame.bbox_min, &frame.bbox_max};
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {static_cast<float>(lim[i & 1]->v[0]),
                            static_cast<float>(lim[(i >> 1) & 1]->v[1]),
                            static_cast<float>(lim[(i >> 2) & 1]->v[2])};
        gen_matrix_transform(p, corners[i], B);
    }
    return 1;
}
