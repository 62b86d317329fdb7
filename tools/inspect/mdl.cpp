// kwendo-inspect mdl FILE [--bbox N] [--obj N OUT.obj]: reads an MDL model
// with the engine's reader and prints its header, skins and animations; with
// --bbox the bounds of frame N's decoded vertices (scale * packed + origin);
// with --obj frame N as a Wavefront OBJ of the same positions and the
// triangles.
#include "inspect.h"

#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The engine's reports of this run, to standard error.
void echo_reports() {
    // The "Error: " prefix that inspect_reports strips is put back for standard error.
    for (const std::string& text : inspect_reports())
        std::fprintf(stderr, "Error: %s\n", text.c_str());
}

void decode(const mdl_model* m, const mdl_packed_vertex& p, float out[3]) {
    for (int i = 0; i < 3; i++)
        out[i] = m->scale[i] * float(p.v[i]) + m->origin[i];
}

bool parse_frame(const char* text, const mdl_model* m, int* frame) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Empty text, trailing characters such as "3x", and numbers below 0 or at or above frame_count
    // are rejected.
    if (!*text || *end || n < 0 || n >= m->frame_count) {
        std::fprintf(stderr, "kwendo-inspect mdl: frame %s is not one of the model's %i frames\n",
                     text, m->frame_count);
        return false;
    }
    // Only type 0 frames are read through sframe below, so frame groups are refused.
    if (m->frame[n].type != 0) {
        std::fprintf(stderr, "kwendo-inspect mdl: frame %ld is a frame group\n", n);
        return false;
    }
    *frame = int(n);
    return true;
}

int run(int argc, char** argv) {
    const char* file = nullptr;
    const char* bbox = nullptr;
    const char* obj_frame = nullptr;
    const char* obj_out = nullptr;
    // Options may come in any order. --bbox needs one following argument and --obj needs two.
    // Otherwise the argument is taken as the file, and a second file name or any other dash
    // argument is an error.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--bbox") == 0 && i + 1 < argc)
            bbox = argv[++i];
        else if (std::strcmp(argv[i], "--obj") == 0 && i + 2 < argc) {
            obj_frame = argv[++i];
            obj_out = argv[++i];
        } else if (!file && argv[i][0] != '-')
            file = argv[i];
        else {
            std::fprintf(stderr, "kwendo-inspect mdl: unexpected argument %s\n", argv[i]);
            return 2;
        }
    }
    if (!file) {
        std::fprintf(stderr, "usage: kwendo-inspect mdl FILE [--bbox N] [--obj N OUT.obj]\n");
        return 2;
    }
    std::vector<uint8_t> data;
    if (!inspect_read_all(file, &data)) {
        std::fprintf(stderr, "kwendo-inspect mdl: cannot read %s\n", file);
        return 1;
    }
    int complete = 0;
    mdl_model* m = gen_mdl_parse(data.data(), data.size(), &complete);
    // A zero value in complete means the parse did not finish, which is treated as a failure just
    // like a null model.
    if (!m || !complete) {
        // The engine's reports are echoed first, so their reasons come before the failure line.
        echo_reports();
        std::fprintf(stderr, "kwendo-inspect mdl: %s is not a readable MDL model\n", file);
        gen_mdl_model_free(m);
        return 1;
    }

    int status = 0;
    // The header is printed only when neither option is given.
    if (!bbox && !obj_frame) {
        std::printf("version %i\n", m->version);
        std::printf("scale %g %g %g\n", m->scale[0], m->scale[1], m->scale[2]);
        std::printf("origin %g %g %g\n", m->origin[0], m->origin[1], m->origin[2]);
        std::printf("radius %g\n", m->radius);
        std::printf("eye %g %g %g\n", m->eye[0], m->eye[1], m->eye[2]);
        std::printf("skins %i %ix%i\n", m->skin_count, m->skin_width, m->skin_height);
        std::printf("vertices %i\n", m->vertex_count);
        std::printf("triangles %i\n", m->triangle_count);
        std::printf("frames %i\n", m->frame_count);
        std::printf("sync_type %i\n", m->sync_type);
        std::printf("flags %i\n", m->flags);
        std::printf("size %g\n", m->size);
        for (int k = 0; k < m->skin_count; k++)
            std::printf("skin %i type %i %ix%i\n", k, m->skin[k].type, m->skin_width,
                        m->skin_height);
        for (int a = 0; a < m->animation_count; a++)
            std::printf("animation %i %s %i %i\n", a, m->animation[a].name, m->animation[a].first,
                        m->animation[a].last);
    }
    int frame = 0;
    if (bbox) {
        if (!parse_frame(bbox, m, &frame))
            status = 1;
        else {
            float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
            for (int v = 0; v < m->vertex_count; v++) {
                float p[3];
                decode(m, m->frame[frame].sframe.tv[v], p);
                for (int i = 0; i < 3; i++) {
                    // The bounds are seeded from vertex 0 through v == 0. With no vertices they
                    // stay all zero.
                    if (v == 0 || p[i] < lo[i]) lo[i] = p[i];
                    if (v == 0 || p[i] > hi[i]) hi[i] = p[i];
                }
            }
            std::printf("bbox %.6f %.6f %.6f %.6f %.6f %.6f\n", lo[0], lo[1], lo[2], hi[0], hi[1],
                        hi[2]);
        }
    }
    // A failed --bbox frame skips the OBJ export, because status is already 1.
    if (obj_frame && status == 0) {
        if (!parse_frame(obj_frame, m, &frame))
            status = 1;
        else if (FILE* out = std::fopen(obj_out, "w")) {
            std::fprintf(out, "# frame %i \"%s\"\n", frame, m->frame[frame].sframe.name);
            for (int v = 0; v < m->vertex_count; v++) {
                float p[3];
                decode(m, m->frame[frame].sframe.tv[v], p);
                std::fprintf(out, "v %.6f %.6f %.6f\n", p[0], p[1], p[2]);
            }
            for (int t = 0; t < m->triangle_count; t++)
                std::fprintf(out, "f %i %i %i\n", m->triangle[t].vertex[0] + 1,
                             m->triangle[t].vertex[1] + 1, m->triangle[t].vertex[2] + 1);
            // A failed close sets status 1 without printing a message.
            if (std::fclose(out) != 0) status = 1;
        } else {
            std::fprintf(stderr, "kwendo-inspect mdl: cannot write %s\n", obj_out);
            status = 1;
        }
    }
    // Reports are echoed on success too, so warnings from parsing still show.
    echo_reports();
    gen_mdl_model_free(m);
    return status;
}

// This static object puts "mdl" in main's command table before main runs.
const InspectRegistration registration("mdl", "mdl FILE [--bbox N] [--obj N OUT.obj]", run);

} // namespace
