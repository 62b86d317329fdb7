// kwendo-view: the timed fly-through over a generated hilly map, with and
// without the coverage culling, and its snapshot.
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each field starts at -1, so a figure that parse() cannot read stays visibly unset and the
// frame-count asserts fail instead of reading garbage.
struct Figures {
    int frames = -1;
    double ms = -1;
    long long tri = -1, tri_culled = -1, obj = -1, obj_culled = -1;
};

class ViewTool : public ::testing::Test {
  protected:
    // The tests are skipped, not failed, when the tool binary is absent or no DISPLAY variable is
    // set for its window.
    void SetUp() override {
        exe_ = fs::path(KWENDO_BINARY_DIR) / "bin" / "kwendo-view";
        if (!fs::exists(exe_)) GTEST_SKIP() << "kwendo-view is not built";
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    }

    // Runs the tool; returns its exit status and fills *out with its output.
    int run(const std::string& args, std::string* out) {
        // Standard error is redirected into the pipe so that error messages also reach *out and
        // appear in failure output.
        const std::string cmd = exe_.string() + " " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        // A failed popen gives -1, which callers comparing against 0 treat as failure.
        if (!p) return -1;
        char buf[512];
        out->clear();
        // fgets reads at most 511 bytes at a time, so longer lines arrive in pieces and are joined
        // back together here.
        while (std::fgets(buf, sizeof buf, p))
            *out += buf;
        // pclose gives the wait status of the shell, which is 0 only when the tool exits with
        // status 0.
        return ::pclose(p);
    }

    static Figures parse(const std::string& text) {
        Figures f;
        // Scanning starts at the first "frames " so that any log lines printed before the summary
        // are skipped.
        const auto pos = text.find("frames ");
        if (pos == std::string::npos) return f;
        // sscanf stops at the first mismatch, so every field after it keeps its -1.
        std::sscanf(text.c_str() + pos,
                    "frames %d ms_per_frame %lf triangles_drawn %lld triangles_culled %lld "
                    "objects_drawn %lld objects_culled %lld",
                    &f.frames, &f.ms, &f.tri, &f.tri_culled, &f.obj, &f.obj_culled);
        return f;
    }

    fs::path exe_;
    kwtest::TempDir dir_{"view"};
};

TEST_F(ViewTool, CullingDrawsFewerTrianglesAndObjects) {
    std::string out;
    // Both runs share the map, view and frame count, so their triangle and object counts can be
    // compared one to one.
    const std::string common = "--hills 64 --view-distance 30 --size 320x240 --flythrough 12";
    ASSERT_EQ(run(common + " --snapshot last.tga", &out), 0) << out;
    const Figures on = parse(out);
    ASSERT_EQ(on.frames, 12) << out;
    // run() clears out before reading, so reusing it drops the first run's text.
    ASSERT_EQ(run(common + " --no-culling", &out), 0) << out;
    const Figures off = parse(out);
    ASSERT_EQ(off.frames, 12) << out;

    EXPECT_GT(on.ms, 0);
    EXPECT_GT(on.tri, 0);
    EXPECT_GT(on.tri_culled, 0);
    // Without culling, nothing may be counted as culled.
    EXPECT_EQ(off.tri_culled, 0);
    EXPECT_EQ(off.obj_culled, 0);
    // Culling only removes hidden triangles: what is drawn plus what is culled
    // stays what is drawn without it.
    EXPECT_LT(on.tri, off.tri);
    EXPECT_EQ(on.tri + on.tri_culled, off.tri);
    EXPECT_LT(on.obj, off.obj);
    EXPECT_EQ(on.obj + on.obj_culled, off.obj);

    // The snapshot, written by the shell's snapshot writer: an uncompressed
    // 24-bit TGA of the window, bottom row first as OpenGL reads it.
    std::ifstream tga("last.tga", std::ios::binary);
    ASSERT_TRUE(tga.good());
    unsigned char h[18];
    tga.read(reinterpret_cast<char*>(h), 18);
    EXPECT_EQ(h[2], 2);
    EXPECT_EQ(h[12] | h[13] << 8, 320);
    EXPECT_EQ(h[14] | h[15] << 8, 240);
    EXPECT_EQ(h[16], 24);
    EXPECT_EQ(h[17], 0);
    // A header of 18 bytes plus 3 bytes per pixel: 18 + 320 × 240 × 3 = 230418 bytes, which leaves
    // no room for padding or trailing data.
    EXPECT_EQ(fs::file_size("last.tga"), 18u + 320u * 240u * 3u);
}

