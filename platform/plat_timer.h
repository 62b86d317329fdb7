// Platform layer: the periodic timer and the millisecond clock.
//
// A periodic timer calls its callback on a thread of its own, every period
// milliseconds on a fixed schedule (a late call does not shift the ones after
// it), until it is stopped. The tick count is a millisecond clock that only
// moves forward.
#pragma once

#include <cstdint>

using plat_timer_proc = void (*)(void* user);

// Starts a periodic timer. Returns its id (> 0), or 0 on failure (period
// below 1 or no thread).
int plat_timer_start(int period_ms, plat_timer_proc proc, void* user);

// Stops the timer and waits until its thread has ended, so the callback is
// not running when this returns. A callback may stop its own timer: there
// is then no wait, and no further call. Returns 1, or 0 for an unknown id.
//
// Timers still running when the process exits are stopped by an exit
// handler, so std::exit from any thread ends cleanly.
int plat_timer_stop(int id);

// Milliseconds since the process started (wraps after 49 days).
std::uint32_t plat_tick_count();

// Sleeps for the given milliseconds.
void plat_sleep(int ms);
