// The engine font: loads the 8 x 8 character grid picture into one OpenGL
// texture and fills the table of the characters it defines with the
// top-left texture coordinate of each character's cell.
#include "engine/lnd_font.h"

#include "engine/gen_bitmap.h"
#include "engine/gen_mem.h"
#include "engine/gen_texture.h"

#include <cstring>

namespace {

// Characters of the grid, in grid order (position i at column i % 8, row i / 8).
constexpr unsigned char kCharset[64] = {
    'A', 'B',  'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L',  'M', 'N', 'O', 'P',
    'Q', 'R',  'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '.', ',',  ';', ':', '+', '-',
    '!', '?',  '(', ')', '*', '$', '@', '&', '<', '>', '"', '\'', '%', '#', '=', '_',
    '/', '\\', '^', '[', ']', 165, '0', '1', '2', '3', '4', '5',  '6', '7', '8', '9'};

lnd_font_char g_table[256];
uint32_t g_texture = 0;

} // namespace

void lnd_engine_font_load(const char* file) {
    gen_bitmap bmp{};
    gen_palette palette = {};
    if (!gen_bit_pcx_load(&bmp, file)) return;
    if (!gen_bit_pcx_load_palette(palette, file)) {
        gen_bit_free(&bmp);
        return;
    }
    gen_bit_8_to_32(&bmp, palette, -1);
    if (g_texture) gen_tex_gl_delete(g_texture);
    g_texture = gen_tex_gl_create();
    gen_tex_gl_upload(g_texture, &bmp);
    gen_bit_free(&bmp);

    std::memset(g_table, 0, sizeof(g_table));
    for (int i = 0; i < 64; i++) {
        lnd_font_char& e = g_table[kCharset[i]];
        if (e.defined) gen_error("character %c already defined!", kCharset[i]);
        e.defined = 1;
        e.u = 0.125f * float(i % 8);
        e.v = 0.125f * float(i / 8);
    }
}

uint32_t lnd_engine_font_texture() {
    return g_texture;
}

const lnd_font_char* lnd_engine_font_entry(unsigned char c) {
    return &g_table[c];
}
