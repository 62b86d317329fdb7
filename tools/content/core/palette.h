// The game's single 256-colour palette: sixteen ramps of sixteen shades, dark
// to light, and one transparent index for sprites and model skins.
#pragma once

#include <array>
#include <cstdint>

namespace content {

enum Ramp : int {
    R_GREY = 0,
    R_GRASS,
    R_FOLIAGE,
    R_EARTH,
    R_ROCK,
    R_SAND,
    R_SNOW,
    R_WATER,
    R_LAVA,
    R_SKIN,
    R_RED,
    R_BLUE,
    R_GOLD,
    R_SKY,
    R_PURPLE,
    R_WOOD, // only 15 shades: the last index of the palette is the transparent one
};

constexpr int kRampSize = 16;
constexpr uint8_t kTransparent = 255;

// 768 bytes: 256 entries of red, green, blue.
using Palette = std::array<uint8_t, 768>;
const Palette& game_palette();

// Palette index of shade s (clamped to the ramp) of ramp r; never the transparent index.
uint8_t shade(int ramp, int s);
// Palette index for a brightness v in [0, 1] within ramp r.
uint8_t shade_f(int ramp, float v);

} // namespace content
