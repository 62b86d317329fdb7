// FLIC movies: loading the file image, the frame decoder and the movie's
// clock. Owns nothing module-wide except the clock function.
#include "gui2d/wt_movie.h"

#include "platform/plat_timer.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <climits>
#include <cstring>

namespace {

// The header is 128 bytes; the file image starts right after it, so every offset into the image is
// counted from there.
constexpr size_t kHeaderSize = 128;
constexpr uint16_t kMagicFli = 0xAF11, kMagicFlc = 0xAF12;
constexpr uint16_t kPrefixChunk = 0xF100, kFrameChunk = 0xF1FA;
constexpr size_t kChunkHeader = 6, kFrameHeader = 16;

enum : uint16_t {
    SUB_COLOR_256 = 4,
    SUB_DELTA_FLC = 7,
    SUB_COLOR_64 = 11,
    SUB_DELTA_FLI = 12,
    SUB_BLACK = 13,
    SUB_BYTE_RUN = 15,
    SUB_LITERAL = 16,
};

// The default clock behind g_clock; wt_movie_set_clock puts it back when given null.
uint32_t default_clock() {
    return plat_tick_count();
}
// The one module-wide state: wt_movie_next reads it once per call to time frames.
wt_movie_clock g_clock = default_clock;

// Little-endian reads with no bounds check; callers first make sure two or four bytes remain.
uint16_t get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads little-endian values from [p, end); running out sets `ok` to false
// and yields zeros, so a decoder checks `ok` after each packet header.
struct Reader {
    // Each decoder takes the Reader by value, so each sub-chunk has its own cursor and ok flag.
    const unsigned char* p;
    const unsigned char* end;
    bool ok = true;

