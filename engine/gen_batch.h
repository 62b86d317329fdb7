// Client vertex arrays of the engine's drawing. A batch gathers vertices with
// a position, a texture coordinate and, when it is coloured, an RGBA colour,
// and sends them to OpenGL with glDrawArrays: when it is full (at a triangle's
// end), when the caller flushes it before changing a state its vertices
// depend on (texture, blending), and when it ends. The vertices therefore
// reach OpenGL in the order they were added and the picture is the one that
// the same vertices sent one call at a time give.
//
// Owns the arrays (static, GEN_BATCH_VERTICES vertices) and the switch
// between the two ways of drawing: client arrays (the default) and one call
// per vertex inside glBegin / glEnd, kept so that the two can be compared.
// One batch is open at a time; nothing here runs without a context.
#pragma once

// Vertices a batch holds before it is drawn; a multiple of 3, so a batch of
// triangles is only ever drawn whole triangles at a time.
constexpr int GEN_BATCH_VERTICES = 3 * 1024;

// 1: terrain, models and sprites are drawn from client arrays (default);
// 0: with one call per vertex.
void gen_batch_set_arrays(int on);
int gen_batch_arrays();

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
