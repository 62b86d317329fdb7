// The edit commands: a list of edits applied to a mission gives the stored
// expected file, which the content builder still reads; undo and redo walk
// every step back and forth to the exact bytes.
#include "tools/edit/commands.h"
#include "tools/edit/mission_doc.h"

#include "tools/content/missions/missions.h"
#include "tools/content/music/songs.h"
#include "tools/content/world/world.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The folder holding edit_base.toml, edit_commands.txt and edit_expected.toml.
const fs::path kData = fs::path(KWENDO_SOURCE_DIR) / "tests/edit/data";

// Reads the whole file as binary, so line endings are kept byte for byte; a missing file yields an
// empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses one command per line, skipping empty lines and lines starting with '#'. A parse failure
// is non-fatal, so reading continues.
std::vector<edit::Command> commands_of(const fs::path& p) {
    std::vector<edit::Command> out;
    std::istringstream in(read_file(p));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        edit::Command c;
        std::string error;
        EXPECT_EQ(edit::parse_command(line, c, error), 1) << error;
        out.push_back(c);
    }
    return out;
}

// The load check is non-fatal, so a load failure is reported while the caller still gets d.
edit::MissionDoc base_doc() {
    edit::MissionDoc d;
    std::string error;
    EXPECT_EQ(edit::doc_load((kData / "edit_base.toml").string(), d, error), 1) << error;
    return d;
}

TEST(Commands, EditsGiveTheExpectedFileAndUndoRestoresEveryByte) {
    edit::MissionDoc d = base_doc();
    const std::string original = edit::doc_write(d);
    // The base file must already be canonical; otherwise states[0] would not match the file bytes.
    ASSERT_EQ(original, read_file(kData / "edit_base.toml"));
    edit::History h;
    // states[k] is the written document after k commands, so states[0] is the untouched base.
    std::vector<std::string> states{original};
    for (const edit::Command& c : commands_of(kData / "edit_commands.txt")) {
        std::string error;
        ASSERT_EQ(h.apply(d, c, error), 1) << c.name << ": " << error;
        states.push_back(edit::doc_write(d));
    }
    const std::string edited = states.back();
    // Setting KWENDO_UPDATE_EXPECTED rewrites the expected file from this run's output, which
    // makes the next comparison pass by construction.
    if (std::getenv("KWENDO_UPDATE_EXPECTED"))
        std::ofstream(kData / "edit_expected.toml", std::ios::binary) << edited;
    EXPECT_EQ(edited, read_file(kData / "edit_expected.toml"));

    // The builder reads what the editor wrote.
    {
        kwtest::TempDir dir("edit-commands");
        std::ofstream("mission.toml", std::ios::binary) << edited;
        content::Mission m;
        std::string error;
        EXPECT_EQ(content::read_mission("mission.toml", content::make_object_types(),
                                        content::song_files(), m, error),
                  1)
            << error;
        // The builder must find exactly five plan edits in the file the editor wrote.
        EXPECT_EQ(m.plan.edits.size(), 5u);
    }

    // Undo walks back through every state, redo forwards again.
    for (size_t k = states.size() - 1; k > 0; k--) {
        // With three commands, states has four entries, so k runs 3, 2, 1, and each undo must give
        // back states[k-1].
        ASSERT_EQ(h.undo(d), 1);
        ASSERT_EQ(edit::doc_write(d), states[k - 1]) << "after undoing step " << k;
    }
    // At the original state the history is empty, so undo reports 0.
    EXPECT_EQ(h.undo(d), 0);
    for (size_t k = 1; k < states.size(); k++) {
        ASSERT_EQ(h.redo(d), 1);
        ASSERT_EQ(edit::doc_write(d), states[k]) << "after redoing step " << k;
    }
    // After replaying every step, nothing is left to redo.
    EXPECT_EQ(h.redo(d), 0);
}

// Each bad command is either refused by the parser and skipped, or must be refused by apply with
// the document unchanged; none may enter the history.
TEST(Commands, AFailedEditChangesNothingAndANewEditDropsTheRedo) {
    edit::MissionDoc d = base_doc();
    const std::string original = edit::doc_write(d);
    edit::History h;
    std::string error;
    for (const char* bad : {"move 99 1 1", "waypoint 0 5 5", "waypoint-delete 1 0", "raise 5 5 0 3",
                            "stir 5 5 2 1", "set colours.fog [1, ", "set level.x 3"}) {
        edit::Command c;
        // The error text from a refused parse is left in error and reused by the next line.
        if (!edit::parse_command(bad, c, error)) continue; // refused as text already
        EXPECT_EQ(h.apply(d, c, error), 0) << bad;
        EXPECT_EQ(edit::doc_write(d), original) << bad;
    }
    EXPECT_FALSE(h.can_undo());

    edit::Command c;
    ASSERT_EQ(edit::parse_command("place pine 10 10", c, error), 1);
    ASSERT_EQ(h.apply(d, c, error), 1);
    ASSERT_EQ(h.undo(d), 1);
    // An undone step stays available until a new edit is applied.
    EXPECT_TRUE(h.can_redo());
    ASSERT_EQ(edit::parse_command("place oak 11 11", c, error), 1);
    ASSERT_EQ(h.apply(d, c, error), 1);
    // Applying a new edit after an undo drops the undone step from the redo side.
    EXPECT_FALSE(h.can_redo());
}

// The samples of one brush drag are one step of the history.
TEST(Commands, JoinedEditsUndoTogether) {
    edit::MissionDoc d = base_doc();
    const std::string original = edit::doc_write(d);
    edit::History h;
    std::string error;
    edit::Command c;
    ASSERT_EQ(edit::parse_command("raise 20 20 2 1", c, error), 1);
    for (int k = 0; k < 5; k++) {
        // The command is parsed once and only x changes, giving samples at x = 20 to 24.
        c.x = 20 + k;
        // The last argument, k > 0, joins each later sample to the step opened by the first.
        ASSERT_EQ(h.apply(d, c, error, k > 0), 1);
    }
    EXPECT_EQ(h.steps(), 1u);
    ASSERT_EQ(h.undo(d), 1);
    EXPECT_EQ(edit::doc_write(d), original);
}

} // namespace
