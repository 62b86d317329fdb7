// PNG writer for pictures used outside the game (the desktop icon, the
// manual's pictures): 8-bit RGBA, compressed by libpng.
#pragma once

#include "tools/content/core/util.h"

#include <cstdint>
#include <vector>

namespace content {

// `rgba` holds w * h pixels of four bytes, top row first. Empty when the
// sizes do not match or are not positive.
Bytes png_encode_rgba(int w, int h, const std::vector<uint8_t>& rgba);

} // namespace content
