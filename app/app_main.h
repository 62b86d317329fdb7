// The program: start-up of every module in a fixed order, the 100 Hz timer
// whose ticks the main loop turns into fixed 10 ms game steps and frames,
// and the orderly shutdown run when the window closes.
//
// The pure parts of a frame (action strengths, the keyboard vector, the
// arrow decay, the clamped step loop) are separate functions so that they
// can be tried without a display.
#pragma once

#include <cstdint>

// The program's entry. installed_data_dir is the data folder of an
// installation ("" when none); all_display_modes non-zero lists every
// display mode. Returns the exit code carried by WM_QUIT, or 1 when an
// engine error (written to error.txt) ended the run; 0 when start-up fails
// before the game starts, 1 when no data folder can be found or game_init
// fails (everything started is then shut down again).
int kwendo_main(const char* installed_data_dir, int all_display_modes);

// Run by the window on WM_CLOSE: stops everything, the toolkit last.
void app_shutdown();
// Every 10 ms on the timer's thread: counts a tick while the window is
// active and the display ready, and refills the music stream.
void timer_callback(void* user);
// 1 while the timer has work: the window is active (ticks), or the music
// is to be refilled (music on, the sound layer active, a module loaded).
// Otherwise every call would do nothing, and the main loop stops the timer
// until it has work again.
int app_timer_needed();
// Called by the display after each mode change.
void display_changed();

// The player's eight action bytes: up, down, left, right, actions 5 to 8.
extern unsigned char player_actions[8];

// Steps a frame catches up at most; ticks beyond are dropped.
constexpr int APP_MAX_STEPS = 15;

// Keyboard-vector strength of an action byte: a held key or button (bit 7)
// gives 4 * steps_last + 12, or 32 before any frame has stepped
// (steps_last 0); an analogue value 1..127 is its own strength; 0 is off.
int action_strength(unsigned char action, int steps_last);

// Copies the eight actions into the keyboard vector: left over right into
// entry 75 / 77, up over down into 72 / 80 (an arrow pair that is off leaves
// its entries alone), action 7 sets 57 (space), action 8 or 5 sets 29
// (control).
void actions_to_keyboard(unsigned char* vector, const unsigned char* actions, int steps_last);

// Entries 77, 75, 72, 80 lose 4 each (never below 0).
void arrow_decay(unsigned char* vector);

// Clamps tick_count to APP_MAX_STEPS (times the factor of the tests' clock,
// app/test_clock.h) and runs one step per tick pending on entry, each
// followed by the arrow decay of vector (may be null); ticks the timer adds
// meanwhile stay for the next frame. Returns the steps run.
int run_steps(void (*step)(), unsigned char* vector);

// 1 when a frame may run now (active, display ready, a tick pending,
// started and not shutting down).
int app_frame_allowed();
// One frame: input, keyboard vector, game_frame, the steps, game_after_steps.
void app_frame();
// Steps run by the last frame that stepped (s of the strengths).
int app_steps_last();
void app_set_steps_last(int steps);

// Another way to run the program (the timedemo). settings runs once the file
// layer knows the settings file and before the window opens, which reads its
// size and mode from there; run replaces the main loop after start-up, with
// the timer stopped, and returns the exit code after it took WM_QUIT. Null
// (or a null member): the game as it is.
struct app_mode {
    void (*settings)();
    int (*run)();
};
void app_set_mode(const app_mode* mode);

struct demo_list;
// The demo list read at start-up (null when DMOFile is absent or unusable).
demo_list* app_demos();

// Seams for tests; a null member keeps the program's own.
struct app_hooks {
    int (*load_string)(unsigned id, char* out, int size); // string table
    int (*heap_ok)();                                   // heap checks at shutdown
    void (*observe)(const char* what);                  // each start-up and shutdown step
    void (*frame)();                                    // game_frame
    void (*step)();                                     // game_step
    void (*after_steps)();                              // game_after_steps
};
void app_set_hooks(const app_hooks* hooks); // null restores all
