// Bitmap fonts: a font string file names source pictures cut into character
// cells, one glyph list per character code (0..255, looked up by byte), the
// size of a text, and text drawing into a box, fixed pitch or proportional,
// cut at the box or stretched to fill it.
//
// The font owns every glyph list it created, the font palette and the
// palettes of the source pictures its glyphs use (option 1); a glyph frame
// only borrows its palette, so nothing is freed twice.
#pragma once

#include "gui2d/wt_bit.h"

// Load options.
enum : int {
    FONT_SOURCE_PALETTE = 1, // glyphs keep the palette of their source picture
    FONT_TRIM = 2,           // glyphs are trimmed to their visible pixels
    FONT_ANIMATED = 4,       // a character may receive more frames after its first
};

// Text options of font_text_size and font_draw_text.
enum : int {
    FONT_STRETCH = 4,        // stretch the text to fill the box
    FONT_PROPORTIONAL = 8,   // proportional pitch (visible widths)
    FONT_TRANSLUCENT = 32,   // drawn half transparent
    FONT_KEEP_ASPECT = 64,   // stretching keeps the cells' proportions
    FONT_FADED = 256,        // drawn with the current fade level
};

// Message codes of the module "Font".
enum {
    FONT_ERR_POINTER = 0,
    FONT_ERR_NO_FILE = 1,
    FONT_ERR_FORMAT = 2,
    FONT_ERR_MEMORY = 3,
    FONT_ERR_PALETTE = 4,
    FONT_ERR_CHARACTERS = 5,
    FONT_ERR_TWICE = 6,
    FONT_ERR_REALLOC = 7,
};

struct wt_glyph_list {
    int count;          // frames
    wt_bitmap* frames;  // count bitmaps
};

struct wt_font {
    char* name;
    int16_t cell_width, cell_height;
    wt_glyph_list* glyphs[256];   // never null after a successful load
    unsigned char owned[256];     // the list was created for this character
    unsigned char* palette;       // 768 bytes or null
    int palette_owned;
    unsigned char** extra_palettes; // source-picture palettes the glyphs use
    int extra_count;
};

// Limits on what a font file may ask for; larger values are refused.
constexpr int FONT_MAX_CELL = 256;
constexpr int FONT_MAX_FILES = 64;
constexpr int FONT_MAX_LINES = 256;

// Registers the module "Font" with the error modules; alerts is its own switch.
int font_module_start(const int* alerts);

// Movie sources of characters (file types 4 to 7) are read through this
// seam; by default it is the game's FLIC player (wt_movie). Tests install
// their own. Frames are 8-bit pictures of the movie's size.
struct font_movie_source {
    void* (*open)(const char* path);  // null when the movie cannot be read
    int (*frame_count)(void* movie);
    int (*width)(void* movie);
    int (*height)(void* movie);
    // Decodes frame `index` (0-based) into the w x h pixels; its palette
    // (768 bytes, owned by the movie) goes to *palette. 1 on success.
    int (*read_frame)(void* movie, int index, unsigned char* pixels, const unsigned char** palette);
    void (*close)(void* movie);
};
// Null restores the FLIC player.
void font_set_movie_source(const font_movie_source* source);

// Loads a font; 1 on success (also when some characters failed), 0 on failure.
int font_load(wt_font* font, const char* file, int options);
void font_free(wt_font* font);

// Frame `frame` of a character (<= 0: the first; wraps); null for no font.
wt_bitmap* font_glyph(const wt_font* font, int code, int frame);

// Width and height of a text.
void font_text_size(const wt_font* font, const char* text, int options, int* width, int* height);

// One character placed by the layout: where it goes on the target and which
// part of its glyph is drawn there.
struct font_placement {
    unsigned char code;
    wt_rect target;
    wt_rect source;
};

// The part of a box that a text drawn stretched and proportional (options 4
// and 8) takes at the font's own proportions: the text's natural width
// scaled by the box's height over the cell height, at most the box's width,
// centred in the box. The whole box for a missing font or text.
wt_rect font_natural_box(const wt_font* font, const char* text, const wt_rect& box);

// Places the characters of a text in a box as font_draw_text draws them.
// Returns the number of placements written (at most max).
int font_layout(const wt_font* font, const char* text, int target_width, int target_height,
                const wt_rect* box, int options, font_placement* out, int max);

// What font_draw_text drew of one glyph, in target pixels (for the view:
// view pixels), before clipping to the target: `cell` is the rectangle the
// glyph's drawn part was stretched onto, `ink` the part of it covered by the
// glyph's visible pixels (width 0 for a blank glyph such as the space).
struct font_drawn_glyph {
    unsigned char code;
    wt_rect cell;
    wt_rect ink;
};

// Called once for every text font_draw_text draws, with the glyphs drawn in
// order (count may be below the text's length when the box cut it short).
using font_glyph_observer = void (*)(void* user, const wt_font* font, const char* text,
                                     const wt_bitmap* target, const font_drawn_glyph* glyphs,
                                     int count);

// Installs the observer (null: none, the default). Used by tests that check
// where texts land; with none installed drawing does no extra work.
void font_set_glyph_observer(font_glyph_observer observer, void* user);

// Draws a text into the target (the view: the screen).
void font_draw_text(const wt_font* font, const char* text, wt_bitmap* target, const wt_rect* box,
                    int options);
