// kwendo-demo: runs a level without a window, in a data folder.
//   kwendo-demo run LEVEL SCRIPT [--gender 0|1] [--trace K] [--where K]
//   kwendo-demo record LEVEL SCRIPT OUT.dat [--gender 0|1] [--trace K] [--where K]
//   kwendo-demo play DEMO.dat [--gender 0|1] [--trace K] [--where K] [--after FIRST.dat:STEPS]
//     (--after plays FIRST.dat for STEPS steps before it, as the attract mode
//     plays demos after each other and may end one before its last step)
//   kwendo-demo route LEVEL ROUTE OUT.keys [--gender 0|1] [--trace K] [--where K]
//   kwendo-demo human LEVEL [--seed S] [--reaction MS] [--aim DEG] [--jump MS]
//                     [--gender 0|1] [--route ROUTE]
// "route" follows a route file (tools/demo/route.h) with the autopilot and
// writes the keys it pressed as a key script that `run` plays the same way.
// "human" plays the level with the human model (tools/demo/human.h) along
// the mission's route (missionLEVEL.route beside the key scripts, or
// --route); --seed seeds the game and, apart from it, the model.
// Common options: --language ABBR (levels file data\levels.ABBR, default
// ENG), --seed N (the live random generator's seed, default 1), --until-over
// (run and play end at the first step in which the mission is won or the
// player is dead, so "steps N" of the last line counts the steps to it),
// --until-still N (run: ends too once the player has stayed within half a
// cell for N steps, for tests that try simple walks which may run aground).
// Prints "level L steps N hash H energy E keys_left K won W dead D" at the
// end, with --trace K "step S hash H" every K steps, and with --where K
// where the player is every K steps (where_line in where.h). Bad input is
// named on standard error and the exit status is not 0.
#include "app/key_script.h"
#include "tools/demo/human.h"
#include "tools/demo/route.h"
#include "tools/demo/where.h"

#include "app/demo.h"
#include "app/demo_file.h"
#include "app/game_state.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/player.h"
#include "app/game_step.h"
#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"
#include "input/gen_keyboard.h"
#include "toolkit/wt_hooks.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string mode, level_text, script, demo, out, language = "ENG";
    std::string after; // a demo played first, for `after_steps` steps
    long after_steps = 0;
    int gender = 0;
    long trace = 0;
    long where = 0;
    bool until_over = false;
    long until_still = 0;
    uint32_t seed = 1;
    human_options human;
    std::string route; // human: the route, when not the mission's own
};

// The most a human run plays: ten minutes of game time.
constexpr long kHumanMaxSteps = 60000;

int usage() {
    std::fprintf(stderr,
                 "usage: kwendo-demo run LEVEL SCRIPT [options]\n"
                 "       kwendo-demo record LEVEL SCRIPT OUT.dat [options]\n"
                 "       kwendo-demo play DEMO.dat [options] [--after FIRST.dat:STEPS]\n"
                 "       kwendo-demo route LEVEL ROUTE OUT.keys [options]\n"
                 "       kwendo-demo human LEVEL [--reaction MS] [--aim DEG] [--jump MS]\n"
                 "                         [--route ROUTE] [options]\n"
                 "options: --gender 0|1  --trace K  --where K  --language ABBR  --seed N\n"
                 "         --until-over (run, play: end once the mission is won or lost)\n"
                 "         --until-still N (run: end once the player stayed within half a\n"
                 "         cell for N steps)\n"
                 "--where K prints every K steps (and at step 0)\n"
                 "  step S x X z Z y Y heading H energy E keys_left K won W dead D\n"
                 "  x, z: cells (world position / cell size; x east, z south), y: world units,\n"
                 "  heading: degrees, 0 north, 90 east\n"
                 "route: follows ROUTE, one command a line (# comments), and writes the keys\n"
                 "it pressed to OUT.keys; prints \"line L VERB: \" and the --where fields after\n"
                 "each command. Cells as in the mission files, degrees 0 north, 90 east.\n"
                 "  goto X Z [R] [jump] [key]  walk to cell X Z until within R cells (0.25);\n"
                 "                       jump: hop; key: a key lies there (human: until taken)\n"
                 "  face X Z             turn towards cell X Z\n"
                 "  heading DEG          turn to a heading\n"
                 "  jump [N]             walk ahead holding jump N steps (40)\n"
                 "  wait N               N steps without keys\n"
                 "  hold KEYS N          keys as in key scripts (up+jump, -) N steps\n"
                 "  until_keys K         no keys until at most K keys are left\n"
                 "  until_cycle P PHASE  no keys until step PHASE + k P (a raft's round trip)\n"
                 "  until_won            no keys until the mission is won\n"
                 "  timeout N            steps a goto, turn or until may take (3000)\n"
                 "It fails (status 1, no file written) when a command times out or the player\n"
                 "dies.\n"
                 "human: plays the mission as a person would along its route (missionLEVEL.route\n"
                 "beside the key scripts): a decision every 100 ms from the player as seen\n"
                 "--reaction ms earlier (200), an aim error of sd --aim degrees (6), keys held\n"
                 "80 ms at least, jumps up to --jump ms early or late (60); prints how it\n"
                 "ended (\"human: ...\") before the last line.\n");
    return 2;
}

