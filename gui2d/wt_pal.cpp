// Pixel format conversion and the display palette (see wt_pal.h). Owns the
// display palette and its palette_set flag.
#include "gui2d/wt_pal.h"

#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstdio>
#include <cstring>

namespace {
// The display palette: 256 entries of red, green and blue. wt_pal_display hands out this array
// itself, so writes through it change it.
unsigned char g_palette[768];
// Set by wt_pal_set and cleared by wt_pal_clear; filling the array through wt_pal_display does not
// set it.
int g_palette_set = 0;
} // namespace

unsigned char* wt_pal_display() {
    return g_palette;
}
int wt_pal_is_set() {
    return g_palette_set;
}

void wt_pal_clear() {
    std::memset(g_palette, 0, sizeof g_palette);
    g_palette_set = 0;
}

int wt_bit_convert(wt_bitmap* bitmap, int depth) {
    if (!bitmap) return 0;
    // Equal depths succeed at once with no work, whatever the depth.
    if (bitmap->depth == depth) return 1;
    if (depth == 8 || depth == 16 || depth == 24) {
        wt_message_box("BPP conversion parameter in function wt_bit_convert isn't supported yet.",
                       nullptr, 0);
        return 0;
    }
    if (depth != 32) {
        wt_message_box("Invalid BPP conversion parameter in function wt_bit_convert.", nullptr, 0);
        return 0;
    }
    // Only 8-bit pictures have indices to look up.
    if (bitmap->depth != 8 || !bitmap->pixels || bitmap->width < 1 || bitmap->height < 1) return 0;
    size_t n = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height);
    unsigned char* out = static_cast<unsigned char*>(wt_mem_alloc(n * 4));
    if (!out) {
        wt_message_box("Not enough memory to allocate the bitmap conversion buffer.", nullptr, 0);
        return 0;
    }
    // The bitmap's own palette wins; otherwise the display palette is used, whether or not one was
    // set.
    const unsigned char* pal = bitmap->palette ? bitmap->palette : g_palette;
    const unsigned char* in = bitmap->pixels;
    for (size_t i = 0; i < n; ++i) {
        unsigned v = in[i];
        out[i * 4 + 0] = pal[v * 3 + 0];
        out[i * 4 + 1] = pal[v * 3 + 1];
        out[i * 4 + 2] = pal[v * 3 + 2];
        // The transparent index is a signed byte: -1 matches value 255.
        if (static_cast<int8_t>(v) == bitmap->transparent) {
            out[i * 4 + 3] = 0;
            // has_transparency is only ever set here, never cleared.
            bitmap->has_transparency = 1;
        } else {
            out[i * 4 + 3] = 255;
        }
    }
    // The old pixel block is freed only after the new one is filled; on any earlier failure the
    // bitmap is unchanged.
    wt_mem_free(bitmap->pixels);
    bitmap->pixels = out;
    bitmap->depth = 32;
    return 1;
}

unsigned char* wt_pal_load(const char* path) {
    if (!path) return nullptr;
    WT_FILE* f = wt_io_fopen(path, "rb");
    if (!f) return nullptr;
    unsigned char* pal = nullptr;
    // The palette is the last 768 bytes of the file, whatever comes before them; a file shorter
    // than that gives null.
    if (wt_io_fseek(f, 0, SEEK_END) == 0 && wt_io_ftell(f) >= 768 &&
        wt_io_fseek(f, -768, SEEK_END) == 0) {
        // The caller owns the block and frees it with wt_pal_free.
        pal = static_cast<unsigned char*>(wt_mem_alloc(768));
        if (pal && wt_io_fread(pal, 1, 768, f) != 768) {
            wt_mem_free(pal);
            pal = nullptr;
        }
    }
    wt_io_fclose(f);
    return pal;
}

void wt_pal_free(unsigned char* palette) {
    if (palette) wt_mem_free(palette);
}

void wt_pal_set(const unsigned char* palette) {
    if (!palette) return;
    std::memcpy(g_palette, palette, 768);
    g_palette_set = 1;
}

int wt_pal_fade_step(unsigned char* palette, int first, int count, const unsigned char* colour,
                     int step) {
    if (!palette || !colour) return 0;
    // first and count are taken modulo 256, and the loop stops at entry 255: first 250 with count
    // 20 touches only 250 to 255.
    first &= 0xFF;
    count &= 0xFF;
    if (step < 0) step = 0;
    int changed = 0;
    for (int i = first; i < first + count && i < 256; ++i) {
        bool any = false;
        for (int c = 0; c < 3; ++c) {
            int v = palette[i * 3 + c];
            int to = colour[c];
            int nv = v;
            if (v < to)
                nv = (to - v <= step) ? to : v + step;
            else if (v > to)
                nv = (v - to <= step) ? to : v - step;
            if (nv == v) continue;
            palette[i * 3 + c] = static_cast<unsigned char>(nv);
            any = true;
        }
        if (any) ++changed;
    }
    // The number of entries that changed; 0 means the range already matches colour, so a fade can
    // repeat until it gets 0.
    return changed;
}
