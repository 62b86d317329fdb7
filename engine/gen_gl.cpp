// OpenGL guard of the landscape engine: owns the "context is current" flag
// set by the shell, the engine's texture calls, which do nothing (and hand
// out texture name 0) while there is no context, the buffer-object entry
// points of the current context, and the drawing counters.
#include "engine/gen_gl.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

namespace {

// Values of OpenGL 1.5 / GL_ARB_vertex_buffer_object and
// GL_ARB_map_buffer_range, which the 1.1 header lacks.
constexpr GLenum ARRAY_BUFFER = 0x8892;
// STREAM_DRAW and STATIC_DRAW are the usage hints of gen_gl_buffer_data; the map bits are used by
// gen_gl_buffer_write.
constexpr GLenum STREAM_DRAW = 0x88E0;
constexpr GLenum STATIC_DRAW = 0x88E4;
constexpr GLbitfield MAP_WRITE_BIT = 0x0002;
constexpr GLbitfield MAP_INVALIDATE_RANGE_BIT = 0x0004;
constexpr GLbitfield MAP_UNSYNCHRONIZED_BIT = 0x0020;

using GenBuffers = void (*)(GLsizei, GLuint*);
using DeleteBuffers = void (*)(GLsizei, const GLuint*);
using BindBuffer = void (*)(GLenum, GLuint);
using BufferData = void (*)(GLenum, ptrdiff_t, const void*, GLenum);
using BufferSubData = void (*)(GLenum, ptrdiff_t, ptrdiff_t, const void*);
using MapBufferRange = void* (*)(GLenum, ptrdiff_t, ptrdiff_t, GLbitfield);
using UnmapBuffer = GLboolean (*)(GLenum);

// Filled by load_buffer_calls each time a context becomes ready; map_range and unmap may stay
// null.
struct BufferCalls {
    GenBuffers gen;
    DeleteBuffers del;
    BindBuffer bind;
    BufferData data;
    BufferSubData sub_data;
    MapBufferRange map_range; // optional
    UnmapBuffer unmap;        // optional
};

// Set through gen_gl_set_ready; every OpenGL call in this file tests it first.
int g_ready = 0;
// Increased on every gen_gl_set_ready(1), never on 0.
int g_serial = 0;
gen_gl_loader g_loader = nullptr;
BufferCalls g_calls{};
bool g_have_buffers = false;
// Changed only by gen_gl_allow_buffers, and kept across contexts.
bool g_buffers_allowed = true;
// Added to by the draw, byte and buffer calls; cleared by gen_gl_counters_take.
gen_gl_counters g_counters{};

// The entry point under its core name, else under the extension's.
void* find(const char* core, const char* arb) {
    // Uses the installed loader; callers reach this only after load_buffer_calls has checked that
    // the loader is set.
    void* p = g_loader(core);
    if (!p && arb) p = g_loader(arb);
    return p;
}

// Buffer objects come with OpenGL 1.5 or the extension.
bool driver_has_buffers() {
    // The version string starts with "major.minor", e.g. "2.1 ..." gives 2 and 1, and "1.5.0"
    // gives 1 and 5.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version) {
        const int major = std::atoi(version);
        const char* dot = std::strchr(version, '.');
        const int minor = dot ? std::atoi(dot + 1) : 0;
        if (major > 1 || (major == 1 && minor >= 5)) return true;
    }
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A plain substring search of the extension string.
    return ext && std::strstr(ext, "GL_ARB_vertex_buffer_object") != nullptr;
}

// Reset first, so no entry point of an earlier context survives a failed lookup.
void load_buffer_calls() {
    g_calls = BufferCalls{};
    g_have_buffers = false;
    if (!g_loader || !driver_has_buffers()) return;
    g_calls.gen = reinterpret_cast<GenBuffers>(find("glGenBuffers", "glGenBuffersARB"));
    g_calls.del = reinterpret_cast<DeleteBuffers>(find("glDeleteBuffers", "glDeleteBuffersARB"));
    g_calls.bind = reinterpret_cast<BindBuffer>(find("glBindBuffer", "glBindBufferARB"));
    g_calls.data = reinterpret_cast<BufferData>(find("glBufferData", "glBufferDataARB"));
    g_calls.sub_data =
        reinterpret_cast<BufferSubData>(find("glBufferSubData", "glBufferSubDataARB"));
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glMapBufferRange is looked up only when this extension name appears in the string.
    if (ext && std::strstr(ext, "GL_ARB_map_buffer_range")) {
        g_calls.map_range = reinterpret_cast<MapBufferRange>(find("glMapBufferRange", nullptr));
        g_calls.unmap = reinterpret_cast<UnmapBuffer>(find("glUnmapBuffer", "glUnmapBufferARB"));
    }
    // Buffer objects count as present when the five required calls were found; map and unmap are
    // optional.
    g_have_buffers = g_calls.gen && g_calls.del && g_calls.bind && g_calls.data && g_calls.sub_data;
}

