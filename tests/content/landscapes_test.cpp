// The landscapes missions pick by name: the table itself, every landscape's
// files in the built data as its definition files name them, each sky's solid
// colour against the picture the engine reads, every showcase loaded by the
// engine's own readers, the scenery models against the sizes their types
// give the game, and the valley's light against the missions' light.
#include "tools/content/core/build.h"
#include "tools/content/missions/mission_kit.h"
#include "tools/content/missions/missions.h"
#include "tools/content/models/models.h"
#include "tools/content/music/songs.h"
#include "tools/content/world/landscapes.h"
#include "tools/content/world/world.h"

#include "shipped_missions.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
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

// The data tree is built once for the suite.
class LandscapeData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("kwendo_landscapes_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        BuildSummary summary;
        std::string error;
        built_ = build_content(dir_.string(), summary, error) == 1;
        if (!built_) std::fprintf(stderr, "%s\n", error.c_str());
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetUp() override { ASSERT_TRUE(built_); }

    static fs::path file(const std::string& data_name) {
        return fs::path(data_path(dir_.string(), data_name));
    }
    static std::string read(const std::string& data_name) {
        std::ifstream f(file(data_name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Runs the inspector in the data folder.
    static std::string inspect(const std::string& args, int* status) {
        return kwtest::run("cd '" + dir_.string() + "' && '" + kBin + "kwendo-inspect' " + args +
                               " 2>&1",
                           status);
    }
    static bool have_inspector() { return fs::exists(kBin + "kwendo-inspect"); }

    static inline fs::path dir_;
    static inline bool built_ = false;
};

// What a chain of definition files declares: texture name -> file (an
// animation maps to the file of its first frame) and the last sky named.
struct Declared {
    std::map<std::string, std::string> textures;
    std::set<std::string> animations;
    std::string sky;
    int twice = 0; // names declared again
};

void declare(const std::string& def, Declared& d) {
    std::istringstream in(def);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string cmd, name, eq, first;
        words >> cmd >> name >> eq >> first;
        if (cmd == "TEXTURE" || cmd == "ANIMATED_TEXTURE") {
            if (cmd == "ANIMATED_TEXTURE") {
                first = first.substr(0, first.find(','));
                first = d.textures.count(first) ? d.textures[first] : "";
                d.animations.insert(name);
            }
            d.twice += d.textures.count(name) ? 1 : 0;
            d.textures[name] = first;
        }
        if (cmd == "SKY_TEXTURE") d.sky = name;
    }
}

} // namespace

TEST(Landscapes, TableNamesEachLandscapeOnceWithWhatAMissionNeeds) {
    const std::vector<Landscape>& all = landscapes();
    EXPECT_GE(all.size(), 6u);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().name, "valley");
    const auto types = make_object_types();
    std::set<std::string> songs, names;
    for (const SongFile& s : make_songs())
        songs.insert(s.file);
    for (const Landscape& l : all) {
        SCOPED_TRACE(l.name);
        EXPECT_TRUE(names.insert(l.name).second) << "named twice";
        const Landscape* found = landscape_by_name(l.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, &l);
        EXPECT_EQ(l.ground[G_LAVA], "LAVA") << "the game hurts on LAVA cells only";
        EXPECT_TRUE(songs.count(l.music)) << l.music;
        EXPECT_FALSE(l.scenery.empty());
        for (int t : l.scenery) {
            auto it = types.find(t);
            ASSERT_NE(it, types.end()) << "scenery type " << t;
            EXPECT_EQ(it->second.category, 0) << t;
            EXPECT_EQ(it->second.skill[1], 0) << "scenery " << t << " must not act";
            EXPECT_TRUE(t >= 80 && t < 190) << t << " lies in a range the game's rules read";
        }
        // a mission's definition file loads the shared file first, then the landscape's own
        const std::string loads = landscape_loads(l);
        EXPECT_EQ(loads.rfind("LOAD DATA\\BASE.DEF\r\n", 0), 0u) << loads;
        if (l.def_file.empty()) {
            EXPECT_EQ(loads, "LOAD DATA\\BASE.DEF\r\n");
        } else {
            EXPECT_NE(loads.find("LOAD " + l.def_file + "\r\n"), std::string::npos) << loads;
        }
    }
    EXPECT_EQ(landscape_by_name("Desert"), nullptr);
    EXPECT_EQ(landscape_by_name(""), nullptr);
    // each mission's definition file loads its landscape's files
    for (const Mission& m : shipped_missions())
        EXPECT_EQ(mission_def(m.plan).find("// " + m.plan.title + "\r\n" +
                                           landscape_loads(*landscape_by_name(m.plan.landscape))),
                  0u)
            << m.source;
    // at least the desert, the snow, the volcano and the marsh have songs of their own
    std::set<std::string> own;
    for (const Landscape& l : all)
        own.insert(l.music);
    EXPECT_GE(own.size(), 5u);
}

