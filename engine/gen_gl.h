// OpenGL guard of the landscape engine. The shell says when its rendering
// context is current (gen_gl_set_ready); until then every guarded call does
// nothing and texture names stay 0, so the engine's data side runs without a
// display. The texture calls of the engine go through the helpers below; other
// drawing code tests gen_gl_ready() before touching OpenGL.
//
// Also owns the entry points of buffer objects (OpenGL 1.5 or
// GL_ARB_vertex_buffer_object), looked up through a loader the windowing
// layer installs, and the counters of what the engine sends to OpenGL (draw
// calls, vertices, bytes), which the timedemo and the benchmarks read.
#pragma once
#include <cstddef>
#include <cstdint>

// Looks up an OpenGL entry point by name (null when the driver lacks it).
using gen_gl_loader = void* (*)(const char* name);

// Installs the loader used when a context becomes ready (null: none, so no
// buffer objects).
void gen_gl_set_loader(gen_gl_loader loader);

// Marks the context current (1) or gone (0). On 1 the buffer-object entry
// points are looked up with the loader.
void gen_gl_set_ready(int ready);
int gen_gl_ready();
// Counts the contexts made ready: a buffer made under another count belongs
// to a context that has gone.
int gen_gl_context_serial();

// 1 when the current context has buffer objects and they are allowed.
int gen_gl_has_buffers();
// Allows (1, default) or forbids (0) buffer objects, so that the path for a
// driver without them can be run on one that has them.
void gen_gl_allow_buffers(int on);

// Array buffers (GL_ARRAY_BUFFER). All do nothing (0) without buffer objects.
uint32_t gen_gl_buffer_new();
void gen_gl_buffer_delete(uint32_t buffer);
void gen_gl_buffer_bind(uint32_t buffer); // 0 unbinds
// New storage of `bytes` for the bound buffer, `data` or undefined contents
// when null; stream = 1 for data rewritten every frame, 0 for data kept.
void gen_gl_buffer_data(size_t bytes, const void* data, int stream);
// Writes `bytes` at `offset` of the bound buffer, a range the caller has not
// used since the storage was made, so the write need not wait for drawing.
void gen_gl_buffer_write(size_t offset, size_t bytes, const void* data);

// Counters of the engine's drawing since the last gen_gl_counters_take.
struct gen_gl_counters {
    long draws;    // draw calls (glDrawArrays, or one glBegin..glEnd)
    long vertices; // vertices those calls drew
    long bytes;    // vertex bytes handed to the driver (client arrays read
                   // by a draw, buffer uploads, per-vertex calls' arguments)
};
void gen_gl_count_draw(long vertices);
void gen_gl_count_bytes(long bytes);
// Returns the counters and sets them back to zero.
gen_gl_counters gen_gl_counters_take();

// A new texture name, or 0 without a context.
uint32_t gen_gl_gen_texture();
void gen_gl_delete_texture(uint32_t texture);
// GL_MAX_TEXTURE_SIZE, or 0 without a context.
int gen_gl_max_texture_size();
// Binds `texture` with repeat wrapping and nearest filtering and loads level 0:
// depth 32 as GL_RGB5_A1 from GL_RGBA bytes, depth 8 as one component from
// GL_COLOR_INDEX bytes. Nothing without a context.
void gen_gl_tex_image(uint32_t texture, int width, int height, int depth,
                      const unsigned char* pixels);
