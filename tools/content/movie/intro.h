// The intro movie: a flight over the showcase landscape, drawn in software by
// a height-field renderer with the landscape's own textures, light and
// palette, fading in from black.
#pragma once

#include "tools/content/movie/flc_writer.h"
#include "tools/content/pictures/textures.h"
#include "tools/content/world/map_writer.h"

namespace content {

constexpr int kIntroWidth = 320, kIntroHeight = 240;
constexpr int kIntroFrames = 160, kIntroDelayMs = 70; // 11.2 seconds
constexpr int kIntroFadeFrames = 16;

// The frames of the flight (pictures and palettes), the same on every run.
std::vector<FlcFrame> intro_frames(const MapData& map, const TextureSet& tex, const Palette& pal);

// The intro movie as an FLC file.
Bytes intro_movie(const MapData& map, const TextureSet& tex, const Palette& pal);

} // namespace content
