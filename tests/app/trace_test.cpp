// The run trace: its line format, a line per change and per second, and
// nothing at all without KWENDO_TRACE.
#include "app/game_state.h"
#include "app/trace.h"
#include "app_fixture.h"
#include "toolkit/wt_hooks.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// The 1.255 double lies just below 1.255, so it prints as 1.25; the hash is zero-padded to sixteen
// lowercase hex digits.
TEST(TraceFormat, FieldsInOrderWithTwoDecimalsAndSixteenHexDigits) {
    trace_state s{};
    s.menu = -1;
    s.shown = 1;
    s.level = 3;
    s.in_game = 1;
    s.demo = 1;
    s.briefing = 0;
    s.running = 1;
    s.paused = 0;
    s.dead = 1;
    s.won = 0;
    s.steps = 1234567;
    s.pos[0] = 1.255;
    s.pos[1] = -2;
    s.pos[2] = 1000.5;
    s.hash = 0xABCull;
    s.frames = 42;
    s.active = 1;
    s.line = 4;
    s.entry = 10;
    s.final = 1;
    s.air = 1;
    // The first two arguments become t_ms and why, and with no extra text the line ends at air.
    EXPECT_EQ(trace_format(250, "change", s, nullptr),
              "t_ms=250 why=change menu=-1 shown=1 level=3 in_game=1 demo=1 briefing=0 running=1 "
              "paused=0 dead=1 won=0 steps=1234567 pos=1.25,-2.00,1000.50 hash=0000000000000abc "
              "frames=42 active=1 line=4 entry=10 final=1 air=1");
    // Extra text goes after the last field, separated by one space.
    const std::string with_extra = trace_format(0, "exit", s, "mem_blocks=2 files_open=0");
    const std::string tail = " entry=10 final=1 air=1 mem_blocks=2 files_open=0";
    ASSERT_GT(with_extra.size(), tail.size());
    EXPECT_EQ(with_extra.substr(with_extra.size() - tail.size()), tail);
}

// Every flag of the game's flow writes a "change" line; the counters and
// the position, which move on every step, wait for the next second.
TEST(TraceChanged, EachFlowFieldCountsAndTheCountersDoNot) {
    // The all-zero state that each case edits one field of.
    const trace_state base{};
    struct Case {
        const char* field;
        void (*edit)(trace_state&);
        int changed;
    };
    // The fifteen flow fields report a change; steps, position, hash and frames do not, because
    // they move on every step.
    const Case cases[] = {
        {"menu", [](trace_state& s) { s.menu = 3; }, 1},
        {"shown", [](trace_state& s) { s.shown = 1; }, 1},
        {"level", [](trace_state& s) { s.level = 2; }, 1},
        {"in_game", [](trace_state& s) { s.in_game = 1; }, 1},
        {"demo", [](trace_state& s) { s.demo = 1; }, 1},
        {"briefing", [](trace_state& s) { s.briefing = 1; }, 1},
        {"running", [](trace_state& s) { s.running = 1; }, 1},
        {"paused", [](trace_state& s) { s.paused = 1; }, 1},
        {"dead", [](trace_state& s) { s.dead = 1; }, 1},
        {"won", [](trace_state& s) { s.won = 1; }, 1},
        {"active", [](trace_state& s) { s.active = 1; }, 1},
        {"line", [](trace_state& s) { s.line = 2; }, 1},
        {"entry", [](trace_state& s) { s.entry = 4; }, 1},
        {"final", [](trace_state& s) { s.final = 1; }, 1},
        {"air", [](trace_state& s) { s.air = 1; }, 1},
        {"steps", [](trace_state& s) { s.steps = 100; }, 0},
        {"pos", [](trace_state& s) { s.pos[1] = 5; }, 0},
        {"hash", [](trace_state& s) { s.hash = 7; }, 0},
        {"frames", [](trace_state& s) { s.frames = 9; }, 0},
    };
    // Each case edits a fresh copy, so only the one field differs from the base.
    for (const Case& c : cases) {
        trace_state other = base;
        c.edit(other);
        EXPECT_EQ(trace_changed(base, other), c.changed) << c.field;
    }
}

