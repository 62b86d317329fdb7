// Bitmap fonts: loading a font string file and its pictures into 256 glyph
// lists, text measuring, the layout of a text in a box and its drawing.
#include "gui2d/wt_font.h"
#include "gui2d/wt_movie.h"

#include "gui2d/wt_pal.h"
#include "shell/wt_dsp.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The message table handed to wt_error_register by font_module_start. The null entry ends it.
const char* const kMessages[] = {
    "Invalid font pointer",
    "Couldn't find the font file",
    "Invalid font file format",
    "Not enough free memory to load the font",
    "Couldn't load the font palette",
    "Some characters couldn't be loaded. The text might be displayed incorrectly",
    "A character is defined more than once in the font",
    "Couldn't reallocate the memory to load an animated character",
    nullptr,
};

// Stays -1 until font_module_start registers the module. Until then report does nothing.
int g_module = -1;
const int* g_alerts = nullptr;

// The detail is copied into wt_error_context, truncated to its size, before the report. A null
// detail becomes an empty string.
void report(int code, const char* detail) {
    if (g_module < 0) return;
    std::snprintf(wt_error_context, sizeof wt_error_context, "%s", detail ? detail : "");
    wt_error_report(g_module, code, g_alerts);
}

// The detail is just the offending character, so the report names it.
void report_char(int code, int c) {
    char detail[8];
    std::snprintf(detail, sizeof detail, "%c", static_cast<char>(c));
    report(code, detail);
}

// wt_mem_realloc refuses a null block; the first growth is an allocation.
void* grow(void* block, size_t size) {
    return block ? wt_mem_realloc(block, size) : wt_mem_alloc(size);
}

// Counts only a positive return of wt_io_get_int as success.
bool get_int(const char* section, const char* key, int* out, const char* file) {
    return wt_io_get_int(section, key, out, file) > 0;
}

// Loading state shared by the cutting of every file.
struct Loader {
    wt_font* font;
    int options;
    // Records any problem that does not stop loading. font_load reports FONT_ERR_CHARACTERS once
    // at the end but still returns 1.
    bool failed = false;
};

// Remembers a source picture's palette in the font, which frees it; the
// bitmap no longer owns it.
unsigned char* adopt_palette(wt_font* font, wt_bitmap* source) {
    // No palette: the glyphs cut from this source fall back to the font's palette in
    // cut_character.
    if (!source->palette) return nullptr;
    // A palette the bitmap only borrows is passed through without being tracked.
    if (!source->owns_palette) return source->palette;
    // Grows the font's palette list by one slot. If that fails, this returns null and the bitmap
    // still owns its palette, so wt_bit_free releases it.
    auto** grown = static_cast<unsigned char**>(
        grow(font->extra_palettes, sizeof(unsigned char*) * (font->extra_count + 1)));
    if (!grown) return nullptr;
    font->extra_palettes = grown;
    font->extra_palettes[font->extra_count++] = source->palette;
    // From here on font_free releases this palette with wt_pal_free, and wt_bit_free on the source
    // leaves it alone.
    source->owns_palette = 0;
    return source->palette;
}

// Sets all three boxes to the whole cell, so the glyph's visible width equals the cell width. This
// is used for the space and for untrimmed glyphs.
void full_cell_boxes(wt_bitmap* b) {
    const int16_t w = b->width, h = b->height;
    const int16_t full[4] = {0, 0, w, h};
    std::memcpy(b->box, full, sizeof full);
    std::memcpy(b->box_columns, full, sizeof full);
    std::memcpy(b->box_rows, full, sizeof full);
}

