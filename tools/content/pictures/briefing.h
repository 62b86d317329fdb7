// The briefing pictures (320 x 240): the default picture and one per mission,
// a landscape or the page with the game's keys drawn as key caps, as the
// mission's file asks. Each holds the dark goal panel where the mission's
// lines are written.
#pragma once

#include "tools/content/core/pcx_writer.h"
#include "tools/content/missions/missions.h"

#include <string>
#include <vector>

namespace content {

struct NamedPicture {
    std::string file; // e.g. GFX\BRIEFING.PCX
    Image8 img;
};

// The default picture GFX\BRIEFING.PCX, then each mission's in mission order.
int make_briefing_pictures(const std::vector<Mission>& missions, std::vector<NamedPicture>& out,
                           std::string& error);

} // namespace content
