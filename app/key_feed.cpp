// The tests' key feed (see key_feed.h): owns the folder of the scripts, the
// key bytes of the running mission's script and the position in them.
#include "app/key_feed.h"

#include "app/demo.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/key_script.h"
#include "app/player.h"
#include "engine/lnd_engine.h"
#include "toolkit/wt_hooks.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string g_folder;         // the scripts' folder; empty: the feed is off
std::vector<uint8_t> g_keys;  // the running mission's script, a byte per step
bool g_loaded = false;        // a script was loaded for the running mission
size_t g_step = 0;            // the step of the script played next

} // namespace

int key_feed_init() {
    const char* dir = std::getenv("KWENDO_TEST_KEYS");
    g_folder = dir != nullptr ? dir : "";
    key_feed_level_end();
    return key_feed_on();
}

int key_feed_on() { return g_folder.empty() ? 0 : 1; }

void key_feed_level_start(int level) {
    key_feed_level_end();
    if (!key_feed_on()) return;
    const std::string path = g_folder + "/mission" + std::to_string(level) + "_win.keys";
    std::string error;
    if (!key_script_load(path.c_str(), g_keys, error)) {
        g_keys.clear();
        const std::string fields = "key_feed_unusable=" + path;
        wt_notice(fields.c_str());
        return;
    }
    g_loaded = true;
    game_random_seed(KEY_FEED_SEED);
    demo_draws_reset();
    game_steps_reset();
    game_time = 0.0;
    // The engine's variables (the camera, the sky's drift) start from their
    // defaults in level_load, as in kwendo-demo.
}

void key_feed_level_end() {
    g_loaded = false;
    g_step = 0;
    g_keys.clear();
}

int key_feed_playing() { return g_loaded && in_game && !demo_playback && !player.level_done ? 1 : 0; }

int key_feed_keys(int* bits) {
    if (!key_feed_playing()) return 0;
    if (bits != nullptr) *bits = g_step < g_keys.size() ? g_keys[g_step] : 0;
    return 1;
}

void key_feed_next_step() {
    if (key_feed_playing()) g_step++;
}
