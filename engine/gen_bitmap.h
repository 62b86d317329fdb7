// Engine bitmaps: the gen_bitmap record, the PCX reader (8-bit, run-length,
// bytes per line), the 256-colour palette at the end of a file, the 8 to 32
// bit conversion with one transparent index, alpha maps and the
// nearest-neighbour resize.
#pragma once
#include <cstddef>
#include <cstdint>

struct gen_bitmap {
    int32_t width;
    int32_t height;
    unsigned char* pixels; // row-major, top row first; allocated with gen_mem_alloc
    int32_t depth;         // 8 (palette index) or 32 (red, green, blue, alpha)
    uint8_t has_transparency;
};

// Three planes of 256 bytes: all reds, all greens, all blues.
using gen_palette = unsigned char[3][256];

constexpr int PCX_HEADER_SIZE = 128;

// Loads an 8-bit PCX picture (depth 8, has_transparency 0). A file that cannot
// be opened or read, or a picture too large to allocate, is reported and ends
// the program through the run-time exit; should that exit return, the bitmap
// is left empty and 0 is returned.
int gen_bit_pcx_load(gen_bitmap* bitmap, const char* name);
// Fills the palette from the last 768 bytes of the file (same failure path).
int gen_bit_pcx_load_palette(gen_palette palette, const char* name);
void gen_bit_8_to_32(gen_bitmap* bitmap, const gen_palette palette, int transparent);
void gen_bit_modify_alpha(gen_bitmap* bitmap, const gen_bitmap* alpha);
void gen_bit_resize(gen_bitmap* bitmap, int width, int height);
void gen_bit_free(gen_bitmap* bitmap);

// Decoding from memory, used by the loaders above.
enum { GEN_PCX_OK = 1, GEN_PCX_DAMAGED = 0, GEN_PCX_TOO_LARGE = -1 };
// Largest picture accepted, in pixels; larger headers take the out-of-memory path.
constexpr int64_t GEN_PCX_MAX_PIXELS = int64_t(1) << 28;
// Decodes a whole PCX file held in memory into an 8-bit bitmap (pixels from
// gen_mem_alloc). Returns GEN_PCX_OK, GEN_PCX_DAMAGED (the header or the data
// cannot describe the picture) or GEN_PCX_TOO_LARGE (allocation refused or failed).
int gen_bit_pcx_decode(gen_bitmap* bitmap, const unsigned char* data, size_t size);
// Palette from the last 768 bytes of a block; a shorter block fills what it
// has, from the start of the block, and leaves the rest 0.
void gen_bit_pcx_palette_decode(gen_palette palette, const unsigned char* data, size_t size);