bool parse_number(const char* text, long low, long high, long& out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// The engine's reports since the start of the run, from error.txt.
void print_reports() {
    std::FILE* in = std::fopen("error.txt", "rb");
    if (in == nullptr) return;
    // A report repeated step after step is named once, with its count.
    std::string last;
    long repeats = 0;
    auto flush = [&] {
        if (repeats == 1) std::fprintf(stderr, "kwendo-demo: %s\n", last.c_str());
        if (repeats > 1) std::fprintf(stderr, "kwendo-demo: %s (%ld times)\n", last.c_str(), repeats);
    };
    char line[1024];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.rfind("Error: ", 0) != 0) continue;
        text.erase(0, 7);
        if (text == last) {
            repeats++;
            continue;
        }
        flush();
        last = text;
        repeats = 1;
    }
    flush();
    std::fclose(in);
}

// A fatal engine condition (a line too long in a data file) ends the run
// with a message instead of a silent exit.
void fatal_exit(int, const char* text) {
    std::fprintf(stderr, "kwendo-demo: %s\n", text != nullptr ? text : "fatal error");
    std::exit(1);
}

uint8_t g_keys = 0;
int device_key(int dik) {
    return (dik == 47 && (g_keys & KEY_V)) || (dik == 46 && (g_keys & KEY_C));
}

void set_keys(uint8_t bits) {
    g_keys = bits;
    const struct {
        int bit, code;
    } map[] = {{KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_UP, 72}, {KEY_DOWN, 80}, {KEY_JUMP, 57},
               {KEY_ACTION, 28}};
    for (const auto& m : map)
        gen_keyboard_vector[m.code] = (bits & m.bit) ? 0x80 : 0;
}

void print_state(long steps) {
    std::printf("level %d steps %ld hash %016" PRIx64 " energy %d keys_left %d won %d dead %d\n",
                current_level, steps, game_state_hash(), player.player_energy, player.keys_left,
                player.level_done, player.dead);
}

void trace(const Options& o, long step) {
    if (o.trace > 0 && step % o.trace == 0)
        std::printf("step %ld hash %016" PRIx64 "\n", step, game_state_hash());
    if (o.where > 0 && step % o.where == 0) std::printf("%s\n", where_line(step).c_str());
}

// The mission is won or the player is dead.
bool over() {
    return player.level_done || player.dead;
}

