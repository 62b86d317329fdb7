// The game's missions and the levels file that lists them in every language.
// Each mission is one text file in tools/content/missions/ (missionNN.toml):
// its landscape, ground, colours, briefing picture, music, objects and texts
// in the six languages. Its key scripts (one that wins it, one that walks into danger,
// and the attract mode's demo) lie beside it in scripts/.
#pragma once

#include "tools/content/missions/mission_kit.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace content {

// What a player reads about one mission in one language (Windows-1252).
struct MissionText {
    std::string name;               // NAME of the levels file, drawn on the briefing
    std::vector<std::string> goals; // MESSAGE lines of the briefing's goal panel
};

// The briefing picture GFX\BRIEF<level>.PCX: a landscape drawn in three
// palette ramps, or the page that shows the game's keys.
struct BriefingScene {
    bool keys_page = false;
    int sky = 0, hills = 0, ground = 0; // palette ramps (core/palette.h)
    unsigned seed = 0;
    int landscape = 0; // index in landscapes(): the same seed draws another ridge elsewhere
};

struct Mission {
    std::string source;                        // the mission file it was read from
    int level_line = 1;                        // where the file gives the level number
    MissionPlan plan;                          // ground and objects
    std::array<int, 3> background = {0, 0, 0}; // SOLID_RED, _GREEN, _BLUE of the levels file
    std::string music;                         // e.g. music\mission1.s3m
    BriefingScene briefing;
    std::map<std::string, MissionText> texts; // by language abbreviation
    // The attract mode plays DATA\DEMO<level>.DAT, recorded by the build from
    // scripts/attract<level>.keys, for at most this many milliseconds (0: no
    // demo of this mission); then it shows `attract_picture`, when one is given.
    int attract_time = 0;
    std::string attract_picture;
    int attract_picture_time = 0;
};

// The longest mission name and goal line, in characters.
constexpr size_t kMissionNameMax = 30;
constexpr size_t kGoalLineMax = 44;

// The reader's early check of a goal line (Windows-1252) by its length in
// characters; when it is too long, `why` tells by how much. What decides is
// the builder's measure of each line in the small font against the goal
// panel (check_goal_lines in text/game_texts.h).
bool goal_line_fits(const std::string& line, std::string& why);

// The folder of the mission files: those shipped with an installed program
// (share/games/kwendo-tools/missions or share/kwendo-tools/missions beside
// its folder), else the source tree's.
std::string default_missions_dir();

// Reads one mission file. `types` are the object types a mission may place
// and `songs` the music files the builder writes. Returns 1, or 0 with
// "FILE:LINE: reason" in `error`.
int read_mission(const std::string& path, const std::map<int, ObjectType>& types,
                 const std::vector<std::string>& songs, Mission& out, std::string& error);

// Reads every *.toml of `dir` (in name order) and returns the missions in
// level order. Also checks what lies between the files: no level and no data
// file used twice, and an attract demo exactly for the missions that have an
// attract script. Returns 1, or 0 with the first mistake in `error`.
int load_missions(const std::string& dir, const std::map<int, ObjectType>& types,
                  const std::vector<std::string>& songs, std::vector<Mission>& out,
                  std::string& error);

// The data name of a mission's attract demo and briefing picture.
std::string attract_demo_file(const Mission& m);
std::string briefing_picture_file(const Mission& m);

// Every file of the missions: definition and map files, and the levels file
// of each language (data path, bytes).
std::vector<std::pair<std::string, Bytes>> mission_files(const std::vector<Mission>& missions,
                                                         const std::map<int, ObjectType>& types);

// The briefing lines of each of `missions` in one language (Windows-1252),
// in their order; empty for an abbreviation the game does not offer.
struct MissionBriefing {
    int level;
    std::vector<std::string> lines;
};
std::vector<MissionBriefing> mission_briefings(const std::vector<Mission>& missions,
                                               const std::string& abbreviation);

// The names of `missions` in one language (Windows-1252), in their order.
std::vector<std::string> mission_names(const std::vector<Mission>& missions,
                                       const std::string& abbreviation);

// Text of data\levels.<abbreviation> (Windows-1252, CR LF), empty for an
// abbreviation the game does not offer.
std::string levels_file_text(const std::vector<Mission>& missions, const std::string& abbreviation);

// A Markdown table of the missions of the campaign (the help level aside):
// number, English name (UTF-8), landscape, free or fixed heading, the types
// that act (start, partner, energy and keys aside) in the order the file
// places them, and the seconds `win_steps` gives for the level's win ("-"
// without).
std::string missions_table(const std::vector<Mission>& missions,
                           const std::map<int, ObjectType>& types,
                           const std::map<int, long>& win_steps);

} // namespace content
