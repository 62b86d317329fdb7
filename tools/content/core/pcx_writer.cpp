// PCX encoding: 128-byte header, run-length lines, marker 12 and the palette.
#include "tools/content/core/pcx_writer.h"

namespace content {

Bytes pcx_encode(const Image8& img, const Palette& pal) {
    Bytes b;
    int bpl = (img.w + 1) & ~1;
    put_u8(b, 10); // manufacturer
    put_u8(b, 5);  // version: 256-colour
    put_u8(b, 1);  // run-length encoding
    put_u8(b, 8);  // bits per pixel per plane
    put_u16(b, 0);
    put_u16(b, 0);
    put_u16(b, img.w - 1);
    put_u16(b, img.h - 1);
    put_u16(b, 72);
    put_u16(b, 72);
    for (int i = 0; i < 48; i++)
        put_u8(b, 0);
    put_u8(b, 0); // reserved
    put_u8(b, 1); // planes
    put_u16(b, bpl);
    put_u16(b, 1); // colour palette
    put_u16(b, 0);
    put_u16(b, 0);
    for (int i = 0; i < 54; i++)
        put_u8(b, 0);

    std::vector<uint8_t> line(static_cast<size_t>(bpl));
    for (int y = 0; y < img.h; y++) {
        for (int x = 0; x < bpl; x++)
            line[x] = x < img.w ? img.at(x, y) : 0;
        // Runs never cross a line end and are at most 63 long.
        int x = 0;
        while (x < bpl) {
            int run = 1;
            while (x + run < bpl && run < 63 && line[x + run] == line[x])
                run++;
            if (run > 1 || line[x] >= 0xC0) put_u8(b, 0xC0 | run);
            put_u8(b, line[x]);
            x += run;
        }
    }
    put_u8(b, 12);
    b.insert(b.end(), pal.begin(), pal.end());
    return b;
}

} // namespace content
