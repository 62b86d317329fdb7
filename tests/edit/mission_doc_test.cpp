// The mission document: canonical writing, comments, and the round trip of
// the shipped mission files.
#include "tools/edit/mission_doc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Parses, then writes back; a parse failure is only an EXPECT, so the writer still runs on
// whatever d holds.
std::string canonical(const std::string& text) {
    edit::MissionDoc d;
    std::string error;
    EXPECT_EQ(edit::doc_parse(text, "t.toml", d, error), 1) << error;
    return edit::doc_write(d);
}

TEST(MissionDoc, WritesKeysInMissionOrderAndListsOnePerLine) {
    // Keys out of order, tables inline or not, lists of tables and texts.
    const std::string messy =
        "music = 'm.s3m'\nlevel = 4\n[landscape]\npaths = [{z=[1,2],x=[3,4]}]\nseed=7\n"
        "[colours]\nbackground=[1,2,3]\nfog=[0.5,0.25,1.0]\n[text.FRA]\ngoals=['b']\nname='n'\n"
        "[text.ENG]\nname = \"e\\\\\"\ngoals = [\"a\", \"c\"]\n[zeta]\nb = true\na = 1.5e-7\n";
    // Shows the canonical form: level before music, fog before background, and seed before paths.
    // Inline keys come x before z, each list entry gets its own line with a trailing comma, single
    // quotes become double, ENG comes before FRA, [zeta] keys are alphabetical, and 1.5e-7 is
    // written as 1.5e-07.
    const std::string want =
        "level = 4\nmusic = \"m.s3m\"\n\n[colours]\nfog = [0.5, 0.25, 1.0]\nbackground = [1, 2, 3]\n"
        "\n[landscape]\nseed = 7\npaths = [\n  { x = [3, 4], z = [1, 2] },\n]\n"
        "\n[text.ENG]\nname = \"e\\\\\"\ngoals = [\n  \"a\",\n  \"c\",\n]\n"
        "\n[text.FRA]\nname = \"n\"\ngoals = [\n  \"b\",\n]\n\n[zeta]\na = 1.5e-07\nb = true\n";
    EXPECT_EQ(canonical(messy), want);
    // Writing must be idempotent, so canonical text comes back unchanged.
    EXPECT_EQ(canonical(want), want);
}

// Every key of [landscape], and a ridge's, in the order mission files give them.
TEST(MissionDoc, WritesEveryLandscapeKeyInItsPlace) {
    const std::string messy =
        "[landscape]\nedits = []\npools = []\npaths = []\n"
        "ridges = [{height=80,width=2.5,z=[1,2],x=[3,4]}]\nvalleys = []\nhills = []\n"
        "seed = 1\nrim = 70\nroughness = 6\nground = 10\ncell = 20\nsize = 64\n"
        "cover = \"sand\"\nname = \"desert\"\n";
    // The order is name, cover, size, cell, ground, roughness, rim, seed, then the lists; a ridge
    // entry is ordered x, z, width, height; and empty lists stay on one line as [].
    const std::string want =
        "[landscape]\nname = \"desert\"\ncover = \"sand\"\nsize = 64\ncell = 20\n"
        "ground = 10\nroughness = 6\nrim = 70\nseed = 1\nhills = []\nvalleys = []\n"
        "ridges = [\n  { x = [3, 4], z = [1, 2], width = 2.5, height = 80 },\n]\n"
        "paths = []\npools = []\nedits = []\n";
    EXPECT_EQ(canonical(messy), want);
}

TEST(MissionDoc, KeepsTheHeadAndCommentsAboveKeysAndEntries) {
    // Comments are kept in four places: the head block, above a table header, above a key, and
    // above a list entry.
    const std::string text = "# Mission 9\n#\n# second paragraph\n\nlevel = 9\n\n# the ground\n"
                             "[landscape]\n# a comment on seed\nseed = 1\nhills = [\n"
                             "  # the big one\n  { x = 1, z = 2, radius = 3, height = 4 },\n]\n";
    edit::MissionDoc d;
    std::string error;
    ASSERT_EQ(edit::doc_parse(text, "t.toml", d, error), 1);
    EXPECT_EQ(d.lost_comments, 0);
    EXPECT_EQ(edit::doc_write(d), text);
}

TEST(MissionDoc, CountsCommentsItCannotKeep) {
    edit::MissionDoc d;
    std::string error;
    // Two comments are lost: the trailing "# one" and the closing "# the end". The '#' inside the
    // string "#not" is text, not a comment.
    ASSERT_EQ(edit::doc_parse("level = 1 # one\nx = \"#not\"\n# the end\n", "t", d, error), 1);
    EXPECT_EQ(d.lost_comments, 2);
}

TEST(MissionDoc, ReportsTheLineOfASyntaxError) {
    edit::MissionDoc d;
    std::string error;
    EXPECT_EQ(edit::doc_parse("level = 1\n\nlevel = 2\n", "m.toml", d, error), 0);
    EXPECT_EQ(error.rfind("m.toml:3: ", 0), 0u) << error;
}

TEST(MissionDoc, FloatsReadBackExactly) {
    // Each value must come back bit-exact through stod, including values like 1/3 and 0.1 that
    // need full precision.
    for (double v : {0.1, 0.62, 1.0 / 3, 44.8, -2.0, 1e-7, 123456789.125})
        EXPECT_EQ(std::stod(edit::doc_float(v)), v) << edit::doc_float(v);
    // Integral values keep ".0", so they are read back as floats rather than integers.
    EXPECT_EQ(edit::doc_float(32), "32.0");
}

// Opening and saving a shipped mission without edits leaves it unchanged.
TEST(MissionDoc, ShippedMissionsAreCanonical) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KWENDO_SOURCE_DIR) / "tools/content/missions";
    // Counts the files found, so an empty or missing set is reported as a skip rather than a
    // silent pass.
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".toml") continue;
        files++;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        edit::MissionDoc d;
        std::string error;
        ASSERT_EQ(edit::doc_parse(s.str(), e.path().string(), d, error), 1) << error;
        EXPECT_EQ(d.lost_comments, 0) << e.path();
        // The byte-exact comparison is what lets an unedited open-and-save leave a shipped file
        // unchanged.
        EXPECT_EQ(edit::doc_write(d), s.str()) << e.path() << " is not in the canonical form";
    }
    // The skip comes after the loop, so any failures recorded above still stand.
    if (files == 0) GTEST_SKIP() << "no mission files in " << dir;
}

} // namespace
