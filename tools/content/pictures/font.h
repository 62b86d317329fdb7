// The engine font picture: the 64 characters of the engine's character grid
// drawn from a dot-matrix table into one 128 x 128 picture of 8 x 8 cells.
#pragma once

#include "tools/content/core/pcx_writer.h"

namespace content {

constexpr int kFontCell = 16; // pixels per cell side
constexpr int kFontGrid = 8;  // cells per row and per column

// The characters of the grid in order: position i is at column i % 8, row i / 8
// (row 0 at the top of the picture).
extern const unsigned char kFontCharset[64];

// The picture written as GFX\FONT.PCX: light outlined glyphs on a dark ground,
// each cell fully opaque.
Image8 font_picture();

} // namespace content
