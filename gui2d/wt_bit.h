// 2D bitmaps: the wt_bitmap record and rectangle, PCX loading and saving, the
// screen snapshot as TGA, blank bitmaps, filling, the box of drawn pixels,
// drawing one bitmap onto another or onto the screen (OpenGL), the fade
// level, and the registered rectangles that follow the view's size.
//
// Bitmaps are 8-bit palette images until their first draw on the screen,
// which converts them to 32-bit RGBA (wt_pal.h) and uploads them once as an
// OpenGL texture. The view of the display (shell/wt_dsp.h) is itself a
// wt_bitmap; drawing "on the screen" means drawing into the view's rectangle.
#pragma once

#include <cstdint>

struct wt_rect {
    int16_t x, y, width, height;
};

struct wt_bitmap {
    int16_t x, y;                    // position on the target
    int16_t base_width, base_height; // size at load or creation
    int16_t width, height;           // current size
    int16_t depth;                   // 8 (palette indices) or 32 (red, green, blue, alpha)
    int8_t transparent;              // index that becomes alpha 0 in the 32-bit conversion
    uint8_t has_transparency;        // set by the conversion when a pixel became transparent
    int32_t texture;                 // OpenGL texture made from the bitmap, 0 = none
    int16_t box[4];                  // smallest rectangle holding every non-zero pixel
    int16_t box_columns[4];          // box x and width, y 0, full height
    int16_t box_rows[4];             // x 0, full width, box y and height
    unsigned char* palette;          // 768 bytes (red, green, blue) or null: the display palette
    int32_t owns_palette;            // 1 when the palette was allocated by wt_bit_load_pcx
    unsigned char* pixels;           // width * height * depth / 8 bytes, rows top first
};

// Flag bits of wt_bit_draw and wt_bit_draw_transparent.
enum : int {
    WT_BIT_CENTER = 0x01,       // centre the source in the target (or take its middle)
    WT_BIT_STRETCH = 0x02,      // scale the source rectangle onto the target rectangle
    WT_BIT_TRANSLUCENT = 0x04,  // on the screen: 50 % opacity
    WT_BIT_PROPORTIONAL = 0x10, // with WT_BIT_STRETCH: keep proportions
    WT_BIT_FADED = 0x40,        // on the screen: opacity (100 - fade level) %
    WT_BIT_TO_BITMAP = 0x80,    // always draw in software into the target's pixels;
                                // for wt_bit_save: always write a PCX of the bitmap
};

// Loads an 8-bit PCX; flags bit 1 also reads its palette into an owned block.
// Returns 1, or 0 (nothing left allocated) when the file cannot be opened, is
// too short or too large, or memory runs out.
int wt_bit_load_pcx(wt_bitmap* bitmap, const char* path, int flags);

// A zeroed 8-bit bitmap of the rectangle's size, at the rectangle's x and y.
// 0 when a size is not positive or memory runs out.
int wt_bit_create(wt_bitmap* bitmap, const wt_rect* rect);

// Writes the rectangle (null: all) of the bitmap as an 8-bit PCX, or, while
// the OpenGL context exists and flags lacks WT_BIT_TO_BITMAP, the screen's
// content of that rectangle of the view as a 24-bit TGA. 1 on success; a
// failed write deletes the partial file.
int wt_bit_save(wt_bitmap* bitmap, const char* path, const wt_rect* rect, int flags);

// Frees an owned palette and the pixels and deletes the texture.
void wt_bit_free(wt_bitmap* bitmap);

// Sets every byte inside the rectangle (clipped; null: all) to value.
void wt_bit_fill(wt_bitmap* bitmap, const wt_rect* rect, int value);

// The smallest rectangle holding every non-zero pixel of the rectangle
// (clipped; null: whole bitmap); the whole bitmap when there is none.
int wt_bit_find_box(const wt_bitmap* bitmap, const wt_rect* rect, wt_rect* result);

// wt_bit_find_box into box, then box_columns and box_rows.
int wt_bit_set_box(wt_bitmap* bitmap, const wt_rect* rect);

// Draws source onto target: on the screen when the display is ready and flags
// lacks WT_BIT_TO_BITMAP, else in software into target's 8-bit pixels. Null
// rectangles mean the whole bitmap (the whole view for the screen target).
void wt_bit_draw(wt_bitmap* target, wt_bitmap* source, const wt_rect* target_rect,
                 const wt_rect* source_rect, int flags);
// The same, but source pixels of value 0 (alpha 0 on the screen) are skipped.
void wt_bit_draw_transparent(wt_bitmap* target, wt_bitmap* source, const wt_rect* target_rect,
                             const wt_rect* source_rect, int flags);

// Fade level 0..100 (clamped) used by WT_BIT_FADED.
void wt_bit_set_fade(int level);
int wt_bit_get_fade();

// The screen routines: software no-ops until the OpenGL context installs the
// OpenGL ones (shell/wt_gl.h calls wt_bit_install_gl).
void wt_bit_install_gl();
void wt_bit_install_none();

// Registered rectangles ("Rectangle Resize"): each keeps its initial values,
// given for the default view size (320 x 240), and is rescaled to the view
// after every view resize.
int wt_rect_register(wt_rect* rect);
int wt_rect_unregister(wt_rect* rect);
void wt_rect_rescale();
void wt_rect_free_all();
