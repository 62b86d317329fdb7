// The missions of the content builder: the engine's own readers accept every
// mission's files without a report, each mission has what a mission needs and
// its key scripts, the missions together use every object behaviour, the
// levels files of the six languages describe the same missions, each
// mission's solid background colour matches its sky, and a mission file with
// a mistake is refused with its file, line and reason.
#include "tools/content/core/build.h"
#include "tools/content/missions/missions.h"
#include "tools/content/music/songs.h"
#include "tools/content/pictures/briefing.h"
#include "tools/content/pictures/landscape_pictures.h"
#include "tools/content/text/texts.h"
#include "tools/content/world/landscapes.h"
#include "tools/content/world/world.h"

#include "temp_dir.h"
#include "shipped_missions.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace content;

namespace {

const std::string kBin = KWENDO_BINARY_DIR "/bin/";

int movement(const std::map<int, ObjectType>& types, int type) {
    auto it = types.find(type);
    return it == types.end() ? 0 : static_cast<int>(std::fabs(it->second.skill[1]));
}

// Lines of a levels file with the CR LF removed; false when a line does not end in CR LF.
bool split_crlf(const std::string& text, std::vector<std::string>& lines) {
    size_t start = 0;
    while (start < text.size()) {
        size_t cr = text.find("\r\n", start);
        if (cr == std::string::npos) return false;
        std::string l = text.substr(start, cr - start);
        if (l.find('\n') != std::string::npos || l.find('\r') != std::string::npos) return false;
        lines.push_back(l);
        start = cr + 2;
    }
    return true;
}


} // namespace

