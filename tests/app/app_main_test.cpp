// The program's spine: the action strengths and the keyboard vector, the
// clamped step loop with the arrow decay, a frame's order, and start-up and
// shutdown run headless in a small data folder.
#include "app/app_flags.h"
#include "app/app_main.h"
#include "app/game_step.h"
#include "app_fixture.h"
#include "input/gen_keyboard.h"
#include "platform/plat_msg.h"
#include "platform/plat_window.h"
#include "shell/wt_gl.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_hooks.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Arrow actions by index: 0 up, 1 down, 2 left, 3 right.
constexpr unsigned char HELD = 0x80;

TEST(ActionStrength, HeldKeysFollowTheLastFrameAnaloguesKeepTheirValue) {
    struct Case {
        unsigned char action;
        int steps_last;
        int strength;
    } cases[] = {
        {0, 0, 0},       {0, 7, 0},        {HELD, 0, 32},  {HELD, 1, 16},
        {HELD, 15, 72},  {HELD | 5, 2, 20}, {40, 0, 40},   {40, 9, 40},
        {127, 15, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(action_strength(c.action, c.steps_last), c.strength)
            << "action " << int(c.action) << " s " << c.steps_last;
}

TEST(ActionsToKeyboard, PairsPreferLeftAndUpOtherActionsSetOne) {
    struct Case {
        const char* what;
        unsigned char actions[8];
        std::vector<std::pair<int, int>> entries; // entry, value after
    } cases[] = {
        {"left over right", {0, 0, HELD, HELD, 0, 0, 0, 0}, {{75, 32}, {77, 9}}},
        {"right alone", {0, 0, 0, HELD, 0, 0, 0, 0}, {{77, 32}, {75, 9}}},
        {"up over down", {HELD, HELD, 0, 0, 0, 0, 0, 0}, {{72, 32}, {80, 9}}},
        {"down alone (analogue)", {0, 20, 0, 0, 0, 0, 0, 0}, {{80, 20}, {72, 9}}},
        {"nothing held leaves the arrows", {}, {{72, 9}, {75, 9}, {77, 9}, {80, 9}, {57, 0}}},
        {"action 7 is space", {0, 0, 0, 0, 0, 0, HELD, 0}, {{57, 1}, {29, 0}}},
        {"action 8 is control", {0, 0, 0, 0, 0, 0, 0, HELD}, {{29, 1}, {57, 0}}},
        {"action 5 is control too", {0, 0, 0, 0, HELD, 0, 0, 0}, {{29, 1}}},
    };
    for (const Case& c : cases) {
        unsigned char vector[256] = {};
        for (int e : {72, 75, 77, 80}) vector[e] = 9;
        actions_to_keyboard(vector, c.actions, 0);
        for (auto [entry, value] : c.entries)
            EXPECT_EQ(vector[entry], value) << c.what << ", entry " << entry;
    }
}

TEST(ArrowDecay, ArrowsLoseFourDownToZeroOthersStay) {
    unsigned char vector[256];
    std::memset(vector, 7, sizeof vector);
    vector[77] = 72;
    vector[75] = 4;
    vector[72] = 3;
    vector[80] = 0;
    arrow_decay(vector);
    EXPECT_EQ(vector[77], 68);
    EXPECT_EQ(vector[75], 0);
    EXPECT_EQ(vector[72], 0);
    EXPECT_EQ(vector[80], 0);
    EXPECT_EQ(vector[57], 7);
    EXPECT_EQ(vector[76], 7);
}

std::vector<int> seen_up;
void record_up() {
    seen_up.push_back(gen_keyboard_vector ? gen_keyboard_vector[72] : -1);
}

class StepLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        app_flags_reset();
        app_set_hooks(nullptr);
        app_set_steps_last(0);
        seen_up.clear();
        ASSERT_EQ(gen_keyboard_init(), 1);
        std::memset(player_actions, 0, sizeof player_actions);
    }
    void TearDown() override {
        app_set_hooks(nullptr);
        gen_keyboard_free();
        app_flags_reset();
    }
};

