// The demo list's picture and movie entries. Owns the current picture's two
// pieces, the current movie, the colour maps built from the movie's palette,
// and the 32-bit bitmap through which a frame is drawn. The movie's playing
// state is the program's movie_playing flag, which holds the game's steps
// while a movie fills the screen.
//
// A movie frame is drawn as a texture: each 8-bit index is looked up in the
// colour maps on the CPU and the bitmap is uploaded again when the picture or
// the maps changed.
#include "app/demo_media.h"

#include "app/app_flags.h"

#include "engine/gen_texture.h"
#include "gui2d/wt_pal.h"
#include "shell/wt_dsp.h"
#include "toolkit/wt_mem.h"

#include <cstring>

namespace {

// Colour maps of the movie: red, green, blue, alpha per palette index.
unsigned char g_maps[256 * 4];

// Pieces of the current picture and the rows they hold.
wt_bitmap g_left{}, g_right{};
int g_picture_rows = 0;
bool g_picture = false;

wt_movie g_movie{};
bool g_movie_open = false;

// The movie's frame as a 32-bit bitmap; `dirty` when it must be made again.
wt_bitmap g_frame{};
bool g_dirty = true;

void build_maps(const unsigned char* palette) {
    for (int i = 0; i < 256; i++) {
        std::memcpy(g_maps + i * 4, palette + i * 3, 3);
        g_maps[i * 4 + 3] = 255;
    }
    g_dirty = true;
}

void free_frame_bitmap() {
    wt_bit_free(&g_frame);
    g_frame = wt_bitmap{};
}

// A piece of the picture: columns [x, x + w) of every row, in a bitmap of
// w x 256 with its own copy of the palette.
bool cut_piece(const wt_bitmap& picture, int x, int w, wt_bitmap* piece) {
    const wt_rect size{0, 0, static_cast<int16_t>(w), 256};
    if (!wt_bit_create(piece, &size)) return false;
    if (picture.palette) {
        piece->palette = static_cast<unsigned char*>(wt_mem_alloc(768));
        if (!piece->palette) {
            wt_bit_free(piece);
            return false;
        }
        std::memcpy(piece->palette, picture.palette, 768);
        piece->owns_palette = 1;
    }
    const int rows = picture.height < 256 ? picture.height : 256;
    const int cols = picture.width - x < w ? picture.width - x : w;
    for (int y = 0; y < rows && cols > 0; y++)
        std::memcpy(piece->pixels + y * w, picture.pixels + y * picture.width + x, cols);
    return true;
}

// The demo list's picture rectangles (left, right), when the hooks were filled for a list.
const wt_rect* g_list_rects = nullptr;

void draw_list_picture() {
    demo_picture_draw(g_list_rects ? &g_list_rects[0] : nullptr,
                      g_list_rects ? &g_list_rects[1] : nullptr);
}

wt_rect design_rect(int x, int y, int w, int h) {
    const wt_bitmap* view = wt_dsp_view();
    const int vw = view && view->width > 0 ? view->width : 320;
    const int vh = view && view->height > 0 ? view->height : 240;
    return wt_rect{static_cast<int16_t>(x * vw / 320), static_cast<int16_t>(y * vh / 240),
                   static_cast<int16_t>(w * vw / 320), static_cast<int16_t>(h * vh / 240)};
}

} // namespace

int movie_step(wt_movie* movie, int playing) {
    if (!movie || !movie->frame) return 0;
    if (movie->frame_number < movie->frame_count && playing == 1) {
        if (wt_movie_next(movie, 0)) g_dirty = true;
        if (movie->palette_changed) {
            build_maps(movie->palette);
            wt_pal_set(movie->palette);
            movie->palette_changed = 0;
        }
        return 1;
    }
    if (playing == 1) {
        static const unsigned char black[3] = {0, 0, 0};
        if (wt_pal_fade_step(movie->palette, 10, 236, black, 10) > 0) {
            build_maps(movie->palette);
            wt_pal_set(movie->palette);
            return 1;
        }
    }
    wt_movie_clear(movie);
    g_dirty = true;
    return 0;
}

void movie_frame_to_rgba(const wt_movie* movie, unsigned char* rgba) {
    if (!movie || !movie->frame || !rgba) return;
    for (int32_t i = 0; i < movie->pixel_count; i++)
        std::memcpy(rgba + 4 * i, g_maps + 4 * movie->frame[i], 4);
}

