// The drawn camera over the shipped data: on sampled frames of every shipped
// demo and of the missions' win scripts it stands above the ground, outside
// every solid object, and sees the player's head past the terrain and the
// scenery; the rules' camera does not always (the fault it mends), and
// swapping the drawn camera in and out around each frame leaves every run's
// state hash as it was.
#include "tools/content/attract/attract.h"

#include "app/demo.h"
#include "app/demo_file.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/key_script.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/object_kinds.h"
#include "app/player.h"
#include "app/view_camera.h"
#include "engine/gen_mdl.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/lnd_engine.h"
#include "input/gen_keyboard.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include "shipped_missions.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kGame = fs::path(KWENDO_BINARY_DIR) / "game";
const fs::path kScripts = fs::path(KWENDO_SOURCE_DIR) / "tools" / "content" / "missions" / "scripts";
constexpr int kSampleEvery = 5; // steps between the frames looked at

// The player's head, as the picture should show it.
void head_of_player(double out[3]) {
    out[0] = player.player_pos[0];
    out[1] = player.player_pos[1] + 0.8 * player.player_height;
    out[2] = player.player_pos[2];
}

// An upright body: the cylinder inside the object's drawn box (the trees and
// rocks are round, the crates and walls are at least that thick).
struct body {
    double x, z, radius, low, high;
};

std::vector<body> solid_bodies() {
    std::vector<body> out;
    for (int n = 0; n < gen_obj_capacity(); n++) {
        gen_object o;
        float c[8][3];
        if (!gen_obj_get(n, &o) || !o.in_use || !object_is(o.type, object_kind::scenery) || !(o.skill[2] > 0) ||
            !gen_mdl_object_box(&o, c))
            continue;
        const double wx = std::hypot(c[1][0] - c[0][0], c[1][2] - c[0][2]);
        const double wz = std::hypot(c[4][0] - c[0][0], c[4][2] - c[0][2]);
        out.push_back({o.x + (c[0][0] + c[7][0]) / 2, o.z + (c[0][2] + c[7][2]) / 2, std::fmin(wx, wz) / 2,
                       o.y + std::fmin(c[0][1], c[7][1]), o.y + std::fmax(c[0][1], c[7][1])});
    }
    return out;
}

bool in_body(const body& b, const double p[3]) {
    return p[1] > b.low && p[1] < b.high && std::hypot(p[0] - b.x, p[2] - b.z) < b.radius;
}

// What is wrong with a camera at `cam` on this frame: "" when nothing.
std::string fault(const double cam[3], const std::vector<body>& bodies) {
    double head[3];
    head_of_player(head);
    if (cam[1] < level_height(cam[0], cam[2]) + 2) return "in the ground";
    for (const body& b : bodies)
        if (in_body(b, cam)) return "inside a solid object";
    const double len = std::hypot(cam[0] - head[0], cam[1] - head[1], cam[2] - head[2]);
    for (double s = 1; s < len; s += 1) {
        const double t = s / len;
        const double p[3] = {head[0] + (cam[0] - head[0]) * t, head[1] + (cam[1] - head[1]) * t,
                             head[2] + (cam[2] - head[2]) * t};
        if (p[1] < level_height(p[0], p[2])) return "the ground hides the player";
        for (const body& b : bodies)
            if (!in_body(b, head) && in_body(b, p)) return "a solid object hides the player";
    }
    return "";
}

struct tally {
    long frames = 0, rules_faults = 0, drawn_faults = 0;
};

// One frame as the game draws it: the drawn camera swapped in and back out.
void look(const std::string& run, long step, tally& t) {
    const view_camera rules = view_camera_rules();
    const view_camera drawn = view_camera_drawn();
    const view_camera held = view_camera_set(drawn);
    EXPECT_EQ(held.pos[1], rules.pos[1]);
    const std::vector<body> bodies = solid_bodies();
    const std::string r = fault(rules.pos, bodies), d = fault(drawn.pos, bodies);
    t.frames++;
    t.rules_faults += !r.empty();
    if (!d.empty() && t.drawn_faults++ < 5)
        ADD_FAILURE() << run << " step " << step << ": the drawn camera is " << d << " at " << drawn.pos[0] << ","
                      << drawn.pos[1] << "," << drawn.pos[2];
    view_camera_set(held);
}

