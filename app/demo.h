// Demo step primitives: the key-bit table and the random table, the keys a
// game step reads (get_key), the random numbers it draws (game_random), the
// end of each step (get_next_key), and the recording and playback state.
// Game logic reads keys and random numbers only through this module, so a
// recording of both replays a level exactly.
#pragma once
#include <cstdint>

constexpr int DEMO_MOVEMENT_STEPS = 20000; // key-bit bytes, one per game step
constexpr int DEMO_RAND_VALUES = 40000;    // recorded random values

// Key bits of one step (one byte per step in the movement table).
enum {
    KEY_LEFT = 1,   // keyboard-vector entry 75
    KEY_RIGHT = 2,  // entry 77
    KEY_UP = 4,     // entry 72
    KEY_DOWN = 8,   // entry 80
    KEY_JUMP = 16,  // entry 57
    KEY_ACTION = 32, // entry 28 or 29
    KEY_V = 64,     // device key state of V
    KEY_C = 128,    // device key state of C
};

// Tables (null until demo_tables_init). Readers and writers of demo files
// fill and read them directly, within DEMO_MOVEMENT_STEPS / DEMO_RAND_VALUES.
extern int32_t* rand_table;                  // DEMO_RAND_VALUES entries
extern unsigned char* player_movement_table; // DEMO_MOVEMENT_STEPS entries

// Recording and playback state.
extern int demo_recording;
extern int demo_playback;
extern int movement_step;  // position in player_movement_table
extern int rand_index;     // position in rand_table
extern int movement_count; // playback: loaded key steps
extern int rand_count;     // playback: loaded random values
// Set when a recording filled the key table and stopped by itself: the
// DEMO_MOVEMENT_STEPS steps and rand_index values are still there to be
// saved. Cleared by demo_recording_start and demo_playback_start.
extern int demo_recording_full;

// Allocates the two tables (1) or reports the failure (0).
int demo_tables_init();
void demo_tables_free();

// 1 when the key of `bit` (one of the KEY_ values) is down this step. Live
// keys come from the keyboard vector and the device key hook, or from the
// tests' key feed while it drives a mission (app/key_feed.h).
int get_key(int bit);
// The game's random number, 0..32767: drawn from the live generator (and
// recorded while recording), or read back during playback (0 past the end).
int game_random();
// Ends one game step of key bits: moves the key feed on, and the tables'
// positions while recording or playing back.
void get_next_key();
// Begins recording from step 0.
void demo_recording_start();
// Begins playback of the movement_count key steps and rand_count values
// already placed in the tables.
void demo_playback_start(int key_steps, int rand_values);

// The live generator, seeded the way start-up seeds it (the low 16 bits of the
// millisecond clock). Our own generator, identical on every system.
void game_random_seed(uint32_t seed);
uint64_t game_random_state();
// Random numbers drawn by the game so far, in every mode (live, recording,
// playback); game_random_seed does not reset it, demo_draws_reset does.
extern int64_t game_random_draws;
void demo_draws_reset();

// Source of the two device keys (V, C) read live; default: none held. The
// input layer installs the real one. Null restores the default.
using demo_device_key_fn = int (*)(int dik);
void demo_set_device_key_hook(demo_device_key_fn fn);
// Device key state through that hook (1 held), for keys that are not recorded.
int device_key_down(int dik);

// Called once when a playback has used up its key steps (after game_running
// is cleared): the demo list ends its entry and the main loop drops its
// pending ticks. Default: nothing. Null restores the default.
using demo_over_fn = void (*)();
void demo_set_over_hook(demo_over_fn fn);
