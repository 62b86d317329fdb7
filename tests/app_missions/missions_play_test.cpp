// The missions played headless with kwendo-demo in a fresh copy of the built
// data: each win script wins its mission, each danger script dies, a recorded
// demo replays to the same state at every step, and bad input is named on
// standard error with a failing status, never a crash.
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    for (const MissionScript& c : scripts) {
        // A danger script walks the player to death; a win script takes every key.
        const char* expect = c.wins ? "keys_left 0 won 1 dead 0" : "won 0 dead 1";
        for (int gender : {0, 1}) {
            Ran r = demo("run " + std::to_string(c.level) + " " + script(c.file) + " --gender " +
                         std::to_string(gender));
            EXPECT_EQ(r.status, 0) << c.file << "\n" << r.err;
            EXPECT_EQ(r.err, "") << c.file;
            const std::string line = last_line(r.out);
            EXPECT_EQ(line.rfind("level " + std::to_string(c.level) + " steps ", 0), 0u) << line;
            EXPECT_NE(line.find(expect), std::string::npos)
                << c.file << " gender " << gender << ": " << line;
            if (!c.wins) {
                EXPECT_NE(line.find("energy 0 "), std::string::npos) << line;
            }
        }
    }
}

// --where follows the player: mission 1's win script walks north along the
// path from the start (cell 32, 54) over the keys, at the game's pace.
TEST_F(MissionsPlay, WherePrintsThePlayersPathInCells) {
    Ran r = demo("run 1 " + script("mission1_win.keys") + " --where 100");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    std::vector<std::string> where;
    while (std::getline(in, line))
        if (line.rfind("step ", 0) == 0) where.push_back(line);
    ASSERT_EQ(where.size(), 8u) << r.out; // steps 0, 100 ... 700 of 750
    EXPECT_EQ(where[0].rfind("step 0 x 32.00 z 54.00 y ", 0), 0u) << where[0];
    EXPECT_NE(where[0].find(" heading 0.0 energy 3 keys_left 3 won 0 dead 0"), std::string::npos)
        << where[0];
    const std::regex fields("step ([0-9]+) x ([-0-9.]+) z ([-0-9.]+) y [-0-9.]+ heading [0-9.]+ "
                            "energy [0-9]+ keys_left ([0-9]+) won ([01]) dead ([01])");
    double z_before = 1e9;
    for (size_t i = 0; i < where.size(); i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(where[i], m, fields)) << where[i];
        EXPECT_EQ(std::stol(m[1].str()), static_cast<long>(i) * 100);
        EXPECT_EQ(m[2].str(), "32.00") << "the path runs north";
        const double z = std::stod(m[3].str());
        EXPECT_LE(z, z_before) << where[i];
        // up to the partner at about 7 cells a second, then the player stands
        if (i >= 1 && i <= 3) {
            EXPECT_NEAR(z_before - z, 6.95, 0.05) << where[i];
        }
        z_before = z;
    }
    EXPECT_NE(where[3].find("keys_left 0 won 0"), std::string::npos) << where[3];
    EXPECT_NE(where[4].find("keys_left 0 won 1"), std::string::npos) << where[4];
}

// The route autopilot walks to the first key of a mission with a free heading
// (by a side trip and a turn to face away) and of one with a fixed heading;
// the keys it writes, run from the start, end in the same state. A goto that
// cannot arrive and a walk into lava fail with the route's line and where
// the player is, and write no script.
TEST_F(MissionsPlay, RouteWritesKeysThatRunTheSameWay) {
    const struct {
        int level;
        const char* route;
    } cases[] = {
        {1, "# a side trip, then back to the first key\n"
            "goto 27 44\nface 32 60\ngoto 32 50\nuntil_keys 2\nwait 20\n"},
        {2, "goto 25 54\ngoto 22 50 0.25\nuntil_keys 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        const std::string level = std::to_string(c.level);
        write("r.route", c.route);
        std::error_code ec;
        fs::remove(dir_ / "r.keys", ec);
        Ran route = demo("route " + level + " r.route r.keys");
        ASSERT_EQ(route.status, 0) << route.err;
        EXPECT_NE(last_line(route.out).find(" keys_left 2 won 0 dead 0"), std::string::npos)
            << route.out;
        // one line for each command, where it ended
        const std::string text = c.route;
        EXPECT_EQ(std::count(route.out.begin(), route.out.end(), '\n'),
                  std::count(text.begin(), text.end(), '\n') - (text[0] == '#' ? 1 : 0) + 1)
            << route.out;
        Ran run = demo("run " + level + " r.keys");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(last_line(run.out), last_line(route.out));
    }

    const struct {
        const char* route;
        const char* says;
    } failing[] = {
        {"goto 32 50\ntimeout 100\ngoto 1 1\n",
         "line 3 goto: goto did not finish within 100 steps (timeout): step 154 x "},
        {"goto 42 57\nwait 3000\n", "line 2 wait: the player dies: step "},
    };
    for (const auto& f : failing) {
        write("bad.route", f.route);
        Ran r = demo("route 1 bad.route bad.keys");
        EXPECT_EQ(r.status, 1) << f.route;
        EXPECT_NE(r.err.find("bad.route: " + std::string(f.says)), std::string::npos) << r.err;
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

TEST_F(MissionsPlay, BadInputIsNamedAndFails) {
    write("short.keys", "10 up\n");
    write("bad_keys.keys", "10 up+sideways\n");
    write("bad_count.keys", "ten up\n");
    write("huge.keys", "99999999999999999999 up\n");
    write("long_demo.keys", "30000 up\n");
    write("bad_route.route", "goto 32 50\nfly 3\n");
    write("bad_goto.route", "goto 32\n");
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
        {"run 5 short.keys", "level 5 is not defined"},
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
        {"route 1 bad_goto.route out.keys", "line 1: expected \"goto X Z [RADIUS] [jump]\""},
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