    bool has(size_t n) const { return static_cast<size_t>(end - p) >= n; }
    unsigned u8() {
        // Sets ok to false and yields 0, so a loop guarded by r.ok stops at the next test.
        if (!has(1)) return ok = false, 0;
        return *p++;
    }
    // Sign-extends the byte: 0xFF gives -1, 0x80 gives -128.
    int s8() { return static_cast<int8_t>(u8()); }
    unsigned u16() {
        if (!has(2)) return ok = false, 0;
        unsigned v = get16(p);
        p += 2;
        return v;
    }
};

// Writes into the frame at a position counted from its first pixel; pixels
// past the frame's end are dropped.
struct Target {
    unsigned char* frame;
    size_t count;
    void put(size_t at, unsigned char v) const {
        // Out-of-range positions are ignored rather than clamped, so a packet that runs past the
        // frame still consumes its input bytes.
        if (at < count) frame[at] = v;
    }
};

void decode_colour(wt_movie* m, Reader r, int scale) {
    // Set before any packet is read, so even an empty colour chunk reports a changed palette.
    m->palette_changed = 1;
    // Each packet adds a skip to the running index, then gives a count of colours; a count byte of
    // 0 means 256.
    unsigned packets = r.u16();
    unsigned index = 0;
    for (unsigned k = 0; k < packets && r.ok; k++) {
        // The skip accumulates: packets (skip 2, count 3) then (skip 1, count 1) write entries 2,
        // 3, 4 and then 6.
        index += r.u8();
        unsigned n = r.u8();
        if (!r.ok) return;
        if (n == 0) n = 256;
        for (unsigned i = 0; i < n; i++, index++) {
            if (!r.has(3)) return;
            // scale is 4 for 64-level palettes, so 63 becomes 252.
            unsigned char rgb[3] = {static_cast<unsigned char>(r.u8() * scale),
                                    static_cast<unsigned char>(r.u8() * scale),
                                    static_cast<unsigned char>(r.u8() * scale)};
            // Colours past entry 255 are read and dropped, so the reader still advances over them.
            if (index < 256) std::memcpy(m->palette + index * 3, rgb, 3);
        }
    }
}

// Word delta: per line one or more words; a skip of lines and the pixel at
// the line's end come before the packet count, which ends them.
void decode_delta_flc(const wt_movie* m, Reader r) {
    const Target t{m->frame, static_cast<size_t>(m->pixel_count)};
    // The first word is the number of lines that hold packets; skip and last-pixel words do not
    // count against it.
    unsigned lines = r.u16();
    size_t y = 0;
    while (lines > 0 && y < m->height && r.ok) {
        unsigned w = r.u16();
        if (!r.ok) return;
        if ((w & 0xC000) == 0xC000) { // skip lines
            // A word with both top bits set is a negative line count: 0xFFFE skips 2 lines.
            y += 0x10000 - w;
            continue;
        }
        if ((w & 0xC000) == 0x8000) { // last pixel of the line; the packet count follows
            // Writes the low byte at the row's last column; the loop then reads the packet count
            // word that follows.
            t.put(y * m->width + m->width - 1, static_cast<unsigned char>(w & 0xFF));
            continue;
        }
        size_t row = y * m->width, x = 0;
        // Each packet: a column skip byte, then a signed count of two-byte words, positive for
        // literal word pairs and negative for one pair repeated.
        for (unsigned k = 0; k < w; k++) {
            x += r.u8();
            int count = r.s8();
            if (!r.ok) return;
            if (count > 0) {
                for (int i = 0; i < count; i++) {
                    if (!r.has(2)) return;
                    t.put(row + x++, static_cast<unsigned char>(r.u8()));
                    t.put(row + x++, static_cast<unsigned char>(r.u8()));
                }
            } else if (count < 0) {
                if (!r.has(2)) return;
                unsigned char a = static_cast<unsigned char>(r.u8());
                unsigned char b = static_cast<unsigned char>(r.u8());
                // count -3 writes a, b three times: six pixels.
                for (int i = 0; i < -count; i++) {
                    t.put(row + x++, a);
                    t.put(row + x++, b);
                }
            }
        }
        y++;
        lines--;
    }
}

void decode_delta_fli(const wt_movie* m, Reader r) {
    const Target t{m->frame, static_cast<size_t>(m->pixel_count)};
    // FLI deltas name their first line, then how many lines follow.
    size_t y = r.u16();
    unsigned lines = r.u16();
    for (; lines > 0 && y < m->height && r.ok; lines--, y++) {
        unsigned packets = r.u8();
        size_t row = y * m->width, x = 0;
        // One packet-count byte per line; each packet is a skip byte, then a signed count,
        // positive for literal bytes and negative for one byte repeated.
        for (unsigned k = 0; k < packets; k++) {
            x += r.u8();
            int count = r.s8();
            if (!r.ok) return;
            if (count > 0) {
                for (int i = 0; i < count; i++) {
                    if (!r.has(1)) return;
                    t.put(row + x++, static_cast<unsigned char>(r.u8()));
                }
            } else if (count < 0) {
                unsigned char v = static_cast<unsigned char>(r.u8());
                if (!r.ok) return;
                // count -5 writes v five times.
                for (int i = 0; i < -count; i++)
                    t.put(row + x++, v);
            }
        }
    }
}

void decode_byte_run(const wt_movie* m, Reader r) {
    const Target t{m->frame, static_cast<size_t>(m->pixel_count)};
    // Every row is coded, from the top, with a leading packet-count byte per row.
    for (size_t y = 0; y < m->height && r.ok; y++) {
        unsigned packets = r.u8();
        size_t row = y * m->width, x = 0;
        for (unsigned k = 0; k < packets; k++) {
            int count = r.s8();
            if (!r.ok) return;
            // Here the signs are the reverse of the delta chunks: a positive count repeats one
            // byte, a negative count copies that many bytes.
            if (count > 0) {
                unsigned char v = static_cast<unsigned char>(r.u8());
                if (!r.ok) return;
                for (int i = 0; i < count; i++)
                    t.put(row + x++, v);
            } else if (count < 0) {
                for (int i = 0; i < -count; i++) {
                    if (!r.has(1)) return;
                    t.put(row + x++, static_cast<unsigned char>(r.u8()));
                }
            }
        }
    }
}

void decode_literal(const wt_movie* m, Reader r) {
    // Takes whatever the sub-chunk holds, capped at the frame size.
    size_t n = static_cast<size_t>(r.end - r.p);
    if (n > static_cast<size_t>(m->pixel_count)) n = static_cast<size_t>(m->pixel_count);
    std::memcpy(m->frame, r.p, n);
}

// Decodes the sub-chunks of the frame chunk [chunk, chunk_end).
void decode_frame(wt_movie* m, const unsigned char* chunk, const unsigned char* chunk_end) {
    // The frame chunk's header is 16 bytes; the sub-chunk count sits at offset 6.
    if (static_cast<size_t>(chunk_end - chunk) < kFrameHeader) return;
    unsigned subs = get16(chunk + 6);
    const unsigned char* p = chunk + kFrameHeader;
    for (unsigned k = 0; k < subs; k++) {
        if (static_cast<size_t>(chunk_end - p) < kChunkHeader) return;
        uint32_t size = get32(p);
        unsigned type = get16(p + 4);
        // A size below 6 would leave p where it is or behind it, so decoding of this frame stops.
        if (size < kChunkHeader) return; // cannot step to the next one
        const unsigned char* end =
            size < static_cast<size_t>(chunk_end - p) ? p + size : chunk_end;
        Reader r{p + kChunkHeader, end};
        switch (type) {
        case SUB_COLOR_256: decode_colour(m, r, 1); break;
        case SUB_COLOR_64: decode_colour(m, r, 4); break;
        case SUB_DELTA_FLC: decode_delta_flc(m, r); break;
        case SUB_DELTA_FLI: decode_delta_fli(m, r); break;
        case SUB_BLACK: std::memset(m->frame, 0, static_cast<size_t>(m->pixel_count)); break;
        case SUB_BYTE_RUN: decode_byte_run(m, r); break;
        case SUB_LITERAL: decode_literal(m, r); break;
        // Sub-chunk types not listed are skipped by their size.
        default: break;
        }
        // Steps by the sub-chunk's declared size, not by what the decoder consumed.
        p = end;
    }
}

char* copy_name(const char* name) {
    // A null name is stored as an empty string, so after a successful open name is never null.
    if (!name) name = "";
    size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(wt_mem_alloc(n));
    if (copy) std::memcpy(copy, name, n);
    return copy;
}

// Fills the record from the 128-byte header and allocates its blocks (the
// file image of image_size bytes is left for the caller to fill).
int open_header(wt_movie* m, const unsigned char* header, size_t image_size, const char* name) {
    // Zeroing first lets wt_movie_close below free only the blocks that were allocated.
    std::memset(m, 0, sizeof *m);
    uint16_t magic = get16(header + 4);
    if (magic != kMagicFli && magic != kMagicFlc) return 0;
    m->kind = magic == kMagicFli ? WT_MOVIE_FLI : WT_MOVIE_FLC;
    m->frame_count = get16(header + 6);
    m->width = get16(header + 8);
    m->height = get16(header + 10);
    // Both sizes are at most 65535, so their product fits in 64 bits; it must
    // also fit in pixel_count.
    uint64_t pixels = static_cast<uint64_t>(m->width) * m->height;
    // A zero width or height is refused, as is a picture too large for pixel_count.
    if (pixels == 0 || pixels > INT32_MAX) return 0;
    m->pixel_count = static_cast<int32_t>(pixels);
    int32_t speed = get16(header + 16);
    if (speed == 0) speed = 1;
    // FLI speed is counted in seventieths of a second: speed 5 gives 5000 / 70 = 71 ms; FLC speed
    // is already in milliseconds. A speed of 0 is read as 1.
    m->delay = m->kind == WT_MOVIE_FLI ? speed * 1000 / 70 : speed;

    m->frame = static_cast<unsigned char*>(wt_mem_alloc(static_cast<size_t>(m->pixel_count)));
    m->palette = static_cast<unsigned char*>(wt_mem_alloc(768));
    // An empty image still gets one byte, so a null pointer always means allocation failed.
    m->file_image = static_cast<unsigned char*>(wt_mem_alloc(image_size > 0 ? image_size : 1));
    m->name = copy_name(name);
    if (!m->frame || !m->palette || !m->file_image || !m->name) {
        wt_movie_close(m);
        return 0;
    }
    // The frame starts black, whatever the first frame holds.
    std::memset(m->frame, 0, static_cast<size_t>(m->pixel_count));
    std::memset(m->palette, 0, 768);
    m->image_size = image_size;
    // All three cursors start at the image's first byte, so restarts and rewinds both go back to
    // the start of the image.
    m->first_frame = m->next_chunk = m->start = m->file_image;
    return 1;
}

} // namespace

