// Fuzz target: loads any bytes as a module and plays a little of it, so the
// loader and the sequencer both see damaged input.
#include "music/mus_engine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
uint32_t random_value() {
    static uint32_t x = 1;
    x = x * 1103515245u + 12345u;
    return x;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static mus_pool* pool = [] {
        mus_pool* p = mus_pool_create();
        mus_set_callbacks(nullptr, nullptr, random_value, 0, 0, 0, 0);
        mus_init(16, 1, 1, 0, 0, 8, 360);
        return p;
    }();
    static std::vector<uint8_t> out(1500 * 4);
    const int mode = size ? data[0] % 3 : 2;
    mus_song* song = mus_load_s3m(data, size, mode, pool);
    if (!song) return 0;
    mus_set_song(0, song);
    if (mus_select_song(0) == 0) {
        mus_start();
        const uint8_t format = static_cast<uint8_t>(size > 1 ? (data[1] & 0x7F) : 0x17);
        // A low rate runs many rows of the song for few frames.
        mus_set_params(0x20000, 2000, format, 3, 0xFFFF, 0xFFFF, 256, 128);
        mus_render(out.data(), out.size());
        mus_set_params(-1, 0xFFFF, 0xFF, 0xFF, 1, 17, 0xFFFF, 0xFFFF);
        mus_render(out.data(), out.size() / 2);
    }
    mus_stop();
    mus_free_song(0, pool);
    return 0;
}
