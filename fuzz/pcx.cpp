// Fuzz target: the PCX reader (header checks, run-length lines, palette),
// followed by the conversions a texture load applies to the picture.
#include "engine/gen_bitmap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gen_bitmap bitmap;
    if (gen_bit_pcx_decode(&bitmap, data, size) != GEN_PCX_OK) return 0;
    gen_palette palette;
    gen_bit_pcx_palette_decode(palette, data, size);
    const int transparent = size > 0 ? data[size - 1] : -1;
    gen_bitmap alpha;
    const bool has_alpha = gen_bit_pcx_decode(&alpha, data, size) == GEN_PCX_OK;
    gen_bit_8_to_32(&bitmap, palette, transparent);
    if (has_alpha) {
        gen_bit_modify_alpha(&bitmap, &alpha);
        gen_bit_free(&alpha);
    }
    if (bitmap.width > 1 && bitmap.height > 1 && bitmap.width * int64_t(bitmap.height) < 1000000)
        gen_bit_resize(&bitmap, bitmap.width / 2 + 1, bitmap.height * 2 % 1000 + 1);
    gen_bit_free(&bitmap);
    return 0;
}
