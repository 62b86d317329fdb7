// Demo step primitives: owns the key-bit and random tables, the recording and
// playback positions and the live random generator.
#include "app/demo.h"

#include "app/game_state.h"
#include "app/key_feed.h"
#include "engine/gen_mem.h"
#include "input/gen_keyboard.h"

// Both tables stay null until demo_tables_init. Every reader below checks for null before
// indexing, so without the tables a playback reads no keys held and zero random values, and a
// recording stores nothing.
int32_t* rand_table = nullptr;
unsigned char* player_movement_table = nullptr;
int demo_recording = 0;
int demo_playback = 0;
int movement_step = 0;
int rand_index = 0;
int movement_count = 0;
int rand_count = 0;
int demo_recording_full = 0;
int64_t game_random_draws = 0;

namespace {

// Zero until game_random_seed. Neither demo_tables_free nor the recording and playback starts
// touch it, so the live sequence depends only on the seed and the draws made since.
uint64_t rng_state = 0;
demo_device_key_fn device_key_hook = nullptr;
demo_over_fn over_hook = nullptr;

// Maps one key bit to its live source. The arrows, jump and action read the keyboard vector, and a
// null vector reads as not held. V and C ask the device key hook. ACTION is held when either of
// its two entries is.
int live_key(int bit) {
    auto vec = [](int code) { return gen_keyboard_vector != nullptr && gen_keyboard_vector[code] != 0; };
    switch (bit) {
    case KEY_LEFT: return vec(75);
    case KEY_RIGHT: return vec(77);
    case KEY_UP: return vec(72);
    case KEY_DOWN: return vec(80);
    case KEY_JUMP: return vec(57);
    case KEY_ACTION: return vec(28) || vec(29);
    case KEY_V: return device_key_hook != nullptr && device_key_hook(47) != 0;
    case KEY_C: return device_key_hook != nullptr && device_key_hook(46) != 0;
    default: return 0;
    }
}

// Accepts only a single KEY_ value. A combination such as KEY_LEFT | KEY_RIGHT (3) is rejected, so
// get_key always tests and records exactly one bit.
bool valid_bit(int bit) {
    return bit == KEY_LEFT || bit == KEY_RIGHT || bit == KEY_UP || bit == KEY_DOWN || bit == KEY_JUMP ||
           bit == KEY_ACTION || bit == KEY_V || bit == KEY_C;
}

// Fifteen bits of a 64-bit mixing generator: the same sequence everywhere.
int next_live_random() {
    // Each call moves the state by the same fixed step and mixes a copy of it, so the state itself
    // is the seed plus a multiple of that step.
    rng_state += 0x9E3779B97F4A7C15ull;
    uint64_t z = rng_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Shifting by 49 keeps the top 15 of the 64 mixed bits, giving 0..32767.
    return static_cast<int>(z >> 49);
}

} // namespace

// Allocates only the tables still missing, so a repeated call just clears them. Both tables are
// zeroed on every successful call.
int demo_tables_init() {
    if (rand_table == nullptr) {
        rand_table = static_cast<int32_t*>(gen_mem_alloc(sizeof(int32_t) * DEMO_RAND_VALUES, "rand table"));
        if (rand_table == nullptr) {
            gen_error("Not enough memory for rand_table");
            return 0;
        }
    }
    if (player_movement_table == nullptr) {
        player_movement_table = static_cast<unsigned char*>(gen_mem_alloc(DEMO_MOVEMENT_STEPS, "player movement table"));
        if (player_movement_table == nullptr) {
            gen_error("Not enough memory for player_movement_table");
            return 0;
        }
    }
    for (int i = 0; i < DEMO_RAND_VALUES; ++i) rand_table[i] = 0;
    for (int i = 0; i < DEMO_MOVEMENT_STEPS; ++i) player_movement_table[i] = 0;
    return 1;
}

// Besides freeing the tables, clears every mode and position, so later get_key and game_random
// calls take their null-table paths. game_random_draws and the generator state are kept.
void demo_tables_free() {
    if (rand_table != nullptr) gen_mem_free(rand_table);
    if (player_movement_table != nullptr) gen_mem_free(player_movement_table);
    rand_table = nullptr;
    player_movement_table = nullptr;
    demo_recording = demo_playback = 0;
    movement_step = rand_index = movement_count = rand_count = 0;
    demo_recording_full = 0;
}

