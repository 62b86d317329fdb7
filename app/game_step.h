// The game step as far as the rules go: one fixed 10 ms step of the running
// level (pause, engine update, player and objects, particles, demo keys), the
// rules' part of what follows the steps of a frame (next level, death), and a
// 64-bit hash of the whole game state for checking that runs agree.
#pragma once
#include <cstdint>

// Steps run since the last game_steps_reset (counted only when a step acts).
extern int64_t game_steps;
void game_steps_reset();

// One game step; does nothing while a menu is shown, the game is not running
// or the briefing waits; only pauses while paused.
void game_step();
// After the steps of a frame: next_level, the keyboard vector cleared but
// for the arrows, and at the end of the death sequence the Restart menu.
void game_after_steps();

// Seams of the game step; each defaults to nothing. Null restores it.
struct game_step_hooks {
    void (*demo_credits_step)(); // each step in demo playback
    void (*open_restart_menu)(); // the death sequence is over
    // The step in which the mission is won, with its win time in steps.
    void (*mission_won)(int level, int steps);
};
void game_step_set_hooks(const game_step_hooks* hooks);

// FNV-1a 64 over: the level flags (not how steps are driven), the player, the camera and the other
// engine variables, every live object record in live-list order, the enemy
// table with its paths, the particle table, the step and random counts.
uint64_t game_state_hash();
