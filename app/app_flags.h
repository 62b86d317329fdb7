// The application flags: module-wide cells that gate the game's frames and
// steps. Several are written by other layers, which are handed their
// addresses at start-up (window active, display ready, sound settings); the
// game and the main loop read them. The ones the timer's thread reads as well
// (active, ready, the sound layer's active copy, music on, music loaded) are
// atomic, like the tick counter.
#pragma once

#include <atomic>

extern int app_running;            // 1 until app_shutdown begins
extern int app_initialised;        // 1 once start-up is complete
extern std::atomic<int> app_active;    // the window is the active window
extern std::atomic<int> display_ready; // display surfaces and GL context exist
extern int display_change_pending; // a mode change came before start-up ended
extern std::atomic<int> tick_count; // timer ticks not yet turned into steps
extern int movie_playing;          // a full-screen movie is on; no steps run
extern std::atomic<int> sound_active; // the sound layer's copy of the active state
extern std::atomic<int> music_on;     // digital music enabled
extern int effects_on;             // sound effects enabled
extern std::atomic<int> music_loaded; // a module is loaded and streaming
extern int music_volume;           // 0..100, -1 no sound device, -2 switched off
extern int effects_volume;         // the same for the effects

// Puts every flag back to its start value (tests).
void app_flags_reset();
