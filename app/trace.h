// The run trace: with KWENDO_TRACE=FILE in the environment the program
// appends one line to FILE per change of the game's state, one per second of
// wall time and a few marked lines (start, end of a demo playback, exit).
// Without the variable nothing is written. Each line is space-separated
// key=value fields in a fixed order:
//
//   t_ms=.. why=start|change|second|demo_over|notice|exit menu=.. shown=.. level=..
//   in_game=.. demo=.. briefing=.. running=.. paused=.. dead=.. won=..
//   steps=.. pos=X,Y,Z hash=<16 hex digits> frames=.. active=.. line=..
//   entry=.. final=.. air=.. [feed=..]
//
// feed= is written only while the tests' key feed is on (KWENDO_TEST_KEYS,
// app/key_feed.h): 1 while its script drives the running mission.
// Further fields are only ever appended at the end of a line (the exit line
// adds mem_blocks= and files_open=; a notice line adds the fields of the
// toolkit's notice, such as settings_moved= and settings_to=, see
// toolkit/wt_hooks.h). Lines are flushed as they are written.
#pragma once

#include <cstdint>
#include <string>

// What a line shows of the game.
struct trace_state {
    int menu;      // current menu, -1 none
    int shown;     // the current menu is shown
    int level;     // current_level
    int in_game;   // a level is loaded
    int demo;      // demo playback
    int briefing;  // the briefing waits for space
    int running;   // game_running
    int paused;
    int dead;      // dying or dead
    int won;       // level_done
    int64_t steps; // game_steps
    double pos[3]; // the player's position (0 when no level is loaded)
    uint64_t hash; // game_state_hash
    int64_t frames; // frames drawn since start (trace_count_frame)
    int active;    // the window is active (frames and steps may run)
    int line;      // current line of the current menu, -1 none
    int entry;     // demo list entry playing, counted from 1 (its Demo_NN); 0 none
    int final;     // the closing messages after the last mission are shown
    int air;        // the player is in the air (a jump or a fall)
    int feed_on;    // the key feed is on: the feed= field is written
    int feed;       // the key feed's script drives the running mission
};

// The game's state now.
trace_state trace_sample();

// Counts one frame of the main loop (the frames= field).
void trace_count_frame();

// 1 when two states differ in a field a "change" line is written for (menu,
// shown, level, in_game, demo, briefing, running, paused, dead, won, active,
// line, entry, final, air, feed_on, feed).
int trace_changed(const trace_state& a, const trace_state& b);

// One line without its end: the fields in order, then `extra` (if not null
// or empty) after a blank.
std::string trace_format(uint32_t t_ms, const char* why, const trace_state& s, const char* extra);

// Opens the file named by KWENDO_TRACE (append mode) and takes start_ms as
// the time 0 of the lines. 1 when tracing, 0 without the variable or when the
// file cannot be opened.
int trace_open(uint32_t start_ms);
void trace_close();
int trace_enabled();

// Writes a line with the given state (trace_sample() when s is null).
void trace_write(uint32_t now_ms, const char* why, const trace_state* s = nullptr,
                 const char* extra = nullptr);

// Once per turn of the main loop: a "change" line when the state differs
// from the last line written, and a "second" line when a second has passed
// since the last one. Nothing when not tracing.
void trace_turn(uint32_t now_ms);