TEST_F(StepLoop, AStallRunsFifteenStepsThenAHeldArrowReads72AndLastsThemAll) {
    // 300 ms without a frame: 30 ticks, of which 15 are stepped.
    tick_count = 30;
    EXPECT_EQ(run_steps(record_up, gen_keyboard_vector), APP_MAX_STEPS);
    EXPECT_EQ(tick_count.load(), 0);

    // The next frame gives a held Up the strength of 15 steps.
    player_actions[0] = HELD;
    actions_to_keyboard(gen_keyboard_vector, player_actions, APP_MAX_STEPS);
    EXPECT_EQ(gen_keyboard_vector[72], 72);

    // Fifteen more steps each see the key (the last one at 12), then it is gone.
    seen_up.clear();
    tick_count = 15;
    EXPECT_EQ(run_steps(record_up, gen_keyboard_vector), 15);
    ASSERT_EQ(seen_up.size(), 15u);
    EXPECT_EQ(seen_up.front(), 72);
    EXPECT_EQ(seen_up.back(), 16);
    EXPECT_EQ(gen_keyboard_vector[72], 12);
}

void drop_ticks() {
    tick_count = 0; // what the end of a demo does inside a step
}

TEST_F(StepLoop, ATickDroppedInsideAStepIsNotCountedBelowZero) {
    tick_count = 5;
    EXPECT_EQ(run_steps(drop_ticks, gen_keyboard_vector), 1);
    EXPECT_EQ(tick_count.load(), 0);
}

// A step slower than a tick: the timer adds one while each step runs.
int slow_steps = 0;
void slow_step() {
    ++slow_steps;
    ++tick_count;
}

TEST_F(StepLoop, TicksArrivingDuringTheStepsWaitForTheNextFrame) {
    struct Case {
        int pending, stepped;
    } cases[] = {{1, 1}, {3, 3}, {APP_MAX_STEPS, APP_MAX_STEPS}, {40, APP_MAX_STEPS}};
    for (const Case& c : cases) {
        slow_steps = 0;
        tick_count = c.pending;
        EXPECT_EQ(run_steps(slow_step, gen_keyboard_vector), c.stepped) << c.pending;
        EXPECT_EQ(slow_steps, c.stepped) << c.pending;
        // What came in meanwhile is still there; what was over the cap is dropped.
        EXPECT_EQ(tick_count.load(), c.stepped) << c.pending;
    }
}

std::vector<int> seen_space;
void record_space() {
    seen_space.push_back(gen_keyboard_vector[57]);
    record_up();
}
void nothing() {}

TEST_F(StepLoop, AFrameShowsOtherKeysToItsStepsOnlyAndKeepsTheArrows) {
    app_hooks h{};
    h.frame = nothing;
    h.step = record_space;
    h.after_steps = game_after_steps;
    app_set_hooks(&h);
    seen_space.clear();
    player_actions[6] = HELD; // space
    player_actions[0] = HELD; // up
    tick_count = 2;
    app_frame();
    EXPECT_EQ(seen_space, (std::vector<int>{1, 1}));
    EXPECT_EQ(seen_up, (std::vector<int>{32, 28}));
    EXPECT_EQ(gen_keyboard_vector[57], 0);
    EXPECT_EQ(gen_keyboard_vector[72], 24);
    EXPECT_EQ(app_steps_last(), 2);

    // The next frame: space released, Up still held at 4 * 2 + 12.
    player_actions[6] = 0;
    seen_space.clear();
    seen_up.clear();
    tick_count = 1;
    app_frame();
    EXPECT_EQ(seen_space, (std::vector<int>{0}));
    EXPECT_EQ(seen_up, (std::vector<int>{20}));
    EXPECT_EQ(app_steps_last(), 1);
}

TEST_F(StepLoop, NoStepsWhileAMoviePlays) {
    app_hooks h{};
    h.frame = nothing;
    h.step = record_up;
    h.after_steps = nothing;
    app_set_hooks(&h);
    app_set_steps_last(4);
    movie_playing = 1;
    tick_count = 3;
    app_frame();
    EXPECT_TRUE(seen_up.empty());
    EXPECT_EQ(app_steps_last(), 4);
    // The ticks paced the movie's frame and are used up: the next frame waits
    // for the next tick instead of following at once.
    EXPECT_EQ(tick_count.load(), 0);
}

TEST(FrameGate, EveryConditionIsNeeded) {
    app_flags_reset();
    auto set_all = [] {
        app_active = display_ready = app_initialised = app_running = 1;
        tick_count = 1;
    };
    set_all();
    EXPECT_EQ(app_frame_allowed(), 1);
    const std::function<void()> clear[] = {[] { app_active = 0; }, [] { display_ready = 0; },
                                           [] { app_initialised = 0; }, [] { app_running = 0; }};
    for (const auto& clear_one : clear) {
        set_all();
        clear_one();
        EXPECT_EQ(app_frame_allowed(), 0);
    }
    set_all();
    tick_count = 0;
    EXPECT_EQ(app_frame_allowed(), 0);
    app_flags_reset();
}

