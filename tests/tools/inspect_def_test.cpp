// kwendo-inspect def: lists what a definition file made and the reports.
#include "engine/lnd_test_support.h"

#include "test_command.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

using namespace lndtest;

namespace {

using kwtest::run;

// Builds the inspector's path under the build tree's bin folder; each command below wraps it in
// single quotes, so a path with spaces still reaches the shell as one word.
std::string inspect() {
    return (fs::path(KWENDO_BINARY_DIR) / "bin" / "kwendo-inspect").string();
}

TEST(InspectDef, ListsWhatTheFileMade) {
    ASSERT_TRUE(fs::exists(inspect()));
    TempDir dir;
    // The picture that the TEXTURE line names; its size appears as 4x8 in the expected texture
    // line.
    write_file("tex.pcx", make_plain_pcx(4, 8, 9));
    // Lower-case names and CRLF endings go in; the expected lines show them upper-cased (grass as
    // GRASS, walks as "WALKS"), and the closing BOGUS line must come back as a report rather than
    // stop the reading.
    write_file("level.def", "TEXTURE grass = TEX.PCX\r\n"
                            "ANIMATED_TEXTURE FIRE = GRASS, 0.5\r\n"
                            "OBJECT_TYPE 2\r\nCATEGORY 1\r\nVAR GRASS\r\nSKILL 1 = 3\r\n"
                            "PARAMETERS walks\r\nLNDVAR_VIEW_DISTANCE 12\r\nBOGUS\r\n");
    // In a data folder error.txt is the game's own log: the inspector leaves it alone.
    write_file("error.txt", "the game's log\n");
    int status = -1;
    const std::string out = run("'" + inspect() + "' def level.def", &status);
    EXPECT_EQ(status, 0);
    std::ifstream log("error.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "the game's log\n");
    // Each fragment is searched for anywhere in the output, so the order of lines and any other
    // lines do not matter.
    for (const char* line :
         {"texture 0 GRASS 4x8 alpha 0 zone 0", "texture 1 FIRE 0x0 alpha 0 zone 0",
          "animation 0 FIRE texture 1 zone 0 frames 1\n  frame 0 GRASS 0.5\n",
          "object_type 2 zone 0 category 1 resource 0 scale 1 1 1 rotation_order 0 initial_angle "
          "0 0 0 animation 0 skin 0 color 1 1 1 1 extra 0 skill 0 3 0 0 0 0 0 0 parameters "
          "\"WALKS\"",
          "var 3 LNDVAR_VIEW_DISTANCE 12\n", "report unknown instruction -> BOGUS\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n--- output:\n" << out;
    // Only var 3 was set by the file, so no line for var 4 may appear.
    EXPECT_EQ(out.find("var 4 "), std::string::npos); // unchanged variables are not listed
}

TEST(InspectDef, MissingFileFailsWithAReason) {
    TempDir dir;
    int status = 0;
    // The order of the redirections sends standard error into the pipe and drops standard output,
    // so err holds only the error text.
    const std::string err = run("'" + inspect() + "' def nothing.def 2>&1 >/dev/null", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("nothing.def"), std::string::npos) << err;
}

} // namespace
