// Game-wide flags of the running level and the sound-effect seam.
#include "app/game_state.h"

int current_level = 0;
int in_game = 0;
int game_running = 0;
int briefing_wait = 0;
int paused = 0;
int pause_latch = 0;
int menu_shown = 0;
double game_time = 0.0;
int pref_gender = 0;
int pref_demo_save_activated = 0;
int pref_last_available_mission = 1;
int pref_sky = 1;
int pref_fog = 1;

namespace {
// Null until set_play_effect_hook, so effects are silent by default.
play_effect_fn effect_hook = nullptr;
}

void set_play_effect_hook(play_effect_fn fn) { effect_hook = fn; }

void play_effect(int n) {
    // Numbers outside 1..18 are dropped here, so the hook only ever sees valid slots.
    if (n < 1 || n > 18) return;
    if (effect_hook != nullptr) effect_hook(n);
}