class DrawnCamera : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kGame / "RESOURCE.DAT")) << "the data folder is not built (target content-data)";
        wt_error_init(&off_);
        wt_list_init(&off_);
        wt_mem_init(&off_);
        wt_string_init(&off_);
        fs::copy_file(kGame / "RESOURCE.DAT", "RESOURCE.DAT");
    }
    void TearDown() override {}

    // Runs `start` then `steps` game steps from a fresh engine, looking at
    // every sampled frame when `looking`; returns the final state hash.
    uint64_t play(const std::function<bool()>& start, const std::function<bool(long)>& before_step, bool looking,
                  const std::string& run, tally& t) {
        EXPECT_EQ(wt_io_file_init(&io_), 1);
        gen_mem_reset_run();
        lnd_init();
        gen_keyboard_init();
        EXPECT_EQ(demo_tables_init(), 1);
        init_levels_information("data\\levels.ENG");
        game_steps = 0;
        game_random_draws = 0;
        game_time = 0;
        game_random_seed(1);
        menu_shown = 0;
        uint64_t hash = 0;
        if (start()) {
            for (long step = 0; game_running && before_step(step); step++) {
                game_step();
                if (looking && step % kSampleEvery == 0) look(run, step, t);
            }
            hash = game_state_hash();
        } else {
            ADD_FAILURE() << run << " does not start";
        }
        EXPECT_FALSE(gen_error_reported()) << run;
        level_end();
        free_levels_information();
        demo_tables_free();
        gen_keyboard_free();
        lnd_deinit();
        wt_io_file_deinit();
        return hash;
    }

    static constexpr int off_ = 0;
    WT_IO_CONFIG io_{0, "RESOURCE.DAT", nullptr};
    kwtest::TempDir dir_{"view_camera"};
};

void set_keys(uint8_t bits) {
    const struct {
        int bit, code;
    } map[] = {{KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_UP, 72}, {KEY_DOWN, 80}, {KEY_JUMP, 57}, {KEY_ACTION, 28}};
    for (const auto& m : map) gen_keyboard_vector[m.code] = (bits & m.bit) ? 0x80 : 0;
}

} // namespace

TEST_F(DrawnCamera, StaysOutOfSolidsOnTheDemosAndWinScriptsAndChangesNoState) {
    tally all;
    std::vector<std::string> runs;
    for (const std::string& name : content::attract_demo_files(shipped_missions())) {
        auto start = [&] { return demo_load_and_start(name.c_str()) == 1; };
        auto go_on = [&](long step) { return step < movement_count; };
        tally plain;
        const uint64_t before = play(start, go_on, false, name, plain);
        const uint64_t after = play(start, go_on, true, name, all);
        EXPECT_EQ(after, before) << name;
    }
    for (int level = 1; level <= 12; level++) {
        const std::string script = (kScripts / ("mission" + std::to_string(level) + "_win.keys")).string();
        std::vector<uint8_t> keys;
        std::string error;
        ASSERT_EQ(key_script_load(script.c_str(), keys, error), 1) << error;
        auto start = [&] {
            current_level = level;
            const level_record* r = level_info(level);
            if (r == nullptr || !level_load(r->area_def, r->area_map)) return false;
            briefing_wait = 0;
            game_running = 1;
            return true;
        };
        auto go_on = [&](long step) {
            if (step >= long(keys.size()) || player.level_done) return false;
            set_keys(keys[size_t(step)]);
            return true;
        };
        tally plain;
        const uint64_t before = play(start, go_on, false, script, plain);
        const uint64_t after = play(start, go_on, true, script, all);
        EXPECT_EQ(after, before) << script;
    }
    std::printf("frames %ld, the rules' camera wrong on %ld, the drawn one on %ld\n", all.frames, all.rules_faults,
                all.drawn_faults);
    EXPECT_GT(all.frames, 10000);
    // The shipped runs do meet the fault that the drawn camera mends.
    EXPECT_GT(all.rules_faults, 0);
    EXPECT_EQ(all.drawn_faults, 0);
}
