// Platform layer: input devices beyond the window's own events — the mouse's
// relative mode and game pads.
//
// Game pads are SDL game controllers: every pad SDL has a mapping for (its
// built-in database, plus SDL_GAMECONTROLLERCONFIG from the environment). A
// pad plugged in while the program runs is picked up by the next poll and
// becomes the current one (the last attached is used); an unplugged pad stops
// counting, and the most recently attached of those left takes over.
// Main thread only.
#pragma once

#include <cstdint>

// Relative mouse mode: the cursor is hidden and held in the window, and the
// motion reported by plat_mouse_delta (plat_msg.h) is unbounded. Harmless
// without a display.
void plat_mouse_relative(int on);
int plat_mouse_relative_on();

struct plat_pad_state {
    int16_t left_x, left_y; // left stick, -32768..32767 (y grows downwards)
    uint8_t dpad_up, dpad_down, dpad_left, dpad_right;
    uint8_t button[3]; // the first three face buttons (south, east, west)
};

// Starts the game-pad subsystem and opens the pads already attached. Returns
// 1, or 0 when pads cannot be used at all.
int plat_pad_init();
void plat_pad_shutdown();

// Picks up pads plugged in or out since the last call and reads the current
// pad. Returns 1 and fills *out when there is one, else 0.
int plat_pad_poll(plat_pad_state* out);

// Number of pads open (tests).
int plat_pad_count();

// Tests: while `on`, plat_pad_poll reports *state (or no pad for null)
// instead of the real pads.
void plat_pad_simulate(int on, const plat_pad_state* state);

// Tests: a virtual pad that SDL handles like a plugged-in game controller
// (standard layout). Attach returns its handle (>= 0), or -1.
int plat_pad_virtual_attach();
void plat_pad_virtual_set(int handle, int16_t left_x, int16_t left_y, int dpad_up, int button_south);
void plat_pad_virtual_detach(int handle);
