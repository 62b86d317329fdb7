// Tests of the content builder: its writers against independent readers
// (ImageMagick for PCX, assimp for MDL), the determinism of the whole tree,
// the animation numbering the game relies on, and the showcase landscape.
#include "engine/gen_bitmap.h"
#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_font.h"
#include "tools/content/core/build.h"
#include "tools/content/pictures/font.h"
#include "tools/content/models/mdl_writer.h"
#include "tools/content/models/models.h"
#include "tools/content/core/pcx_writer.h"
#include "tools/content/pictures/textures.h"
#include "tools/content/world/landscapes.h"
#include "tools/content/world/world.h"

#include "temp_dir.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace content;

namespace {

using kwtest::run;

bool have(const char* prog) {
    return run(std::string("command -v ") + prog + " >/dev/null 2>&1 && echo y") == "y\n";
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Decodes a binary PPM (P6, maxval 255) into RGB bytes.
bool read_ppm(const std::string& data, int& w, int& h, std::string& rgb) {
    std::istringstream s(data);
    std::string magic;
    int maxval;
    s >> magic >> w >> h >> maxval;
    if (magic != "P6" || maxval != 255) return false;
    s.get();
    rgb.assign(static_cast<size_t>(w) * h * 3, '\0');
    s.read(rgb.data(), static_cast<std::streamsize>(rgb.size()));
    return static_cast<size_t>(s.gcount()) == rgb.size();
}

// Every test works in its own temporary folder.
class ContentTest : public ::testing::Test {
  protected:
    std::string build_tree(const std::string& name) {
        BuildSummary s;
        std::string err;
        std::string out = (dir_.path() / name).string();
        EXPECT_EQ(build_content(out, s, err), 1) << err;
        return out;
    }
    kwtest::TempDir dir_{"content"};
};

const std::string kBin = KWENDO_BINARY_DIR "/bin/";

bool have_tool(const char* name) {
    return fs::exists(kBin + name);
}

} // namespace

TEST_F(ContentTest, PcxWriterAgreesWithImageMagick) {
    if (!have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    // Odd and even widths (padded lines), values at and above 192 (always
    // written as runs), runs longer than 63 and lines of one repeated value.
    std::vector<Image8> cases;
    for (int w : {1, 2, 3, 63, 64, 65, 130, 301}) {
        Image8 img(w, 5);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < w; x++)
                img.at(x, y) = static_cast<uint8_t>(y == 2   ? 200
                                                    : y == 3 ? (x * 7) & 255
                                                             : (x / 70) * 60 + 190 * (y == 4));
        cases.push_back(img);
    }
    for (const auto& t : make_textures().textures)
        cases.push_back(t.img);
    const Palette& pal = game_palette();
    for (size_t i = 0; i < cases.size(); i++) {
        const Image8& img = cases[i];
        write_file("t.pcx", pcx_encode(img, pal));
        int w = 0, h = 0;
        std::string rgb;
        ASSERT_TRUE(read_ppm(run("convert t.pcx ppm:- 2>/dev/null"), w, h, rgb)) << "case " << i;
        ASSERT_EQ(w, img.w);
        ASSERT_EQ(h, img.h);
        for (int p = 0; p < w * h; p++)
            for (int c = 0; c < 3; c++)
                ASSERT_EQ(static_cast<uint8_t>(rgb[p * 3 + c]), pal[img.px[p] * 3 + c])
                    << "case " << i << " pixel " << p;
    }
}

TEST_F(ContentTest, MdlWriterRefusesMalformedModels) {
    MdlModel m;
    m.skin_w = m.skin_h = 2;
    m.skins.push_back(std::vector<uint8_t>(4, 1));
    m.st.resize(3);
    m.tris.push_back({1, {0, 1, 2}});
    m.frames.push_back({"a", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    EXPECT_FALSE(mdl_encode(m).empty());
    MdlModel bad = m;
    bad.tris[0].v[2] = 3;
    EXPECT_TRUE(mdl_encode(bad).empty());
    bad = m;
    bad.frames[0].verts.pop_back();
    EXPECT_TRUE(mdl_encode(bad).empty());
    bad = m;
    bad.skins[0].pop_back();
    EXPECT_TRUE(mdl_encode(bad).empty());
    bad = m;
    bad.frames.clear();
    EXPECT_TRUE(mdl_encode(bad).empty());
}

// The engine groups frames into animations by the text before the first digit;
// the game numbers animations in that order, so the names must split exactly.
TEST(ContentModels, AnimationsAreNumberedAsTheGameExpects) {
    auto group = [](const MdlModel& m) {
        std::vector<std::string> names;
        std::string prev = "\x01";
        for (const auto& f : m.frames) {
            const std::string& n = f.name;
            size_t i = 0;
            while (i < prev.size() && i < n.size() && prev[i] == n[i] &&
                   !std::isdigit(static_cast<unsigned char>(n[i])))
                i++;
            bool same = i == prev.size() &&
                        (i == n.size() || std::isdigit(static_cast<unsigned char>(n[i])));
            if (!same) {
                size_t d = 0;
                while (d < n.size() && !std::isdigit(static_cast<unsigned char>(n[d])))
                    d++;
                prev = n.substr(0, d);
                names.push_back(prev);
            }
        }
        return names;
    };
    std::map<std::string, size_t> expected = {
        {"BOY", 9},   {"GIRL", 9},   {"WOLF", 6}, {"BOAR", 6}, {"BEAR", 4},
        {"PLANT", 7}, {"CACTUS", 4}, {"BEE", 2},  {"ANT", 1},  {"HEDGEHOG", 1},
    };
    for (const auto& m : make_models()) {
        auto names = group(m.mdl);
        std::set<std::string> distinct(names.begin(), names.end());
        EXPECT_EQ(distinct.size(), names.size()) << m.name << ": a name is used twice";
        auto it = expected.find(m.name);
        if (it != expected.end()) {
            EXPECT_EQ(names.size(), it->second) << m.name;
        }
        for (const auto& f : m.mdl.frames)
            EXPECT_LE(f.name.size(), 15u) << m.name;
    }
    auto boy = group(make_models()[0].mdl);
    const char* order[] = {"walk", "jump", "look",  "hips", "stand",
                           "fall", "lie",  "cheer", "wave"};
    for (size_t i = 0; i < 9; i++)
        EXPECT_EQ(boy[i], order[i]);
}

// Looping animations end on the frame they start with, so the wrap is seamless.
TEST(ContentModels, CharacterLoopsAreClosed) {
    MdlModel boy = make_models()[0].mdl;
    auto frame = [&](const std::string& n) -> const MdlFrame& {
        for (const auto& f : boy.frames)
            if (f.name == n) return f;
        static MdlFrame none;
        ADD_FAILURE() << "no frame " << n;
        return none;
    };
    for (const char* a : {"walk", "look", "hips", "cheer", "wave"}) {
        const auto& f1 = frame(std::string(a) + "1");
        const auto& f9 = frame(std::string(a) + "9");
        ASSERT_EQ(f1.verts.size(), f9.verts.size());
        for (size_t i = 0; i < f1.verts.size(); i++)
            ASSERT_LT(length(f1.verts[i] - f9.verts[i]), 0.01f) << a << " vertex " << i;
    }
}

// The poses a character takes standing still (the two idle poses and the
// rest) keep the arms near the body: a pose with an arm held out shows as a
// frame much wider than the rest frame.
TEST(ContentModels, StandingPosesKeepTheArmsIn) {
    for (const auto& m : make_models()) {
        if (m.name != "BOY" && m.name != "GIRL") continue;
        auto width = [](const MdlFrame& f) {
            float lo = 1e9f, hi = -1e9f;
            for (const Vec3& v : f.verts) {
                lo = std::min(lo, v.x);
                hi = std::max(hi, v.x);
            }
            return hi - lo;
        };
        float rest = 0;
        for (const auto& f : m.mdl.frames)
            if (f.name == "stand1") rest = width(f);
        ASSERT_GT(rest, 0) << m.name;
        for (const auto& f : m.mdl.frames) {
            const bool standing = f.name.rfind("look", 0) == 0 || f.name.rfind("hips", 0) == 0 ||
                                  f.name.rfind("stand", 0) == 0;
            if (standing) {
                EXPECT_LT(width(f), 1.45f * rest) << m.name << " " << f.name;
            }
        }
    }
}

TEST_F(ContentTest, TwoRunsGiveIdenticalTrees) {
    std::string a = build_tree("a"), b = build_tree("b");
    // A second process as well, when the program is built: nothing may depend on
    // addresses, time or the order of unordered containers.
    if (have_tool("kwendo-content")) {
        int rc = 0;
        b = (dir_.path() / "c").string();
        run(kBin + "kwendo-content '" + b + "' >/dev/null 2>&1", &rc);
        ASSERT_EQ(rc, 0);
    }
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(a))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), a).string());
    std::sort(files.begin(), files.end());
    size_t count_b = 0;
    for (const auto& e : fs::recursive_directory_iterator(b))
        count_b += e.is_regular_file();
    EXPECT_EQ(files.size(), count_b);
    EXPECT_GT(files.size(), 60u);
    for (const auto& f : files)
        EXPECT_TRUE(slurp(fs::path(a) / f) == slurp(fs::path(b) / f)) << f;
    for (const char* f :
         {"DATA/BASE.DEF", "DATA/SHOWCASE.DEF", "DATA/SHOWCASE.MAP", "GFX/PALETTE.PCX"})
        EXPECT_TRUE(fs::exists(fs::path(a) / f)) << f;
}

