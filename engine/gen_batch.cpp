// Vertex batches of the engine's drawing (see gen_batch.h): the interleaved
// vertices of the open batch, its primitive and colour mode, the drawing
// path, and the frame's streaming buffer object.
#include "engine/gen_batch.h"

#include "engine/gen_gl.h"

#include <GL/gl.h>

#include <cstdint>

namespace {

constexpr int STRIDE = GEN_VERTEX_FLOATS * static_cast<int>(sizeof(float));
// Storage of the streaming buffer: more than a frame's terrain at the largest
// view (3721 cells, six vertices each). Writes go to fresh ranges one after
// the other, over several frames; when the next does not fit, the buffer
// gets new storage (the driver keeps the old one while draws still read it).
// New storage costs the driver as much as its size (it is cleared and its
// pages are touched anew), so it is made only when the old one is used up,
// never once a frame.
constexpr size_t STREAM_BYTES = size_t{2} << 20;

int g_path = GEN_DRAW_GROUPED;

float g_v[GEN_BATCH_VERTICES * GEN_VERTEX_FLOATS];
int g_count = 0;
GLenum g_mode = GL_TRIANGLES;
bool g_coloured = false;
bool g_open = false;

// The streaming buffer and the first byte not yet written in its storage.
uint32_t g_stream = 0;
size_t g_stream_used = 0;
bool g_stream_fresh = false; // storage made for the buffer
int g_stream_context = 0;     // gen_gl_context_serial when it was made

// The vertices of gen_batch_runs_upload: where the pointers take them from
// (an offset into the streaming buffer when g_runs_bound), and how many.
const char* g_runs_base = nullptr;
bool g_runs_bound = false;
int g_runs_count = 0;

bool streaming() {
    return g_path == GEN_DRAW_GROUPED && gen_gl_has_buffers();
}

void new_storage() {
    gen_gl_buffer_data(STREAM_BYTES, nullptr, 1);
    g_stream_used = 0;
    g_stream_fresh = true;
}

// Writes `bytes` into a fresh range of the streaming buffer, which stays
// bound; returns its offset, or -1 when it cannot (the caller then draws
// from client memory).
long stream_write(const void* data, size_t bytes) {
    if (bytes > STREAM_BYTES) return -1;
    if (g_stream == 0) {
        g_stream = gen_gl_buffer_new();
        if (g_stream == 0) return -1;
        g_stream_context = gen_gl_context_serial();
        g_stream_fresh = false;
    }
    gen_gl_buffer_bind(g_stream);
    if (!g_stream_fresh || g_stream_used + bytes > STREAM_BYTES) new_storage();
    const size_t at = g_stream_used;
    gen_gl_buffer_write(at, bytes, data);
    g_stream_used += (bytes + 15) & ~size_t{15};
    return static_cast<long>(at);
}

// Points the vertex, texture coordinate and (when coloured) colour arrays at
// `base`, a client pointer or an offset into the bound buffer.
void set_pointers(const char* base, bool coloured) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, STRIDE, base);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, STRIDE, base + 3 * sizeof(float));
    if (coloured) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, STRIDE, base + 5 * sizeof(float));
    }
}

void clear_pointers(bool coloured) {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (coloured) glDisableClientState(GL_COLOR_ARRAY);
}

// Makes `vertices` (count of them) readable by draws: uploaded into the
// streaming buffer, which stays bound, or left in client memory. Returns the
// base the pointers take.
const char* make_readable(const float* vertices, int count, bool* bound) {
    const size_t bytes = static_cast<size_t>(count) * STRIDE;
    *bound = false;
    if (streaming()) {
        const long at = stream_write(vertices, bytes);
        if (at >= 0) {
            *bound = true;
            return reinterpret_cast<const char*>(static_cast<uintptr_t>(at));
        }
        gen_gl_buffer_bind(0);
    }
    gen_gl_count_bytes(static_cast<long>(bytes)); // the driver copies client arrays
    return reinterpret_cast<const char*>(vertices);
}

float* put(const float p[3], float u, float v) {
    if (g_count == GEN_BATCH_VERTICES) gen_batch_flush();
    float* q = &g_v[g_count * GEN_VERTEX_FLOATS];
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    q[3] = u;
    q[4] = v;
    return q;
}

} // namespace

void gen_batch_set_path(int path) {
    if (path == GEN_DRAW_CALLS || path == GEN_DRAW_ARRAYS || path == GEN_DRAW_GROUPED)
        g_path = path;
}

int gen_batch_path() {
    return g_path;
}

int gen_batch_arrays() {
    return g_path != GEN_DRAW_CALLS;
}

void gen_batch_frame_start() {
    g_runs_count = 0;
    // A buffer made in an earlier context went with it.
    if (g_stream != 0 && g_stream_context != gen_gl_context_serial()) {
        g_stream = 0;
        g_stream_fresh = false;
    }
}

void gen_batch_begin(unsigned mode, int coloured) {
    g_mode = mode;
    g_coloured = coloured != 0;
    g_count = 0;
    g_open = true;
}

void gen_batch_vertex(const float p[3], float u, float v) {
    put(p, u, v);
    ++g_count;
}

void gen_batch_vertex_rgba(const float p[3], float u, float v, const float rgba[4]) {
    float* q = put(p, u, v);
    q[5] = rgba[0];
    q[6] = rgba[1];
    q[7] = rgba[2];
    q[8] = rgba[3];
    ++g_count;
}

void gen_batch_flush() {
    if (!g_open || g_count == 0) return;
    bool bound = false;
    const char* base = make_readable(g_v, g_count, &bound);
    set_pointers(base, g_coloured);
    glDrawArrays(g_mode, 0, g_count);
    gen_gl_count_draw(g_count);
    clear_pointers(g_coloured);
    if (bound) gen_gl_buffer_bind(0);
    // The current colour after drawing from a colour array is undefined;
    // per-vertex calls leave the last vertex's.
    if (g_coloured) glColor4fv(&g_v[(g_count - 1) * GEN_VERTEX_FLOATS + 5]);
    g_count = 0;
}

void gen_batch_end() {
    if (!g_open) return;
    gen_batch_flush();
    g_open = false;
}

int gen_batch_runs_upload(const float* vertices, int count) {
    g_runs_count = 0;
    if (!vertices || count <= 0 || g_open) return 0;
    bool bound = false;
    g_runs_base = make_readable(vertices, count, &bound);
    if (bound) gen_gl_buffer_bind(0);
    g_runs_bound = bound;
    g_runs_count = count;
    return 1;
}

void gen_batch_draw_runs(const gen_batch_run* runs, int run_count) {
    if (!runs || run_count <= 0 || g_runs_count <= 0 || g_open) return;
    if (g_runs_bound) gen_gl_buffer_bind(g_stream);
    set_pointers(g_runs_base, true);
    bool blend = false;
    glDisable(GL_BLEND);
    int last = -1;
    for (int i = 0; i < run_count; ++i) {
        const gen_batch_run& r = runs[i];
        if (r.first < 0 || r.count <= 0 || r.first > g_runs_count - r.count) continue;
        if (last < 0 || runs[last].texture != r.texture) glBindTexture(GL_TEXTURE_2D, r.texture);
        if ((r.blend != 0) != blend) {
            blend = r.blend != 0;
            if (blend)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        }
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
        gen_gl_count_draw(r.count);
        last = i;
    }
    clear_pointers(true);
    if (g_runs_bound) gen_gl_buffer_bind(0);
    if (blend) glDisable(GL_BLEND);
}
