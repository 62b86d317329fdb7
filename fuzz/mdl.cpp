// libFuzzer target for the MDL reader: any input is read without touching
// memory outside it, and a model that reads whole never holds a triangle
// whose vertex index is outside its vertices or an animation outside its frames.
#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Reports go to error.txt in the working directory: keep them out of the caller's.
    const auto dir =
        std::filesystem::temp_directory_path() / ("kwendo_fuzz_mdl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int complete = 0;
    mdl_model* m = gen_mdl_parse(data, size, &complete);
    if (!m) return 0;
    for (int t = 0; t < m->triangle_count; t++)
        for (int c = 0; c < 3; c++)
            if (m->triangle[t].vertex[c] < 0 || m->triangle[t].vertex[c] >= m->vertex_count)
                std::abort();
    for (int a = 0; a < m->animation_count; a++) {
        for (float phase : {0.0f, 0.37f, 0.999f, 1.5f, -2.0f}) {
            int fa, fb;
            float w;
            if (!gen_mdl_blend_frames(m, a, phase, &fa, &fb, &w)) std::abort();
            if (fa < 0 || fa >= m->frame_count || fb < 0 || fb >= m->frame_count) std::abort();
            if (m->frame[fa].type == 0 && m->vertex_count > 0) {
                volatile uint8_t touch = m->frame[fa].sframe.tv[m->vertex_count - 1].v[0];
                (void)touch;
            }
        }
    }
    gen_mdl_model_free(m);
    return 0;
}
