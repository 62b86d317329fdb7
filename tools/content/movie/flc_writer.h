// FLC writer: 8-bit frames with their palettes encoded as a movie. The first
// frame carries the whole palette and a byte-run picture; each later frame
// carries the palette entries that changed and a word delta from the frame
// before it (or a byte run when that is smaller).
#pragma once

#include "tools/content/core/palette.h"
#include "tools/content/core/util.h"

#include <vector>

namespace content {

struct FlcFrame {
    std::vector<uint8_t> px; // width * height palette indices, top row first
    Palette pal;
};

// Encodes the frames as an FLC of width x height (width even) played at one
// frame every delay_ms milliseconds. No ring frame is written: the file holds
// exactly frames.size() frames.
Bytes flc_encode(int width, int height, int delay_ms, const std::vector<FlcFrame>& frames);

} // namespace content
