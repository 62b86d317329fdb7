// Looks at the showcase landscape through the level viewer from four sides and
// checks the pictures: sky above, green ground below, lava seen from the east,
// water seen from the west. Needs a display (runs under Xvfb).
#include "tools/content/core/build.h"

#include "temp_dir.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kwtest::run;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb; // top row first
};

// Reads an uncompressed 24-bit TGA (rows bottom-up unless the descriptor says otherwise).
bool read_tga(const fs::path& file, Picture& p) {
    std::ifstream f(file, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), {});
    if (d.size() < 18 || d[2] != 2 || d[16] != 24) return false;
    p.w = d[12] | d[13] << 8;
    p.h = d[14] | d[15] << 8;
    size_t off = 18 + d[0];
    if (d.size() < off + static_cast<size_t>(p.w) * p.h * 3) return false;
    bool top_first = d[17] & 0x20;
    p.rgb.resize(static_cast<size_t>(p.w) * p.h * 3);
    for (int y = 0; y < p.h; y++) {
        int src = top_first ? y : p.h - 1 - y;
        for (int x = 0; x < p.w; x++)
            for (int c = 0; c < 3; c++) // stored blue, green, red
                p.rgb[(static_cast<size_t>(y) * p.w + x) * 3 + c] =
                    d[off + (static_cast<size_t>(src) * p.w + x) * 3 + (2 - c)];
    }
    return true;
}

// Fraction of the pixels in rows [y0, y1) that satisfy `f(r, g, b)`.
template <class F> double share(const Picture& p, int y0, int y1, F f) {
    long hit = 0, all = 0;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < p.w; x++) {
            const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.w + x) * 3];
            hit += f(c[0], c[1], c[2]);
            all++;
        }
    return all ? static_cast<double>(hit) / all : 0;
}

bool skyish(int r, int g, int b) {
    return b > 150 && b > r + 25 && b >= g;
}
bool greenish(int r, int g, int b) {
    return g > r + 15 && g > b + 15;
}
bool lavaish(int r, int g, int b) {
    return r > 170 && r > g + 60 && b < 90;
}
bool waterish(int r, int g, int b) {
    return r < 90 && b > 110 && b > g + 40;
}

} // namespace

TEST(ShowcaseView, FourSidesShowSkyGroundLavaAndWater) {
    const std::string view = KWENDO_BINARY_DIR "/bin/kwendo-view";
    if (!fs::exists(view)) GTEST_SKIP() << "kwendo-view is not built";
    if (run(view + " 2>&1").find("--camera") == std::string::npos)
        GTEST_SKIP() << "kwendo-view has no --camera option";
    kwtest::TempDir temp("showcase-view");
    const fs::path dir = temp.path();
    content::BuildSummary s;
    std::string err;
    ASSERT_EQ(content::build_content(dir.string(), s, err), 1) << err;

    struct Side {
        const char* name;
        const char* camera; // x,y,z,angle x,angle y (cell size 20)
    } sides[] = {
        {"south", "1280,70,2000,0.3,0"},    // the meadow and the valley, looking north
        {"east", "2000,70,1560,0.3,-1.57"}, // the lava pit, looking west
        {"west", "500,70,1240,0.3,1.57"},   // the lake, looking east
        {"north", "1280,70,900,0.3,3.14"},  // the barrier and the meadow, looking south
    };
    std::vector<Picture> pics;
    for (const auto& side : sides) {
        std::string out = (dir / (std::string(side.name) + ".tga")).string();
        int rc = 0;
        std::string log =
            run("cd '" + dir.string() + "' && '" + view +
                    "' --flythrough 3 --view-distance 30 --camera " + side.camera +
                    " --snapshot '" + out + "' DATA/SHOWCASE.DEF DATA/SHOWCASE.MAP 2>&1",
                &rc);
        ASSERT_EQ(rc, 0) << side.name << ": " << log;
        Picture p;
        ASSERT_TRUE(read_tga(out, p)) << side.name;
        double sky = share(p, 0, p.h / 5, skyish), ground = share(p, p.h / 2, p.h, greenish);
        std::printf("%s: sky %.2f green %.2f lava %.3f water %.3f\n", side.name, sky, ground,
                    share(p, 0, p.h, lavaish), share(p, 0, p.h, waterish));
        EXPECT_GT(sky, 0.3) << side.name << ": no sky above";
        EXPECT_GT(ground, 0.2) << side.name << ": no green ground below";
        pics.push_back(p);
    }
    EXPECT_GT(share(pics[1], 0, pics[1].h, lavaish), 0.005) << "no lava seen from the east";
    EXPECT_GT(share(pics[2], pics[2].h / 3, pics[2].h, waterish), 0.02)
        << "no water seen from the west";
    EXPECT_LT(share(pics[0], 0, pics[0].h / 3, waterish), 0.01)
        << "the sky must not pass for water";
}
