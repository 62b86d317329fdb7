// kwendo-inspect pcx FILE OUT.ppm: decodes a PCX picture with the engine's
// own reader and writes it as a binary PPM (alpha dropped).
#include "inspect.h"

#include "engine/gen_bitmap.h"

#include <cstdio>

namespace {

int inspect_pcx(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kwendo-inspect pcx FILE OUT.ppm\n");
        return 2;
    }
    // An unreadable picture is reported by the reader, which then ends the
    // program with a non-zero code and the reason on standard error.
    gen_bitmap bitmap;
    gen_palette palette;
    if (!gen_bit_pcx_load(&bitmap, argv[1]) || !gen_bit_pcx_load_palette(palette, argv[1])) {
        std::fprintf(stderr, "kwendo-inspect: cannot read %s\n", argv[1]);
        return 1;
    }
    gen_bit_8_to_32(&bitmap, palette, -1);
    if (bitmap.depth != 32) {
        std::fprintf(stderr, "kwendo-inspect: not enough memory for %s\n", argv[1]);
        gen_bit_free(&bitmap);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "kwendo-inspect: cannot write %s\n", argv[2]);
        gen_bit_free(&bitmap);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", bitmap.width, bitmap.height);
    const size_t count = size_t(bitmap.width) * size_t(bitmap.height);
    bool ok = true;
    for (size_t i = 0; i < count && ok; i++)
        ok = std::fwrite(bitmap.pixels + i * 4, 1, 3, out) == 3;
    ok = std::fclose(out) == 0 && ok;
    std::printf("size %d %d\n", bitmap.width, bitmap.height);
    gen_bit_free(&bitmap);
    if (!ok) {
        std::fprintf(stderr, "kwendo-inspect: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

const InspectRegistration registration("pcx", "pcx FILE OUT.ppm", inspect_pcx);

} // namespace