TEST_F(ContentTest, EngineLoadsTheBuiltFont) {
    // The engine starts in the data folder as the game does and reads the font
    // by the name the viewer uses (the file layer matches any letter case).
    fs::current_path(build_tree("a"));
    gen_mem_reset_run();
    lnd_init();
    lnd_engine_font_load("GFX\\font.pcx");
    gen_bitmap bmp{};
    const int loaded = gen_bit_pcx_load(&bmp, "GFX\\FONT.PCX");
    std::vector<std::string> cells(256);
    int defined = 0;
    if (loaded && bmp.depth == 8 && bmp.width == 128 && bmp.height == 128) {
        for (unsigned char c : kFontCharset) {
            const lnd_font_char* e = lnd_engine_font_entry(c);
            defined += e->defined;
            // The cell whose top-left corner the engine draws at (u, v); v = 0 is
            // the first stored row, which the engine shows at the top.
            const int x0 = int(e->u * 128 + 0.5f), y0 = int(e->v * 128 + 0.5f);
            for (int y = y0; y < y0 + 16; y++)
                cells[c].append(reinterpret_cast<const char*>(bmp.pixels) + y * 128 + x0, 16);
        }
    }
    gen_bit_free(&bmp);
    lnd_deinit();
    EXPECT_EQ(slurp("error.txt"), "");
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(defined, 64);

    // Every cell holds its own glyph: none is blank and no two are alike.
    std::set<std::string> distinct;
    for (unsigned char c : kFontCharset) {
        const std::string& cell = cells[c];
        EXPECT_NE(cell.find_first_not_of(cell[0]), std::string::npos) << "blank cell " << c;
        distinct.insert(cell);
    }
    EXPECT_EQ(distinct.size(), 64u);
    EXPECT_NE(cells['A'], cells['B']);

    // Glyphs stand upright: the underscore and the full stop have ink only in
    // the lower half of their cells, the caret and the quote only in the upper.
    const char ground = cells['A'][0];
    auto ink_rows = [&](unsigned char c, int from, int to) {
        int n = 0;
        for (int y = from; y < to; y++)
            for (int x = 0; x < 16; x++)
                n += cells[c][size_t(y) * 16 + x] != ground;
        return n;
    };
    for (unsigned char c : {'_', '.'}) {
        EXPECT_EQ(ink_rows(c, 0, 8), 0) << c;
        EXPECT_GT(ink_rows(c, 8, 16), 0) << c;
    }
    for (unsigned char c : {'^', '"'}) {
        EXPECT_GT(ink_rows(c, 0, 8), 0) << c;
        EXPECT_EQ(ink_rows(c, 8, 16), 0) << c;
    }
}

