// Game-wide flags of the running level, shared by the level lifecycle, the
// game step, the player, the objects and the demos.
#pragma once

extern int current_level;  // level being played or about to be played, 0..29
extern int in_game;        // a level is loaded
extern int game_running;   // game steps run
extern int briefing_wait;  // the briefing waits for the space bar
extern int paused;         // the game is paused (P)
extern int pause_latch;    // P held; released before the next toggle
extern int menu_shown;     // the current menu is shown over the game
extern double game_time;   // energy icon pulse phase, +0.1 per running step

// Preferences the rules read (the preferences module keeps them in step).
extern int pref_gender;                 // Gender: 0 or 1
extern int pref_demo_save_activated;    // Demo_Save_Activated
extern int pref_last_available_mission; // Last_Avaliable_Mission
extern int pref_sky;                    // Sky
extern int pref_fog;                    // Fog

// Sound effect n (1..18) through the sound layer's hook; default: nothing.
using play_effect_fn = void (*)(int n);
void set_play_effect_hook(play_effect_fn fn); // null restores the default
void play_effect(int n);
