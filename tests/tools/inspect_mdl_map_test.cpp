// kwendo-inspect mdl and map: what they print for files written by the test
// writers, frame bounds that agree with assimp's reading of the same model,
// the OBJ export, and failure on unreadable files.
#include "engine/map_writer.h"
#include "engine/mdl_writer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit code and standard output of one shell command.
struct Ran {
    int status;
    std::string out;
};

// Reads the pipe in 4096-byte chunks until end of file, then turns pclose's wait status into the
// exit code; the status is -1 when popen fails or the command did not exit normally. Only standard
// output is captured, so callers add 2>&1 to see errors.
Ran run(const std::string& command) {
    Ran r{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Adjacent string literals join the build folder macro and the program's path at compile time.
const std::string kInspect = KWENDO_BINARY_DIR "/bin/kwendo-inspect";

class InspectMdlMap : public ::testing::Test {
  protected:
    kwtest::TempDir dir_{"inspect-mdl"};
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(kInspect)) << kInspect; }
    // Binary mode keeps the bytes as given; the size is cast to long for the stream's write.
    static void write(const std::string& name, const std::vector<uint8_t>& data) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), long(data.size()));
    }
};

// Finds the first occurrence of key and reads count numbers after it, skipping whitespace and one
// '(' or ',' before each. For "Minimum point (1, -2, 3)" it yields 1, -2, 3. Unread slots stay 0,
// a missing key gives all zeros, and count may not exceed 6.
std::array<double, 6> numbers_after(const std::string& text, const std::string& key, int count) {
    std::array<double, 6> v{};
    const size_t p = text.find(key);
    if (p == std::string::npos) return v;
    std::istringstream in(text.substr(p + key.size()));
    for (int i = 0; i < count; i++) {
        in >> std::ws;
        if (in.peek() == '(' || in.peek() == ',') in.get();
        in >> v[size_t(i)];
    }
    return v;
}

} // namespace