TEST(TimerCallback, CountsTicksOnlyWhileActiveWithTheDisplayReady) {
    struct Case {
        int active, ready, ticks;
    } cases[] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        app_flags_reset();
        app_active = c.active;
        display_ready = c.ready;
        tick_count = 4;
        timer_callback(nullptr);
        EXPECT_EQ(tick_count.load(), 4 + c.ticks) << c.active << c.ready;
    }
    app_flags_reset();
}

TEST(TimerCallback, IsNeededWhileActiveOrWhileTheMusicIsRefilled) {
    struct Case {
        int active, music, sound, loaded, needed;
    } cases[] = {
        {1, 0, 0, 0, 1}, {0, 1, 1, 1, 1}, {0, 0, 1, 1, 0},
        {0, 1, 0, 1, 0}, {0, 1, 1, 0, 0}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        app_flags_reset();
        app_active = c.active;
        music_on = c.music;
        sound_active = c.sound;
        music_loaded = c.loaded;
        EXPECT_EQ(app_timer_needed(), c.needed)
            << c.active << c.music << c.sound << c.loaded;
    }
    app_flags_reset();
}

TEST(DisplayChanged, PendingBeforeStartUpEndsClearedAfter) {
    app_flags_reset();
    display_changed();
    EXPECT_EQ(display_change_pending, 1);
    app_initialised = 1;
    display_changed();
    EXPECT_EQ(display_change_pending, 0);
    app_flags_reset();
}

// Start-up and shutdown, headless, in a data folder with the texts file, a
// palette and optionally a demo list. Each run is a child process, so that
// what the program leaves behind (its hooks, the current menu ...) never
// reaches the other tests; the child writes what it saw to outcome.txt.
std::vector<std::string> steps;
std::vector<std::string> boxes;
int heap_checks = 0;
int heap_result = 1;
bool demos_at_game = false;
int initialised_at_game = -1;
bool box_hook_back = false; // after the run, the box installed before it is in place again
std::string error_log;      // error.txt after the run

int record_box(const char* text, const char*, unsigned);

void observe(const char* what) {
    steps.push_back(what);
    // The window puts in the real box; boxes are watched again after it.
    if (std::string(what) == "input") wt_set_message_box_hook(record_box);
    if (std::string(what) == "game") {
        demos_at_game = app_demos() != nullptr;
        initialised_at_game = app_initialised;
        plat_msg_post(wt_wnd_window(), WM_CLOSE, 0, 0);
    }
}
int heap_ok() {
    ++heap_checks;
    return heap_result;
}
int no_string(unsigned, char* out, int size) {
    if (size > 0) out[0] = '\0';
    return 0;
}
int record_box(const char* text, const char*, unsigned) {
    boxes.push_back(text ? text : "");
    return 1;
}
// The folder holds no engine data: the game's start reports what it misses
// and carries on instead of ending the run.
void no_exit(int, const char*) {}

