// The levels file of each language: the layout of the briefing screen, the
// credits, and for every mission its name, files, background colour, type,
// briefing lines, picture and music. The missions are the same in every
// language; only the texts differ, and those come with each mission's file.
// Texts are Windows-1252 (accented letters as \x escapes); the file uses CR LF
// line ends, as its reader requires.
#include "tools/content/missions/missions.h"
#include "tools/content/text/game_texts.h"

namespace content {

namespace {

// The credits of one language: each entry is the credit's lines joined by
// '#'; '@' starts a faded line.
struct Credits {
    const char* abbreviation;
    std::vector<const char*> lines;
};

const std::vector<Credits>& credits() {
    static const std::vector<Credits> table = {
        {"ENG",
         {"DESIGN#@THE KWENDO TEAM", "LANDSCAPES#@THE KWENDO TEAM", "MUSIC#@THE KWENDO TEAM",
          "THANKS FOR PLAYING#"}},
        {"FRA",
         {"CONCEPTION#@L'\xC9QUIPE KWENDO", "PAYSAGES#@L'\xC9QUIPE KWENDO",
          "MUSIQUE#@L'\xC9QUIPE KWENDO", "MERCI D'AVOIR JOU\xC9#"}},
        {"DEU",
         {"ENTWURF#@DAS KWENDO-TEAM", "LANDSCHAFTEN#@DAS KWENDO-TEAM", "MUSIK#@DAS KWENDO-TEAM",
          "DANKE F\xDCR DAS SPIELEN#"}},
        {"ESP",
         {"DISE\xD1O#@EL EQUIPO KWENDO", "PAISAJES#@EL EQUIPO KWENDO",
          "M\xDASICA#@EL EQUIPO KWENDO", "\xA1GRACIAS POR JUGAR!#"}},
        {"ITA",
         {"PROGETTO#@LA SQUADRA KWENDO", "PAESAGGI#@LA SQUADRA KWENDO", "MUSICA#@LA SQUADRA KWENDO",
          "GRAZIE PER AVER GIOCATO#"}},
        {"POR",
         {"DESENHO#@A EQUIPA KWENDO", "PAISAGENS#@A EQUIPA KWENDO", "M\xDASICA#@A EQUIPA KWENDO",
          "OBRIGADO POR JOGAR#"}},
    };
    return table;
}

} // namespace

std::vector<MissionBriefing> mission_briefings(const std::vector<Mission>& missions,
                                               const std::string& abbreviation) {
    std::vector<MissionBriefing> out;
    for (const Mission& m : missions) {
        const auto t = m.texts.find(abbreviation);
        if (t != m.texts.end()) out.push_back(MissionBriefing{m.plan.level, t->second.goals});
    }
    return out;
}

std::vector<std::string> mission_names(const std::vector<Mission>& missions,
                                       const std::string& abbreviation) {
    std::vector<std::string> out;
    for (const Mission& m : missions) {
        const auto t = m.texts.find(abbreviation);
        if (t != m.texts.end()) out.push_back(t->second.name);
    }
    return out;
}

std::string levels_file_text(const std::vector<Mission>& missions,
                             const std::string& abbreviation) {
    const Credits* lc = nullptr;
    for (const Credits& c : credits())
        if (abbreviation == c.abbreviation) lc = &c;
    if (lc == nullptr) return {};

    std::string s;
    auto line = [&](const std::string& l) { s += l + "\r\n"; };
    line("// Missions of Kwendo: names, files, briefings, pictures and music.");
    line("DEFAULT_BITMAP gfx\\briefing.pcx");
    line("RADAR_X 272");
    line("RADAR_Y 8");
    // The goal lines go inside the framed panel of the briefing pictures.
    const GoalPanel& panel = goal_panel();
    line("MISSION_GOAL_WIDTH " + std::to_string(panel.line_width));
    line("MISSION_GOAL_HEIGHT " + std::to_string(panel.line_height));
    line("MISSION_GOAL_FIRST_Y " + std::to_string(panel.first_y));
    line("MISSION_GOAL_SEPARATION_Y 1");
    for (const char* credit : lc->lines)
        line(std::string("CREDITS ") + credit);

    for (const Mission& m : missions) {
        const auto t = m.texts.find(abbreviation);
        if (t == m.texts.end()) continue; // the mission reader lets no language be missing
        line("");
        line("LEVEL " + std::to_string(m.plan.level));
        line("NAME " + t->second.name);
        line("AREA_DEF " + m.plan.def_file);
        line("AREA_MAP " + m.plan.map_file);
        line("LEVEL_TYPE " + std::to_string(m.plan.level_type));
        line("SOLID_RED " + std::to_string(m.background[0]));
        line("SOLID_GREEN " + std::to_string(m.background[1]));
        line("SOLID_BLUE " + std::to_string(m.background[2]));
        for (const std::string& goal : t->second.goals)
            line("MESSAGE " + goal);
        line("BITMAP gfx\\brief" + std::to_string(m.plan.level) + ".pcx");
        line("MUSIC " + m.music);
    }
    return s;
}

} // namespace content
