// The game's two bitmap fonts (the main font of menus and messages, the small
// font of the briefing's goal panel): font string files and PCX pictures of
// character cells, the glyphs rasterised by the builder from the system's
// DejaVu outlines. Glyphs are looked up by Windows-1252 byte.
#pragma once

#include "tools/content/core/pcx_writer.h"

#include <array>
#include <string>
#include <vector>

namespace content {

struct BuiltFont {
    std::string file;          // font string file, e.g. GFX\MAINFONT.TXT
    std::string text;          // its content
    std::string picture_name;  // GFX\MAINFONT.PCX
    Image8 picture;            // the cells
    std::string space_name;    // GFX\MAINSPC.PCX: the narrow blank cell of the space
    Image8 space;
    std::array<bool, 256> has{}; // which bytes have a glyph
    std::array<int, 256> visible{}; // visible width of each glyph (the game trims them)
    int cell_w = 0, cell_h = 0;
};

// Natural width of a text drawn proportionally (visible width + 1 per byte).
int font_natural_width(const BuiltFont& font, const std::string& text);

// Every byte the fonts draw: 0x20-0x7E, 0xA0-0xFF and the defined ones of 0x80-0x9F.
std::vector<unsigned char> font_charset();
// Unicode code point of a Windows-1252 byte (0 for the five undefined ones).
int cp1252_to_unicode(unsigned char c);

// Builds the main font (true) or the small font (false). 0 with a message
// when the outlines cannot be read.
int build_main_font(BuiltFont& out, std::string& error);
int build_small_font(BuiltFont& out, std::string& error);

// 1 when every byte of the text has a glyph; else 0 and `missing` lists the
// missing bytes as hexadecimal.
int font_covers(const BuiltFont& font, const std::string& text, std::string& missing);

// Draws a text in a font's glyphs onto a picture (labels on the help page).
// Uses the main outlines at the given pixel height and palette index.
int stamp_text(Image8& img, int x, int y, int pixel_height, uint8_t colour, const std::string& text,
               std::string& error);

} // namespace content
