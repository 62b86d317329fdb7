// A speed-up of the program's clocks for automated tests, off unless
// KWENDO_TEST_CLOCK=N (2..100) is in the environment: each timer tick then
// counts as N game steps, and the millisecond clock of the demo list and of
// its movies runs N times as fast, so the attract mode's pictures, movies and
// demos all pass N times sooner. The menus keep the real clock: their delay
// between two events and their time-out are about a person's (or a test's)
// key presses, which stay in real time. The main loop still runs at most
// APP_MAX_STEPS steps a frame, so the real gain is bounded by the frame rate.
// Never meant for play: demos recorded or replayed with it still step the
// same way, only faster.
#pragma once

#include <cstdint>

// Reads KWENDO_TEST_CLOCK once (again after each call). Returns the factor.
int test_clock_init();
// Game steps one timer tick counts for: 1 without the variable.
int test_clock_factor();
// The platform's millisecond clock times the factor (wraps like it).
uint32_t test_clock_ms();
