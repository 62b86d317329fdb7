// `kwendo-edit --check` on whole mission files: a shipped mission with one
// planted fault is reported with the right reason at the right line, and
// every mission file of the source tree passes.
#include "tools/edit/check.h"
#include "tools/edit/commands.h"
#include "tools/edit/mission_doc.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The shipped mission folder in the source tree; the planted-fault test copies mission01 from it,
// and the all-missions test walks every .toml file in it.
const fs::path kMissions = fs::path(KWENDO_SOURCE_DIR) / "tools/content/missions";

// Keeps only the .toml entries and sorts them, because directory_iterator gives no fixed order and
// failures should appear in the same order on every run.
std::vector<fs::path> mission_files() {
    std::vector<fs::path> out;
    for (const fs::directory_entry& e : fs::directory_iterator(kMissions))
        if (e.path().extension() == ".toml") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the 1-based number of the first line that contains needle, or 0 when no line does. For
// example, "a\nkey\n" with needle "key" gives 2, and the caller treats 0 as a failed lookup.
int line_holding(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    std::string l;
    for (int n = 1; std::getline(in, l); n++)
        if (l.find(needle) != std::string::npos) return n;
    return 0;
}

// Reads a numeric key as a double through value_or, giving 0.0 when the key is absent.
double number(const toml::table& t, const char* key) {
    return t[key].value_or(0.0);
}

// A number as the writer gives it.
std::string text_of(const toml::node& n) {
    // Integers are printed with std::to_string, so 3 stays "3", and everything else goes through
    // doc_float, so the needle is spelled the way the written file spells it.
    if (const auto* i = n.as_integer()) return std::to_string(i->get());
    return edit::doc_float(n.value_or(0.0));
}

// The cell of the first object of a type, as "x = X, z = Z" the writer gives.
std::string where(const edit::MissionDoc& d, const char* type) {
    // The object_at result is dereferenced unchecked, so the mission must hold an object of this
    // type; mission01 supplies the key, partner and gate used here.
    const toml::table& o = *edit::object_at(d, edit::find_object(d, type));
    return "x = " + text_of(*o.get("x")) + ", z = " + text_of(*o.get("z"));
}

// Appends a lava pool centred on the given object's x and z to [landscape].pools, creating the
// array the first time. The root must already hold a [landscape] table, because as_table is
// dereferenced.
void add_pool(edit::MissionDoc& d, const toml::table& at, double radius) {
    toml::table& l = *d.root["landscape"].as_table();
    if (!l.contains("pools")) l.insert("pools", toml::array{});
    toml::table p{{"x", number(at, "x")}, {"z", number(at, "z")}, {"radius", radius}, {"fill", "lava"}};
    p.is_inline(true);
    l["pools"].as_array()->push_back(std::move(p));
}

// Uses fatal ASSERTs inside a void helper, so a failure returns only from run: the caller's lambda
// goes on, but the test is already marked failed.
void run(edit::MissionDoc& d, const std::string& command) {
    edit::Command c;
    std::string error;
    ASSERT_EQ(edit::parse_command(command, c, error), 1) << error;
    ASSERT_EQ(edit::apply_command(d, c, error), 1) << command << ": " << error;
}

// name labels the SCOPED_TRACE, plant changes the loaded document, at builds the needle from the
// changed document, and reason must appear in the matching problem.
struct Fault {
    const char* name;
    std::function<void(edit::MissionDoc&)> plant;
    // The reported line holds this text (after the change, computed from the document).
    std::function<std::string(const edit::MissionDoc&)> at;
    const char* reason;
};

// Each fault gets a freshly loaded mission01, so faults never stack up; the result is written,
// checked, and one problem must name the needle's line.
TEST(CheckFile, ReportsAPlantedFaultAtItsLine) {
    const fs::path base = kMissions / "mission01.toml";
    if (!fs::exists(base)) GTEST_SKIP() << base << " is missing";
    const Fault faults[] = {
        {"unknown type (the builder's refusal)",
         [](edit::MissionDoc& d) {
             // object_at hands out a const pointer, so the cast is needed to rewrite the key's
             // type in place to a name the builder refuses.
             toml::table& o = *const_cast<toml::table*>(edit::object_at(d, edit::find_object(d, "key")));
             o.insert_or_assign("type", "wolff");
         },
         [](const edit::MissionDoc&) { return std::string("\"wolff\""); }, "unknown object type \"wolff\""},
        {"key in a lava pool",
         [](edit::MissionDoc& d) { add_pool(d, *edit::object_at(d, edit::find_object(d, "key")), 2.5); },
         [](const edit::MissionDoc& d) { return "type = \"key\", " + where(d, "key"); },
         "cannot reach this key"},
        {"partner ringed by lava",
         [](edit::MissionDoc& d) { add_pool(d, *edit::object_at(d, edit::find_object(d, "partner")), 6); },
         [](const edit::MissionDoc& d) { return "type = \"partner\", " + where(d, "partner"); },
         "cannot reach the partner"},
        {"pine inside the gate",
         [](edit::MissionDoc& d) {
             const toml::table& g = *edit::object_at(d, edit::find_object(d, "gate"));
             // Puts a pine 0.2 east of the gate's centre at the same z, so it stands within the
             // gate.
             run(d, "place pine " + edit::doc_float(number(g, "x") + 0.2) + " " +
                        edit::doc_float(number(g, "z")));
         },
         [](const edit::MissionDoc& d) {
             const toml::table& g = *edit::object_at(d, edit::find_object(d, "gate"));
             // The trailing comma ends the x value, so a longer x that merely starts with the same
             // digits cannot match.
             return "type = \"pine\", x = " + edit::doc_float(number(g, "x") + 0.2) + ",";
         },
         "stands inside the"},
        {"barriers moved off the way",
         [](edit::MissionDoc& d) {
             // Moving an object keeps the object count and order, so index i still names the same
             // object across iterations.
             for (int i = 0; i < edit::object_count(d); i++) {
                 const std::string t = (*edit::object_at(d, i))["type"].value_or(std::string());
                 if (t == "gate" || t == "wall") run(d, "move " + std::to_string(i) + " 3 3");
             }
         },
         [](const edit::MissionDoc&) { return std::string("x = 3, z = 3"); }, "do not close the way"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        kwtest::TempDir dir("check-file");
        edit::MissionDoc d;
        std::string error;
        ASSERT_EQ(edit::doc_load(base.string(), d, error), 1) << error;
        f.plant(d);
        const std::string text = edit::doc_write(d);
        // The file is written to a relative path, so it lands in the current working directory.
        std::ofstream("mission.toml", std::ios::binary) << text;
        const std::vector<std::string> problems = edit::check_mission_file("mission.toml");
        std::string all;
        for (const std::string& p : problems) all += "\n  " + p;
        ASSERT_FALSE(problems.empty());
        // The needle is computed after plant and matched against the same text the checker reads,
        // so moved positions agree.
        const std::string needle = f.at(d);
        const int line = line_holding(text, needle);
        ASSERT_GT(line, 0) << needle;
        bool found = false;
        for (const std::string& p : problems)
            found = found || (p.rfind("mission.toml:" + std::to_string(line) + ": ", 0) == 0 &&
                              p.find(f.reason) != std::string::npos);
        EXPECT_TRUE(found) << "expected \"" << f.reason << "\" at line " << line << ":" << all;
    }
}

// Every reported problem becomes its own non-fatal failure, so one run lists all bad files, and an
// empty folder passes.
TEST(CheckFile, EveryShippedMissionPasses) {
    for (const fs::path& p : mission_files()) {
        for (const std::string& problem : edit::check_mission_file(p.string()))
            ADD_FAILURE() << problem;
    }
}

} // namespace