// The global paused flag is cleared before and after each test so that a pause set by one test
// does not carry into the next, and the trace is closed and its variable unset on the way out.
class TraceFile : public AppDir {
  protected:
    void SetUp() override {
        AppDir::SetUp();
        paused = 0;
    }
    void TearDown() override {
        trace_close();
        unsetenv("KWENDO_TRACE");
        paused = 0;
        AppDir::TearDown();
    }
    // Collects the why value of each line, cut at the next space; a line without " why=" is kept
    // whole.
    std::vector<std::string> whys() {
        std::vector<std::string> out;
        std::istringstream in(read("trace.txt"));
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find(" why=");
            out.push_back(at == std::string::npos ? line
                                                  : line.substr(at + 5, line.find(' ', at + 5) - at - 5));
        }
        return out;
    }
};

// Without the variable, opening returns 0 and neither writes nor turns put anything on disk, not
// even while paused.
TEST_F(TraceFile, NothingIsWrittenWithoutTheVariable) {
    unsetenv("KWENDO_TRACE");
    EXPECT_EQ(trace_open(0), 0);
    EXPECT_EQ(trace_enabled(), 0);
    trace_write(10, "start");
    paused = 1;
    trace_turn(5000);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(TraceFile, OneLinePerChangeAndPerSecondAppendedToTheFile) {
    // A line from an earlier run, which must still come first: opening appends rather than
    // truncating.
    write("trace.txt", "t_ms=0 why=exit earlier run\n");
    setenv("KWENDO_TRACE", "trace.txt", 1);
    // Times in the lines are taken from this opening time, so the turn at 1200 is written as
    // t_ms=200.
    ASSERT_EQ(trace_open(1000), 1);
    trace_write(1000, "start");
    // No flow field changed, so no line is written.
    trace_turn(1100); // nothing changed
    paused = 1;
    // Pausing flips a flow field and writes a change line; the turn at 1300 that follows writes
    // nothing more.
    trace_turn(1200); // paused
    trace_turn(1300);
    // The second lines at 1050 and 2010 fit one line each time the time since opening enters a new
    // whole second; 1500 enters none.
    trace_turn(2050); // a second since the start
    trace_turn(2500);
    paused = 0;
    trace_turn(2600);
    trace_turn(3010);
    trace_close();
    EXPECT_EQ(whys(), (std::vector<std::string>{"exit", "start", "change", "second", "change",
                                                "second"}));
    const std::string text = read("trace.txt");
    EXPECT_NE(text.find("t_ms=200 why=change"), std::string::npos) << text;
    EXPECT_NE(text.find("t_ms=1050 why=second"), std::string::npos) << text;
    EXPECT_NE(text.find("t_ms=2010 why=second"), std::string::npos) << text;
}

// While the trace is open a toolkit notice becomes a notice line with its text after the state
// fields, and nothing reaches standard error. After closing, the notice goes to standard error
// with the program-name prefix and the file stays unchanged.
TEST_F(TraceFile, ToolkitNoticesAreTraceLinesWhileOpenElseOnStandardError) {
    setenv("KWENDO_TRACE", "trace.txt", 1);
    ASSERT_EQ(trace_open(0), 1);
    testing::internal::CaptureStderr();
    wt_notice("settings_moved=/a/KWENDO.INI settings_to=/b/KWENDO.INI");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    trace_close();
    const std::string text = read("trace.txt");
    EXPECT_EQ(whys(), (std::vector<std::string>{"notice"}));
    EXPECT_NE(text.find(" air=0 settings_moved=/a/KWENDO.INI settings_to=/b/KWENDO.INI\n"),
              std::string::npos)
        << text;

    testing::internal::CaptureStderr();
    wt_notice("after=close");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kwendo: after=close\n");
    EXPECT_EQ(read("trace.txt"), text);
}

} // namespace
