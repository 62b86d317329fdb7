// 8-bit, single-plane, run-length PCX writer (version 5 with the 256-colour
// palette appended after the marker byte 12).
#pragma once

#include "tools/content/core/palette.h"
#include "tools/content/core/util.h"

namespace content {

struct Image8 {
    int w = 0, h = 0;
    std::vector<uint8_t> px; // row-major, top row first
    Image8() = default;
    Image8(int width, int height, uint8_t fill = 0)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    uint8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Encodes the picture; lines are padded to an even byte count as the format asks.
Bytes pcx_encode(const Image8& img, const Palette& pal);

} // namespace content