// An 8-bit PCX of w x h pixels of colour 1 with a grey palette.
std::string pcx(int w, int h) {
    std::string b(128, '\0');
    auto put16 = [&](size_t at, int v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    b[0] = 10; // maker
    b[1] = 5;  // version
    b[2] = 1;  // run-length encoded
    b[3] = 8;  // bits per pixel
    put16(8, w - 1);
    put16(10, h - 1);
    b[65] = 1; // planes
    put16(66, w);
    put16(68, 1);
    b += std::string(static_cast<size_t>(w * h), '\x01');
    b += '\x0C';
    for (int i = 0; i < 256; i++) b += std::string(3, static_cast<char>(i));
    return b;
}

class StartUp : public AppDir {
  protected:
    void SetUp() override {
        AppDir::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("KWENDO_TRACE");
        // A runtime folder of this test's own: the single-instance lock lives
        // there, and suites run side by side must not see each other's copy.
        const std::string run_dir = std::filesystem::current_path().string() + "/run";
        mkdir(run_dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", run_dir.c_str(), 1);
        heap_result = 1;
        hooks = app_hooks{};
        hooks.observe = observe;
        hooks.heap_ok = heap_ok;
        texts("");
        write("GFX/START.PAL", std::string(1000, '\x10'));
        // What the window and the game's start load: a language with its
        // levels file, the engine font and the small font.
        write("DATA/LANGUAGE.TXT", "[Languages]\r\nNbLanguages=1\r\nIncluded_01=1\r\n"
                                   "Language_01=English\r\nDefault=1\r\n[English]\r\n"
                                   "Name=English\r\nNumber=1\r\nAbbreviation=ENG\r\nFullscreen=Full screen\r\n"
                                   "Window=Window\r\n");
        write("DATA/LEVELS.ENG", "LEVEL 1\r\nNAME Test\r\n");
        write("GFX/FONT.PCX", pcx(8, 8));
        write("GFX/SMALL.FNT", "[Font Properties]\r\nName=Small\r\nWidth=4\r\nHeight=4\r\n"
                               "NbFiles=1\r\nPalette=FONT.PCX\r\n[File001]\r\nName=FONT.PCX\r\n"
                               "Type=1\r\nNbLines=1\r\nLine001=AB\r\n");
    }
    void texts(const std::string& extra) {
        write("DATA/TEXTS.TXT", "[Application]\r\nTitle=Kwendo\r\nClass=KwendoTest\r\n"
                                "INIFile=KWENDO.INI\r\nPALFile=GFX\\START.PAL\r\n"
                                "LNGFile=DATA\\LANGUAGE.TXT\r\nSmallFont=GFX\\SMALL.FNT\r\n" +
                                    extra);
    }
    // Runs the program in a child; returns its result and fills steps, boxes,
    // heap_checks, demos_at_game and initialised_at_game from it.
    int run() {
        steps.clear();
        boxes.clear();
        heap_checks = 0;
        demos_at_game = false;
        initialised_at_game = -1;
        box_hook_back = false;
        std::remove("error.txt");
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            app_set_hooks(&hooks);
            wt_gl_pretend_renderer(renderer);
            wt_set_message_box_hook(record_box);
            wt_set_runtime_exit(no_exit);
            const int code = kwendo_main("", 0);
            box_hook_back = wt_message_box_hook() == record_box;
            std::ofstream out("outcome.txt", std::ios::binary);
            out << code << ' ' << heap_checks << ' ' << demos_at_game << ' '
                << initialised_at_game << ' ' << box_hook_back << '\n';
            for (const std::string& step : steps) out << "step " << step << '\n';
            for (const std::string& box : boxes) out << "box " << box << '\n';
            out.close();
            std::_Exit(0);
        }
        int status = -1;
        waitpid(child, &status, 0);
        error_log = read("error.txt");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        std::istringstream in(read("outcome.txt"));
        int code = -1;
        in >> code >> heap_checks >> demos_at_game >> initialised_at_game >> box_hook_back;
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            if (line.rfind("step ", 0) == 0) steps.push_back(line.substr(5));
            if (line.rfind("box ", 0) == 0) boxes.push_back(line.substr(4));
        }
        return code;
    }
    app_hooks hooks{};
    const char* renderer = nullptr; // the driver a run without a display pretends to have
};

const std::vector<std::string> kStartUp = {
    "probe",   "toolkit", "resource string", "file layer", "main font", "menus",
    "languages", "window", "input", "sound", "display", "palette", "demo list",
    "timer",   "splash close", "game"};