TEST_F(ContentTest, ArchiveHoldsOnlyTheBuiltFiles) {
    // The game runs in this folder and leaves settings, logs and snapshots in it;
    // rebuilding the data must not pack them.
    std::string a = build_tree("a");
    const std::string clean = slurp(fs::path(a) / "RESOURCE.DAT");
    std::ofstream(fs::path(a) / "error.txt") << "left by a game run\n";
    std::ofstream(fs::path(a) / "DATA" / "NOTES.TXT") << "a modder's notes\n";
    a = build_tree("a");
    EXPECT_FALSE(clean.empty());
    EXPECT_TRUE(slurp(fs::path(a) / "RESOURCE.DAT") == clean);
}

TEST(ContentWorld, DefinitionNumbersNeverUseExponents) {
    EXPECT_EQ(def_number(0.00025), "0.00025");
    EXPECT_EQ(def_number(-1), "-1");
    EXPECT_EQ(def_number(1.5708), "1.5708");
    EXPECT_EQ(def_number(1e-9), "0");
    EXPECT_EQ(def_number(250000), "250000");
}

TEST(ContentWorld, ShowcaseHoldsEveryObjectTypeOnTheGround) {
    auto types = make_object_types();
    MapData m = make_showcase(types);
    EXPECT_GE(m.w, 96);
    EXPECT_EQ(m.w, m.h);
    std::map<int, int> count;
    for (const auto& o : m.objects) {
        count[o.type]++;
        EXPECT_TRUE(types.count(o.type)) << "type " << o.type << " is not defined";
        EXPECT_GT(o.x, m.cell);
        EXPECT_GT(o.z, m.cell);
        EXPECT_LT(o.x, (m.w - 1) * m.cell);
        EXPECT_LT(o.z, (m.h - 1) * m.cell);
    }
    // Every model type stands on the valley's showcase or on the showcase of
    // the landscape it belongs to.
    std::map<int, int> anywhere = count;
    for (const Landscape& l : landscapes())
        if (!l.def_file.empty())
            for (const auto& o : landscape_showcase(l, types).objects)
                anywhere[o.type]++;
    for (const auto& [n, t] : types) {
        if (t.category == 0) {
            EXPECT_GE(anywhere[n], 1) << "type " << n << " is not placed";
        }
    }
    EXPECT_EQ(count[1], 1);
    // the lava pit and the water exist, and every texture number is in the table
    std::set<std::string> used;
    for (int16_t t : m.tex) {
        ASSERT_GE(t, 0);
        ASSERT_LT(static_cast<size_t>(t), m.texnames.size());
        used.insert(m.texnames[t]);
    }
    for (const char* t : {"LAVA", "WATER", "CLIFF", "GRASS1", "GRASS2", "SNOW", "SAND", "PATH"})
        EXPECT_TRUE(used.count(t)) << t;
    // the player stands on walkable ground: no steep slope within a cell of the start
    for (const auto& o : m.objects) {
        if (o.type != 1) continue;
        {
            float h = m.height_at(static_cast<float>(o.x), static_cast<float>(o.z));
            EXPECT_NEAR(o.y, h, 0.01);
            float h2 = m.height_at(static_cast<float>(o.x) + 20, static_cast<float>(o.z));
            EXPECT_LT(std::fabs(h2 - h) / 20, 0.6);
        }
    }
}

