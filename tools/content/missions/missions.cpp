// The files the missions give the game: each mission's definition and map
// file, and the levels file of every language.
#include "tools/content/missions/missions.h"

#include "tools/content/text/texts.h"

namespace content {

// Level 3 gives DATA\DEMO3.DAT; the name depends only on the level number.
std::string attract_demo_file(const Mission& m) {
    return "DATA\\DEMO" + std::to_string(m.plan.level) + ".DAT";
}

std::string briefing_picture_file(const Mission& m) {
    return "GFX\\BRIEF" + std::to_string(m.plan.level) + ".PCX";
}

// Result order: each mission's definition then its map, built and encoded afresh on each call,
// then one levels file for each entry of languages().
std::vector<std::pair<std::string, Bytes>> mission_files(const std::vector<Mission>& missions,
                                                         const std::map<int, ObjectType>& types) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const Mission& m : missions) {
        std::string def = mission_def(m.plan);
        files.emplace_back(m.plan.def_file, Bytes(def.begin(), def.end()));
        files.emplace_back(m.plan.map_file, map_encode(mission_map(m.plan), types));
    }
    for (const LanguageInfo& lang : languages()) {
        std::string text = levels_file_text(missions, lang.abbreviation);
        files.emplace_back(std::string("DATA\\LEVELS.") + lang.abbreviation,
                           Bytes(text.begin(), text.end()));
    }
    return files;
}

} // namespace content
