// A speed-up of the program's clocks for automated tests, off unless
// KWENDO_TEST_CLOCK=N (2..100) is in the environment: each timer tick then
// counts as N game steps, and the millisecond clock of the demo list and of
// its movies runs N times as fast, so the attract mode's pictures, movies and
// demos all pass N times sooner. The menus keep the real clock: their delay
// between two events and their time-out are about a person's (or a test's)
// key presses, which stay in real time. A frame catches up at most
// APP_MAX_STEPS ticks, that is APP_MAX_STEPS times N steps, so slow frames
// (a software renderer on a busy machine) do not eat the speed-up; a key
// held on the keyboard then fades within a frame's steps (the arrows' strength
// tops at 255 and loses 4 a step), so sped-up runs take their keys in a menu
// or from the key feed (app/key_feed.h). Never meant for play: demos recorded
// or replayed with it still step the same way, only faster.
#pragma once

#include <cstdint>

// Reads KWENDO_TEST_CLOCK once (again after each call). Returns the factor.
int test_clock_init();
// Game steps one timer tick counts for: 1 without the variable.
int test_clock_factor();
// The platform's millisecond clock times the factor (wraps like it).
uint32_t test_clock_ms();