TEST(Missions, EngineReadsEveryMissionFileWithoutReport) {
    if (!fs::exists(kBin + "kwendo-inspect")) GTEST_SKIP() << "kwendo-inspect is not built";
    fs::path dir = fs::temp_directory_path() / ("kwendo_missions_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    BuildSummary summary;
    std::string error;
    ASSERT_EQ(build_content(dir.string(), summary, error), 1) << error;
    for (const Mission& mission : shipped_missions()) {
        const MissionPlan& m = mission.plan;
        for (const std::string& kind : {std::string("def"), std::string("map")}) {
            const std::string& file = kind == "def" ? m.def_file : m.map_file;
            int status = -1;
            std::string out = kwtest::run("cd '" + dir.string() + "' && '" + kBin +
                                              "kwendo-inspect' " + kind + " '" + file + "' 2>&1",
                                          &status);
            EXPECT_EQ(status, 0) << file << "\n" << out;
            EXPECT_EQ(out.find("report "), std::string::npos) << file << "\n" << out;
            EXPECT_EQ(out.find("exit "), std::string::npos) << file << "\n" << out;
            EXPECT_EQ(out.find("damaged"), std::string::npos) << file << "\n" << out;
            if (kind == "map") {
                EXPECT_NE(out.find("size " + std::to_string(m.size) + " " + std::to_string(m.size)),
                          std::string::npos)
                    << out;
                EXPECT_NE(out.find("LAVA"), std::string::npos) << file << " has no lava";
            }
        }
    }
    fs::remove_all(dir);
}

TEST(Missions, EachMissionHasItsPiecesAndTogetherEveryBehaviour) {
    const auto types = make_object_types();
    std::set<int> behaviours;
    bool fixed_heading = false, busiest = false;
    const std::vector<Mission> all_missions = shipped_missions();
    ASSERT_FALSE(all_missions.empty());
    for (const Mission& mission : all_missions) {
        const MissionPlan& plan = mission.plan;
        SCOPED_TRACE(plan.title);
        // Its key scripts: one that wins it and, for a mission of the menu,
        // one that walks into danger (tests/app_missions plays them).
        const fs::path scripts = fs::path(default_missions_dir()) / "scripts";
        const std::string n = std::to_string(plan.level);
        EXPECT_TRUE(fs::exists(scripts / ("mission" + n + "_win.keys")));
        if (plan.level != 29) {
            EXPECT_TRUE(fs::exists(scripts / ("mission" + n + "_death.keys")));
        }
        MapData map = mission_map(plan);
        std::map<int, int> count;
        for (const MapObject& o : map.objects) {
            count[o.type]++;
            ASSERT_TRUE(types.count(o.type)) << "undefined type " << o.type;
            behaviours.insert(movement(types, o.type));
            // inside the part of the map the player may walk on
            EXPECT_GT(o.x, plan.cell);
            EXPECT_LT(o.x, (plan.size - 1) * plan.cell);
            EXPECT_GT(o.z, plan.cell);
            EXPECT_LT(o.z, (plan.size - 1) * plan.cell);
        }
        EXPECT_EQ(count[1], 1) << "one player start";
        EXPECT_EQ(count[2], 1) << "one partner";
        EXPECT_GE(count[299], 3) << "keys";
        int barriers = 0;
        for (int t = 70; t <= 79; t++)
            barriers += count[t];
        EXPECT_GE(barriers, 1);
        // Every path follower finds a waypoint within 150 of its home.
        for (const MapObject& o : map.objects) {
            if (movement(types, o.type) != 20) continue;
            bool near = false;
            for (const MapObject& w : map.objects)
                if (w.type >= 190 && w.type <= 199 &&
                    std::hypot(w.x - o.x, w.y - o.y, w.z - o.z) < 150)
                    near = true;
            EXPECT_TRUE(near) << "path follower of type " << o.type << " has no waypoint";
        }
        if (plan.level_type != 0) {
            fixed_heading = true;
            behaviours.insert(45); // the game adds the launched objects
            EXPECT_GE(count[264], 1) << "a fixed-heading mission launches objects";
        }
        const int acting = acting_objects(map, plan.level_type, types);
        EXPECT_LE(acting, 120) << "the enemy table has 120 slots";
        busiest = busiest || acting == 120;
        // energy of both kinds somewhere, lava everywhere
        bool lava = false;
        for (const Pool& p : plan.pools)
            lava = lava || p.lava;
        EXPECT_TRUE(lava);
    }
    EXPECT_TRUE(fixed_heading);
    EXPECT_TRUE(busiest) << "one mission fills the enemy table";
    for (int b : {1, 5, 10, 11, 13, 20, 30, 40, 45, 95, 99})
        EXPECT_TRUE(behaviours.count(b)) << "no object of movement type " << b;
    std::set<int> all;
    for (const Mission& mission : all_missions)
        for (const Placement& p : mission.plan.objects)
            all.insert(p.type);
    EXPECT_TRUE(all.count(297) && all.count(298)) << "both kinds of energy";
}

TEST(Missions, LevelsFilesDescribeTheSameMissionsInEveryLanguage) {
    const std::vector<Mission> all = shipped_missions();
    std::set<int> levels;
    for (const Mission& m : all)
        levels.insert(m.plan.level);
    std::vector<std::string> reference; // the language-independent lines of the first file
    for (const LanguageInfo& lang : languages()) {
        SCOPED_TRACE(lang.abbreviation);
        std::string text = levels_file_text(all, lang.abbreviation);
        std::vector<std::string> lines;
        ASSERT_TRUE(split_crlf(text, lines)) << "every line ends in CR LF";
        std::vector<std::string> fixed;
        std::map<int, int> messages;
        int level = -1, credits = 0;
        std::set<int> named;
        for (const std::string& l : lines) {
            ASSERT_LT(l.size(), 9999u);
            for (unsigned char c : l)
                ASSERT_GE(c, 32) << "control byte in: " << l;
            std::istringstream in(l);
            std::string cmd;
            in >> cmd;
            if (cmd == "LEVEL") in >> level;
            if (cmd == "MESSAGE") messages[level]++;
            if (cmd == "NAME") named.insert(level);
            if (cmd == "CREDITS") {
                credits++;
                int parts = 1;
                for (char c : l)
                    parts += c == '#';
                EXPECT_LE(parts, 8) << l;
            }
            if (cmd == "LEVEL" || cmd == "AREA_DEF" || cmd == "AREA_MAP" || cmd == "LEVEL_TYPE" ||
                cmd == "MUSIC" || cmd == "BITMAP" || cmd == "DEFAULT_BITMAP" ||
                cmd.rfind("SOLID_", 0) == 0)
                fixed.push_back(l);
        }
        EXPECT_EQ(named, levels);
        for (auto [lvl, n] : messages) {
            EXPECT_GE(n, 1) << "level " << lvl;
            EXPECT_LE(n, 20) << "level " << lvl;
        }
        EXPECT_GE(credits, 1);
        EXPECT_LE(credits, 20);
        if (reference.empty())
            reference = fixed;
        else
            EXPECT_EQ(fixed, reference);
    }
    // Texts are single-byte: French has its accented letters as Windows-1252 bytes.
    EXPECT_NE(levels_file_text(all, "FRA").find("\xE9"), std::string::npos);
    EXPECT_EQ(levels_file_text(all, "FRA").find("\xC3\xA9"), std::string::npos);
    EXPECT_TRUE(levels_file_text(all, "XXX").empty());
}

namespace {

// A small mission that the reader takes; each case below plants one mistake.
const char* const kGoodMission = R"(level = 5
title = "Test mission"
definition_file = "DATA\\TEST5.DEF"
map_file = "DATA\\TEST5.MAP"
music = "music\\mission1.s3m"

[colours]
fog = [0.5, 0.5, 0.5]
background = [10, 20, 30]

[briefing]
sky = "sky"
hills = "grass"
ground = "earth"
seed = 1

[landscape]
size = 16
seed = 7
hills = [
  { x = 4, z = 4, radius = 2, height = 10 },
]

[placement]
objects = [
  { type = "start", x = 8, z = 12, heading = "north" },
  { type = "key", x = 8, z = 10 },
  { type = "gate", x = 8, z = 7, heading = "north" },
  { type = "partner", x = 8, z = 4, heading = "south" },
  { type = "hedgehog", x = 3, z = 10, waypoint_type = "hedgehog_flag", waypoints = [[3, 9], [5, 9], [5, 11]] },
]

[text.ENG]
name = "Test"
goals = ["Take the key."]
[text.FRA]
name = "Essai"
goals = ["Prends la clé."]
[text.DEU]
name = "Probe"
goals = ["Nimm den Schlüssel."]
[text.ESP]
name = "Prueba"
goals = ["Toma la llave."]
[text.ITA]
name = "Prova"
goals = ["Prendi la chiave."]
[text.POR]
name = "Teste"
goals = ["Apanha a chave."]
)";

// The line number (1-based) of the first line of `text` holding `needle`, 0 if none.
int line_holding(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    std::string l;
    for (int n = 1; std::getline(in, l); n++)
        if (l.find(needle) != std::string::npos) return n;
    return 0;
}

void save_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(MissionFiles, AGoodFileReadsIntoItsMission) {
    kwtest::TempDir dir("mission-good");
    save_file("mission05.toml", kGoodMission);
    std::vector<Mission> out;
    std::string error;
    ASSERT_EQ(load_missions(".", make_object_types(), song_files(), out, error), 1) << error;
    ASSERT_EQ(out.size(), 1u);
    const Mission& m = out[0];
    EXPECT_EQ(m.plan.level, 5);
    EXPECT_EQ(m.plan.size, 16);
    EXPECT_EQ(m.plan.cell, 20); // left at its default
    EXPECT_EQ(m.background, (std::array<int, 3>{10, 20, 30}));
    // The hedgehog's waypoints follow it, as objects of their type.
    ASSERT_EQ(m.plan.objects.size(), 8u);
    EXPECT_EQ(m.plan.objects[4].type, 230);
    EXPECT_EQ(m.plan.objects[5].type, 191);
    EXPECT_EQ(m.plan.objects[7].cx, 5);
    EXPECT_FLOAT_EQ(m.plan.objects[3].heading, 3.14159265f);
    // Texts become Windows-1252.
    EXPECT_EQ(m.texts.at("FRA").goals.at(0), "Prends la cl\xE9.");
    EXPECT_EQ(m.texts.size(), languages().size());
}

// A ridge is a bank of high ground along its segment, high enough to stop
// the player (the game pushes back from slopes steeper than 0.6 rad), and it
// ends at its ends: the ground beyond them and beside it stays low.
TEST(MissionFiles, ARidgeRaisesAWallAlongItsLineOnly) {
    kwtest::TempDir dir("mission-ridge");
    std::string text = kGoodMission;
    text.replace(text.find("hills = ["),
                 9, "rim = 0\nridges = [{ x = [11, 11], z = [8, 3], width = 1, height = 60 }]\nhills = [");
    save_file("mission05.toml", text);
    std::vector<Mission> out;
    std::string error;
    ASSERT_EQ(load_missions(".", make_object_types(), song_files(), out, error), 1) << error;
    const MissionPlan& p = out.at(0).plan;
    ASSERT_EQ(p.ridges.size(), 1u);
    const MapData m = mission_map(p);
    for (int z : {3, 6, 8}) {
        EXPECT_GT(m.altitude(11, z), p.ground + 30) << "on the ridge at z " << z;
        // one cell aside the ground falls by more than 0.6 rad over a cell
        EXPECT_GT(std::atan((m.altitude(11, z) - m.altitude(12, z)) / p.cell), 0.6) << z;
    }
    EXPECT_LT(m.altitude(11, 12), p.ground + 9) << "beyond its end";
    EXPECT_LT(m.altitude(7, 6), p.ground + 9) << "beside it";
}

// Mission files place things by name: every object type has one, and no
// two share it.
TEST(MissionFiles, EveryObjectTypeHasANameOfItsOwn) {
    std::set<std::string> names;
    for (const auto& [n, type] : make_object_types()) {
        EXPECT_FALSE(type.name.empty()) << "type " << n << " (" << type.comment << ")";
        EXPECT_TRUE(names.insert(type.name).second) << "type " << n << ": " << type.name;
    }
}

TEST(MissionFiles, AMistakeNamesTheFileTheLineAndTheReason) {
    const struct Case {
        const char* find; // the lines of the good file that hold this text ...
        const char* with; // ... are replaced by this (empty: they go)
        const char* at;   // the reported line holds this text (after the change)
        const char* reason;
    } cases[] = {
        // objects
        {"type = \"key\"", "  { type = \"wolff\", x = 8, z = 10 },", "wolff",
         "unknown object type \"wolff\""},
        {"type = \"key\"", "  { type = 4000, x = 8, z = 10 },", "4000", "unknown object type 4000"},
        {"type = \"key\"", "  { type = \"key\", x = 8, z = 15.5 },", "15.5",
         "lies off the 16 x 16 map"},
        {"type = \"key\"", "  { type = \"key\", x = 8, z = 10, colour = 3 },", "colour = 3",
         "unknown field \"colour\""},
        {"type = \"start\"", "", "[placement]", "exactly one start"},
        {"type = \"partner\"", "", "[placement]", "exactly one partner"},
        {"type = \"key\"", "", "[placement]", "at least one key"},
        {"type = \"gate\"", "", "[placement]", "needs a barrier"},
        {"objects = [",
         "herds = [{ type = \"wolf\", count = 130, x = [2, 14], z = [2, 6] }]\nobjects = [",
         "[placement]", "134 objects act"},
        {"waypoints = ", "  { type = \"hedgehog\", x = 3, z = 10 },", "\"hedgehog\"",
         "finds no waypoint"},
        {"waypoints = ",
         "  { type = \"hedgehog\", x = 3, z = 10, waypoint_type = \"hedgehog_flag\", "
         "waypoints = [[5, 11], [3, 9], [5, 9]] },",
         "\"hedgehog\"", "would visit its waypoints as [3, 9] [5, 9] [5, 11]"},
        // strokes of the ground brush
        {"[placement]", "edits = [{ brush = \"dig\", x = 4, z = 4, radius = 2, strength = 1 }]\n[placement]",
         "dig", "\"brush\" must be raise, lower, flatten, smooth or paint"},
        {"[placement]", "edits = [{ brush = \"paint\", x = 4, z = 4, radius = 2, kind = \"marble\" }]\n[placement]",
         "marble", "unknown ground kind \"marble\""},
        {"[placement]", "edits = [{ brush = \"flatten\", x = 4, z = 4, radius = 2, strength = 1 }]\n[placement]",
         "flatten", "\"level\" is missing"},
        {"[placement]", "edits = [{ brush = \"raise\", x = 4, z = 40, radius = 2, strength = 1 }]\n[placement]",
         "raise", "lies off the 16 x 16 map"},
        // the mission's fields
        {"level = 5", "level = 30", "level = 30", "\"level\" must be 1 to 29"},
        {"music = ", "music = \"music\\\\mission99.s3m\"", "music =", "no song is called"},
        {"sky = \"sky\"", "sky = \"mauve\"", "mauve", "unknown colour \"mauve\""},
        {"background", "background = [10, 20]", "background", "a list of 3 numbers"},
        {"size = 16", "size = 16\nname = \"deserts\"", "deserts",
         "unknown landscape \"deserts\" (known: valley, desert, snowfield, marsh, volcano, dusk)"},
        {"size = 16", "size = 16\ncover = \"moss\"", "moss", "\"cover\" must be"},
        {"[colours]", "[colours", "[colours", ""},
        {"hills = [", "ridges = [{ x = [2, 6], z = [3, 3], width = 0, height = 9 }]\nhills = [",
         "ridges", "\"width\" must be above 0"},
        // texts
        {"name = \"Essai\"", "", "[text.FRA]", "\"name\" is missing"},
        {"[text.POR]\nname = \"Teste\"\ngoals", "", "[text.ENG]", "no text in [text.POR]"},
        {"[text.POR]", "[text.XYZ]", "[text.XYZ]", "unknown language \"XYZ\""},
        {"name = \"Probe\"", "name = \"Eine viel zu lange Probe mit Namen\"", "viel zu lange",
         "is 34 letters long; the briefing shows at most 30"},
        {"goals = [\"Toma", "goals = [\"Toma la llave y luego corre sin parar hasta la puerta.\"]",
         "corre sin parar", "is 54 letters long; a goal line holds at most 44"},
        {"goals = [\"Prendi", "goals = [\"Prendi la chiave \xE2\x86\x92\"]", "Prendi",
         "outside the game's code page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.find) + " -> " + c.with);
        kwtest::TempDir dir("mission-bad");
        std::string text = kGoodMission;
        const size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos);
        const size_t begin = text.rfind('\n', at) + 1;
        const size_t end = text.find('\n', at + std::strlen(c.find));
        text.replace(begin, end + 1 - begin, *c.with ? std::string(c.with) + "\n" : "");
        save_file("mission05.toml", text);
        std::vector<Mission> out;
        std::string error;
        ASSERT_EQ(load_missions(".", make_object_types(), song_files(), out, error), 0);
        const std::string where =
            "./mission05.toml:" + std::to_string(line_holding(text, c.at)) + ": ";
        EXPECT_EQ(error.rfind(where, 0), 0u) << error << "\nexpected at " << where;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// A mission set in a landscape takes its textures, light, definition file,
// fog, background and song from it, unless the file gives its own colours or
// song; the briefing picture differs from the same seed in another landscape.
TEST(MissionFiles, ALandscapeGivesTheMissionItsLookAndSong) {
    kwtest::TempDir dir("mission-landscape");
    auto read = [](const std::string& text, Mission& m) {
        save_file("mission05.toml", text);
        std::vector<Mission> out;
        std::string error;
        EXPECT_EQ(load_missions(".", make_object_types(), song_files(), out, error), 1) << error;
        if (out.size() == 1) m = out[0];
    };
    auto set_in = [](std::string text, const std::string& lines) {
        text.replace(text.find("[landscape]\n"), 12, "[landscape]\n" + lines + "\n");
        return text;
    };
    // Without [colours] and music, and with only the seed of its briefing.
    std::string bare = kGoodMission;
    bare.erase(bare.find("music = "), bare.find("[briefing]") - bare.find("music = "));
    bare.replace(bare.find("sky = \"sky\""), bare.find("seed = 1") - bare.find("sky = \"sky\""), "");

    Mission valley, desert, sand;
    read(bare, valley);
    read(set_in(bare, "name = \"desert\""), desert);
    read(set_in(bare, "name = \"desert\"\ncover = \"sand\""), sand);
    const Landscape& d = *landscape_by_name("desert");
    EXPECT_EQ(valley.plan.landscape, "valley");
    EXPECT_EQ(desert.plan.landscape, "desert");
    EXPECT_EQ(desert.music, d.music);
    EXPECT_EQ(valley.music, landscape_by_name("valley")->music);
    EXPECT_EQ(desert.background, d.solid);
    EXPECT_EQ(desert.plan.fog, d.fog);

    const MapData map = mission_map(desert.plan);
    EXPECT_EQ(map.texnames, std::vector<std::string>(d.ground.begin(), d.ground.end()));
    MapData relit = map;
    light_map(d, relit);
    EXPECT_EQ(relit.light, map.light) << "no lava in this mission, so all of it is the sun's light";
    // Same ground, other names: the textures index the same kinds.
    EXPECT_EQ(map.tex, mission_map(valley.plan).tex);
    EXPECT_EQ(map.alt, mission_map(valley.plan).alt);
    const std::string def = mission_def(desert.plan);
    EXPECT_NE(def.find(landscape_loads(d)), std::string::npos) << def;
    EXPECT_NE(def.find("LNDVAR_FOG_RED " + def_number(d.fog[0])), std::string::npos) << def;
    EXPECT_EQ(mission_def(valley.plan).find("DESERT"), std::string::npos);
    // The sand cover paints open ground with the landscape's sand.
    const MapData sandy = mission_map(sand.plan);
    const auto count = [](const MapData& m, int kind) {
        return std::count(m.tex.begin(), m.tex.end(), static_cast<int16_t>(kind));
    };
    EXPECT_EQ(count(sandy, G_GRASS1) + count(sandy, G_GRASS2), 0);
    EXPECT_GT(count(sandy, G_SAND), count(map, G_SAND) + count(map, G_GRASS1) / 2);

    // The file's own colours and song win over the landscape's.
    Mission own;
    read(set_in(kGoodMission, "name = \"desert\""), own);
    EXPECT_EQ(own.background, (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(own.music, "music\\mission1.s3m");

    std::vector<NamedPicture> pictures;
    std::string error;
    ASSERT_EQ(make_briefing_pictures({valley, desert}, pictures, error), 1) << error;
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures[1].img.px, pictures[2].img.px);
}

// The README's table of the missions: a row for each mission of the
// campaign (the help level aside) with what acts in it and the time its win
// takes, when known.
TEST(MissionFiles, TableListsEachMissionWithWhatActsAndItsWinTime) {
    kwtest::TempDir dir("mission-table");
    std::string text = kGoodMission;
    text.replace(text.find("[landscape]\n"), 12, "[landscape]\nname = \"marsh\"\n");
    save_file("mission05.toml", text);
    std::string help = kGoodMission;
    help.replace(help.find("level = 5"), 9, "level = 29");
    help.replace(help.find("TEST5.DEF"), 9, "HELP.DEF");
    help.replace(help.find("TEST5.MAP"), 9, "HELP.MAP");
    save_file("mission29.toml", help);
    std::vector<Mission> missions;
    std::string error;
    ASSERT_EQ(load_missions(".", make_object_types(), song_files(), missions, error), 1) << error;
    EXPECT_EQ(missions_table(missions, make_object_types(), {{5, 1234}}),
              "| Mission | Name | Landscape | Level | What acts | Win |\n"
              "|---|---|---|---|---|---|\n"
              "| 5 | Test | marsh | free | hedgehog | 12.3 s |\n");
    missions[0].plan.level_type = 1;
    const std::string fixed = missions_table(missions, make_object_types(), {});
    EXPECT_NE(fixed.find("| 5 | Test | marsh | fixed heading | hedgehog | - |\n"), std::string::npos)
        << fixed;
}

// Strokes of the ground brush change the ground after the features, fading
// to nothing at their edge, before the objects are set on it.
TEST(MissionFiles, GroundEditsReshapeAndPaintTheGround) {
    kwtest::TempDir dir("mission-edits");
    std::string text = kGoodMission;
    text.insert(text.find("[placement]"),
                "edits = [\n"
                "  { brush = \"raise\", x = 8, z = 8, radius = 3, strength = 12 },\n"
                "  { brush = \"flatten\", x = 4, z = 4, radius = 2, strength = 1, level = 3 },\n"
                "  { brush = \"paint\", x = 12, z = 4, radius = 1.5, kind = \"lava\" },\n"
                "]\n\n");
    save_file("mission05.toml", text);
    Mission m;
    std::string error;
    ASSERT_EQ(read_mission("mission05.toml", make_object_types(), song_files(), m, error), 1)
        << error;
    ASSERT_EQ(m.plan.edits.size(), 3u);
    const MapData edited = mission_map(m.plan);
    MissionPlan plain = m.plan;
    plain.edits.clear();
    const MapData base = mission_map(plain);

    EXPECT_FLOAT_EQ(edited.altitude(8, 8) - base.altitude(8, 8), 12);
    const float part = edited.altitude(8, 10) - base.altitude(8, 10);
    EXPECT_GT(part, 0);
    EXPECT_LT(part, 12);
    EXPECT_EQ(edited.altitude(8, 11), base.altitude(8, 11)); // at the radius
    EXPECT_EQ(edited.altitude(4, 4), 3);                      // the hill's top flattened
    const int lava = static_cast<int>(std::find(edited.texnames.begin(), edited.texnames.end(), "LAVA") -
                                      edited.texnames.begin());
    EXPECT_EQ(edited.tex[3 * 16 + 11], lava);
    EXPECT_EQ(edited.tex[5 * 16 + 13], base.tex[5 * 16 + 13]);
    // The key stands on the raised ground.
    const MapObject& key = edited.objects.at(1);
    EXPECT_FLOAT_EQ(static_cast<float>(key.y),
                    edited.height_at(static_cast<float>(key.x), static_cast<float>(key.z)));
    EXPECT_GT(key.y, base.objects.at(1).y);

    // Smoothing pulls the raised top down towards the ground around it.
    plain.edits = {m.plan.edits[0]};
    const MapData raised = mission_map(plain);
    plain.edits.push_back({GroundEdit::smooth, 8, 8, 2, 1, 0, 0});
    const MapData smoothed = mission_map(plain);
    EXPECT_LT(smoothed.altitude(8, 8), raised.altitude(8, 8) - 1);
    EXPECT_GT(smoothed.altitude(8, 8), raised.altitude(8, 10));
}

TEST(MissionFiles, MistakesBetweenFilesNameTheSecondFile) {
    // The same level twice, and an attract demo without its key script.
    kwtest::TempDir dir("mission-twice");
    std::string other = kGoodMission;
    other.replace(other.find("TEST5.DEF"), 9, "OTHER.DEF");
    other.replace(other.find("TEST5.MAP"), 9, "OTHER.MAP");
    save_file("a.toml", kGoodMission);
    save_file("b.toml", other);
    std::vector<Mission> out;
    std::string error;
    EXPECT_EQ(load_missions(".", make_object_types(), song_files(), out, error), 0);
    EXPECT_EQ(error, "./b.toml:1: level 5 is already used by ./a.toml");

    fs::remove("b.toml");
    save_file("a.toml", std::string(kGoodMission) + "[attract]\ndemo_time = 30000\n");
    EXPECT_EQ(load_missions(".", make_object_types(), song_files(), out, error), 0);
    EXPECT_NE(
        error.find("./a.toml:1: the attract demo needs the key script ./scripts/attract5.keys"),
        std::string::npos)
        << error;
    fs::create_directory("scripts");
    save_file("scripts/attract5.keys", "10 up\n");
    EXPECT_EQ(load_missions(".", make_object_types(), song_files(), out, error), 1) << error;
}

// With the sky switched off the game fills the background with the level's
// solid colour, read as percentages: each mission's colour lies in 0..100 and
// is close to the average colour of the sky picture its definition names.
TEST(Missions, SolidColourOfEachMissionIsTheAverageOfItsSky) {
    const TextureSet tex = make_textures();
    const std::string base = base_def(tex, {}, {});
    const std::vector<Mission> all = shipped_missions();
    ASSERT_FALSE(all.empty());
    std::map<int, std::array<int, 3>> solid;
    {
        std::vector<std::string> lines;
        ASSERT_TRUE(split_crlf(levels_file_text(all, "ENG"), lines));
        int level = -1;
        for (const std::string& l : lines) {
            std::istringstream in(l);
            std::string cmd;
            int value = 0;
            in >> cmd >> value;
            if (cmd == "LEVEL") level = value;
            const char* names[3] = {"SOLID_RED", "SOLID_GREEN", "SOLID_BLUE"};
            for (int c = 0; c < 3; c++)
                if (cmd == names[c]) solid[level][c] = value;
        }
    }
    auto sky_of = [](const std::string& def) {
        std::istringstream in(def);
        std::string line;
        std::string sky;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string cmd;
            words >> cmd;
            if (cmd == "SKY_TEXTURE") words >> sky;
        }
        return sky;
    };
    for (const Mission& mission : all) {
        const MissionPlan& plan = mission.plan;
        SCOPED_TRACE(mission.source);
        // The sky is the last one named: the mission's own file, then the
        // landscape's, then the shared one it loads first.
        const Landscape& land = *landscape_by_name(plan.landscape);
        const std::string def = mission_def(plan);
        std::string sky = sky_of(def);
        if (sky.empty()) sky = sky_of(landscape_def(land));
        if (sky.empty() && def.find("LOAD DATA\\BASE.DEF") != std::string::npos) sky = sky_of(base);
        ASSERT_FALSE(sky.empty()) << "no sky texture";
        const TextureSet own = land.def_file.empty() ? TextureSet{} : landscape_pictures(land.name);
        const TexturePicture* picture = nullptr;
        for (const TextureSet* set : {&tex, &own})
            for (const TexturePicture& t : set->textures)
                if (t.name == sky) picture = &t;
        ASSERT_NE(picture, nullptr) << sky;
        double sum[3] = {0, 0, 0};
        for (uint8_t i : picture->img.px)
            for (int c = 0; c < 3; c++)
                sum[c] += game_palette()[i * 3 + c];
        ASSERT_TRUE(solid.count(plan.level)) << "no solid colour for level " << plan.level;
        for (int c = 0; c < 3; c++) {
            const double average = sum[c] / picture->img.px.size() * 100 / 255;
            EXPECT_GE(solid[plan.level][c], 0) << "component " << c;
            EXPECT_LE(solid[plan.level][c], 100) << "component " << c;
            EXPECT_NEAR(solid[plan.level][c], average, 3) << "component " << c;
        }
    }
}
