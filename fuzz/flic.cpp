// Fuzz target: the FLIC player (header, chunk walk, every sub-chunk decoder)
// over a few frames and past the restart, then the movie entry's steps (the
// palette fade and the lookup through the colour maps).
#include "app/demo_media.h"
#include "gui2d/wt_movie.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
uint32_t g_clock = 0;
uint32_t fuzz_clock() {
    return g_clock += 1000;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Large pictures add no paths, only time: every black chunk clears them.
    if (size >= 12 && static_cast<uint32_t>(data[8] | data[9] << 8) * (data[10] | data[11] << 8) > 100000u)
        return 0;
    wt_movie_set_clock(fuzz_clock);
    wt_movie m;
    if (!wt_movie_open_memory(&m, data, size, "fuzz.flc")) return 0;
    const int calls = m.frame_count < 6 ? m.frame_count + 2 : 8;
    for (int i = 0; i < calls; i++)
        wt_movie_next(&m, i & 1);
    std::vector<unsigned char> rgba(static_cast<size_t>(m.pixel_count) * 4);
    wt_movie_rewind(&m);
    for (int i = 0; i < 40 && movie_step(&m, 1); i++) {
    }
    movie_frame_to_rgba(&m, rgba.data());
    wt_movie_close(&m);
    return 0;
}
