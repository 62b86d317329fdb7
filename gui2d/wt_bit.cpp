// 2D bitmaps: loading, creating, freeing, filling, the box of drawn pixels
// and saving (PCX of a bitmap, TGA of the screen). Drawing and the registered
// rectangles are in wt_bit_draw.cpp.
#include "gui2d/wt_bit.h"
#include "gui2d/wt_pal.h"

#include "engine/gen_texture.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Largest picture the loader accepts: a damaged header must not make it ask
// for gigabytes.
constexpr long kMaxPixels = 1L << 26;

// Writes v as two little-endian bytes: 300 gives 0x2C, 0x01.
void put16(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// The rectangle clipped to the bitmap; false when nothing is left.
bool clip_to(const wt_bitmap* b, const wt_rect* r, int* x, int* y, int* w, int* h) {
    // A null rectangle means the whole bitmap. Example: {-2, 1, 5, 3} on a 4 x 4 bitmap gives x0
    // 0, y0 1, x1 3, y1 4, so w 3 and h 3.
    int x0 = 0, y0 = 0, x1 = b->width, y1 = b->height;
    if (r) {
        x0 = std::max<int>(r->x, 0);
        y0 = std::max<int>(r->y, 0);
        x1 = std::min<int>(r->x + r->width, b->width);
        y1 = std::min<int>(r->y + r->height, b->height);
    }
    if (x1 <= x0 || y1 <= y0) return false;
    *x = x0;
    *y = y0;
    *w = x1 - x0;
    *h = y1 - y0;
    return true;
}

// Opens a file for writing; names use `\` or `/` and any letter case.
FILE* open_write(const char* path, char* mapped, int size) {
    // When the name cannot be mapped it is used as given; mapped always ends up holding the name
    // opened, which finish needs to remove the file.
    if (!wt_io_map_path(path, mapped, size))
        std::snprintf(mapped, static_cast<size_t>(size), "%s", path);
    return std::fopen(mapped, "wb");
}

// A failed close also counts as failure, and a failed write deletes the partial file.
bool finish(FILE* f, const char* mapped, bool ok) {
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(mapped);
    return ok;
}

// Only 8-bit bitmaps with pixels are saved. The header stores the window end as w - 1, h - 1 (a 5
// x 3 save stores 4 and 2), one plane and w bytes per line.
int save_pcx(const wt_bitmap* b, const char* path, int x, int y, int w, int h) {
    if (b->depth != 8 || !b->pixels) return 0;
    char mapped[1024];
    FILE* f = open_write(path, mapped, sizeof mapped);
    if (!f) return 0;
    unsigned char head[128] = {};
    head[0] = 10;
    head[1] = 5;
    head[2] = 1;
    head[3] = 8;
    put16(head + 8, w - 1);
    put16(head + 10, h - 1);
    put16(head + 12, w);
    put16(head + 14, h);
    head[65] = 1;
    put16(head + 66, w);
    put16(head + 68, 1);
    bool ok = std::fwrite(head, 1, 128, f) == 128;
    // Two bytes per pixel is the worst case: every pixel a lone value of 192 or more, each written
    // as a count byte and a value.
    unsigned char* row = static_cast<unsigned char*>(wt_mem_alloc(static_cast<size_t>(w) * 2));
    if (!row) ok = false;
    for (int j = 0; ok && j < h; ++j) {
        const unsigned char* src = b->pixels + static_cast<size_t>(y + j) * b->width + x;
        int n = 0;
        for (int i = 0; i < w;) {
            int run = 1;
            // Runs stop at 63 because the count lives in the low six bits of the 0xC0 byte: 70
            // equal bytes become a run of 63 and a run of 7.
            while (i + run < w && run < 63 && src[i + run] == src[i])
                ++run;
            if (run >= 2) {
                row[n++] = static_cast<unsigned char>(0xC0 | run);
                row[n++] = src[i];
            } else if (src[i] >= 192) {
                row[n++] = 0xC1;
                row[n++] = src[i];
            } else {
                row[n++] = src[i];
            }
            i += run;
        }
        ok = std::fwrite(row, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
    }
    if (row) wt_mem_free(row);
    if (ok) {
        // The bitmap's own palette is used when present, otherwise the display palette, after the
        // marker byte 12.
        const unsigned char* pal = b->palette ? b->palette : wt_pal_display();
        ok = std::fputc(12, f) == 12 && std::fwrite(pal, 1, 768, f) == 768;
    }
    return finish(f, mapped, ok) ? 1 : 0;
}

// Saves the rectangle as an uncompressed 24-bit TGA read back from the OpenGL frame at the view's
// position.
int save_tga(const wt_bitmap* view, const char* path, int x, int y, int w, int h) {
    char mapped[1024];
    FILE* f = open_write(path, mapped, sizeof mapped);
    if (!f) return 0;
    unsigned char head[18] = {};
    head[2] = 2;
    put16(head + 12, w);
    put16(head + 14, h);
    head[16] = 24;
    bool ok = std::fwrite(head, 1, 18, f) == 18;
    unsigned char* row = static_cast<unsigned char*>(wt_mem_alloc(static_cast<size_t>(w) * 3));
    if (!row) ok = false;
    if (ok) {
        // glFinish lets drawing end before the read; with one row per call the packing settings
        // add no padding to the w * 3 byte buffer.
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    }
    // OpenGL rows count from the bottom of the view; TGA rows are stored
    // bottom-up, so row i of the file is OpenGL row i of the rectangle.
    int gl_x = view->x + x;
    // Example: view height 240, y 10, h 20 gives gl_y = view->y + 210, the rectangle's bottom row.
    int gl_y = view->y + (view->height - (y + h));
    for (int i = 0; ok && i < h; ++i) {
        glReadPixels(gl_x, gl_y + i, w, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
        // OpenGL gives red, green, blue; TGA stores blue first, so the outer bytes are swapped.
        for (int k = 0; k < w; ++k)
            std::swap(row[k * 3], row[k * 3 + 2]);
        ok = std::fwrite(row, 1, static_cast<size_t>(w) * 3, f) == static_cast<size_t>(w) * 3;
    }
    if (row) wt_mem_free(row);
    return finish(f, mapped, ok) ? 1 : 0;
}

} // namespace

// The bitmap is zeroed first, so any failure leaves it all zero. A 128-byte header is needed, and
// with flag bit 0 the last 768 bytes are the palette, needing 896 bytes.
int wt_bit_load_pcx(wt_bitmap* bitmap, const char* path, int flags) {
    if (!bitmap) return 0;
    std::memset(bitmap, 0, sizeof *bitmap);
    if (!path) return 0;
    WT_IO_WHOLE file;
    if (!wt_io_read_whole(path, &file, nullptr)) return 0;
    const long size = static_cast<long>(file.size);
    const unsigned char* head = file.data;
    bool ok = size >= 128;
    bool want_palette = (flags & 1) != 0;
    if (ok && want_palette && size < 128 + 768) ok = false;
    long w = 0, h = 0;
    if (ok) {
        // Only the window end fields are read: bytes 8-9 holding 3 give a width of 4.
        w = static_cast<long>(head[8] | (head[9] << 8)) + 1;
        h = static_cast<long>(head[10] | (head[11] << 8)) + 1;
        // 32767 keeps sizes within int16_t; kMaxPixels caps the allocation at 2^26 pixels.
        ok = w <= 32767 && h <= 32767 && w * h <= kMaxPixels;
    }
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    // The run-length data lies between the header and the palette.
    long data_size = size - 768 - 128;
    // The last 768 bytes are never read as pixels, palette or not; a file of 896 bytes or fewer
    // gives an all-zero picture, and one of 905 bytes gives 9 data bytes.
    if (data_size < 0) data_size = 0;
    const unsigned char* data = data_size > 0 ? file.data + 128 : file.data;
    if (ok) {
        pixels = static_cast<unsigned char*>(wt_mem_alloc(static_cast<size_t>(w * h)));
        if (want_palette) palette = static_cast<unsigned char*>(wt_mem_alloc(768));
        ok = pixels && (!want_palette || palette);
    }
    if (ok) {
        // One continuous run-length stream; a run is cut at the end of the pixels.
        std::memset(pixels, 0, static_cast<size_t>(w * h));
        long out = 0, total = w * h;
        // A byte below 192 is one pixel; otherwise its low six bits count copies of the next byte
        // (0xC0 writes nothing). Lines are not restarted: one stream fills all w * h pixels.
        for (long i = 0; i < data_size && out < total;) {
            unsigned char c = data[i++];
            if (c < 192) {
                pixels[out++] = c;
            } else {
                // A count byte at the very end without its value stops decoding; the rest stays
                // zero.
                if (i >= data_size) break;
                unsigned char v = data[i++];
                long n = std::min<long>(c & 63, total - out);
                std::memset(pixels + out, v, static_cast<size_t>(n));
                out += n;
            }
        }
    }
    // The palette is copied from the last 768 bytes; the marker byte before it is not checked.
    if (ok && want_palette) std::memcpy(palette, file.data + size - 768, 768);
    wt_mem_free(file.data);
    if (!ok) {
        if (pixels) wt_mem_free(pixels);
        if (palette) wt_mem_free(palette);
        return 0;
    }
    bitmap->width = bitmap->base_width = static_cast<int16_t>(w);
    bitmap->height = bitmap->base_height = static_cast<int16_t>(h);
    bitmap->depth = 8;
    bitmap->pixels = pixels;
    // Only a loaded palette is owned; without flag bit 0 palette stays null.
    if (want_palette) {
        bitmap->palette = palette;
        bitmap->owns_palette = 1;
    }
    return 1;
}

// Sizes below 1 are rejected and the bitmap is only cleared after allocation succeeds, so a
// failure leaves it as it was.
int wt_bit_create(wt_bitmap* bitmap, const wt_rect* rect) {
    if (!bitmap || !rect || rect->width < 1 || rect->height < 1) return 0;
    size_t n = static_cast<size_t>(rect->width) * static_cast<size_t>(rect->height);
    unsigned char* p = static_cast<unsigned char*>(wt_mem_alloc(n));
    if (!p) return 0;
    std::memset(bitmap, 0, sizeof *bitmap);
    std::memset(p, 0, n);
    bitmap->x = rect->x;
    bitmap->y = rect->y;
    bitmap->width = bitmap->base_width = rect->width;
    bitmap->height = bitmap->base_height = rect->height;
    bitmap->depth = 8;
    bitmap->pixels = p;
    return 1;
}

int wt_bit_save(wt_bitmap* bitmap, const char* path, const wt_rect* rect, int flags) {
    if (!bitmap || !path) return 0;
    int x, y, w, h;
    if (!clip_to(bitmap, rect, &x, &y, &w, &h)) return 0;
    // An active OpenGL display saves the screen as TGA unless WT_BIT_TO_BITMAP is set; otherwise
    // the bitmap's pixels go out as PCX.
    if (wt_gl_active() && !(flags & WT_BIT_TO_BITMAP)) return save_tga(bitmap, path, x, y, w, h);
    return save_pcx(bitmap, path, x, y, w, h);
}

// Pointers and the texture are reset, so freeing twice does nothing more; size and position are
// kept.
void wt_bit_free(wt_bitmap* bitmap) {
    if (!bitmap) return;
    if (bitmap->owns_palette && bitmap->palette) wt_mem_free(bitmap->palette);
    bitmap->palette = nullptr;
    bitmap->owns_palette = 0;
    if (bitmap->pixels) wt_mem_free(bitmap->pixels);
    bitmap->pixels = nullptr;
    if (bitmap->texture) gen_tex_gl_delete(static_cast<uint32_t>(bitmap->texture));
    bitmap->texture = 0;
}

void wt_bit_fill(wt_bitmap* bitmap, const wt_rect* rect, int value) {
    if (!bitmap || !bitmap->pixels) return;
    // Every byte of each pixel gets the value's low byte: 0x12 on a 32-bit bitmap gives
    // 0x12121212.
    int bpp = bitmap->depth == 32 ? 4 : 1;
    int x, y, w, h;
    if (!clip_to(bitmap, rect, &x, &y, &w, &h)) return;
    for (int j = 0; j < h; ++j)
        std::memset(bitmap->pixels + (static_cast<size_t>(y + j) * bitmap->width + x) * bpp,
                    value & 0xFF, static_cast<size_t>(w) * bpp);
}

// The result stays the whole bitmap when there are no pixels, the clip is empty or no pixel in the
// rectangle is set; a pixel is set when any of its bytes is non-zero.
int wt_bit_find_box(const wt_bitmap* bitmap, const wt_rect* rect, wt_rect* result) {
    if (!bitmap || !result) return 0;
    wt_rect whole{0, 0, bitmap->width, bitmap->height};
    *result = whole;
    int x, y, w, h;
    if (!bitmap->pixels || !clip_to(bitmap, rect, &x, &y, &w, &h)) return 1;
    int bpp = bitmap->depth == 32 ? 4 : 1;
    // The start values let the first set pixel fix all four edges; x1 >= 0 then means one was
    // found. Example: pixels at (2,1) and (5,3) give {2, 1, 4, 3}.
    int x0 = x + w, y0 = y + h, x1 = -1, y1 = -1;
    for (int j = y; j < y + h; ++j) {
        const unsigned char* row = bitmap->pixels + static_cast<size_t>(j) * bitmap->width * bpp;
        for (int i = x; i < x + w; ++i) {
            bool set = false;
            for (int k = 0; k < bpp; ++k)
                set |= row[i * bpp + k] != 0;
            if (!set) continue;
            x0 = std::min(x0, i);
            x1 = std::max(x1, i);
            y0 = std::min(y0, j);
            y1 = std::max(y1, j);
        }
    }
    if (x1 >= 0)
        *result = wt_rect{static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                          static_cast<int16_t>(x1 - x0 + 1), static_cast<int16_t>(y1 - y0 + 1)};
    return 1;
}

// Stores the box, a full-height column band and a full-width row band; it fails only on a null
// bitmap.
int wt_bit_set_box(wt_bitmap* bitmap, const wt_rect* rect) {
    if (!bitmap) return 0;
    wt_rect b;
    if (!wt_bit_find_box(bitmap, rect, &b)) return 0;
    int16_t box[4] = {b.x, b.y, b.width, b.height};
    int16_t cols[4] = {b.x, 0, b.width, bitmap->height};
    int16_t rows[4] = {0, b.y, bitmap->width, b.height};
    std::memcpy(bitmap->box, box, sizeof box);
    std::memcpy(bitmap->box_columns, cols, sizeof cols);
    std::memcpy(bitmap->box_rows, rows, sizeof rows);
    return 1;
}
