// FLIC movies (FLI and FLC): the whole file is loaded into memory and decoded
// frame by frame, at the file's own speed, into an 8-bit frame buffer and a
// 256-colour palette. Showing a frame is the caller's business.
//
// Every length, count, packet and palette index read from the file is checked
// against the file image and the frame: a damaged file never makes the
// decoder read outside the image or write outside the frame and palette.
#pragma once

#include <cstddef>
#include <cstdint>

struct wt_movie {
    uint16_t width, height;
    int32_t pixel_count;   // width * height
    uint16_t frame_count;  // from the header
    uint16_t frame_number; // 0 before the first frame, then 1 .. frame_count
    uint16_t kind;         // 1 = FLI, 2 = FLC
    int32_t delay;         // milliseconds between frames
    uint32_t last_time;    // tick count of the last decoded frame
    unsigned char* palette; // 768 bytes: red, green, blue per entry (0..255)
    unsigned char palette_changed; // set when a frame changed the palette; the caller clears it
    const unsigned char* first_frame; // where frame 1 starts
    const unsigned char* next_chunk;  // the chunk decoded next
    const unsigned char* start;       // where the movie restarts after its last frame
    unsigned char* frame;      // pixel_count bytes of palette indices, rows top first
    unsigned char* file_image; // the whole file after its 128-byte header
    size_t image_size;         // bytes in file_image
    char* name;                // copy of the path
};

enum : uint16_t { WT_MOVIE_FLI = 1, WT_MOVIE_FLC = 2 };

// Zeroes the record and loads the FLIC file. mode must be 1 or 2. Returns 1,
// or 0 with nothing allocated (bad mode, unreadable file, short file, wrong
// magic, empty picture, no memory).
int wt_movie_open(wt_movie* movie, const char* path, int mode);

// The same from a file held in memory (header included); name may be null.
int wt_movie_open_memory(wt_movie* movie, const unsigned char* data, size_t size,
                         const char* name);

// Decodes the next frame. Unless now is 1 or no frame was decoded yet, nothing
// happens (0) until the movie's delay has passed since the last frame. After
// the last frame the movie restarts from its first frame. Returns 1 when a
// frame chunk was decoded.
int wt_movie_next(wt_movie* movie, int now);

// Sets every pixel of the frame to 0.
void wt_movie_clear(wt_movie* movie);
// Back to before the first frame.
void wt_movie_rewind(wt_movie* movie);
// Frees the name, frame, palette and file image.
void wt_movie_close(wt_movie* movie);

// The millisecond clock used for the movie's speed (default: the platform's
// tick count). Tests install their own; null restores the default.
using wt_movie_clock = uint32_t (*)();
void wt_movie_set_clock(wt_movie_clock clock);
