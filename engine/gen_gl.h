// OpenGL guard of the landscape engine. The shell says when its rendering
// context is current (gen_gl_set_ready); until then every guarded call does
// nothing and texture names stay 0, so the engine's data side runs without a
// display. The texture calls of the engine go through the helpers below; other
// drawing code tests gen_gl_ready() before touching OpenGL.
#pragma once
#include <cstdint>

void gen_gl_set_ready(int ready);
int gen_gl_ready();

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
