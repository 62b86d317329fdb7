// Fuzz target: the renderer's coverage table. The input gives a viewport and a
// sequence of triangles (any screen points, including corners behind the near
// plane and far-off values) and object discs; after every step each used
// column must hold an interval inside the viewport.
#include "engine/gen_mem.h"
#include "engine/lnd_visibility.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int32_t take32(const uint8_t*& data, size_t& size) {
    int32_t v = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

// Mostly screen-sized values, sometimes extreme ones.
int coordinate(int32_t raw) {
    switch (raw & 7) {
    case 0:
        return raw; // anything
    case 1:
        return LND_BEHIND; // behind the near plane
    default:
        return (raw >> 3) % 1200 - 100; // around the screen
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A viewport too wide is reported: the reports are dropped, none goes to
    // error.txt in the caller's folder.
    static FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) std::abort();
    gen_error_set_stream(sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int width = (data[0] | data[1] << 8) % 1100;
    const int height = (data[2] | data[3] << 8) % 1100;
    data += 4;
    size -= 4;
    if (!lnd_visibility_reset(width, height)) return 0;
    lnd_visibility_set_projection(1.0f, 1.8f, 1.0f);
    while (size >= 4) {
        const int32_t kind = take32(data, size);
        if (kind & 1) {
            int p[6];
            for (int& v : p)
                v = coordinate(take32(data, size));
            lnd_visibility_triangle(p[0], p[1], p[2], p[3], p[4], p[5]);
        } else {
            float f[4];
            for (float& v : f) {
                const int32_t r = take32(data, size);
                std::memcpy(&v, &r, 4);
            }
            lnd_visibility_eye_disc(f[0], f[1], f[2], f[3]);
        }
        for (int c = 0; c < lnd_visibility_width(); ++c) {
            const lnd_visibility_entry e = lnd_visibility_get(c);
            if (!e.used) continue;
            if (e.low < 0 || e.low > e.high || e.high > int64_t(height) * 65536) std::abort();
        }
    }
    return 0;
}
