// libFuzzer target for the MDL reader: any input is read without touching
// memory outside it, and a model that reads whole never holds a triangle
// whose vertex index is outside its vertices or an animation outside its frames.
#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's reports are dropped: none goes to error.txt in the caller's folder.
    static FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) std::abort();
    gen_error_set_stream(sink);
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
