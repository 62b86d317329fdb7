// The tests' key feed, off unless KWENDO_TEST_KEYS=DIR is in the environment.
// Never meant for play: with it, each mission the player starts (a demo
// played back never) plays the key script DIR/mission<LEVEL>_win.keys
// (app/key_script.h) in place of the keyboard, one key byte per game step,
// exactly as `kwendo-demo run LEVEL SCRIPT` plays it. Key timing through the
// window's key events cannot follow a script step for step, least of all on
// a sped-up test clock.
//
// The mission starts from the state kwendo-demo starts it in: the live random
// generator seeded with KEY_FEED_SEED (kwendo-demo's default seed) before the
// level loads, the step and draw counts, the game time, the camera and the
// sky's drift at zero. The script drives the mission until it is won, with no
// keys once the script is used up; from the win on the player's own keys
// count again (the closing messages wait for the jump key). A level without a
// usable script is played from the keyboard, after a notice naming the file.
#pragma once

#include <cstdint>

constexpr uint32_t KEY_FEED_SEED = 1;

// Reads KWENDO_TEST_KEYS (again on each call; unset or empty switches the
// feed off). Returns 1 when the feed is on.
int key_feed_init();
// 1 when the feed is on for this run.
int key_feed_on();

// A mission starts: called by start_level before the level loads. With the
// feed on, loads the level's script and resets the generator and counts.
void key_feed_level_start(int level);
// The level ends: nothing is fed until the next mission starts.
void key_feed_level_end();

// 1 while the feed supplies this step's keys, with their key byte in *bits
// (the KEY_ bits of app/demo.h); 0 when the keys are the player's own.
int key_feed_keys(int* bits);
// A game step ended: the next step reads the script's next key byte.
void key_feed_next_step();
// 1 while the script drives the running mission (loaded for it, not won).
int key_feed_playing();