int get_key(int bit) {
    if (!valid_bit(bit)) {
        gen_error("wrong key number in get_key -> %i", bit);
        return 0;
    }
    // Playback ignores the keyboard and the key feed entirely. A step outside the table reads as
    // not held.
    if (demo_playback) {
        if (player_movement_table == nullptr || movement_step < 0 || movement_step >= DEMO_MOVEMENT_STEPS) return 0;
        return (player_movement_table[movement_step] & bit) != 0 ? 1 : 0;
    }
    // The tests' key feed, when it drives the mission, stands for the keyboard.
    int fed = 0;
    int down = key_feed_keys(&fed) ? ((fed & bit) != 0 ? 1 : 0) : live_key(bit);
    // While recording, each call sets or clears only its own bit in the current step's byte.
    // Example: at step 5, reading LEFT held and then JUMP released leaves byte 5 as 1, since
    // get_next_key zeroed it.
    if (demo_recording && player_movement_table != nullptr) {
        // The overflow is reported, but the live key is still returned, so the game goes on.
        if (movement_step < 0 || movement_step >= DEMO_MOVEMENT_STEPS) {
            gen_error("Too many demo steps...");
        } else if (down) {
            player_movement_table[movement_step] = static_cast<unsigned char>(player_movement_table[movement_step] | bit);
        } else {
            player_movement_table[movement_step] = static_cast<unsigned char>(player_movement_table[movement_step] & ~bit);
        }
    }
    return down;
}

int game_random() {
    game_random_draws++;
    if (demo_playback) {
        // Past the recorded values (or past the table) the game reads 0.
        if (rand_table == nullptr || rand_index < 0 || rand_index >= rand_count || rand_index >= DEMO_RAND_VALUES) {
            return 0;
        }
        // Each recorded value is returned once, in the order it was drawn while recording.
        return rand_table[rand_index++];
    }
    int value = next_live_random();
    // When the table fills, the error is reported at the last slot and on every draw after it. The
    // live value is still returned, just unrecorded.
    if (demo_recording && rand_table != nullptr) {
        if (rand_index < DEMO_RAND_VALUES) {
            rand_table[rand_index++] = value;
            if (rand_index == DEMO_RAND_VALUES) gen_error("Too many rand steps...");
        } else {
            gen_error("Too many rand steps...");
        }
    }
    return value;
}

// Meant to run once per game step, after that step's get_key calls. The key feed advances in every
// mode, the step position only while recording or playing back.
void get_next_key() {
    key_feed_next_step();
    if (!demo_recording && !demo_playback) return;
    movement_step++;
    if (demo_playback) {
        // Playback runs exactly its recorded key steps; random values drawn
        // past the recorded ones read 0 and do not end it early.
        if (movement_step >= movement_count || movement_step >= DEMO_MOVEMENT_STEPS) {
            // Example: with movement_count 3, steps 0, 1 and 2 are played, and the call that moves
            // to step 3 clears game_running and calls the over hook.
            game_running = 0;
            if (over_hook != nullptr) over_hook();
        }
        return;
    }
    if (movement_step >= DEMO_MOVEMENT_STEPS) {
        // The key table is full: the recording stops here, intact and saveable.
        movement_step = DEMO_MOVEMENT_STEPS;
        demo_recording = 0;
        demo_recording_full = 1;
        return;
    }
    // Each new step starts with no keys held, and get_key sets the bits the game reads during it.
    if (player_movement_table != nullptr) player_movement_table[movement_step] = 0;
}

// The generator is not reseeded here. The values recorded are those drawn from whatever state it
// is already in.
void demo_recording_start() {
    demo_recording = 1;
    demo_recording_full = 0;
    movement_step = rand_index = 0;
    if (player_movement_table != nullptr) player_movement_table[0] = 0;
}

// Counts are clamped to the tables, so a negative count plays nothing. Example: key_steps 25000
// gives movement_count 20000.
void demo_playback_start(int key_steps, int rand_values) {
    demo_recording = 0;
    demo_recording_full = 0;
    demo_playback = 1;
    movement_count = key_steps < 0 ? 0 : (key_steps > DEMO_MOVEMENT_STEPS ? DEMO_MOVEMENT_STEPS : key_steps);
    rand_count = rand_values < 0 ? 0 : (rand_values > DEMO_RAND_VALUES ? DEMO_RAND_VALUES : rand_values);
    movement_step = rand_index = 0;
}

// The 32-bit seed becomes the whole 64-bit state, so equal seeds give equal sequences.
void game_random_seed(uint32_t seed) { rng_state = seed; }

void demo_draws_reset() { game_random_draws = 0; }

uint64_t game_random_state() { return rng_state; }

void demo_set_device_key_hook(demo_device_key_fn fn) { device_key_hook = fn; }

int device_key_down(int dik) { return device_key_hook != nullptr && device_key_hook(dik) != 0 ? 1 : 0; }

void demo_set_over_hook(demo_over_fn fn) { over_hook = fn; }
