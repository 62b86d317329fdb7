// Small pictures of the models for the manual: one frame of a model drawn in
// software with its skin, seen from the front left and a little above, on a
// transparent ground.
#pragma once

#include "tools/content/core/palette.h"
#include "tools/content/models/mdl_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct RgbaPicture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // w * h pixels of red, green, blue, alpha; top row first
};

// The frame a picture shows: the first frame named `stand...` (the
// characters' rest pose), else the first frame.
size_t picture_frame(const MdlModel& m);

// Draws frame `frame` of the model, fitted into a size x size square with a
// small margin. Each pixel takes the skin colour at its interpolated texture
// coordinate (the kit bakes the light into those), lit a little by the face's
// direction; edges are smoothed by drawing at four times the resolution. An
// empty picture when the model has no such frame or no skin.
RgbaPicture model_picture(const MdlModel& m, const Palette& pal, int size, size_t frame);

} // namespace content