const std::vector<std::string> kShutdown = {
    "heap check",     "timer stop", "music, menus, demo list free",
    "main font free", "game deinit", "sound stop",
    "display, languages, input stop", "toolkit stop", "heap checks"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(StartUp, RunsInOrderThenTheCloseShutsDownInOrder) {
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(steps, joined(kStartUp, kShutdown));
    EXPECT_EQ(initialised_at_game, 1);
    EXPECT_FALSE(demos_at_game); // no DMOFile: no demo list
    EXPECT_EQ(heap_checks, 3);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(error_log, "");
}

// An engine or data error writes error.txt and closes the program, which
// then fails: here the levels file that the window's language loads.
TEST_F(StartUp, ARunEndedByAnEngineErrorFails) {
    write("DATA/LEVELS.ENG", "LEVEL 1\r\nNAME Test\r\nNO_SUCH_COMMAND\r\n");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(steps, joined(kStartUp, kShutdown));
    EXPECT_NE(error_log.find("unknown command while loading levels information"), std::string::npos)
        << error_log;
}

// A game that cannot start (here without its small font) ends the start-up:
// what was started is shut down again, no frame runs and the program fails.
TEST_F(StartUp, AGameThatCannotStartStopsEverythingAndFails) {
    std::filesystem::remove("GFX/SMALL.FNT");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(steps, joined(kStartUp, kShutdown));
    EXPECT_NE(error_log.find("game_init"), std::string::npos) << error_log;
    EXPECT_EQ(heap_checks, 3);
}

TEST_F(StartUp, ADemoListIsReadFromDmoFile) {
    texts("DMOFile=DATA\\DEMOS.INI\r\n");
    write("DATA/DEMOS.INI", "[Demos]\r\nNbDemos=1\r\nDemo_01=tune.s3m\r\nType_01=1\r\nTime_01=500\r\n");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(demos_at_game);
}

TEST_F(StartUp, SkyAndFogDefaultToOnWithAHardwareDriverOnly) {
    struct Case {
        const char* renderer;
        const char* want;
    } cases[] = {{"Kwendo Test Accelerator", "1"}, {"llvmpipe (LLVM 15.0.6, 256 bits)", "0"}};
    for (const Case& c : cases) {
        std::filesystem::remove("KWENDO.INI");
        renderer = c.renderer;
        EXPECT_EQ(run(), 0) << c.renderer;
        const std::string ini = read("KWENDO.INI");
        for (const char* key : {"Sky=", "Fog="})
            EXPECT_NE(ini.find(std::string("\n") + key + c.want + "\r\n"), std::string::npos)
                << c.renderer << ": " << key << "\n" << ini;
    }
}

// Another copy of the program: a process that holds the single-instance lock
// of `name` until it is killed. Returns its id (0 when it could not be made).
pid_t hold_instance(const char* name) {
    int ready[2];
    if (pipe(ready) != 0) return 0;
    const pid_t holder = fork();
    if (holder == 0) {
        const char held = plat_instance_acquire(name) == 1 ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) std::_Exit(1);
        for (;;) pause();
    }
    char held = 'n';
    if (holder < 0 || read(ready[0], &held, 1) != 1 || held != 'y') {
        ADD_FAILURE() << "no other copy";
    }
    close(ready[0]);
    close(ready[1]);
    return holder > 0 ? holder : 0;
}

TEST_F(StartUp, FatalStepsEndAtOnceWithZero) {
    struct Case {
        const char* what;
        bool no_string;
        bool other_copy;
        bool palette;
        const char* last_step;
        const char* alert; // "" for none
    } cases[] = {
        {"no resource string", true, false, true, "resource string",
         "Couldn't load the resource strings"},
        {"another copy runs", false, true, true, "languages", ""},
        {"no palette", false, false, false, "palette", ""},
    };
    for (const Case& c : cases) {
        hooks.load_string = c.no_string ? no_string : nullptr;
        if (!c.palette) std::filesystem::remove("GFX/START.PAL");
        const pid_t other = c.other_copy ? hold_instance("KwendoTest") : 0;
        EXPECT_EQ(run(), 0) << c.what;
        if (other > 0) {
            kill(other, SIGKILL);
            waitpid(other, nullptr, 0);
        }
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), c.last_step) << c.what;
        EXPECT_EQ(initialised_at_game, -1) << c.what;
        if (*c.alert) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0], c.alert);
        }
    }
}

TEST_F(StartUp, ADamagedHeapIsAlertedAtEachOfTheThreeChecks) {
    heap_result = 0;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(heap_checks, 3);
    EXPECT_EQ(boxes, (std::vector<std::string>{"BADHEAP", "BADHEAP", "BADHEAP"}));
}

TEST_F(StartUp, TheTraceHasTheStartAndExitLines) {
    setenv("KWENDO_TRACE", "trace.txt", 1);
    EXPECT_EQ(run(), 0);
    unsetenv("KWENDO_TRACE");
    const std::string text = read("trace.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("t_ms=", 0), 0u);
    EXPECT_NE(text.find(" why=start menu="), std::string::npos);
    const size_t exit_at = text.find(" why=exit ");
    ASSERT_NE(exit_at, std::string::npos);
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_NE(last.find(" why=exit "), std::string::npos) << last;
    EXPECT_NE(last.find(" hash="), std::string::npos);
    EXPECT_NE(last.find(" mem_blocks=0 files_open=0\n"), std::string::npos) << last;
    // The blocks were counted through a box of the shutdown's own, which is
    // gone again once the program has returned.
    EXPECT_TRUE(box_hook_back);
}

} // namespace