// Appends the raw bytes of a value in host byte order, which is how the map file below is built
// field by field.
void put(std::string& s, const void* p, size_t n) {
    s.append(static_cast<const char*>(p), n);
}
template <class T> void put(std::string& s, T v) {
    put(s, &v, sizeof v);
}

// A small level on disk: an 8 x 8 PCX texture, a definition file and a
// 16 x 16 map file with two sprite objects.
void write_level() {
    std::string pcx(128, '\0');
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    const uint16_t dims[4] = {0, 0, 7, 7};
    std::memcpy(&pcx[4], dims, 8);
    pcx[65] = 1, pcx[66] = 8, pcx[68] = 1;
    for (int y = 0; y < 8; ++y)
        pcx += "\xc8\x01";
    pcx += '\x0c';
    std::string pal(768, '\0');
    pal[3] = '\xff';
    std::ofstream("GROUND.PCX", std::ios::binary) << pcx + pal;

    // Lines end in carriage return and line feed, because the definition reader does not end a
    // line on a line feed alone.
    std::ofstream("LEVEL.DEF", std::ios::binary)
        << "// test level\r\nLNDVAR_MAP_WIDTH 16\r\nLNDVAR_MAP_HEIGHT 16\r\n"
           "LNDVAR_CELL_SIZE 20\r\nTEXTURE GROUND = GROUND.PCX\r\nOBJECT_TYPE 3\r\n"
           "CATEGORY 1\r\nVAR GROUND\r\nSCALE_X 10\r\nSCALE_Y 10\r\n";

    std::string map;
    put<int16_t>(map, 1);
    put<int32_t>(map, 16);
    put<int32_t>(map, 16);
    put<float>(map, 20.0f);
    // Heights cycle through 0, 10 and 20 so that the terrain is not flat.
    for (int i = 0; i < 17 * 17; ++i)
        put<float>(map, 10.0f * (i % 3));
    for (int i = 0; i < 17 * 17 * 3; ++i)
        put<float>(map, 1.0f);
    for (int i = 0; i < 16 * 16; ++i) {
        put<uint8_t>(map, static_cast<uint8_t>(i % 8));
        put<int16_t>(map, 7); // file-local texture number
    }
    put<int16_t>(map, 7);
    put<uint8_t>(map, 6);
    // Seven bytes are written, which is the six letters plus the terminating zero of the literal.
    put(map, "GROUND", 7);
    put<int16_t>(map, -999);
    put<int32_t>(map, 2);
    for (int k = 0; k < 2; ++k) {
        std::string rec(141, '\0');
        // The type written at offset 3 is 3, which matches OBJECT_TYPE 3 in LEVEL.DEF, so both
        // objects use the type defined there.
        rec[0] = 1;
        const int16_t type = 3;
        std::memcpy(&rec[3], &type, 2);
        // The two objects sit 80 apart on x, at 100 and at 180.
        const double pos[3] = {100.0 + 80 * k, 30.0, 160.0};
        std::memcpy(&rec[5], pos, 24);
        map += rec;
    }
    std::ofstream("LEVEL.MAP", std::ios::binary) << map;
}

TEST_F(ViewTool, LoadsDefinitionAndMapFiles) {
    write_level();
    std::string out;
    ASSERT_EQ(run("LEVEL.DEF LEVEL.MAP --size 320x240 --flythrough 6", &out), 0) << out;
    const Figures f = parse(out);
    ASSERT_EQ(f.frames, 6) << out;
    EXPECT_GT(f.tri, 0) << out;
    // Drawn and culled are added because either object may be culled from the fly-through's
    // viewpoints.
    EXPECT_GT(f.obj + f.obj_culled, 0) << out;
    // The check for error.txt also catches problems that the loader writes to a file and that do
    // not change the exit status.
    EXPECT_FALSE(fs::exists("error.txt")) << out;
}

TEST_F(ViewTool, RejectsBadArguments) {
    std::string out;
    EXPECT_NE(run("", &out), 0);
    // "10" has no second dimension; the last two cases give two file names but a non-numeric frame
    // count, or only one file name.
    EXPECT_NE(run("--size 10 a.def a.map", &out), 0);
    EXPECT_NE(run("--flythrough x a.def a.map", &out), 0);
    EXPECT_NE(run("only.def", &out), 0);
    EXPECT_NE(run("missing.def missing.map --flythrough 1", &out), 0) << out;
}

} // namespace
