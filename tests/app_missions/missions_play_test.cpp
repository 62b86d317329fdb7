// The missions played headless with kwendo-demo in a fresh copy of the built
// data: each win script wins its mission, each danger script dies, from
// mission 3 on a mission takes its time to win and no simple way of walking
// wins it, a recorded demo replays to the same state at every step, the
// player's path and the route autopilot, and bad input is named on standard
// error with a failing status, never a crash.
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

#define SCRIPTS KWENDO_SOURCE_DIR "/tools/content/missions/scripts"

namespace {

const std::string kDemo = KWENDO_BINARY_DIR "/bin/kwendo-demo";
const fs::path kGame = fs::path(KWENDO_BINARY_DIR) / "game";
const fs::path kScripts = fs::path(KWENDO_SOURCE_DIR) / "tools/content/missions/scripts";

struct Ran {
    int status = -1; // exit status; -1 when killed by a signal
    std::string out, err;
};

class MissionsPlay : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("kwendo_missions_play_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        if (!fs::exists(kGame / "DATA")) return;
        fs::create_directories(dir_);
        for (const auto& e : fs::directory_iterator(kGame))
            if (e.path().filename() != "RESOURCE.DAT")
                fs::copy(e.path(), dir_ / e.path().filename(), fs::copy_options::recursive);
        // Folders for runs side by side: each links to the data and keeps
        // the error.txt of its own runs.
        for (int j = 0; j < kJobs; j++) {
            const fs::path w = dir_ / ("worker" + std::to_string(j));
            fs::create_directories(w);
            for (const auto& e : fs::directory_iterator(dir_))
                if (e.path().filename().string().rfind("worker", 0) != 0)
                    fs::create_directory_symlink(e.path(), w / e.path().filename());
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetUp() override {
        if (!fs::exists(kDemo) || !fs::exists(dir_ / "DATA")) GTEST_SKIP() << "no kwendo-demo or game data";
    }
    // Runs kwendo-demo in the data copy with the given arguments.
    static Ran demo(const std::string& args) {
        Ran r;
        const std::string err = (dir_ / "stderr.txt").string();
        int st = 0;
        r.out = kwtest::run("cd '" + dir_.string() + "' && '" + kDemo + "' " + args + " 2>'" + err +
                                "'",
                            &st);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::ifstream f(err);
        r.err.assign(std::istreambuf_iterator<char>(f), {});
        return r;
    }
    // Runs kwendo-demo once for each argument list, kJobs at a time, each job
    // in its worker folder; the results in the order of `runs`.
    static std::vector<Ran> demo_all(const std::vector<std::string>& runs) {
        std::string sh;
        for (int j = 0; j < kJobs; j++) {
            sh += "(cd '" + (dir_ / ("worker" + std::to_string(j))).string() + "'";
            for (size_t i = static_cast<size_t>(j); i < runs.size(); i += kJobs) {
                const std::string n = std::to_string(i);
                sh += "\n '" + kDemo + "' " + runs[i] + " >../out" + n + " 2>../err" + n +
                      "; echo $? >../status" + n;
            }
            sh += "\n) &\n";
        }
        write("all.sh", sh + "wait\n");
        kwtest::run("sh '" + (dir_ / "all.sh").string() + "'");
        std::vector<Ran> out(runs.size());
        for (size_t i = 0; i < runs.size(); i++) {
            const std::string n = std::to_string(i);
            out[i].out = read(dir_ / ("out" + n));
            out[i].err = read(dir_ / ("err" + n));
            const std::string st = read(dir_ / ("status" + n));
            out[i].status = st.empty() ? -1 : std::stoi(st);
        }
        return out;
    }
    static std::string read(const fs::path& file) {
        std::ifstream f(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    static std::string script(const std::string& name) {
        return "'" + (kScripts / name).string() + "'";
    }
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    static std::string last_line(const std::string& out) {
        std::string s = out;
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
    }
    // The first line where two outputs differ, both versions; empty when equal.
    static std::string first_difference(const std::string& a, const std::string& b) {
        std::istringstream sa(a), sb(b);
        std::string la, lb;
        for (int n = 1;; n++) {
            const bool ga = static_cast<bool>(std::getline(sa, la)),
                       gb = static_cast<bool>(std::getline(sb, lb));
            if (!ga && !gb) return "";
            if (ga != gb || la != lb)
                return "line " + std::to_string(n) + ": \"" + (ga ? la : "(end)") + "\" vs \"" +
                       (gb ? lb : "(end)") + "\"";
        }
    }
    static constexpr int kJobs = 2;
    static fs::path dir_;
};
fs::path MissionsPlay::dir_;

// The missions' key scripts: mission<LEVEL>_win.keys wins level LEVEL and
// mission<LEVEL>_death.keys dies in it (the content tests make sure every
// mission file has them), in level order.
struct MissionScript {
    int level;
    std::string file;
    bool wins;
};
std::vector<MissionScript> mission_scripts() {
    std::vector<MissionScript> out;
    const std::regex name("mission([0-9]+)_(win|death)\\.keys");
    for (const auto& e : fs::directory_iterator(kScripts)) {
        std::smatch m;
        const std::string file = e.path().filename().string();
        if (std::regex_match(file, m, name))
            out.push_back({std::stoi(m[1].str()), file, m[2].str() == "win"});
    }
    std::sort(out.begin(), out.end(), [](const MissionScript& a, const MissionScript& b) {
        return a.level != b.level ? a.level < b.level : a.file < b.file;
    });
    return out;
}

TEST_F(MissionsPlay, WinAndDangerScriptsOfEveryMission) {
    const std::vector<MissionScript> scripts = mission_scripts();
    EXPECT_GE(scripts.size(), 7u);
    std::vector<std::string> runs;
    for (const MissionScript& c : scripts)
        for (int gender : {0, 1})
            runs.push_back("run " + std::to_string(c.level) + " " + script(c.file) +
                           " --gender " + std::to_string(gender));
    const std::vector<Ran> ran = demo_all(runs);
    for (size_t i = 0; i < ran.size(); i++) {
        const MissionScript& c = scripts[i / 2];
        const Ran& r = ran[i];
        SCOPED_TRACE(runs[i]);
        // A danger script walks the player to death; a win script takes every key.
        const char* expect = c.wins ? "keys_left 0 won 1 dead 0" : "won 0 dead 1";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string line = last_line(r.out);
        EXPECT_EQ(line.rfind("level " + std::to_string(c.level) + " steps ", 0), 0u) << line;
        EXPECT_NE(line.find(expect), std::string::npos) << line;
        if (!c.wins) {
            EXPECT_NE(line.find("energy 0 "), std::string::npos) << line;
        }
    }
}

// The key lines of a key script (comments left out).
std::string key_lines(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

// Each mission's win script is what the route autopilot writes from the
// mission's route beside it.
TEST_F(MissionsPlay, EachWinScriptIsWhatItsRouteWrites) {
    std::vector<MissionScript> wins;
    for (const MissionScript& m : mission_scripts())
        if (m.wins && m.level != 29) wins.push_back(m);
    ASSERT_GE(wins.size(), 12u);
    std::vector<std::string> runs;
    for (const MissionScript& m : wins) {
        const std::string n = std::to_string(m.level);
        runs.push_back("route " + n + " " + script("mission" + n + ".route") + " ../route" + n +
                       ".keys");
    }
    const std::vector<Ran> ran = demo_all(runs);
    for (size_t i = 0; i < wins.size(); i++) {
        SCOPED_TRACE(runs[i]);
        ASSERT_EQ(ran[i].status, 0) << ran[i].err;
        const std::string written = read(dir_ / ("route" + std::to_string(wins[i].level) + ".keys"));
        const std::string committed = read(kScripts / wins[i].file);
        EXPECT_EQ(first_difference(key_lines(written), key_lines(committed)), "");
    }
}

// The campaign's missions from level 3 on (the help level 29 aside), read
// from the mission files.
std::vector<int> later_missions() {
    std::vector<int> out;
    const std::regex level_line("level *= *([0-9]+)");
    for (const auto& e : fs::directory_iterator(kScripts.parent_path())) {
        if (e.path().extension() != ".toml") continue;
        std::ifstream f(e.path());
        for (std::string line; std::getline(f, line);) {
            std::smatch m;
            if (std::regex_match(line, m, level_line)) {
                const int level = std::stoi(m[1].str());
                if (level >= 3 && level != 29) out.push_back(level);
                break;
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Missions still won too soon or by simply walking off: they are left out of
// the two tests below until they are reworked. Empty it: a mission that
// passes makes the tests fail until it leaves the list.
const std::vector<int> kMissionsStillShort = {};

bool still_short(int level) {
    return std::find(kMissionsStillShort.begin(), kMissionsStillShort.end(), level) !=
           kMissionsStillShort.end();
}

// The number after `name ` in a line of kwendo-demo, -1 when absent.
long field(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + " ");
    return at == std::string::npos ? -1 : std::atol(line.c_str() + at + name.size() + 2);
}

// Mission n (from 3 on) is not won before (20 + 10 n) seconds by its win
// script, for either character: the steps counted to the win.
TEST_F(MissionsPlay, LaterMissionsTakeTheirTimeToWin) {
    std::vector<int> levels;
    std::vector<std::string> runs;
    for (int level : later_missions())
        for (int gender : {0, 1}) {
            levels.push_back(level);
            runs.push_back("run " + std::to_string(level) + " " +
                           script("mission" + std::to_string(level) + "_win.keys") +
                           " --until-over --gender " + std::to_string(gender));
        }
    const std::vector<Ran> ran = demo_all(runs);
    std::vector<std::string> passing;
    for (size_t i = 0; i < ran.size(); i++) {
        SCOPED_TRACE(runs[i]);
        const std::string line = last_line(ran[i].out);
        ASSERT_EQ(ran[i].status, 0) << ran[i].err;
        ASSERT_EQ(field(line, "won"), 1) << line;
        const long least = (20 + 10L * levels[i]) * 100;
        const bool long_enough = field(line, "steps") >= least;
        if (still_short(levels[i])) {
            if (long_enough && i % 2 == 1) passing.push_back(std::to_string(levels[i]));
            continue;
        }
        EXPECT_TRUE(long_enough) << "won in " << field(line, "steps") << " steps, not before "
                                 << least << ": " << line;
    }
    for (const std::string& level : passing)
        ADD_FAILURE() << "mission " << level << " takes its time now: take it off kMissionsStillShort";
}

// Ways of walking that win no mission from level 3 on, within 300 s: ahead
// from the start; a turn to each of the eight directions 45 degrees apart,
// then ahead, walking or hopping (jump pressed on every other step, as a
// held key jumps once); ahead and hopping for 30 s, then a quarter turn
// either way or a half turn and ahead. A walk that has run aground (the
// player within half a cell for 35 s, past the turn) is over.
TEST_F(MissionsPlay, NoSimpleWayOfWalkingWinsALaterMission) {
    constexpr long kSteps = 30000;
    constexpr double kTurnPerStep = 0.015; // radians a step with a side key alone
    auto turn = [&](const char* side, double degrees) {
        const long n = std::lround(degrees * 3.14159265 / 180 / kTurnPerStep);
        return n > 0 ? std::to_string(n) + " " + side + "\n" : std::string();
    };
    auto hop = [](long steps) {
        std::string s;
        for (long i = 0; i + 1 < steps; i += 2)
            s += "1 up+jump\n1 up\n";
        return s;
    };
    std::vector<std::pair<std::string, std::string>> ways; // name, key script
    for (int k = 0; k < 8; k++) {
        const std::string t = turn("right", 45.0 * k);
        const long rest = kSteps - (k == 0 ? 0 : std::stol(t));
        ways.emplace_back("turn " + std::to_string(45 * k) + ", ahead",
                          t + std::to_string(rest) + " up\n");
        ways.emplace_back("turn " + std::to_string(45 * k) + ", hop", t + hop(rest));
    }
    for (const auto& [side, degrees] :
         std::vector<std::pair<const char*, double>>{{"right", 90}, {"left", 90}, {"right", 180}})
        ways.emplace_back(std::string("hop 30 s, turn ") + side + " " + std::to_string(int(degrees)),
                          hop(3000) + turn(side, degrees) + std::to_string(kSteps - 3000) + " up\n");
    for (size_t w = 0; w < ways.size(); w++)
        write("way" + std::to_string(w) + ".keys", ways[w].second);

    const std::vector<int> levels = later_missions();
    std::vector<std::string> runs;
    for (int level : levels)
        for (size_t w = 0; w < ways.size(); w++)
            runs.push_back("run " + std::to_string(level) + " '" +
                           (dir_ / ("way" + std::to_string(w) + ".keys")).string() +
                           "' --until-over --until-still 3500");
    const std::vector<Ran> ran = demo_all(runs);
    for (size_t m = 0; m < levels.size(); m++) {
        std::vector<std::string> winning;
        for (size_t w = 0; w < ways.size(); w++) {
            const Ran& r = ran[m * ways.size() + w];
            ASSERT_EQ(r.status, 0) << runs[m * ways.size() + w] << "\n" << r.err;
            if (field(last_line(r.out), "won") != 0) winning.push_back(ways[w].first);
        }
        if (still_short(levels[m])) {
            if (winning.empty())
                ADD_FAILURE() << "mission " << levels[m]
                              << " is won by no simple walk now: take it off kMissionsStillShort";
            continue;
        }
        for (const std::string& way : winning)
            ADD_FAILURE() << "mission " << levels[m] << " is won by: " << way;
    }
}

// The missions the human model does not yet win as often as the table below
// asks, or whose median win time falls too far below the mission before:
// they are left out of the fairness test until they are reworked. A mission
// that passes makes the test fail until it leaves the list.
const std::vector<int> kMissionsNotYetFair = {};

// The campaign is fair to a person: the human model (kwendo-demo human at
// its defaults) wins each mission in enough of 20 seeds, both characters
// alternating, and its median win time grows from mission to mission (no
// mission more than 10 % below the one before). The seeds are not those the
// missions were designed with (1 to 20).
TEST_F(MissionsPlay, TheHumanModelWinsEachMissionOnSeedsKeptAside) {
    constexpr int kFirstSeed = 1001, kSeeds = 20;
    std::vector<int> levels;
    for (const MissionScript& m : mission_scripts())
        if (m.wins && m.level != 29) levels.push_back(m.level);
    ASSERT_GE(levels.size(), 12u);
    std::vector<std::string> runs;
    for (int level : levels)
        for (int s = 0; s < kSeeds; s++)
            runs.push_back("human " + std::to_string(level) + " --seed " +
                           std::to_string(kFirstSeed + s) + " --gender " + std::to_string(s % 2));
    const std::vector<Ran> ran = demo_all(runs);
    auto listed = [](int level) {
        return std::find(kMissionsNotYetFair.begin(), kMissionsNotYetFair.end(), level) !=
               kMissionsNotYetFair.end();
    };
    double median_before = 0;
    for (size_t m = 0; m < levels.size(); m++) {
        const int level = levels[m];
        std::vector<long> times;
        for (int s = 0; s < kSeeds; s++) {
            const Ran& r = ran[m * kSeeds + static_cast<size_t>(s)];
            ASSERT_EQ(r.status, 0) << runs[m * kSeeds + static_cast<size_t>(s)] << "\n" << r.err;
            const std::string line = last_line(r.out);
            if (field(line, "won") == 1) times.push_back(field(line, "steps"));
        }
        std::sort(times.begin(), times.end());
        const int wins = static_cast<int>(times.size());
        const int least = level <= 4 ? 18 : level <= 8 ? 16 : 14;
        const double median =
            times.empty() ? 0
                          : (times[(times.size() - 1) / 2] + times[times.size() / 2]) / 200.0;
        const bool fair = wins >= least && median >= 0.9 * median_before;
        if (listed(level)) {
            if (fair)
                ADD_FAILURE() << "mission " << level << " is fair now (" << wins << "/" << kSeeds
                              << ", median " << median << " s): take it off kMissionsNotYetFair";
            continue;
        }
        EXPECT_GE(wins, least) << "mission " << level << " won " << wins << " times of " << kSeeds;
        EXPECT_GE(median, 0.9 * median_before)
            << "mission " << level << ": median win " << median << " s after " << median_before
            << " s";
        median_before = median;
    }
}

// The human model draws its own random numbers: a seed plays the same way
// every time, and the model's seed changes the run.
TEST_F(MissionsPlay, TheHumanModelIsRepeatable) {
    const std::vector<Ran> ran = demo_all(
        {"human 1 --seed 7 --where 500", "human 1 --seed 7 --where 500", "human 1 --seed 8"});
    for (const Ran& r : ran)
        ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ran[0].out, ran[1].out);
    EXPECT_NE(last_line(ran[0].out), last_line(ran[2].out));
    // how it ended, then the last line of every run
    EXPECT_NE(ran[0].out.find("\nhuman: won\nlevel 1 steps "), std::string::npos) << ran[0].out;
}

// --where follows the player: the help level's win script walks north from
// the start (cell 16, 25) over the keys, at the game's pace, to the partner.
TEST_F(MissionsPlay, WherePrintsThePlayersPathInCells) {
    Ran r = demo("run 29 " + script("mission29_win.keys") + " --where 100");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    std::vector<std::string> where;
    while (std::getline(in, line))
        if (line.rfind("step ", 0) == 0) where.push_back(line);
    ASSERT_EQ(where.size(), 6u) << r.out; // steps 0, 100 ... 500 of 580
    EXPECT_EQ(where[0].rfind("step 0 x 16.00 z 25.00 y ", 0), 0u) << where[0];
    EXPECT_NE(where[0].find(" heading 0.0 energy 3 keys_left 3 won 0 dead 0"), std::string::npos)
        << where[0];
    const std::regex fields("step ([0-9]+) x ([-0-9.]+) z ([-0-9.]+) y [-0-9.]+ heading [0-9.]+ "
                            "energy [0-9]+ keys_left ([0-9]+) won ([01]) dead ([01])");
    double z_before = 1e9;
    for (size_t i = 0; i < where.size(); i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(where[i], m, fields)) << where[i];
        EXPECT_EQ(std::stol(m[1].str()), static_cast<long>(i) * 100);
        EXPECT_EQ(m[2].str(), "16.00") << "the path runs north";
        const double z = std::stod(m[3].str());
        EXPECT_LE(z, z_before) << where[i];
        // about 7 cells a second until the partner stops the player
        if (i >= 1 && i <= 2) {
            EXPECT_NEAR(z_before - z, 6.95, 0.05) << where[i];
        }
        z_before = z;
    }
    EXPECT_NE(where[2].find("keys_left 0 won 0"), std::string::npos) << where[2];
    EXPECT_NE(where[3].find("keys_left 0 won 1"), std::string::npos) << where[3];
}

// The levels of the mission files whose level type is `type`.
std::vector<int> missions_of_type(int type) {
    std::vector<int> out;
    const std::regex level_line("level *= *([0-9]+)"), type_line("level_type *= *([0-9]+)");
    for (const auto& e : fs::directory_iterator(kScripts.parent_path())) {
        if (e.path().extension() != ".toml") continue;
        std::ifstream f(e.path());
        int level = -1, level_type = 0;
        for (std::string line; std::getline(f, line);) {
            std::smatch m;
            if (std::regex_match(line, m, level_line)) level = std::stoi(m[1].str());
            if (std::regex_match(line, m, type_line)) level_type = std::stoi(m[1].str());
        }
        if (level > 0 && level_type == type) out.push_back(level);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The route autopilot: on the help level a side trip, a turn to face away
// and back to the first key; on each level with a fixed heading a walk to
// where the win script has the player after 1.5 s. The keys it writes, run
// from the start, end in the same state. A goto that cannot arrive and a
// player who dies (a route holding the keys of mission 1's danger script)
// fail with the route's line and where the player is, and write no script.
TEST_F(MissionsPlay, RouteWritesKeysThatRunTheSameWay) {
    std::vector<std::pair<int, std::string>> cases = {
        {29, "# a side trip, then back to the first key\n"
             "goto 13 23\nface 16 30\ngoto 16 21\nuntil_keys 2\nwait 20\n"}};
    for (int level : missions_of_type(1)) {
        const std::string n = std::to_string(level);
        Ran r = demo("run " + n + " " + script("mission" + n + "_win.keys") + " --where 150");
        std::istringstream in(r.out);
        std::string first, second;
        std::getline(in, first);
        std::getline(in, second);
        std::smatch m;
        const std::regex at("step 150 x ([0-9.]+) z ([0-9.]+) .*");
        ASSERT_TRUE(std::regex_match(second, m, at)) << r.out.substr(0, 400);
        cases.emplace_back(level, "goto " + m[1].str() + " " + m[2].str() + "\n");
    }
    EXPECT_GE(cases.size(), 2u) << "a mission with a fixed heading";
    for (const auto& [level, text] : cases) {
        SCOPED_TRACE(text);
        write("r.route", text);
        std::error_code ec;
        fs::remove(dir_ / "r.keys", ec);
        Ran route = demo("route " + std::to_string(level) + " r.route r.keys");
        ASSERT_EQ(route.status, 0) << route.err;
        if (level == 29) {
            EXPECT_NE(last_line(route.out).find(" keys_left 2 won 0 dead 0"), std::string::npos)
                << route.out;
        }
        // one line for each command, where it ended
        EXPECT_EQ(std::count(route.out.begin(), route.out.end(), '\n'),
                  std::count(text.begin(), text.end(), '\n') - (text[0] == '#' ? 1 : 0) + 1)
            << route.out;
        Ran run = demo("run " + std::to_string(level) + " r.keys");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(last_line(run.out), last_line(route.out));
    }

    std::string danger;
    {
        std::ifstream f(kScripts / "mission1_death.keys");
        for (std::string count, keys; f >> count;) {
            if (count[0] == '#') {
                std::getline(f, keys);
                continue;
            }
            f >> keys;
            danger += "hold " + keys + " " + count + "\n";
        }
        danger += "wait 3000\n";
    }
    const struct {
        int level;
        std::string route;
        const char* says;
    } failing[] = {
        {29, "goto 16 21\ntimeout 100\ngoto 1 1\n",
         "line 3 goto: goto did not finish within 100 steps (timeout): step "},
        {1, danger, ": the player dies: step "},
    };
    for (const auto& f : failing) {
        write("bad.route", f.route);
        Ran r = demo("route " + std::to_string(f.level) + " bad.route bad.keys");
        EXPECT_EQ(r.status, 1) << f.route;
        EXPECT_NE(r.err.find(f.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("bad.route: line "), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "bad.keys"));
    }
}

TEST_F(MissionsPlay, EveryLanguageOffersTheSameMissions) {
    // The game's own reader takes each levels file without a report, and the
    // same keys give the same game whatever the language.
    std::string reference;
    for (const char* lang : {"ENG", "FRA", "DEU", "ESP", "ITA", "POR"}) {
        for (const MissionScript& m : mission_scripts()) {
            if (!m.wins) continue;
            const std::string level = std::to_string(m.level);
            Ran r =
                demo("run " + level + " " + script("mission29_win.keys") + " --language " + lang);
            EXPECT_EQ(r.status, 0) << lang << " level " << level << "\n" << r.err;
            if (level == "29") {
                if (reference.empty()) reference = r.out;
                EXPECT_EQ(r.out, reference) << lang;
            }
        }
    }
}

TEST_F(MissionsPlay, RecordedDemoReplaysTheSameStateAtEveryStep) {
    // The busiest mission draws its 40000 random values in about 1500 steps,
    // so the round trips are made on the other two.
    for (const char* s : {"mission2_win.keys", "mission1_death.keys"}) {
        const std::string level(1, s[7]);
        Ran run = demo("run " + level + " " + script(s) + " --trace 1");
        Ran rec = demo("record " + level + " " + script(s) + " rt.dat --trace 1");
        Ran play = demo("play rt.dat --trace 1");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(rec.status, 0) << rec.err;
        ASSERT_EQ(play.status, 0) << play.err;
        EXPECT_EQ(first_difference(rec.out, run.out), "") << "recording changes what the game does";
        EXPECT_EQ(first_difference(play.out, rec.out), "") << s;
        EXPECT_GT(std::count(play.out.begin(), play.out.end(), '\n'), 800);
    }
}

TEST_F(MissionsPlay, ADemoPlaysTheSameWhateverThePreviousDemoLeft) {
    // The attract mode plays its demos after each other and may end one by
    // its time before its last step: what the level before left (the camera,
    // the drift of the sky) must not change the next demo.
    std::vector<std::string> demos;
    for (const auto& e : fs::directory_iterator(dir_ / "DATA")) {
        const std::string name = e.path().filename().string();
        if (std::regex_match(name, std::regex("(DEMO[0-9]+|CREDITS)\\.DAT", std::regex::icase)))
            demos.push_back("DATA\\" + name);
    }
    std::sort(demos.begin(), demos.end());
    ASSERT_GE(demos.size(), 2u);
    for (size_t i = 0; i < demos.size(); ++i) {
        const std::string& demo_file = demos[i];
        const std::string& before = demos[(i + demos.size() - 1) % demos.size()];
        Ran alone = demo("play '" + demo_file + "'");
        ASSERT_EQ(alone.status, 0) << alone.err;
        for (const char* steps : {"150", "20000"}) {
            Ran after = demo("play '" + demo_file + "' --after '" + before + ":" + steps + "'");
            ASSERT_EQ(after.status, 0) << after.err;
            EXPECT_EQ(last_line(after.out), last_line(alone.out))
                << demo_file << " after " << steps << " steps of " << before;
        }
    }
}

TEST_F(MissionsPlay, BadInputIsNamedAndFails) {
    write("short.keys", "10 up\n");
    write("bad_keys.keys", "10 up+sideways\n");
    write("bad_count.keys", "ten up\n");
    write("huge.keys", "99999999999999999999 up\n");
    write("long_demo.keys", "30000 up\n");
    write("bad_route.route", "goto 32 50\nfly 3\n");
    write("bad_goto.route", "goto 32\n");
    write("bad_cycle.route", "until_cycle 0 5\n");
    ASSERT_EQ(demo("record 1 short.keys good.dat").status, 0);
    std::ifstream in(dir_ / "good.dat", std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(good.size(), 12u);
    write("cut.dat", good.substr(0, good.size() - 1));
    write("header.dat", good.substr(0, 7));
    std::string undefined = good;
    undefined[0] = 17; // level 17 has no record
    write("undefined.dat", undefined);
    std::string huge = good;
    huge[5] = '\x7F'; // key count far past the table
    write("huge.dat", huge);
    // A levels file whose level 1 names no map.
    write("DATA/LEVELS.BAD", "DEFAULT_BITMAP x.pcx\r\nLEVEL 1\r\nAREA_DEF DATA\\MISSION1.DEF\r\n");
    write("DATA/LEVELS.LNG", std::string(12000, 'A'));

    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"run 17 short.keys", "level 17 is not defined"},
        {"run 40 short.keys", "LEVEL must be a level number"},
        {"run one short.keys", "LEVEL must be a level number"},
        {"run 1 absent.keys", "cannot open absent.keys"},
        {"run 1 bad_keys.keys", "unknown key \"sideways\""},
        {"run 1 bad_count.keys", "line 1"},
        {"run 1 huge.keys", "line 1"},
        {"record 1 long_demo.keys x.dat", "at most 20000 steps"},
        // the busiest mission uses up the 40000 recorded random values
        {"record 3 '" SCRIPTS "/mission3_death.keys' x.dat", "Too many rand steps... ("},
        {"play absent.dat", "cant open file absent.dat"},
        {"play cut.dat", "damaged demo file"},
        {"play header.dat", "damaged demo file"},
        {"play huge.dat", "damaged demo file"},
        {"play undefined.dat", "level 17 has not been defined"},
        {"run 1 short.keys --language NONE", "cant open file"},
        {"run 1 short.keys --language BAD", "cannot load level 1"},
        {"run 1 short.keys --language LNG", "Line is too long"},
        {"run 1 short.keys --gender 2", "--gender takes 0 or 1"},
        {"play good.dat --trace 0", "--trace takes"},
        {"run 1 short.keys --where -5", "--where takes"},
        {"route 1 bad_route.route out.keys", "line 2: unknown command \"fly\""},
        {"route 1 bad_goto.route out.keys", "line 1: expected \"goto X Z [RADIUS] [jump] [key]\""},
        {"route 1 bad_cycle.route out.keys", "line 1: expected \"until_cycle PERIOD PHASE\""},
        {"human 1 --aim -1", "--aim takes degrees"},
        {"human 1 --reaction x", "--reaction takes milliseconds"},
        {"human 1 --route absent.route", "cannot open absent.route"},
        {"human 29", "mission29.route"},
        {"fly 1", "usage"},
    };
    for (const auto& c : cases) {
        Ran r = demo(c.args);
        EXPECT_GT(r.status, 0) << c.args << " (status -1: killed)";
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(r.out.find("hash"), std::string::npos) << c.args;
    }
}

} // namespace