// Cuts character c from the source picture at (x, y) with the cell size w x h.
void cut_character(Loader& ld, wt_bitmap* source, unsigned char* source_palette, int c, int x,
                   int y, int w, int h) {
    wt_font* font = ld.font;
    // A cell that does not lie wholly inside the picture is not cut.
    if (x < 0 || y < 0 || x + w > source->width || y + h > source->height) {
        ld.failed = true;
        return;
    }
    wt_glyph_list* list = font->glyphs[c];
    // Without FONT_ANIMATED a second definition of a character is an error. With it, each
    // definition adds a frame to the character's animation.
    if (list && !(ld.options & FONT_ANIMATED)) {
        report_char(FONT_ERR_TWICE, c);
        ld.failed = true;
        return;
    }
    // A list made here is marked owned, so font_free frees it. Lists shared by mapping or the
    // space fallback are not.
    if (!list) {
        list = static_cast<wt_glyph_list*>(wt_mem_alloc(sizeof(wt_glyph_list)));
        if (!list) {
            ld.failed = true;
            return;
        }
        list->count = 0;
        list->frames = nullptr;
        font->glyphs[c] = list;
        font->owned[c] = 1;
    }
    // Grows the frame array by one. On failure the list keeps its old frames and count. A
    // successful growth may move the array, so earlier frame pointers change.
    auto* frames = static_cast<wt_bitmap*>(
        grow(list->frames, sizeof(wt_bitmap) * (list->count + 1)));
    if (!frames) {
        report_char(FONT_ERR_REALLOC, c);
        ld.failed = true;
        return;
    }
    list->frames = frames;
    wt_bitmap* b = &frames[list->count];
    *b = wt_bitmap{};
    const wt_rect cell{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    // On failure the count is not raised, so the unused slot is never read.
    if (!wt_bit_create(b, &cell)) {
        ld.failed = true;
        return;
    }
    const wt_rect from{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                       static_cast<int16_t>(h)};
    // An unscaled software copy of the cell, with index 0 copied like any other value.
    wt_bit_draw(b, source, &cell, &from, WT_BIT_TO_BITMAP);
    // The glyph borrows the palette: the source's adopted one or the font's, and it never frees
    // it.
    b->palette = source_palette ? source_palette : font->palette;
    b->owns_palette = 0;
    // Trimmed glyphs get the box of their non-zero pixels. The space keeps the full cell so it
    // still has width in proportional text.
    if ((ld.options & FONT_TRIM) && c != ' ')
        wt_bit_set_box(b, nullptr);
    else
        full_cell_boxes(b);
    list->count++;
}

// Types 1 and 2: rows of cells in one picture.
void load_picture_file(Loader& ld, const char* section, const char* path, int type, int lines,
                       const char* file) {
    wt_font* font = ld.font;
    // Type 1 uses the font's cell size; type 2 gives its own Width and Height.
    int w = font->cell_width, h = font->cell_height;
    if (type == 2) {
        if (!get_int(section, "Width", &w, file) || !get_int(section, "Height", &h, file) ||
            w < 1 || h < 1 || w > FONT_MAX_CELL || h > FONT_MAX_CELL) {
            ld.failed = true;
            return;
        }
    }
    wt_bitmap picture{};
    // Bit 1 makes wt_bit_load_pcx read the picture's palette into a block the bitmap owns.
    const int want_palette = (ld.options & FONT_SOURCE_PALETTE) ? 1 : 0;
    if (!wt_bit_load_pcx(&picture, path, want_palette)) {
        ld.failed = true;
        return;
    }
    // Null when no palette was asked for or adoption failed; the glyphs then use the font palette.
    unsigned char* pal = want_palette ? adopt_palette(font, &picture) : nullptr;
    for (int k = 1; k <= lines; ++k) {
        char key[16], chars[256];
        std::snprintf(key, sizeof key, "Line%03d", k);
        if (wt_io_get_string(section, key, chars, sizeof chars, file) <= 0) {
            ld.failed = true;
            continue;
        }
        // Line k holds row k - 1 of cells, with character i at column i. For example, with a 10 x
        // 16 cell, the fifth character of Line003 is cut at (40, 32).
        const int y = (k - 1) * h;
        for (int i = 0; chars[i]; ++i)
            cut_character(ld, &picture, pal, static_cast<unsigned char>(chars[i]), i * w, y, w, h);
    }
    // Frees the picture's pixels. An adopted palette survives because adoption cleared
    // owns_palette.
    wt_bit_free(&picture);
}

// The game's own FLIC player as the source of movie characters. The font
// loader asks for frames in order; a frame asked out of order rewinds the
// movie and decodes up to it, since every frame builds on the one before.
void* player_open(const char* path) {
    auto* movie = static_cast<wt_movie*>(wt_mem_alloc(sizeof(wt_movie)));
    if (!movie) return nullptr;
    if (!wt_movie_open(movie, path, 2)) {
        wt_mem_free(movie);
        return nullptr;
    }
    return movie;
}
int player_frame_count(void* m) {
    return static_cast<wt_movie*>(m)->frame_count;
}
int player_width(void* m) {
    return static_cast<wt_movie*>(m)->width;
}
int player_height(void* m) {
    return static_cast<wt_movie*>(m)->height;
}
// Decodes frame index into pixels, which must hold pixel_count bytes. When the movie's
// frame_number already equals index, no rewind happens. Otherwise it rewinds, clears and decodes
// while frame_number is below index, and one more decode gives the frame copied out. A decode
// failure returns 0.
int player_read_frame(void* m, int index, unsigned char* pixels, const unsigned char** palette) {
    auto* movie = static_cast<wt_movie*>(m);
    if (index < 0 || index >= movie->frame_count) return 0;
    if (movie->frame_number != index) {
        wt_movie_rewind(movie);
        wt_movie_clear(movie);
        while (movie->frame_number < index)
            if (!wt_movie_next(movie, 1)) return 0;
    }
    if (!wt_movie_next(movie, 1)) return 0;
    std::memcpy(pixels, movie->frame, static_cast<size_t>(movie->pixel_count));
    *palette = movie->palette;
    return 1;
}
void player_close(void* m) {
    auto* movie = static_cast<wt_movie*>(m);
    wt_movie_close(movie);
    wt_mem_free(movie);
}
// The default movie source; font_set_movie_source replaces it.
const font_movie_source kPlayerMovies{player_open,       player_frame_count, player_width,
                                      player_height,     player_read_frame,  player_close};

const font_movie_source* g_movies = &kPlayerMovies;

// A copy of a movie frame's palette that the font owns (option 1).
unsigned char* keep_palette(wt_font* font, const unsigned char* palette) {
    // Copies the 768-byte palette and hands it to adopt_palette through a bitmap that owns it, so
    // the font frees it with the others. If adoption fails, the copy is freed here and the glyphs
    // use the font palette.
    if (!palette) return nullptr;
    auto* copy = static_cast<unsigned char*>(wt_mem_alloc(768));
    if (!copy) return nullptr;
    std::memcpy(copy, palette, 768);
    wt_bitmap holder{};
    holder.palette = copy;
    holder.owns_palette = 1;
    unsigned char* kept = adopt_palette(font, &holder);
    if (!kept) wt_mem_free(copy);
    return kept;
}

// Types 4 to 7: each line's characters are cut from every frame of a movie,
// one frame per character per movie frame.
void load_movie_file(Loader& ld, const char* section, const char* path, int type, int lines,
                     const char* file) {
    wt_font* font = ld.font;
    void* movie = g_movies && g_movies->open ? g_movies->open(path) : nullptr;
    if (!movie) {
        ld.failed = true;
        return;
    }
    const int mw = g_movies->width(movie), mh = g_movies->height(movie);
    const int frames = g_movies->frame_count(movie);
    wt_bitmap frame{};
    const wt_rect whole{0, 0, static_cast<int16_t>(mw), static_cast<int16_t>(mh)};
    // The frame bitmap is the 8-bit decode buffer for every frame. Sizes above 4096, an empty
    // movie and zero lines all fail the file.
    if (mw < 1 || mh < 1 || mw > 4096 || mh > 4096 || frames < 1 || lines < 1 ||
        !wt_bit_create(&frame, &whole)) {
        g_movies->close(movie);
        ld.failed = true;
        return;
    }
    // The default region starts at the top left, one cell wide and one cell high per line. Types 4
    // and 6 use it.
    int rx = 0, ry = 0, rw = font->cell_width, rh = font->cell_height * lines;
    if (type == 5 || type == 7) {
        // Types 5 and 7 read their own region. A missing key sets the size to -1, so the size
        // check below fails the file.
        if (!get_int(section, "X", &rx, file) || !get_int(section, "Y", &ry, file) ||
            !get_int(section, "Width", &rw, file) || !get_int(section, "Height", &rh, file)) {
            ld.failed = true;
            rw = rh = -1;
        } else if (rw == 0 && rh == 0) {
            // The box of every non-zero pixel over all frames.
            int x0 = mw, y0 = mh, x1 = -1, y1 = -1;
            for (int f = 0; f < frames; ++f) {
                const unsigned char* pal = nullptr;
                // A read failure ends the scan early; the box covers only the frames read so far.
                if (!g_movies->read_frame(movie, f, frame.pixels, &pal)) break;
                for (int y = 0; y < mh; ++y)
                    for (int x = 0; x < mw; ++x)
                        if (frame.pixels[y * mw + x]) {
                            x0 = std::min(x0, x);
                            y0 = std::min(y0, y);
                            x1 = std::max(x1, x);
                            y1 = std::max(y1, y);
                        }
            }
            rx = x0;
            ry = y0;
            // With no non-zero pixel the sizes become 0, and the check below fails the file.
            rw = x1 >= x0 ? x1 - x0 + 1 : 0;
            rh = y1 >= y0 ? y1 - y0 + 1 : 0;
        }
    }
    // Every character cell is the full region width wide. The height is split evenly over the
    // lines. For example, rh 48 with 3 lines gives cells 16 high.
    const int cw = rw, ch = rh > 0 ? rh / lines : 0;
    if (cw < 1 || ch < 1 || cw > FONT_MAX_CELL || ch > FONT_MAX_CELL) {
        ld.failed = true;
    } else {
        for (int k = 1; k <= lines; ++k) {
            char key[16], chars[256];
            std::snprintf(key, sizeof key, "Line%03d", k);
            if (wt_io_get_string(section, key, chars, sizeof chars, file) <= 0) {
                ld.failed = true;
                continue;
            }
            // Each frame adds one frame to every character of the line. A movie of more than one
            // frame therefore needs FONT_ANIMATED; otherwise the second frame reports
            // FONT_ERR_TWICE. Frames are read again for each line, which rewinds the movie after
            // the first line.
            for (int f = 0; f < frames; ++f) {
                const unsigned char* pal = nullptr;
                if (!g_movies->read_frame(movie, f, frame.pixels, &pal)) {
                    ld.failed = true;
                    break;
                }
                // With FONT_SOURCE_PALETTE each frame of each line gets its own palette copy,
                // owned by the font.
                unsigned char* kept =
                    (ld.options & FONT_SOURCE_PALETTE) ? keep_palette(font, pal) : nullptr;
                for (int i = 0; chars[i]; ++i)
                    cut_character(ld, &frame, kept, static_cast<unsigned char>(chars[i]),
                                  rx + i * cw, ry + (k - 1) * ch, cw, ch);
            }
        }
    }
    wt_bit_free(&frame);
    g_movies->close(movie);
}

// Keeps everything up to and including the last slash or backslash, truncated to 261 characters.
// For example, "fonts/big.fnt" gives "fonts/", and a bare name gives an empty string.
std::string directory_of(const char* file) {
    std::string f = file;
    const size_t cut = f.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? "" : f.substr(0, cut + 1);
    if (dir.size() > 261) dir.resize(261);
    return dir;
}

wt_glyph_list* space_list(const wt_font* font) {
    return font->glyphs[static_cast<unsigned char>(' ')];
}

// box_columns[2] is the width of the glyph's box of non-zero pixels. For untrimmed glyphs it is
// the cell width.
int visible_width(const wt_bitmap* b) {
    return b ? b->box_columns[2] : 0;
}

// Spreads r extra pixels (or -r fewer) over n widths: every whole share goes
// to each character, the rest to every p-th character from the p-th on.
void spread(std::vector<int>& widths, long r) {
    const long n = static_cast<long>(widths.size());
    if (n == 0 || r == 0) return;
    const int sign = r < 0 ? -1 : 1;
    long m = r < 0 ? -r : r;
    const long each = m / n;
    for (int& w : widths)
        w += sign * static_cast<int>(each);
    m -= each * n;
    if (m == 0) return;
    // m is below n here, so p is at least 1. For example, 7 extra pixels over 5 widths add 1 to
    // each, and the remaining 2 go to the 2nd and 4th widths.
    const long p = n / m;
    long done = 0;
    for (long i = p; i <= n && done < m; i += p, ++done)
        widths[static_cast<size_t>(i - 1)] += sign;
}

font_glyph_observer g_observer = nullptr;
void* g_observer_user = nullptr;

// Whether a pixel of a glyph is drawn: colour 0 is transparent in an 8-bit
// glyph, alpha 0 once it was converted for the screen.
bool glyph_pixel_drawn(const wt_bitmap* g, int x, int y) {
    const size_t i = static_cast<size_t>(y) * g->width + x;
    // In 32-bit pixels the alpha is the fourth byte.
    if (g->depth == 32) return g->pixels[i * 4 + 3] != 0;
    return g->pixels[i] != 0;
}

// The first and last of n target pixels that sample source pixels [lo, hi]
// when target pixel t samples (t * step) >> 16, as the bitmap scaler does;
// false when none does.
bool sampled_span(long n, long step, long lo, long hi, long* first, long* last) {
    *first = -1;
    for (long t = 0; t < n; ++t) {
        const long src = (t * step) >> 16;
        if (src < lo || src > hi) continue;
        if (*first < 0) *first = t;
        *last = t;
    }
    return *first >= 0;
}

// Where a placed glyph's visible pixels land on the target; `aspect`: the
// horizontal step follows the vertical one (text option 64 when stretching).
font_drawn_glyph drawn_glyph(const wt_bitmap* g, const font_placement& p, bool aspect) {
    // The ink defaults to an empty rectangle at the target's corner. It stays that way when the
    // glyph has no drawn pixel or a rectangle is empty.
    font_drawn_glyph d{p.code, p.target, wt_rect{p.target.x, p.target.y, 0, 0}};
    if (!g || !g->pixels || (g->depth != 8 && g->depth != 32)) return d;
    const wt_rect& s = p.source;
    // Only the placed part of the glyph is scanned, clipped to the bitmap.
    const int x_end = std::min<int>(s.x + s.width, g->width);
    const int y_end = std::min<int>(s.y + s.height, g->height);
    int x0 = x_end, y0 = y_end, x1 = -1, y1 = -1;
    for (int y = std::max<int>(s.y, 0); y < y_end; ++y)
        for (int x = std::max<int>(s.x, 0); x < x_end; ++x)
            if (glyph_pixel_drawn(g, x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < x0 || s.width < 1 || s.height < 1 || p.target.width < 1 || p.target.height < 1)
        return d;
    // These are the same steps draw_soft computes, so the ink matches the pixels it writes. The
    // bounds passed on are relative to the source rectangle's corner.
    const long step_y = static_cast<long>(s.height) * 65536 / p.target.height;
    const long step_x = aspect ? step_y : static_cast<long>(s.width) * 65536 / p.target.width;
    long left, right, top, bottom;
    if (!sampled_span(p.target.width, step_x, x0 - s.x, x1 - s.x, &left, &right) ||
        !sampled_span(p.target.height, step_y, y0 - s.y, y1 - s.y, &top, &bottom))
        return d;
    d.ink = wt_rect{static_cast<int16_t>(p.target.x + left), static_cast<int16_t>(p.target.y + top),
                    static_cast<int16_t>(right - left + 1), static_cast<int16_t>(bottom - top + 1)};
    return d;
}

} // namespace

// A null observer turns the per-draw callback off. user is passed back unchanged.
void font_set_glyph_observer(font_glyph_observer observer, void* user) {
    g_observer = observer;
    g_observer_user = user;
}

void font_set_movie_source(const font_movie_source* source) {
    g_movies = source ? source : &kPlayerMovies;
}

// g_module is registered again when the module name stored for it is gone or differs. Returns 1
// while a valid module number is held.
int font_module_start(const int* alerts) {
    g_alerts = alerts;
    // The registry may have been restarted since the last call.
    const char* known = g_module >= 0 ? wt_error_module_name(g_module) : nullptr;
    if (!known || std::strcmp(known, "Font") != 0) g_module = wt_error_register("Font", kMessages);
    return g_module >= 0 ? 1 : 0;
}

// Glyph palettes are detached before wt_bit_free, because glyphs only borrow them. Adopted and
// font-owned palettes are released once, further down. Lists not marked owned (mapped characters
// and the space fallback) are skipped, so shared lists are freed once. The font is zeroed at the
// end, so a second call does nothing.
void font_free(wt_font* font) {
    if (!font) return;
    if (font->name) wt_string_destroy(font->name);
    for (int c = 0; c < 256; ++c) {
        wt_glyph_list* list = font->glyphs[c];
        if (!list || !font->owned[c]) continue;
        for (int i = 0; i < list->count; ++i) {
            list->frames[i].palette = nullptr;
            list->frames[i].owns_palette = 0;
            wt_bit_free(&list->frames[i]);
        }
        if (list->frames) wt_mem_free(list->frames);
        wt_mem_free(list);
    }
    for (int i = 0; i < font->extra_count; ++i)
        wt_pal_free(font->extra_palettes[i]);
    if (font->extra_palettes) wt_mem_free(font->extra_palettes);
    if (font->palette && font->palette_owned) wt_pal_free(font->palette);
    *font = wt_font{};
}

// Reads the font description with wt_io from the "Font Properties" section, one "File###" section
// per source file, and "Character Properties". Failures in the properties, the name or the palette
// free the font and return 0. Problems in individual files or characters only set ld.failed.
int font_load(wt_font* font, const char* file, int options) {
    if (!font || !file) {
        report(FONT_ERR_POINTER, nullptr);
        return 0;
    }
    *font = wt_font{};
    if (!wt_io_exists(file, 3)) {
        report(FONT_ERR_NO_FILE, file);
        return 0;
    }
    const char* props = "Font Properties";
    char name[256], palette_name[262];
    int width = 0, height = 0, files = 0;
    if (wt_io_get_string(props, "Name", name, sizeof name, file) <= 0) {
        report(FONT_ERR_FORMAT, file);
        return 0;
    }
    if (!wt_string_create(&font->name, name, 0) || !font->name) {
        font->name = nullptr;
        report(FONT_ERR_MEMORY, file);
        return 0;
    }
    // Every property must be present and in range; otherwise the load stops.
    if (!get_int(props, "Width", &width, file) || !get_int(props, "Height", &height, file) ||
        !get_int(props, "NbFiles", &files, file) ||
        wt_io_get_string(props, "Palette", palette_name, sizeof palette_name, file) <= 0 ||
        width < 1 || height < 1 || width > FONT_MAX_CELL || height > FONT_MAX_CELL || files < 0 ||
        files > FONT_MAX_FILES) {
        report(FONT_ERR_FORMAT, file);
        font_free(font);
        return 0;
    }
    font->cell_width = static_cast<int16_t>(width);
    font->cell_height = static_cast<int16_t>(height);
    const std::string dir = directory_of(file);
    // An empty palette name leaves font->palette null; glyphs without a source palette then carry
    // a null palette.
    if (palette_name[0]) {
        font->palette = wt_pal_load((dir + palette_name).c_str());
        if (!font->palette) {
            report(FONT_ERR_PALETTE, file);
            font_free(font);
            return 0;
        }
        font->palette_owned = 1;
    }

    Loader ld{font, options};
    for (int f = 1; f <= files; ++f) {
        char section[16], source[262];
        int type = 0, lines = 0;
        std::snprintf(section, sizeof section, "File%03d", f);
        // A malformed file section is skipped and the other files still load.
        if (wt_io_get_string(section, "Name", source, sizeof source, file) <= 0 ||
            !get_int(section, "Type", &type, file) || !get_int(section, "NbLines", &lines, file) ||
            lines < 0 || lines > FONT_MAX_LINES) {
            ld.failed = true;
            continue;
        }
        const std::string path = dir + source;
        // Types 1 and 2 are pictures, 4 to 7 are movies; any other type marks the load failed.
        if (type == 1 || type == 2)
            load_picture_file(ld, section, path.c_str(), type, lines, file);
        else if (type >= 4 && type <= 7)
            load_movie_file(ld, section, path.c_str(), type, lines, file);
        else
            ld.failed = true;
    }

    // If no space was defined, a blank cell (all index 0) is made with full boxes, so in
    // proportional text it is one cell wide. The fallback below depends on this list existing.
    if (!space_list(font)) {
        auto* list = static_cast<wt_glyph_list*>(wt_mem_alloc(sizeof(wt_glyph_list)));
        auto* frame = static_cast<wt_bitmap*>(wt_mem_alloc(sizeof(wt_bitmap)));
        const wt_rect cell{0, 0, font->cell_width, font->cell_height};
        if (list) wt_mem_set_name(list, "WT_CHAR Space Character");
        if (frame) wt_mem_set_name(frame, "PCX_BITMAP ** Space Character");
        // The comma expression zeroes the frame before wt_bit_create fills it.
        if (!list || !frame || (*frame = wt_bitmap{}, !wt_bit_create(frame, &cell))) {
            if (list) wt_mem_free(list);
            if (frame) wt_mem_free(frame);
            report(FONT_ERR_MEMORY, file);
            font_free(font);
            return 0;
        }
        wt_mem_set_name(frame->pixels, "PCX_BITMAP Space Character");
        frame->palette = font->palette;
        full_cell_boxes(frame);
        list->count = 1;
        list->frames = frame;
        font->glyphs[static_cast<unsigned char>(' ')] = list;
        font->owned[static_cast<unsigned char>(' ')] = 1;
    }

    char src[256], dst[256];
    if (wt_io_get_string("Character Properties", "MapSrc", src, sizeof src, file) > 0 &&
        wt_io_get_string("Character Properties", "MapDst", dst, sizeof dst, file) > 0) {
        const size_t n = std::min(std::strlen(src), std::strlen(dst));
        for (size_t i = 0; i < n; ++i) {
            const auto s = static_cast<unsigned char>(src[i]);
            const auto d = static_cast<unsigned char>(dst[i]);
            // A mapped character shares the existing list and is not marked owned, so it is freed
            // only once. Mapping works in string order: with MapSrc "ab" and MapDst "bc", 'a' gets
            // 'b' only if 'b' was already defined before 'b' itself is mapped to 'c'.
            if (!font->glyphs[s] && font->glyphs[d]) font->glyphs[s] = font->glyphs[d];
        }
    }
    // After this every slot is non-null; undefined characters show as the space.
    for (int c = 0; c < 256; ++c)
        if (!font->glyphs[c]) font->glyphs[c] = space_list(font);
    // A partial load still returns 1.
    if (ld.failed) report(FONT_ERR_CHARACTERS, file);
    return 1;
}

wt_bitmap* font_glyph(const wt_font* font, int code, int frame) {
    if (!font) return nullptr;
    const wt_glyph_list* list = font->glyphs[code & 0xFF];
    if (!list || list->count < 1) return nullptr;
    // Zero or negative frames give the first frame, and others wrap around. For example, with 4
    // frames, frame 6 gives index 2.
    const int k = frame <= 0 ? 0 : frame % list->count;
    return &list->frames[k];
}

void font_text_size(const wt_font* font, const char* text, int options, int* width, int* height) {
    int w = 0, h = 0;
    if (font && text) {
        const size_t n = std::strlen(text);
        if (options & FONT_PROPORTIONAL) {
            for (size_t i = 0; i < n; ++i) {
                const wt_bitmap* g = font_glyph(font, static_cast<unsigned char>(text[i]), 0);
                if (!g) continue;
                // Each character adds its visible width plus a 1-pixel gap. The height is the
                // tallest box height.
                w += visible_width(g) + 1;
                h = std::max<int>(h, g->box_rows[3]);
            }
        } else {
            // Fixed-width text is one cell per character.
            w = static_cast<int>(font->cell_width * static_cast<long>(n));
            h = font->cell_height;
        }
    }
    if (width) *width = w;
    if (height) *height = h;
}

wt_rect font_natural_box(const wt_font* font, const char* text, const wt_rect& box) {
    if (!font || !text || !text[0] || font->cell_height < 1) return box;
    int natural = 0;
    font_text_size(font, text, FONT_PROPORTIONAL, &natural, nullptr);
    // The natural proportional width is scaled by box height over cell height, clamped to 1..box
    // width, and centred. For example, natural 30 with cell height 10 in a 100 x 20 box gives
    // width 60 at box.x + 20.
    const long w = std::clamp<long>(static_cast<long>(natural) * box.height / font->cell_height, 1,
                                    std::max<long>(box.width, 1));
    return wt_rect{static_cast<int16_t>(box.x + (box.width - w) / 2), box.y,
                   static_cast<int16_t>(w), box.height};
}

int font_layout(const wt_font* font, const char* text, int target_width, int target_height,
                const wt_rect* box_in, int options, font_placement* out, int max) {
    if (!font || !text || !text[0] || !out || max < 1) return 0;
    // The default box is one cell high, spanning the target's width from its left edge.
    const wt_rect box = box_in ? *box_in
                               : wt_rect{0, 0, static_cast<int16_t>(target_width), font->cell_height};
    if (box.width < 1 || box.height < 1) return 0;
    if (box.x >= target_width || box.y >= target_height || box.x + box.width <= 0 ||
        box.y + box.height <= 0)
        return 0;
    const bool prop = (options & FONT_PROPORTIONAL) != 0;
    const bool stretch = (options & FONT_STRETCH) != 0;
    const bool aspect = (options & FONT_KEEP_ASPECT) != 0;
    const size_t n = std::strlen(text);

    // Widths and gaps of each character on the target, and the glyph part drawn.
    std::vector<int> widths(n);
    std::vector<wt_rect> sources(n);
    for (size_t i = 0; i < n; ++i) {
        const wt_bitmap* g = font_glyph(font, static_cast<unsigned char>(text[i]), 0);
        if (prop && g) {
            // Proportional glyphs use their box's columns and their full height.
            sources[i] = wt_rect{g->box_columns[0], 0, g->box_columns[2], g->height};
        } else {
            sources[i] = wt_rect{0, 0, font->cell_width, font->cell_height};
        }
    }
    int gap = 0;
    if (!stretch) {
        for (size_t i = 0; i < n; ++i)
            widths[i] = prop ? sources[i].width + 1 : font->cell_width;
    } else if (!prop) {
        if (aspect) {
            // For example, an 8 x 16 cell in a box 32 high gives characters 16 wide.
            const long w = static_cast<long>(font->cell_width) * box.height / font->cell_height;
            std::fill(widths.begin(), widths.end(), static_cast<int>(w));
        } else {
            // Fills the box exactly. For example, width 100 over 7 characters gives 14 each, with
            // the remaining 2 pixels spread.
            const long each = box.width / static_cast<long>(n);
            std::fill(widths.begin(), widths.end(), static_cast<int>(each));
            spread(widths, box.width - static_cast<long>(n) * each);
        }
    } else {
        int natural_w = 0, natural_h = 0;
        font_text_size(font, text, FONT_PROPORTIONAL, &natural_w, &natural_h);
        // s is the scale in 16.16: natural height over cell height with aspect, else natural width
        // over box width. Each width is its source width divided by s.
        const long long s = aspect ? (static_cast<long long>(natural_h) * 65536) / font->cell_height
                                   : (static_cast<long long>(natural_w) * 65536) / box.width;
        // A zero scale (for example, text whose glyphs have no visible width) places nothing.
        if (s <= 0) return 0;
        long sum = 0;
        for (size_t i = 0; i < n; ++i) {
            widths[i] = static_cast<int>((static_cast<long long>(sources[i].width) * 65536) / s);
            sum += widths[i];
        }
        // Spreads the rest so the widths plus n - 1 one-pixel gaps add up to exactly the box
        // width.
        if (!aspect) spread(widths, box.width - sum - static_cast<long>(n) + 1);
        gap = 1;
    }

    const int right = box.x + box.width;
    int x = box.x, count = 0;
    for (size_t i = 0; i < n && count < max; ++i) {
        // Stops once the pen reaches the box's right edge.
        if (right - x <= 0) break;
        const int advance = widths[i];
        font_placement& p = out[count];
        p.code = static_cast<unsigned char>(text[i]);
        p.source = sources[i];
        if (!stretch) {
            // Drawn at its own size; the part past the box's edge is cut.
            const int w = std::min<int>(p.source.width, right - x);
            p.source.width = static_cast<int16_t>(std::max(w, 0));
            p.target = wt_rect{static_cast<int16_t>(x), box.y, p.source.width, p.source.height};
        } else {
            int w = std::max(advance, 0);
            // For example, with an advance of 20, 5 pixels left and a source 10 wide, the source
            // shrinks to 2, never below 1.
            if (x + w > right) {
                // Narrowed to end at the edge; the glyph is cut in proportion.
                const int keep = right - x;
                p.source.width = static_cast<int16_t>(
                    w > 0 ? std::max<long>(1, static_cast<long>(p.source.width) * keep / w) : 0);
                w = keep;
            }
            p.target = wt_rect{static_cast<int16_t>(x), box.y, static_cast<int16_t>(w), box.height};
        }
        // A placement of zero width is not counted, so the next one overwrites its slot; the pen
        // still advances.
        if (p.target.width > 0 && p.source.width > 0) ++count;
        x += advance + gap;
    }
    return count;
}

void font_draw_text(const wt_font* font, const char* text, wt_bitmap* target, const wt_rect* box,
                    int options) {
    if (!font || !text || !target || !text[0]) return;
    const size_t n = std::strlen(text);
    // One slot per character is enough, since layout places at most one per character.
    std::vector<font_placement> places(n);
    const int count = font_layout(font, text, target->width, target->height, box, options,
                                  places.data(), static_cast<int>(n));
    int flags = 0;
    if (options & FONT_TRANSLUCENT) flags |= WT_BIT_TRANSLUCENT;
    if (options & FONT_FADED) flags |= WT_BIT_FADED;
    if (options & FONT_STRETCH) {
        flags |= WT_BIT_STRETCH;
        // Stretching with kept proportions maps to WT_BIT_PROPORTIONAL, which uses the vertical
        // scale on both axes just as drawn_glyph does.
        if (options & FONT_KEEP_ASPECT) flags |= WT_BIT_PROPORTIONAL;
    }
    // Any bitmap other than the view is drawn into in software.
    if (target != wt_dsp_view()) flags |= WT_BIT_TO_BITMAP;
    for (int i = 0; i < count; ++i) {
        wt_bitmap* g = font_glyph(font, places[i].code, 0);
        if (g) wt_bit_draw_transparent(target, g, &places[i].target, &places[i].source, flags);
    }
    // The observer receives the ink rectangles of the first frame of each placed glyph, computed
    // with the same scaling as the draw.
    if (g_observer) {
        std::vector<font_drawn_glyph> drawn;
        drawn.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            drawn.push_back(drawn_glyph(font_glyph(font, places[i].code, 0), places[i],
                                        (options & FONT_STRETCH) && (options & FONT_KEEP_ASPECT)));
        g_observer(g_observer_user, font, text, target, drawn.data(), count);
    }
}