void movie_draw(const wt_movie* movie) {
    if (!movie || !movie->frame || !wt_dsp_ready()) return;
    if (g_frame.pixels && (g_frame.width != movie->width || g_frame.height != movie->height))
        free_frame_bitmap();
    if (!g_frame.pixels) {
        // 16-bit sizes: a movie wider than the bitmap record can hold is not drawn.
        if (movie->width > 32767 || movie->height > 32767) return;
        g_frame.width = g_frame.base_width = static_cast<int16_t>(movie->width);
        g_frame.height = g_frame.base_height = static_cast<int16_t>(movie->height);
        g_frame.depth = 32;
        g_frame.transparent = -1;
        g_frame.pixels = static_cast<unsigned char*>(
            wt_mem_alloc(static_cast<size_t>(movie->pixel_count) * 4));
        if (!g_frame.pixels) return;
        g_dirty = true;
    }
    if (g_dirty) {
        movie_frame_to_rgba(movie, g_frame.pixels);
        // The texture is made again from the new pixels on the next draw.
        if (g_frame.texture) gen_tex_gl_delete(static_cast<uint32_t>(g_frame.texture));
        g_frame.texture = 0;
        g_dirty = false;
    }
    wt_bit_draw(wt_dsp_view(), &g_frame, nullptr, nullptr, WT_BIT_STRETCH);
}

int demo_picture_open(const char* file) {
    demo_picture_close();
    wt_bitmap picture{};
    if (!file || !wt_bit_load_pcx(&picture, file, 1)) return 0;
    bool ok = cut_piece(picture, 0, 256, &g_left);
    if (ok && !cut_piece(picture, 256, 64, &g_right)) {
        wt_bit_free(&g_left);
        ok = false;
    }
    g_picture_rows = picture.height < 256 ? picture.height : 256;
    wt_bit_free(&picture);
    g_picture = ok;
    return ok ? 1 : 0;
}

void demo_picture_draw(const wt_rect* left, const wt_rect* right) {
    if (!g_picture) return;
    const wt_rect l = left ? *left : design_rect(0, 0, 256, 240);
    const wt_rect r = right ? *right : design_rect(256, 0, 64, 240);
    const wt_rect ls{0, 0, 256, static_cast<int16_t>(g_picture_rows)};
    const wt_rect rs{0, 0, 64, static_cast<int16_t>(g_picture_rows)};
    wt_bit_draw(wt_dsp_view(), &g_left, &l, &ls, WT_BIT_STRETCH);
    wt_bit_draw(wt_dsp_view(), &g_right, &r, &rs, WT_BIT_STRETCH);
}

void demo_picture_close() {
    if (!g_picture) return;
    wt_bit_free(&g_left);
    wt_bit_free(&g_right);
    g_left = wt_bitmap{};
    g_right = wt_bitmap{};
    g_picture = false;
}

int demo_movie_open(const char* file) {
    demo_movie_close();
    if (!file || !wt_movie_open(&g_movie, file, 2)) return 0;
    g_movie_open = true;
    movie_playing = 1;
    std::memset(g_maps, 0, sizeof g_maps);
    g_dirty = true;
    return 1;
}

int demo_movie_step() {
    if (!g_movie_open) return 0;
    movie_playing = movie_step(&g_movie, movie_playing);
    movie_draw(&g_movie);
    return movie_playing;
}

void demo_movie_close() {
    if (g_movie_open) wt_movie_close(&g_movie);
    g_movie_open = false;
    movie_playing = 0;
    free_frame_bitmap();
}

int demo_movie_playing() {
    return movie_playing;
}

wt_movie* demo_movie() {
    return g_movie_open ? &g_movie : nullptr;
}

void demo_media_fill_hooks(demo_list_hooks* hooks, const demo_list* list) {
    if (!hooks) return;
    g_list_rects = list ? list->pictures : nullptr;
    hooks->picture_open = demo_picture_open;
    hooks->picture_draw = draw_list_picture;
    hooks->picture_close = demo_picture_close;
    hooks->movie_open = demo_movie_open;
    hooks->movie_step = demo_movie_step;
    hooks->movie_close = demo_movie_close;
}