int fail(const std::string& text) {
    std::fprintf(stderr, "kwendo-demo: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        long v = 0;
        if (a == "--after") {
            if (i + 1 >= argc) return usage();
            const std::string value = argv[++i];
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 ||
                !parse_number(value.c_str() + colon + 1, 0, DEMO_MOVEMENT_STEPS, v))
                return fail("--after takes FIRST.dat:STEPS");
            o.after = value.substr(0, colon);
            o.after_steps = v;
        } else if (a == "--gender" || a == "--trace" || a == "--where" || a == "--language" ||
                   a == "--seed" || a == "--until-still") {
            if (i + 1 >= argc) return usage();
            const char* value = argv[++i];
            if (a == "--language") {
                o.language = value;
                if (o.language.empty() || o.language.size() > 8 ||
                    o.language.find_first_of("/\\.") != std::string::npos)
                    return fail("--language takes an abbreviation such as ENG");
            } else if (a == "--gender") {
                if (!parse_number(value, 0, 1, v)) return fail("--gender takes 0 or 1");
                o.gender = static_cast<int>(v);
            } else if (a == "--trace" || a == "--where" || a == "--until-still") {
                if (!parse_number(value, 1, 1000000000L, v))
                    return fail(a + " takes a step count above 0");
                (a == "--trace" ? o.trace : a == "--where" ? o.where : o.until_still) = v;
            } else {
                if (!parse_number(value, 0, 0xFFFFFFFFL, v)) return fail("--seed takes a number");
                o.seed = static_cast<uint32_t>(v);
            }
        } else if (a == "--reaction" || a == "--jump" || a == "--aim" || a == "--route") {
            if (i + 1 >= argc) return usage();
            const char* value = argv[++i];
            if (a == "--route") {
                o.route = value;
            } else if (a == "--aim") {
                char* end = nullptr;
                const double d = std::strtod(value, &end);
                if (*value == '\0' || *end != '\0' || !(d >= 0 && d <= 180))
                    return fail("--aim takes degrees from 0 to 180");
                o.human.aim_degrees = d;
            } else {
                if (!parse_number(value, 0, 10000, v)) return fail(a + " takes milliseconds from 0 to 10000");
                (a == "--reaction" ? o.human.reaction_ms : o.human.jump_ms) = v;
            }
        } else if (a == "--until-over") {
            o.until_over = true;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return usage();
    o.mode = args[0];
    if ((o.mode == "run" && args.size() == 3) ||
        ((o.mode == "record" || o.mode == "route") && args.size() == 4)) {
        o.level_text = args[1];
        o.script = args[2];
        if (o.mode != "run") o.out = args[3];
    } else if (o.mode == "human" && args.size() == 2) {
        o.level_text = args[1];
    } else if (o.mode == "play" && args.size() == 2) {
        o.demo = args[1];
    } else {
        return usage();
    }

    long level = 0;
    if (o.mode != "play" && !parse_number(o.level_text.c_str(), 0, LEVELS_MAX - 1, level))
        return fail("LEVEL must be a level number from 0 to " + std::to_string(LEVELS_MAX - 1) +
                    ", not \"" + o.level_text + "\"");
    std::vector<uint8_t> keys;
    std::vector<route_command> route;
    std::string error;
    if (o.mode == "human" && o.route.empty())
        o.route = std::string(KWENDO_ROUTES_DIR) + "/mission" + std::to_string(level) + ".route";
    if (o.mode == "human") o.script = o.route;
    if ((o.mode == "route" || o.mode == "human") && !route_load(o.script.c_str(), route, error))
        return fail(error);
    if ((o.mode == "run" || o.mode == "record") && !key_script_load(o.script.c_str(), keys, error))
        return fail(error);
    if (o.mode == "record" && keys.size() > static_cast<size_t>(DEMO_MOVEMENT_STEPS))
        return fail("a demo holds at most " + std::to_string(DEMO_MOVEMENT_STEPS) +
                    " steps; the script has " + std::to_string(keys.size()));

    wt_set_runtime_exit(fatal_exit);
    std::remove("error.txt");
    lnd_init();
    gen_keyboard_init();
    demo_tables_init();
    demo_set_device_key_hook(device_key);
    game_random_seed(o.seed);
    pref_gender = o.gender;

    const std::string levels = "data\\levels." + o.language;
    init_levels_information(levels.c_str());
    if (gen_error_reported()) {
        print_reports();
        return fail("cannot use the levels file " + levels);
    }

    long steps = 0;
    if (o.mode == "play") {
        if (!o.after.empty()) {
            if (!demo_load_and_start(o.after.c_str()) || gen_error_reported()) {
                print_reports();
                return fail("cannot play " + o.after);
            }
            for (long n = 0; game_running && n < o.after_steps && n < movement_count; n++)
                game_step();
        }
        if (!demo_load_and_start(o.demo.c_str()) || gen_error_reported()) {
            print_reports();
            return fail("cannot play " + o.demo);
        }
        trace(o, 0);
        const long total = movement_count;
        while (game_running && steps < total && !(o.until_over && over())) {
            game_step();
            steps++;
            trace(o, steps);
        }
    } else {
        current_level = static_cast<int>(level);
        if (!level_defined(current_level))
            return fail("level " + o.level_text + " is not defined in " + levels);
        pref_demo_save_activated = o.mode == "record";
        const level_record* r = level_info(current_level);
        if (!level_load(r->area_def, r->area_map) || gen_error_reported()) {
            print_reports();
            return fail("cannot load level " + o.level_text);
        }
        // The briefing is left at once, as the space bar would.
        briefing_wait = 0;
        game_running = 1;
        trace(o, 0);
        auto step = [&](uint8_t k) {
            set_keys(k);
            game_step();
            steps++;
            trace(o, steps);
        };
        if (o.mode == "human") {
            o.human.seed = o.seed;
            std::string how;
            human_play(route, step, o.human, kHumanMaxSteps, how);
            std::printf("human: %s\n", how.c_str());
        } else if (o.mode == "route") {
            if (!route_follow(route, step, keys, stdout, error)) return fail(o.script + ": " + error);
            std::ofstream out(o.out, std::ios::binary);
            out << "# Written by kwendo-demo route from " << o.script << " (level " << o.level_text
                << ", gender " << o.gender << ", seed " << o.seed << ")\n"
                << key_script_text(keys);
            if (!out.flush()) return fail("cannot write " + o.out);
        } else {
            where_now anchor = player_where();
            long anchor_step = 0;
            for (uint8_t k : keys) {
                if (o.until_over && over()) break;
                const where_now w = player_where();
                if (std::hypot(w.x - anchor.x, w.z - anchor.z) > 0.5) {
                    anchor = w;
                    anchor_step = steps;
                }
                if (o.until_still > 0 && steps - anchor_step >= o.until_still) break;
                step(k);
            }
        }
        set_keys(0);
        if (o.mode == "record" && !demo_saving_stop_and_save(o.out.c_str())) {
            print_reports();
            return fail("cannot write " + o.out);
        }
    }
    if (gen_error_reported()) {
        print_reports();
        return fail("the level reported errors while it ran");
    }
    print_state(steps);
    level_end();
    free_levels_information();
    demo_tables_free();
    gen_keyboard_free();
    lnd_deinit();
    return 0;
}