int wt_movie_open(wt_movie* movie, const char* path, int mode) {
    if (!movie) return 0;
    // The record is zeroed even on failure, so a failed open can be followed by wt_movie_close.
    std::memset(movie, 0, sizeof *movie);
    if ((mode != 1 && mode != 2) || !path) return 0;
    WT_FILE* f = wt_io_fopen(path, "rb");
    if (!f) return 0;
    long size = -1;
    // If the seek fails, size stays -1 and the length test below rejects it along with files
    // shorter than the header.
    if (wt_io_fseek(f, 0, SEEK_END) == 0) size = wt_io_ftell(f);
    wt_io_rewind(f);
    unsigned char header[kHeaderSize];
    if (size < static_cast<long>(kHeaderSize) || wt_io_fread(header, 1, kHeaderSize, f) != kHeaderSize ||
        !open_header(movie, header, static_cast<size_t>(size) - kHeaderSize, path)) {
        wt_io_fclose(f);
        return 0;
    }
    size_t rest = movie->image_size;
    if (rest > 0 && wt_io_fread(movie->file_image, 1, rest, f) != rest) {
        wt_io_fclose(f);
        // open_header succeeded, so its blocks are freed here before failing.
        wt_movie_close(movie);
        return 0;
    }
    wt_io_fclose(f);
    return 1;
}