// Used by calls that create or fill buffers; all three conditions must hold.
bool buffers() {
    return g_ready && g_have_buffers && g_buffers_allowed;
}

} // namespace

void gen_gl_set_loader(gen_gl_loader loader) {
    g_loader = loader;
}

// Each ready context gets a new serial and new entry points; on 0, buffer objects are marked
// absent until the next ready.
void gen_gl_set_ready(int ready) {
    g_ready = ready ? 1 : 0;
    if (g_ready) {
        ++g_serial;
        load_buffer_calls();
    } else {
        g_have_buffers = false;
    }
}

int gen_gl_context_serial() {
    return g_serial;
}

int gen_gl_has_buffers() {
    return buffers() ? 1 : 0;
}

void gen_gl_allow_buffers(int on) {
    g_buffers_allowed = on != 0;
}

uint32_t gen_gl_buffer_new() {
    if (!buffers()) return 0;
    GLuint b = 0;
    g_calls.gen(1, &b);
    return b;
}

void gen_gl_buffer_delete(uint32_t buffer) {
    // Unlike creation, this ignores the allow switch, so buffers made before
    // gen_gl_allow_buffers(0) can still be deleted.
    if (!g_ready || !g_have_buffers || buffer == 0) return;
    const GLuint b = buffer;
    g_calls.del(1, &b);
}

void gen_gl_buffer_bind(uint32_t buffer) {
    // Also ignores the allow switch, so a buffer bound earlier can still be unbound with 0.
    if (!g_ready || !g_have_buffers) return;
    g_calls.bind(ARRAY_BUFFER, buffer);
}

void gen_gl_buffer_data(size_t bytes, const void* data, int stream) {
    if (!buffers()) return;
    g_calls.data(ARRAY_BUFFER, static_cast<ptrdiff_t>(bytes), data,
                 stream ? STREAM_DRAW : STATIC_DRAW);
    // Storage made without data adds nothing to the byte counter.
    if (data) g_counters.bytes += static_cast<long>(bytes);
}

void gen_gl_buffer_write(size_t offset, size_t bytes, const void* data) {
    if (!buffers() || bytes == 0) return;
    // Counted once, before the path is chosen, so the count is the same whether the write goes by
    // mapping or by glBufferSubData.
    g_counters.bytes += static_cast<long>(bytes);
    if (g_calls.map_range) {
        // The range is fresh since the storage was made: no wait for the
        // drawing that reads the rest of the buffer.
        void* p = g_calls.map_range(ARRAY_BUFFER, static_cast<ptrdiff_t>(offset),
                                    static_cast<ptrdiff_t>(bytes),
                                    MAP_WRITE_BIT | MAP_INVALIDATE_RANGE_BIT |
                                        MAP_UNSYNCHRONIZED_BIT);
        // A null mapping falls through to glBufferSubData below.
        if (p) {
            std::memcpy(p, data, bytes);
            g_calls.unmap(ARRAY_BUFFER);
            return;
        }
    }
    g_calls.sub_data(ARRAY_BUFFER, static_cast<ptrdiff_t>(offset), static_cast<ptrdiff_t>(bytes),
                     data);
}

void gen_gl_count_draw(long vertices) {
    ++g_counters.draws;
    g_counters.vertices += vertices;
}

void gen_gl_count_bytes(long bytes) {
    g_counters.bytes += bytes;
}

gen_gl_counters gen_gl_counters_take() {
    // Copies, then zeroes, so each drawing step is counted in exactly one take.
    const gen_gl_counters c = g_counters;
    g_counters = gen_gl_counters{};
    return c;
}

int gen_gl_ready() {
    return g_ready;
}

uint32_t gen_gl_gen_texture() {
    // Returns texture name 0 without a context.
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
    // Nothing is bound or loaded without a context, without pixels, or with a zero or negative
    // size.
    if (!g_ready || pixels == nullptr || width <= 0 || height <= 0) return;
    // The texture is left bound after the call.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (depth == 32) {
        // GL_RGB5_A1 requests one bit of alpha per texel.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    } else if (depth == 8) {
        // Rows of an 8-bit bitmap are packed without padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The internal format 1 requests one component.
        glTexImage2D(GL_TEXTURE_2D, 0, 1, width, height, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE,
                     pixels);
        // Alignment is set back to 4 afterwards, whatever it was before. A depth other than 8 or
        // 32 loads no image, but the bind and parameters above still apply.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}
