// Engine bitmaps: owns the PCX reader (header, run-length lines cut at their
// bytes-per-line length, the palette at the end of the file), the 8 to 32 bit
// conversion, the alpha-map merge, the nearest-neighbour resize and freeing.
// Pictures are read whole through the file layer, so they may come from the
// resource archive, and decoded from memory. Every count in a header is checked against the
// bytes actually in the file before anything is allocated.
#include "engine/gen_bitmap.h"

#include "engine/gen_mem.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Byte source over a block of memory.
class byte_source {
  public:
    // Wraps memory it does not own; the caller keeps `data` alive while bytes are read.
    byte_source(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    // Returns the next byte as 0..255, or -1 once all `size` bytes are used, so callers can tell
    // the end of the data from a byte of value 255.
    int get() {
        if (pos_ >= size_) return -1;
        return data_[pos_++];
    }

  private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
};

void clear_bitmap(gen_bitmap* bitmap) {
    bitmap->width = 0;
    bitmap->height = 0;
    bitmap->pixels = nullptr;
    bitmap->depth = 8;
    bitmap->has_transparency = 0;
}

// Decodes header and lines from `in`; `size` is the whole file's length.
int decode(gen_bitmap* bitmap, byte_source& in, long long size) {
    // Cleared first, so every early return leaves an empty 8-bit bitmap with no pixels.
    clear_bitmap(bitmap);
    unsigned char header[PCX_HEADER_SIZE];
    for (int i = 0; i < PCX_HEADER_SIZE; i++) {
        const int b = in.get();
        if (b < 0) return GEN_PCX_DAMAGED;
        header[i] = static_cast<unsigned char>(b);
    }
    // Little-endian 16-bit field of the header, e.g. bytes 0x3F, 0x01 at `at` give 319.
    const auto u16 = [&](int at) { return int(header[at]) | (int(header[at + 1]) << 8); };
    // Extents are inclusive: a minimum of 0 and a maximum of 319 give 320 pixels. The fields are
    // widened to long long, so a maximum below the minimum gives a negative size, which is
    // rejected below.
    const long long width = (long long)u16(8) - u16(4) + 1;
    const long long height = (long long)u16(10) - u16(6) + 1;
    const long long bytes_per_line = u16(66);
    // A line must hold at least `width` bytes, since pixels are taken only from the first `width`
    // bytes of each line.
    if (width < 1 || height < 1 || bytes_per_line < width) return GEN_PCX_DAMAGED;
    // Checked before anything is allocated, so a huge header takes the out-of-memory path without
    // trying the allocation.
    if (width * height > GEN_PCX_MAX_PIXELS) return GEN_PCX_TOO_LARGE;
    // Every line takes at least one byte per 63 pixels (a run never passes the
    // end of its line), so a shorter file cannot hold the picture.
    const long long least = height * ((bytes_per_line + 62) / 63);
    // Example: 200 lines of 320 bytes need 200 * ((320 + 62) / 63) = 200 * 6 = 1200 bytes after
    // the 128-byte header.
    if (size - PCX_HEADER_SIZE < least) return GEN_PCX_DAMAGED;

    auto* pixels =
        static_cast<unsigned char*>(gen_mem_alloc(size_t(width * height), "memory for a bitmap"));
    // A failed allocation is reported as GEN_PCX_TOO_LARGE, like an oversized header.
    if (pixels == nullptr) return GEN_PCX_TOO_LARGE;
    // Zeroed, so lines missing from truncated data read as index 0.
    std::memset(pixels, 0, size_t(width * height));

    bool more = true;
    // `more` turns false at the end of the data and stops the outer loop as well as the line.
    for (long long y = 0; y < height && more; y++) {
        unsigned char* row = pixels + y * width;
        long long x = 0;
        // Each line is decoded to its full bytes-per-line length; bytes past `width` are padding
        // and are dropped by the `x < width` test below.
        while (x < bytes_per_line) {
            int b = in.get();
            if (b < 0) {
                more = false; // truncated data: the rest stays 0
                break;
            }
            long long count = 1;
            // A byte with its top two bits set is a run: its low 6 bits are the count and the next
            // byte is the value, e.g. 197 repeats the following byte 5 times. The byte 192 gives a
            // count of 0 and writes nothing.
            if (b >= 192) {
                count = b & 63;
                b = in.get();
                if (b < 0) {
                    more = false;
                    break;
                }
            }
            // A run is cut at the end of its line, so its surplus is lost instead of spilling into
            // the next line.
            if (count > bytes_per_line - x) count = bytes_per_line - x;
            for (long long k = 0; k < count; k++, x++)
                if (x < width) row[x] = static_cast<unsigned char>(b);
        }
    }
    // The bitmap's fields are filled only here, after the lines are decoded, even if the data ran
    // short.
    bitmap->width = int32_t(width);
    bitmap->height = int32_t(height);
    bitmap->pixels = pixels;
    bitmap->depth = 8;
    bitmap->has_transparency = 0;
    return GEN_PCX_OK;
}

// Reports, then takes the program's run-time exit with the same text.
void fatal(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text is formatted once, cut to 599 characters, and the same text goes both to the error
// report and to the exit.
void fatal(int code, const char* format, ...) {
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gen_error("%s", text);
    wt_runtime_exit(code, text);
}

// Reads the file whole; on failure reports as the loaders do and returns false.
bool read_pcx_file(const char* name, WT_IO_WHOLE* whole) {
    // On success `whole` holds the file's bytes, which the caller frees with gen_mem_free.
    if (name != nullptr && gen_mem_read_whole(name, "pcx file", whole)) return true;
    // `opened` separates a file that could not be opened from one that opened but could not be
    // read.
    if (name == nullptr || !whole->opened)
        fatal(1, "cant open the pcx file %s", name != nullptr ? name : "(null)");
    else
        fatal(1, "cant read the pcx file %s", name);
    // Reached only if wt_runtime_exit returns.
    return false;
}

} // namespace

int gen_bit_pcx_decode(gen_bitmap* bitmap, const unsigned char* data, size_t size) {
    if (bitmap == nullptr) return GEN_PCX_DAMAGED;
    // Null data is read as an empty block, so reading the header fails and GEN_PCX_DAMAGED is
    // returned.
    byte_source in(data, data != nullptr ? size : 0);
    return decode(bitmap, in, data != nullptr ? (long long)size : 0);
}

void gen_bit_pcx_palette_decode(gen_palette palette, const unsigned char* data, size_t size) {
    std::memset(palette, 0, 768);
    if (data == nullptr) return;
    // The palette is taken from the last 768 bytes; a shorter block is read from its first byte.
    const size_t start = size >= 768 ? size - 768 : 0;
    for (size_t i = 0; start + i < size; i++)
        palette[i % 3][i / 3] = data[start + i];
}

int gen_bit_pcx_load(gen_bitmap* bitmap, const char* name) {
    if (bitmap == nullptr) return 0;
    // Cleared before the file is read, so a failing read leaves the bitmap empty.
    clear_bitmap(bitmap);
    WT_IO_WHOLE whole;
    if (!read_pcx_file(name, &whole)) return 0;
    byte_source in(whole.data, whole.size);
    const int result = decode(bitmap, in, (long long)whole.size);
    // The file's bytes are freed before the result is looked at, since decoded pixels live in
    // their own allocation.
    gen_mem_free(whole.data);
    if (result == GEN_PCX_TOO_LARGE) {
        fatal(1, "not enough memory for loading the file %s", name);
        return 0;
    }
    if (result != GEN_PCX_OK) {
        fatal(1, "cant read the pcx file %s", name);
        return 0;
    }
    return 1;
}

int gen_bit_pcx_load_palette(gen_palette palette, const char* name) {
    // Zeroed first, so the palette is all zero if the file cannot be read.
    std::memset(palette, 0, 768);
    WT_IO_WHOLE whole;
    if (!read_pcx_file(name, &whole)) return 0;
    gen_bit_pcx_palette_decode(palette, whole.data, whole.size);
    gen_mem_free(whole.data);
    return 1;
}

void gen_bit_8_to_32(gen_bitmap* bitmap, const gen_palette palette, int transparent) {
    // Works only on an 8-bit bitmap with pixels; any other bitmap is left as it is.
    if (bitmap == nullptr || bitmap->depth != 8 || bitmap->pixels == nullptr) return;
    // Multiplied in size_t, so a large width times height does not overflow int.
    const size_t count = size_t(bitmap->width) * size_t(bitmap->height);
    auto* out = static_cast<unsigned char*>(gen_mem_alloc(count * 4, "32 bits bitmap"));
    // When allocation fails, the bitmap keeps its 8-bit pixels and depth.
    if (out == nullptr) {
        gen_error("not enough memory for 8 to 32 conversion");
        return;
    }
    // A `transparent` of -1 matches no index, so every pixel becomes opaque.
    const int16_t key = static_cast<int16_t>(transparent);
    // Reset, then set again only if some pixel matches the key.
    bitmap->has_transparency = 0;
    for (size_t i = 0; i < count; i++) {
        const unsigned char v = bitmap->pixels[i];
        out[i * 4 + 0] = palette[0][v];
        out[i * 4 + 1] = palette[1][v];
        out[i * 4 + 2] = palette[2][v];
        // Example: with transparent 0, each pixel of index 0 gets alpha 0 and every other pixel
        // gets alpha 255.
        if (key == v) {
            out[i * 4 + 3] = 0;
            bitmap->has_transparency = 1;
        } else {
            out[i * 4 + 3] = 255;
        }
    }
    // The 8-bit pixels are freed only after the 32-bit copy is complete.
    gen_mem_free(bitmap->pixels);
    bitmap->pixels = out;
    bitmap->depth = 32;
}

void gen_bit_modify_alpha(gen_bitmap* bitmap, const gen_bitmap* alpha) {
    if (bitmap == nullptr || alpha == nullptr) return;
    if (bitmap->depth != 32) {
        gen_error("gen_bit_modify_alpha: source bitmap must be in RGBA format");
        return;
    }
    if (alpha->depth != 8) {
        gen_error("gen_bit_modify_alpha: alpha bitmap must be in 8 bits format");
        return;
    }
    if (bitmap->width != alpha->width || bitmap->height != alpha->height) {
        gen_error("gen_bit_modify_alpha: width and height of the alpha map should be the same "
                  "that the texture");
        return;
    }
    if (bitmap->pixels == nullptr || alpha->pixels == nullptr) return;
    const size_t count = size_t(bitmap->width) * size_t(bitmap->height);
    // The alpha map's 8-bit values are copied directly as the alpha of each pixel; colour bytes
    // are unchanged.
    for (size_t i = 0; i < count; i++)
        bitmap->pixels[i * 4 + 3] = alpha->pixels[i];
}

void gen_bit_resize(gen_bitmap* bitmap, int width, int height) {
    if (bitmap == nullptr) return;
    int bpp = 0;
    if (bitmap->depth == 32)
        bpp = 4;
    else if (bitmap->depth == 8)
        bpp = 1;
    else {
        gen_error("gen_bit_resize: wrong bits_depth -> %i", bitmap->depth);
        return;
    }
    if (width < 1 || height < 1 || bitmap->pixels == nullptr || bitmap->width < 1 ||
        bitmap->height < 1)
        return;
    // Sized in size_t from the new width, height and bytes per pixel of the bitmap's depth.
    const size_t bytes = size_t(width) * size_t(height) * size_t(bpp);
    auto* out = static_cast<unsigned char*>(gen_mem_alloc(bytes, "gen_bit_resize"));
    if (out == nullptr) {
        gen_error("not enough memory for gen_bit_resize");
        return;
    }
    // Nearest neighbour: output column x reads source column int(x * step). Example: 256 columns
    // to 100 gives a step of 2.56, so x = 1 reads column 2.
    const float step_x = float(bitmap->width) / float(width);
    const float step_y = float(bitmap->height) / float(height);
    float sy = 0.0f;
    unsigned char* to = out;
    for (int y = 0; y < height; y++) {
        int row = int(sy);
        // The clamp to the last row keeps float drift from reading past the source.
        if (row >= bitmap->height) row = bitmap->height - 1; // accumulated rounding
        const unsigned char* from_row = bitmap->pixels + size_t(row) * bitmap->width * bpp;
        float sx = 0.0f;
        for (int x = 0; x < width; x++) {
            int column = int(sx);
            if (column >= bitmap->width) column = bitmap->width - 1;
            std::memcpy(to, from_row + size_t(column) * bpp, size_t(bpp));
            to += bpp;
            sx += step_x;
        }
        sy += step_y;
    }
    // The old pixels are freed only after the new ones are filled; on allocation failure the
    // bitmap is unchanged.
    gen_mem_free(bitmap->pixels);
    bitmap->pixels = out;
    bitmap->width = width;
    bitmap->height = height;
}

void gen_bit_free(gen_bitmap* bitmap) {
    if (bitmap == nullptr) return;
    if (bitmap->pixels != nullptr) gen_mem_free(bitmap->pixels);
    // Only the pixels are released; width, height and depth stay as they were.
    bitmap->pixels = nullptr;
}