// A mission is lit by its landscape (the valley's light is the light the
// first missions have always had), only its lava glows.
TEST(Landscapes, EachMissionIsLitByItsLandscape) {
    for (const Mission& m : shipped_missions()) {
        SCOPED_TRACE(m.source);
        const MapData mission = mission_map(m.plan);
        MapData relit = mission;
        light_map(*landscape_by_name(m.plan.landscape), relit);
        int compared = 0;
        for (size_t v = 0; v < mission.alt.size(); v++) {
            const float* a = &mission.light[v * 3];
            if (a[0] == 1 && a[1] == 1 && a[2] == 1) continue; // glowing lava
            for (int c = 0; c < 3; c++)
                ASSERT_EQ(a[c], relit.light[v * 3 + c]) << "vertex " << v << " channel " << c;
            compared++;
        }
        // A river of fire may glow over up to a quarter of a mission's ground.
        EXPECT_GT(compared, static_cast<int>(mission.alt.size()) * 3 / 4);
    }
}

TEST_F(LandscapeData, EveryLandscapesFilesAreInTheBuiltData) {
    Declared base;
    declare(read("DATA\\BASE.DEF"), base);
    std::set<std::string> files_of_others;
    for (const Landscape& l : landscapes()) {
        SCOPED_TRACE(l.name);
        Declared d = base;
        if (!l.def_file.empty()) {
            ASSERT_TRUE(fs::is_regular_file(file(l.def_file))) << l.def_file;
            declare(read(l.def_file), d);
        }
        EXPECT_EQ(d.twice, 0) << "a texture name of the landscape is also a shared one";
        EXPECT_EQ(d.sky, l.sky);
        ASSERT_TRUE(d.textures.count(l.sky));
        EXPECT_EQ(d.textures[l.sky], l.sky_file);
        for (const std::string& g : l.ground) {
            ASSERT_TRUE(d.textures.count(g)) << g << " is not declared";
            EXPECT_TRUE(fs::is_regular_file(file(d.textures[g]))) << d.textures[g];
        }
        // no two landscapes write the same picture
        for (const auto& [name, f] : d.textures) {
            if (!base.textures.count(name) && !d.animations.count(name)) {
                EXPECT_TRUE(files_of_others.insert(f).second) << f;
            }
        }
        EXPECT_TRUE(fs::is_regular_file(file(l.music))) << l.music;
        EXPECT_TRUE(fs::is_regular_file(file(l.showcase_def))) << l.showcase_def;
        EXPECT_TRUE(fs::is_regular_file(file(l.showcase_map))) << l.showcase_map;
    }
}