int wt_movie_open_memory(wt_movie* movie, const unsigned char* data, size_t size,
                         const char* name) {
    if (!movie) return 0;
    std::memset(movie, 0, sizeof *movie);
    if (!data || size < kHeaderSize) return 0;
    if (!open_header(movie, data, size - kHeaderSize, name)) return 0;
    // The header is not kept; file_image holds only what follows it.
    if (movie->image_size > 0) std::memcpy(movie->file_image, data + kHeaderSize, movie->image_size);
    return 1;
}

int wt_movie_next(wt_movie* m, int now) {
    if (!m || !m->frame || !m->file_image) return 0;
    uint32_t tick = g_clock();
    // Unsigned subtraction keeps the wait correct when the tick count wraps. Frame 0 never waits,
    // so the first call after opening or rewinding decodes at once.
    if (now != 1 && m->frame_number != 0 &&
        tick - m->last_time < static_cast<uint32_t>(m->delay))
        return 0;
    if (m->frame_number < m->frame_count) {
        m->frame_number++;
    } else {
        // After frame_count frames the counter wraps to 1 and decoding restarts from start.
        m->frame_number = 1;
        m->next_chunk = m->start;
    }
    const unsigned char* image_end = m->file_image + m->image_size;
    const unsigned char* chunk = m->next_chunk;
    int decoded = 0;
    // A chunk whose size cannot hold its own header, or that runs past the
    // image, ends the image: nothing after it can be found.
    auto chunk_end = [&](const unsigned char* c) {
        uint32_t size = get32(c);
        // A chunk that cannot be stepped over makes the rest of the image unreachable; next_chunk
        // then sits at image_end and later calls return 0 until the restart.
        if (size < kChunkHeader || size > static_cast<size_t>(image_end - c)) return image_end;
        return c + size;
    };
    if (static_cast<size_t>(image_end - chunk) >= kChunkHeader &&
        get16(chunk + 4) == kPrefixChunk)
        chunk = chunk_end(chunk);
    if (static_cast<size_t>(image_end - chunk) >= kChunkHeader) {
        const unsigned char* end = chunk_end(chunk);
        if (get16(chunk + 4) == kFrameChunk) {
            decode_frame(m, chunk, end);
            decoded = 1;
        }
        // A chunk of another type is skipped and the call returns 0, but it still counts as a
        // frame and updates last_time.
        chunk = end;
    } else {
        chunk = image_end;
    }
    m->next_chunk = chunk;
    m->last_time = tick;
    return decoded;
}

void wt_movie_clear(wt_movie* movie) {
    // The palette and the frame position are not touched.
    if (movie && movie->frame) std::memset(movie->frame, 0, static_cast<size_t>(movie->pixel_count));
}

void wt_movie_rewind(wt_movie* movie) {
    if (!movie) return;
    movie->frame_number = 0;
    // frame_number 0 makes the next wt_movie_next decode without waiting; the frame buffer keeps
    // its old pixels until deltas overwrite them.
    movie->next_chunk = movie->first_frame;
}

void wt_movie_close(wt_movie* movie) {
    if (!movie) return;
    if (movie->name) wt_mem_free(movie->name);
    if (movie->frame) wt_mem_free(movie->frame);
    if (movie->palette) wt_mem_free(movie->palette);
    if (movie->file_image) wt_mem_free(movie->file_image);
    // The pointers are nulled so that a second call frees nothing; width, height and the counters
    // keep their values.
    movie->name = nullptr;
    movie->frame = nullptr;
    movie->palette = nullptr;
    movie->file_image = nullptr;
    movie->first_frame = movie->next_chunk = movie->start = nullptr;
    movie->image_size = 0;
}

void wt_movie_set_clock(wt_movie_clock clock) {
    g_clock = clock ? clock : default_clock;
}
