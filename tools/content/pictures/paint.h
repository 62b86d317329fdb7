// Helpers shared by the builder's generated pictures (ground textures, skies,
// landscapes): filling a square picture from a function of its coordinates,
// and the per-pixel speckle their grain is made of.
#pragma once

#include "tools/content/core/pcx_writer.h"
#include "tools/content/core/util.h"

#include <cstdint>

namespace content {

// Fills a picture from a function of (u, v) in [0, 1) and the pixel (x, y),
// returning a palette index.
template <class F> Image8 paint(int size, F f) {
    Image8 img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            img.at(x, y) = f(static_cast<float>(x) / size, static_cast<float>(y) / size, x, y);
    return img;
}

// A value in [-0.5, 0.5) per pixel.
inline float speck(int x, int y, uint32_t seed) {
    return hash01(x, y, seed) - 0.5f;
}

} // namespace content