// The solid colour against the sky picture as the engine's reader decodes it
// (with the palette the file carries).
TEST_F(LandscapeData, SolidColourOfEachLandscapeIsTheAverageOfItsSky) {
    if (!have_inspector()) GTEST_SKIP() << "kwendo-inspect is not built";
    for (const Landscape& l : landscapes()) {
        SCOPED_TRACE(l.name);
        const std::string ppm = (dir_ / ("sky_" + l.name + ".ppm")).string();
        int status = -1;
        const std::string out = inspect("pcx '" + l.sky_file + "' '" + ppm + "'", &status);
        ASSERT_EQ(status, 0) << out;
        std::ifstream f(ppm, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        f >> magic >> w >> h >> maxval;
        f.get();
        ASSERT_EQ(magic, "P6");
        std::string rgb(static_cast<size_t>(w) * h * 3, '\0');
        f.read(rgb.data(), static_cast<std::streamsize>(rgb.size()));
        ASSERT_EQ(static_cast<size_t>(f.gcount()), rgb.size());
        double sum[3] = {0, 0, 0};
        for (size_t i = 0; i < rgb.size(); i++)
            sum[i % 3] += static_cast<unsigned char>(rgb[i]);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(l.solid[c], sum[c] / (w * h) * 100 / maxval, 0.51) << "channel " << c;
    }
    // the skies differ: each landscape has a background of its own
    std::set<std::array<int, 3>> colours;
    for (const Landscape& l : landscapes())
        colours.insert(l.solid);
    EXPECT_EQ(colours.size(), landscapes().size());
}

// Each showcase loads in the engine without a report, shows its landscape's
// sky and holds its scenery.
TEST_F(LandscapeData, EngineLoadsEveryShowcaseWithoutReport) {
    if (!have_inspector()) GTEST_SKIP() << "kwendo-inspect is not built";
    for (const Landscape& l : landscapes()) {
        SCOPED_TRACE(l.name);
        int status = -1;
        const std::string def = inspect("def '" + l.showcase_def + "'", &status);
        EXPECT_EQ(status, 0) << def;
        EXPECT_EQ(def.find("report "), std::string::npos) << def;
        // the sky variable holds the slot of the landscape's sky texture
        const size_t at = def.find(" " + l.sky + " ");
        ASSERT_NE(at, std::string::npos) << def;
        const size_t line = def.rfind("texture ", at);
        const int slot = std::atoi(def.c_str() + line + 8);
        EXPECT_NE(def.find("LNDVAR_SKY_TEXTURE_NUMBER " + std::to_string(slot) + "\n"),
                  std::string::npos)
            << def;
        const std::string map = inspect("map '" + l.showcase_map + "'", &status);
        EXPECT_EQ(status, 0) << map;
        EXPECT_EQ(map.find("report "), std::string::npos) << map;
        for (int t : l.scenery)
            EXPECT_NE(map.find("type " + std::to_string(t) + " objects"), std::string::npos) << t;
        EXPECT_NE(map.find("type 1 objects 1"), std::string::npos) << map;
    }
    EXPECT_TRUE(read("error.txt").empty()) << read("error.txt");
}

// The scenery models stand on the ground and are as high as their types
// tell the game (the top the player can climb onto or bumps against), and no
// narrower than the radius the player collides with.
TEST_F(LandscapeData, SceneryModelsFitTheirTypes) {
    if (!have_inspector()) GTEST_SKIP() << "kwendo-inspect is not built";
    std::set<int> scenery;
    for (const Landscape& l : landscapes())
        if (!l.def_file.empty()) scenery.insert(l.scenery.begin(), l.scenery.end());
    const auto types = make_object_types();
    for (int t : scenery) {
        const ObjectType& type = types.at(t);
        SCOPED_TRACE(type.comment);
        int status = -1;
        const std::string out =
            inspect("mdl 'MDL\\" + type.resource + ".MDL' --bbox 0", &status);
        ASSERT_EQ(status, 0) << out;
        float lo[3], hi[3];
        ASSERT_EQ(std::sscanf(out.c_str(), "bbox %f %f %f %f %f %f", &lo[0], &lo[1], &lo[2], &hi[0],
                              &hi[1], &hi[2]),
                  6)
            << out;
        EXPECT_LE(lo[1], 0.5f) << "floats above the ground";
        const float height = hi[1] * type.scale[1];
        if (type.skill[4] > 0) {
            EXPECT_NEAR(height, type.skill[4], type.skill[4] * 0.15f);
        } else {
            EXPECT_LT(height, 25) << "walked through, so no taller than the player";
        }
        const float half_width = std::min(std::min(-lo[0], hi[0]), std::min(-lo[2], hi[2]));
        EXPECT_GE(half_width * type.scale[0], type.skill[2] * 0.6f);
    }
}
