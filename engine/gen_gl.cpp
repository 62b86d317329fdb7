// OpenGL guard of the landscape engine: owns the "context is current" flag
// set by the shell and the engine's texture calls, which do nothing (and hand
// out texture name 0) while there is no context.
#include "engine/gen_gl.h"

#include <GL/gl.h>

namespace {
int g_ready = 0;
}

void gen_gl_set_ready(int ready) {
    g_ready = ready ? 1 : 0;
}

int gen_gl_ready() {
    return g_ready;
}

uint32_t gen_gl_gen_texture() {
    if (!g_ready) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

void gen_gl_delete_texture(uint32_t texture) {
    if (!g_ready || texture == 0) return;
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

int gen_gl_max_texture_size() {
    if (!g_ready) return 0;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

void gen_gl_tex_image(uint32_t texture, int width, int height, int depth,
                      const unsigned char* pixels) {
    if (!g_ready || pixels == nullptr || width <= 0 || height <= 0) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (depth == 32) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    } else if (depth == 8) {
        // Rows of an 8-bit bitmap are packed without padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, 1, width, height, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE,
                     pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}
