// The pictures of the landscape: terrain textures, animated water and lava,
// the cloud sky, the sprites (shadow, dust, sparkles, star) with their alpha
// maps, and a picture of the palette that the models use.
#pragma once

#include "tools/content/core/pcx_writer.h"

#include <array>
#include <string>
#include <vector>

namespace content {

struct TexturePicture {
    std::string name; // texture name in definition files
    std::string file; // data path with backslashes, e.g. GFX\GRASS1.PCX
    Image8 img;
    std::string alpha_file; // empty when the texture has no alpha map
    Image8 alpha;
};

struct Animation {
    std::string name;
    std::vector<std::string> frames;
    float delay = 0.1f;
};

struct TextureSet {
    std::vector<TexturePicture> textures; // in definition order
    std::vector<Animation> animations;
    std::string sky;
};

TextureSet make_textures();

// Average colour of the cloud sky in percent of full strength (0..100 each):
// the background a level shows when the sky is switched off.
std::array<int, 3> sky_colour_percent();

// Average colour of a picture in the game palette, in percent of full
// strength (0..100 each), as the levels file gives a solid background.
std::array<int, 3> average_colour_percent(const Image8& img);

// 16 x 16 picture whose pixel i is palette index i (the models' palette file).
Image8 palette_picture();

} // namespace content