TEST_F(InspectMdlMap, MdlPrintsHeaderSkinsAndAnimations) {
    write("hero.mdl",
          mdl_write(mdl_sample({"stand", "walk1", "walk2", "walk3", "run1", "run2"}, 2)));
    const Ran r = run(kInspect + " mdl hero.mdl");
    ASSERT_EQ(r.status, 0) << r.out;
    // The animation lines give name, first and last frame: frames named walk1 to walk3, at indices
    // 1 to 3, make one animation called walk.
    for (const char* line :
         {"version 6\n", "scale 0.5 0.25 2\n", "origin -3 1.5 10\n", "skins 2 8x4\n",
          "vertices 4\n", "triangles 3\n", "frames 6\n", "sync_type 1\n", "flags 8\n",
          "size 3.25\n", "skin 1 type 0 8x4\n", "animation 0 stand 0 0\n", "animation 1 walk 1 3\n",
          "animation 2 run 4 5\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

TEST_F(InspectMdlMap, FrameBoundsAgreeWithAssimp) {
    // Two models: the sample and one with other scales, origin and vertices.
    MdlWriterModel second = mdl_sample({"a1", "a2"}, 1);
    second.scale[0] = 1.75f;
    second.scale[1] = 0.125f;
    second.scale[2] = 0.3f;
    second.origin[0] = 12.5f;
    second.origin[1] = -40;
    second.origin[2] = -0.25f;
    // Each axis has a 255 and a 0, so the second model's bounds reach both ends of its scaled
    // range.
    second.frames[0].verts = {{255, 0, 128, 0}, {3, 255, 0, 0}, {77, 19, 250, 0}, {128, 128, 1, 0}};
    const std::vector<MdlWriterModel> models = {mdl_sample({"walk1", "walk2"}), second};
    for (size_t i = 0; i < models.size(); i++) {
        const std::string name = "m" + std::to_string(i) + ".mdl";
        write(name, mdl_write(models[i]));
        // The inspector prints six numbers after "bbox": minimum x, y, z, then maximum x, y, z, as
        // the index pairs below show.
        const Ran ours = run(kInspect + " mdl " + name + " --bbox 0");
        ASSERT_EQ(ours.status, 0) << ours.out;
        const auto b = numbers_after(ours.out, "bbox", 6);
        const Ran theirs = run("assimp info " + name + " 2>&1");
        ASSERT_EQ(theirs.status, 0) << theirs.out;
        const auto lo = numbers_after(theirs.out, "Minimum point", 3);
        const auto hi = numbers_after(theirs.out, "Maximum point", 3);
        // assimp's y is the file's z and its z the file's -y.
        EXPECT_NEAR(lo[0], b[0], 0.001) << name;
        EXPECT_NEAR(hi[0], b[3], 0.001) << name;
        EXPECT_NEAR(lo[1], b[2], 0.001) << name;
        EXPECT_NEAR(hi[1], b[5], 0.001) << name;
        // Because assimp's z is the file's -y, its smallest z is minus the file's largest y, b[4],
        // and its largest z is minus the smallest y, b[1].
        EXPECT_NEAR(lo[2], -b[4], 0.001) << name;
        EXPECT_NEAR(hi[2], -b[1], 0.001) << name;
    }
}

TEST_F(InspectMdlMap, ObjExportHasTheDecodedVerticesAndTriangles) {
    write("m.mdl", mdl_write(mdl_sample({"f1", "f2"})));
    // Exports frame 1 of the model to out.obj.
    const Ran r = run(kInspect + " mdl m.mdl --obj 1 out.obj");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in("out.obj");
    const std::string obj((std::istreambuf_iterator<char>(in)), {});
    // Frame 1's first vertex is (11, 20, 30): 0.5 * 11 - 3, 0.25 * 20 + 1.5, 2 * 30 + 10.
    EXPECT_NE(obj.find("v 2.500000 6.500000 70.000000\n"), std::string::npos) << obj;
    // Face indices are 1-based as OBJ requires; the three faces match the three triangles of the
    // sample.
    EXPECT_NE(obj.find("f 1 2 3\nf 1 3 4\nf 2 4 3\n"), std::string::npos) << obj;
}

TEST_F(InspectMdlMap, UnreadableFilesFail) {
    std::vector<uint8_t> bytes = mdl_write(mdl_sample({"f1"}));
    // Dropping the last byte leaves the model one byte short.
    bytes.pop_back();
    write("short.mdl", bytes);
    // A map file of only three bytes.
    write("short.map", {1, 0, 5});
    const char* commands[] = {" mdl missing.mdl", " mdl short.mdl", " mdl short.mdl --bbox 0",
                              " map missing.map", " map short.map"};
    for (const char* c : commands) {
        const Ran r = run(kInspect + c + " 2>&1");
        EXPECT_NE(r.status, 0) << c;
        // Each failure message must carry the program's name, with standard error merged into the
        // captured output.
        EXPECT_NE(r.out.find("kwendo-inspect"), std::string::npos) << c << r.out;
    }
    // The engine's reports went to standard error, not to a log in this folder.
    EXPECT_FALSE(std::filesystem::exists("error.txt"));
    write("ok.mdl", mdl_write(mdl_sample({"f1"})));
    // The model has one frame, so asking for the bounds of frame 1 must fail.
    EXPECT_NE(run(kInspect + " mdl ok.mdl --bbox 1 2>&1").status, 0);
}

TEST_F(InspectMdlMap, MapPrintsSizeTexturesAndObjectsPerType) {
    MapFile f;
    f.w = 6;
    f.h = 5;
    f.cell_size = 12.5f;
    // Texture slots 0 and 2 are set, with a gap at 1; only the set slots are printed.
    f.textures = {{0, "GRASS"}, {2, "ROCK"}};
    gen_object o{};
    o.type = 7;
    f.objects = {o, o, o};
    o.type = 3;
    f.objects.push_back(o);
    write("level.map", f.bytes());
    const Ran r = run(kInspect + " map level.map");
    ASSERT_EQ(r.status, 0) << r.out;
    // Objects are counted per type and listed by rising type, 3 before 7, though the type 7
    // objects were added first.
    EXPECT_EQ(r.out, "version 1\nsize 6 5\ncell_size 12.5\ntexture 0 GRASS\ntexture 2 ROCK\n"
                     "objects 4\ntype 3 objects 1\ntype 7 objects 3\n");
}
