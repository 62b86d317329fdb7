// The engine font: an 8 x 8 grid of characters in one OpenGL texture, with a
// table of the texture coordinates of each defined character.
#pragma once

#include <cstdint>

struct lnd_font_char {
    uint8_t defined;
    float u, v; // top-left texture coordinate of the character's cell (0.125 square)
};

// Loads the font picture (PCX) and fills the character table.
void lnd_engine_font_load(const char* file);
// The font's OpenGL texture (0 before loading or without a rendering context).
uint32_t lnd_engine_font_texture();
// The table entry of a character code.
const lnd_font_char* lnd_engine_font_entry(unsigned char c);
