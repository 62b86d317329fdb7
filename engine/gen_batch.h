// Vertex batches of the engine's drawing. A batch gathers vertices with a
// position, a texture coordinate and, when it is coloured, an RGBA colour,
// and sends them to OpenGL with glDrawArrays: when it is full (at a
// triangle's end), when the caller flushes it before changing a state its
// vertices depend on (texture, blending), and when it ends. The vertices
// therefore reach OpenGL in the order they were added and the picture is the
// one that the same vertices sent one call at a time give.
//
// Owns the drawing path (GEN_DRAW_...), the batch's vertices (static,
// GEN_BATCH_VERTICES of them, interleaved), and the streaming buffer object:
// on the grouped path, where the driver has buffer objects, every batch and
// every list of runs is written into the next fresh range of that one
// buffer, which gets new storage (is orphaned) only once it is used up;
// without buffer objects the same draws read client arrays. One batch is open at a time;
// nothing here runs without a context, and no buffer stays bound after a
// call, so code drawing from client memory (the 2D layer, the editor's
// panels) is unaffected.
#pragma once

// Vertices a batch holds before it is drawn; a multiple of 3, so a batch of
// triangles is only ever drawn whole triangles at a time.
constexpr int GEN_BATCH_VERTICES = 3 * 1024;

// Floats of one vertex: position (3), texture coordinate (2), RGBA (4).
constexpr int GEN_VERTEX_FLOATS = 9;

// Drawing paths.
enum {
    GEN_DRAW_CALLS = 0,   // one call per vertex inside glBegin / glEnd
    GEN_DRAW_ARRAYS = 1,  // client arrays, terrain in the order it is walked
    GEN_DRAW_GROUPED = 2, // terrain grouped by texture, one streaming buffer
                          // (client arrays on a driver without buffer objects)
};
// Selects the path (default GEN_DRAW_GROUPED); other values are ignored.
void gen_batch_set_path(int path);
int gen_batch_path();
// 1 unless the path is GEN_DRAW_CALLS.
int gen_batch_arrays();

// Starts a frame (forgets a streaming buffer of a context that has gone).
void gen_batch_frame_start();

// Opens a batch of primitive `mode` (GL_TRIANGLES, or GL_POLYGON for one
// polygon of at most GEN_BATCH_VERTICES vertices), with a colour per vertex
// when `coloured` is 1; without, the current colour applies.
void gen_batch_begin(unsigned mode, int coloured);
void gen_batch_vertex(const float p[3], float u, float v);
void gen_batch_vertex_rgba(const float p[3], float u, float v, const float rgba[4]);
// Draws what was gathered; the batch stays open. A coloured batch leaves the
// colour of its last vertex current, as per-vertex calls would.
void gen_batch_flush();
// Draws what is left and closes the batch.
void gen_batch_end();

// A run of coloured triangles sharing a texture and a blending state.
struct gen_batch_run {
    int first; // first vertex
    int count; // vertices, a multiple of 3
    unsigned texture;
    int blend; // GL_BLEND on for the run
};
// Uploads `vertices` (count of them, GEN_VERTEX_FLOATS floats each) in one
// piece for the runs drawn next; they must stay unchanged until the next
// upload. No batch may be open. Returns 1, 0 when there is nothing to draw.
int gen_batch_runs_upload(const float* vertices, int count);
// Draws runs of the uploaded vertices as triangles: binds each run's texture
// and sets blending for it, and leaves blending off. The colour current
// afterwards is undefined.
void gen_batch_draw_runs(const gen_batch_run* runs, int run_count);
