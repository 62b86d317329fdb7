// The missions of the content builder: the engine's own readers accept every
// mission file without a report, each mission has what a mission needs, the
// missions together use every object behaviour, the levels files of the
// six languages describe the same missions, and each mission's solid
// background colour matches its sky.
#include "tools/content/core/build.h"
#include "tools/content/missions/missions.h"
#include "tools/content/text/texts.h"
#include "tools/content/world/world.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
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
    for (const MissionPlan& m : mission_plans()) {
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
    for (const MissionPlan& plan : mission_plans()) {
        SCOPED_TRACE(plan.title);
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
    for (const MissionPlan& plan : mission_plans())
        for (const Placement& p : plan.objects)
            all.insert(p.type);
    EXPECT_TRUE(all.count(297) && all.count(298)) << "both kinds of energy";
}

TEST(Missions, LevelsFilesDescribeTheSameMissionsInEveryLanguage) {
    std::vector<std::string> reference; // the language-independent lines of the first file
    for (const LanguageInfo& lang : languages()) {
        SCOPED_TRACE(lang.abbreviation);
        std::string text = levels_file_text(lang.abbreviation);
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
        EXPECT_EQ(named, (std::set<int>{1, 2, 3, 29}));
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
    EXPECT_NE(levels_file_text("FRA").find("\xE9"), std::string::npos);
    EXPECT_EQ(levels_file_text("FRA").find("\xC3\xA9"), std::string::npos);
    EXPECT_TRUE(levels_file_text("XXX").empty());
}

// With the sky switched off the game fills the background with the level's
// solid colour, read as percentages: each mission's colour lies in 0..100 and
// is close to the average colour of the sky picture its definition names.
TEST(Missions, SolidColourOfEachMissionIsTheAverageOfItsSky) {
    const TextureSet tex = make_textures();
    const std::string base = base_def(tex, {}, {});
    std::map<int, std::array<int, 3>> solid;
    {
        std::vector<std::string> lines;
        ASSERT_TRUE(split_crlf(levels_file_text("ENG"), lines));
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
    for (const MissionPlan& plan : mission_plans()) {
        SCOPED_TRACE(plan.title);
        const std::string def = mission_def(plan);
        std::string sky = sky_of(def);
        if (sky.empty() && def.find("LOAD DATA\\BASE.DEF") != std::string::npos) sky = sky_of(base);
        ASSERT_FALSE(sky.empty()) << "no sky texture";
        const TexturePicture* picture = nullptr;
        for (const TexturePicture& t : tex.textures)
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
