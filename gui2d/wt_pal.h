// Pixel format conversion and the display palette: the 8 to 32-bit
// conversion of wt_bitmap, the module-wide display palette used by bitmaps
// without their own, palette files (the last 768 bytes of any file) and the
// step-by-step fade of a palette toward one colour.
#pragma once

#include "gui2d/wt_bit.h"

// Converts the bitmap in place to depth (only 32 is supported). Returns 1
// (also when it already has that depth), 0 with an alert otherwise.
int wt_bit_convert(wt_bitmap* bitmap, int depth);

// A 768-byte palette from the last 768 bytes of the file, or null.
unsigned char* wt_pal_load(const char* path);
void wt_pal_free(unsigned char* palette);

// Copies 768 bytes into the display palette; palette_set becomes 1.
void wt_pal_set(const unsigned char* palette);

// Moves entries first .. first + count - 1 (bytes 0..255, the range ends at
// entry 255) one step toward colour (red, green, blue). Returns the number of
// entries that changed (0: the fade is complete).
int wt_pal_fade_step(unsigned char* palette, int first, int count, const unsigned char* colour,
                     int step);

// The display palette (768 bytes) and whether one was set.
unsigned char* wt_pal_display();
int wt_pal_is_set();
// Zeroes the display palette and palette_set (when the display is prepared).
void wt_pal_clear();
