// The editor's checks: what would stop the content builder, and what would
// spoil the mission in play although the builder takes it (a key or the
// partner out of the player's reach, objects inside one another, a barrier
// that leaves a way to the partner open).
#pragma once

#include "tools/content/world/map_writer.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace edit {

struct MissionDoc;

struct Problem {
    int line = 0;       // in the mission file; 0 when no line is known
    double x = NAN;     // where on the map, in cells (NAN: nowhere in particular)
    double z = NAN;
    std::string what;
};

// "FILE:LINE: what (x X, z Z)".
std::string problem_text(const std::string& file, const Problem& p);

// The line of each object of the generated map in the mission file, in the
// order the map holds them (objects as listed, each path follower's
// waypoints after it, then every herd's members); empty when the file's
// lists do not account for the map's objects.
std::vector<int> object_lines(const MissionDoc& doc, size_t map_objects);

// The checks of a generated mission that the builder does not make.
// `lines` gives each object's line (may be empty).
std::vector<Problem> check_world(const content::MapData& map,
                                 const std::map<int, content::ObjectType>& types,
                                 const std::vector<int>& lines);

// Every problem of the mission file at `path`, one "FILE:LINE: reason" line
// each: what the content builder refuses (its reader stops at the first
// mistake), or else the checks of the map it generates.
std::vector<std::string> check_mission_file(const std::string& path);

} // namespace edit
