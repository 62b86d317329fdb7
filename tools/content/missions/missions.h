// The game's missions (levels 1 to 3 and the help level 29) and the levels
// file that lists them in every language. Each mission is a table of ground
// features and placements in missions.cpp; its key scripts (one that wins it,
// one that walks into danger) lie beside it in scripts/.
#pragma once

#include "tools/content/missions/mission_kit.h"

#include <string>
#include <utility>
#include <vector>

namespace content {

// The four missions in level order.
const std::vector<MissionPlan>& mission_plans();

// Every file of the missions: definition and map files, and the levels file
// of each language (data path, bytes).
std::vector<std::pair<std::string, Bytes>> mission_files(const std::map<int, ObjectType>& types);

// The briefing lines of each mission in one language (Windows-1252), in
// level order; empty for an abbreviation the game does not offer.
struct MissionBriefing {
    int level;
    std::vector<std::string> lines;
};
std::vector<MissionBriefing> mission_briefings(const std::string& abbreviation);

// The missions' names in one language (Windows-1252), in level order.
std::vector<std::string> mission_names(const std::string& abbreviation);

// Text of data\levels.<abbreviation> (Windows-1252, CR LF), empty for an
// abbreviation the game does not offer.
std::string levels_file_text(const std::string& abbreviation);

} // namespace content