// ------------------------------------------------------------------ against the project's tools

TEST_F(ContentTest, InspectorReadsEveryPictureLikeImageMagick) {
    if (!have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    if (!have_tool("kwendo-inspect")) GTEST_SKIP() << "kwendo-inspect is not built";
    if (run(kBin + "kwendo-inspect 2>&1").find("pcx") == std::string::npos)
        GTEST_SKIP() << "no pcx command";
    std::string tree = build_tree("t");
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(tree)) {
        if (e.path().extension() != ".PCX") continue;
        n++;
        std::string f = e.path().string();
        int rc = 0;
        run(kBin + "kwendo-inspect pcx '" + f + "' inspect.ppm >/dev/null 2>&1", &rc);
        ASSERT_EQ(rc, 0) << f;
        int w1, h1, w2, h2;
        std::string a, b;
        ASSERT_TRUE(read_ppm(slurp("inspect.ppm"), w1, h1, a)) << f;
        ASSERT_TRUE(read_ppm(run("convert '" + f + "' ppm:- 2>/dev/null"), w2, h2, b)) << f;
        EXPECT_EQ(w1, w2) << f;
        EXPECT_EQ(h1, h2) << f;
        EXPECT_TRUE(a == b) << f;
    }
    EXPECT_GT(n, 30);
}

