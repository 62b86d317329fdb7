// The briefing pictures (320 x 240): the default picture, one per early
// mission, and the help page with the game's keys drawn as key caps. Each
// holds the dark goal panel where the mission's lines are written.
#pragma once

#include "tools/content/core/pcx_writer.h"

#include <string>
#include <vector>

namespace content {

struct NamedPicture {
    std::string file; // e.g. GFX\BRIEFING.PCX
    Image8 img;
};

int make_briefing_pictures(std::vector<NamedPicture>& out, std::string& error);

} // namespace content
