// Client vertex arrays of the engine's drawing (see gen_batch.h): the static
// arrays of the open batch, its primitive and colour mode, and the switch of
// the drawing path.
#include "engine/gen_batch.h"

#include <GL/gl.h>

namespace {

int g_arrays = 1;

float g_pos[GEN_BATCH_VERTICES * 3];
float g_uv[GEN_BATCH_VERTICES * 2];
float g_rgba[GEN_BATCH_VERTICES * 4];
int g_count = 0;
GLenum g_mode = GL_TRIANGLES;
bool g_coloured = false;
bool g_open = false;

void put(const float p[3], float u, float v) {
    if (g_count == GEN_BATCH_VERTICES) gen_batch_flush();
    float* q = &g_pos[g_count * 3];
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    g_uv[g_count * 2] = u;
    g_uv[g_count * 2 + 1] = v;
}

} // namespace

void gen_batch_set_arrays(int on) {
    g_arrays = on ? 1 : 0;
}

int gen_batch_arrays() {
    return g_arrays;
}

void gen_batch_begin(unsigned mode, int coloured) {
    g_mode = mode;
    g_coloured = coloured != 0;
    g_count = 0;
    g_open = true;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, g_pos);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, g_uv);
    if (g_coloured) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, g_rgba);
    }
}

void gen_batch_vertex(const float p[3], float u, float v) {
    put(p, u, v);
    ++g_count;
}

void gen_batch_vertex_rgba(const float p[3], float u, float v, const float rgba[4]) {
    put(p, u, v);
    float* c = &g_rgba[g_count * 4];
    c[0] = rgba[0];
    c[1] = rgba[1];
    c[2] = rgba[2];
    c[3] = rgba[3];
    ++g_count;
}

void gen_batch_flush() {
    if (!g_open || g_count == 0) return;
    glDrawArrays(g_mode, 0, g_count);
    // The current colour after drawing from a colour array is undefined;
    // per-vertex calls leave the last vertex's.
    if (g_coloured) glColor4fv(&g_rgba[(g_count - 1) * 4]);
    g_count = 0;
}

void gen_batch_end() {
    if (!g_open) return;
    gen_batch_flush();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (g_coloured) glDisableClientState(GL_COLOR_ARRAY);
    g_open = false;
}
