// kwendo-inspect def FILE: starts the engine without a display, reads the
// definition file in the current directory and lists what it made: textures,
// animations, models, object types, the engine variables that differ from
// their defaults and the engine's reports.
#include "inspect.h"

#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_def.h"
#include "engine/lnd_engine.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Holds the code and text of each exit request the engine makes during this run. record_exit fills
// it, and the listing prints it last as "exit" lines.
std::vector<std::string> g_exits;

// The engine asks the program to end on some faults (a picture that cannot
// be read, a line too long); the listing goes on and names them.
void record_exit(int code, const char* text) {
    // A null text is stored as empty, so code 3 without a text is kept as "3 ".
    g_exits.push_back(std::to_string(code) + " " + (text != nullptr ? text : ""));
}

void list_textures() {
    gen_texture t;
    for (int slot = 0; slot < gen_tex_count(); slot++) {
        // Unreadable and free slots are skipped. The printed number is the engine's own slot
        // index, so gaps in the numbering are free slots.
        if (!gen_tex_get_info(slot, &t) || !t.in_use) continue;
        std::printf("texture %d %s %dx%d alpha %d zone %d offset %g %g speed %g %g\n", slot, t.name,
                    t.width, t.height, t.has_alpha, t.zone, t.offset_x, t.offset_y, t.speed_x,
                    t.speed_y);
    }
}

void list_animations() {
    gen_tex_animation a;
    gen_texture own, frame;
    for (int i = 0; i < gen_tex_animation_count(); i++) {
        // Only slots in use: a free one would make a report.
        if (!gen_tex_animation_in_use(i) || !gen_tex_get_animation(i, &a)) continue;
        // The animation's own texture supplies the name printed on the animation line.
        gen_tex_get_info(a.texture, &own);
        std::printf("animation %d %s texture %d zone %d frames %d\n", i, own.name, a.texture,
                    a.zone, a.frame_count);
        for (int f = 0; f < a.frame_count; f++) {
            const char* name = "(missing)";
            // A negative frame index, or one whose slot cannot be read or is free, prints
            // "(missing)" instead of a name.
            if (a.frames[f] >= 0 && gen_tex_get_info(a.frames[f], &frame) && frame.in_use)
                name = frame.name;
            std::printf("  frame %d %s %g\n", f, name, a.delay[f]);
        }
    }
}

void list_models() {
    for (int slot = 0; slot < gen_mdl_count(); slot++) {
        const gen_mdl_slot* m = gen_mdl_get(slot);
        // Empty slots and slots with no loaded model are skipped.
        if (m == nullptr || m->model == nullptr) continue;
        const mdl_model* model = m->model;
        std::printf("model %d %s zone %d version %d skins %d %dx%d vertices %d triangles %d "
                    "frames %d\n",
                    slot, m->name, m->zone, model->version, model->skin_count, model->skin_width,
                    model->skin_height, model->vertex_count, model->triangle_count,
                    model->frame_count);
        for (int i = 0; i < model->animation_count; i++)
            std::printf("  animation %d %s %d %d\n", i, model->animation[i].name,
                        model->animation[i].first, model->animation[i].last);
    }
}

void list_object_types() {
    gen_object_type t;
    // Type numbers 0 to 299 are probed one by one, and unreadable or unused ones are skipped.
    for (int n = 0; n < 300; n++) {
        if (!gen_obj_get_type(n, &t) || !t.in_use) continue;
        std::printf("object_type %d zone %d category %d resource %d scale %g %g %g rotation_order "
                    "%d initial_angle %g %g %g animation %d skin %d color %g %g %g %g extra %d "
                    "skill",
                    n, t.zone, t.category, t.resource, t.scale_x, t.scale_y, t.scale_z,
                    t.rotation_order, t.initial_angle_x, t.initial_angle_y, t.initial_angle_z,
                    t.animation, t.skin, t.red, t.green, t.blue, t.alpha, t.extra);
        // The skill values follow on the same line in array order. The parameters close the line,
        // and a null parameters pointer prints as "".
        for (float s : t.skill)
            std::printf(" %g", s);
        std::printf(" parameters \"%s\"\n", t.parameters != nullptr ? t.parameters : "");
    }
}

void list_variables() {
    gen_global_var v;
    // Only variables that are inited and whose value differs from lnd_var_default(n) are printed.
    // A definition that sets a variable to its default value therefore leaves no line.
    for (int n = 0; n < LNDVAR_DEFINED; n++)
        if (gen_global_var_record(n, &v) && v.inited && v.value != lnd_var_default(n))
            std::printf("var %d %s %g\n", n, v.name, v.value);
}

void list_reports() {
    for (const std::string& text : inspect_reports())
        std::printf("report %s\n", text.c_str());
}

int inspect_def(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwendo-inspect def FILE\n");
        return 2;
    }
    // The file is opened and closed only as a check, so a file that cannot be opened gives exit
    // code 1 before the engine starts.
    WT_FILE* probe = wt_io_fopen(argv[1], "rb");
    if (probe == nullptr) {
        std::fprintf(stderr, "kwendo-inspect: cannot open %s\n", argv[1]);
        return 1;
    }
    wt_io_fclose(probe);

    // This must precede lnd_init so that exit requests made during init and loading reach
    // record_exit.
    wt_set_runtime_exit(record_exit);
    lnd_init();
    // The result is not checked here. Problems from loading appear as report and exit lines at the
    // end.
    lnd_load_def(argv[1]);
    list_textures();
    list_animations();
    list_models();
    list_object_types();
    list_variables();
    const char* obj_map = lnd_def_object_map_name();
    const char* height_map = lnd_def_heightfield_map_name();
    // When the definition names no map, the name is empty and its line is omitted.
    if (obj_map[0] != '\0') std::printf("obj_map_filename %s\n", obj_map);
    if (height_map[0] != '\0') std::printf("heightfield_map_filename %s\n", height_map);
    // Reports are collected after all listing, so they include any made by the listing queries as
    // well as by loading.
    list_reports();
    for (const std::string& e : g_exits)
        std::printf("exit %s\n", e.c_str());
    // Deinit comes last because every list above reads live engine state.
    lnd_deinit();
    // The exit code is 0 even when reports or exits were printed.
    return 0;
}

// This static object puts "def" in main's command table before main runs.
const InspectRegistration registration("def", "def FILE", inspect_def);

} // namespace