TEST_F(ContentTest, AssimpBoundsAgreeWithInspector) {
    if (!have("assimp")) GTEST_SKIP() << "assimp is not installed";
    bool inspect = have_tool("kwendo-inspect") &&
                   run(kBin + "kwendo-inspect 2>&1").find("mdl") != std::string::npos;
    std::string tree = build_tree("t");
    for (const auto& m : make_models()) {
        std::string f = tree + "/MDL/" + m.name + ".MDL";
        int rc = 0;
        std::string info = run("assimp info '" + f + "' 2>/dev/null", &rc);
        ASSERT_EQ(rc, 0) << f;
        float a[6];
        auto mn = info.find("Minimum point"), mx = info.find("Maximum point");
        ASSERT_NE(mn, std::string::npos) << f;
        ASSERT_EQ(std::sscanf(info.c_str() + mn, "Minimum point (%f %f %f)", &a[0], &a[1], &a[2]),
                  3);
        ASSERT_EQ(std::sscanf(info.c_str() + mx, "Maximum point (%f %f %f)", &a[3], &a[4], &a[5]),
                  3);
        // assimp's y is the file's z and its z the file's -y
        float lo[3] = {a[0], -a[5], a[1]}, hi[3] = {a[3], -a[2], a[4]};
        if (inspect) {
            std::string out = run(kBin + "kwendo-inspect mdl '" + f + "' --bbox 0 2>/dev/null");
            float b[6];
            auto p = out.find("bbox");
            ASSERT_NE(p, std::string::npos) << out;
            ASSERT_EQ(std::sscanf(out.c_str() + p, "bbox %f %f %f %f %f %f", &b[0], &b[1], &b[2],
                                  &b[3], &b[4], &b[5]),
                      6);
            for (int k = 0; k < 3; k++) {
                EXPECT_NEAR(lo[k], b[k], 0.001) << m.name << " axis " << k;
                EXPECT_NEAR(hi[k], b[3 + k], 0.001) << m.name << " axis " << k;
            }
        } else {
            // Without the inspector, compare with the model's own frame 0 up to the packing step.
            Vec3 l = m.mdl.frames[0].verts[0], h = l;
            for (const auto& v : m.mdl.frames[0].verts) {
                l = {std::min(l.x, v.x), std::min(l.y, v.y), std::min(l.z, v.z)};
                h = {std::max(h.x, v.x), std::max(h.y, v.y), std::max(h.z, v.z)};
            }
            float el[3] = {l.x, l.y, l.z}, eh[3] = {h.x, h.y, h.z};
            for (int k = 0; k < 3; k++) {
                EXPECT_NEAR(lo[k], el[k], 0.6) << m.name << " axis " << k;
                EXPECT_NEAR(hi[k], eh[k], 0.6) << m.name << " axis " << k;
            }
        }
    }
}

// The definition files load without a single report, and the loaded engine holds
// every texture, model and object type the builder made.
TEST_F(ContentTest, InspectorLoadsTheShowcaseDefinitionCleanly) {
    if (!have_tool("kwendo-inspect") ||
        run(kBin + "kwendo-inspect 2>&1").find("def") == std::string::npos)
        GTEST_SKIP() << "kwendo-inspect def is not built";
    std::string tree = build_tree("t");
    int rc = 0;
    std::string out =
        run("cd '" + tree + "' && " + kBin + "kwendo-inspect def DATA/SHOWCASE.DEF 2>&1", &rc);
    EXPECT_EQ(rc, 0) << out;
    std::string errors = slurp(fs::path(tree) / "error.txt");
    EXPECT_TRUE(errors.empty()) << errors;
    EXPECT_EQ(out.find("report "), std::string::npos) << out;
    TextureSet tex = make_textures();
    for (const auto& t : tex.textures)
        EXPECT_NE(out.find(" " + t.name + " "), std::string::npos) << t.name;
    for (const auto& a : tex.animations)
        EXPECT_NE(out.find("animation"), std::string::npos) << a.name;
    for (const auto& m : make_models())
        EXPECT_NE(out.find(" " + m.name + " "), std::string::npos) << m.name;
    for (const auto& [n, t] : make_object_types())
        EXPECT_NE(out.find("object_type " + std::to_string(n) + " "), std::string::npos) << n;
}

// Every model type stands on the valley's showcase or, for the scenery of
// another landscape, on that landscape's showcase.
TEST_F(ContentTest, InspectorFindsEveryModelTypeOnTheShowcaseMaps) {
    if (!have_tool("kwendo-inspect") ||
        run(kBin + "kwendo-inspect 2>&1").find("map") == std::string::npos)
        GTEST_SKIP() << "kwendo-inspect map is not built";
    std::string tree = build_tree("t");
    int rc = 0;
    std::string out = run(kBin + "kwendo-inspect map '" + tree + "/DATA/SHOWCASE.MAP' 2>&1", &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("texture 9 LAVA"), std::string::npos) << out;
    for (const Landscape& l : landscapes()) {
        if (l.def_file.empty()) continue;
        out += run(kBin + "kwendo-inspect map '" + data_path(tree, l.showcase_map) + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << l.showcase_map;
    }
    for (const auto& [n, t] : make_object_types()) {
        if (t.category != 0) continue;
        EXPECT_NE(out.find("type " + std::to_string(n) + " objects"), std::string::npos) << n;
    }
}
