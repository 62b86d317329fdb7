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

// The inputs of a pad a binding can name: its buttons in SDL's standard
// layout, the two triggers and the eight half-axes of the sticks.
enum plat_pad_input {
    PLAT_PAD_A, PLAT_PAD_B, PLAT_PAD_X, PLAT_PAD_Y, PLAT_PAD_BACK, PLAT_PAD_GUIDE, PLAT_PAD_START,
    PLAT_PAD_LEFT_STICK, PLAT_PAD_RIGHT_STICK, PLAT_PAD_LEFT_SHOULDER, PLAT_PAD_RIGHT_SHOULDER,
    PLAT_PAD_DPAD_UP, PLAT_PAD_DPAD_DOWN, PLAT_PAD_DPAD_LEFT, PLAT_PAD_DPAD_RIGHT,
    PLAT_PAD_LEFT_TRIGGER, PLAT_PAD_RIGHT_TRIGGER,
    PLAT_PAD_LEFT_UP, PLAT_PAD_LEFT_DOWN, PLAT_PAD_LEFT_LEFT, PLAT_PAD_LEFT_RIGHT,
    PLAT_PAD_RIGHT_UP, PLAT_PAD_RIGHT_DOWN, PLAT_PAD_RIGHT_LEFT, PLAT_PAD_RIGHT_RIGHT,
    PLAT_PAD_INPUTS
};

struct plat_pad_state {
    int16_t left_x, left_y; // left stick, -32768..32767 (y grows downwards)
    uint8_t dpad_up, dpad_down, dpad_left, dpad_right;
    uint8_t button[3]; // the first three face buttons (south, east, west)
    // Each input's strength 0..32: buttons 32 while held, triggers and
    // half-axes by their travel beyond the first half.
    uint8_t input[PLAT_PAD_INPUTS];
};

// Starts the game-pad subsystem and opens the pads already attached. Returns
// 1, or 0 when pads cannot be used at all.
int plat_pad_init();
void plat_pad_shutdown();

// Picks up pads plugged in or out since the last call and reads the current
// pad. Returns 1 and fills *out when there is one, else 0.
int plat_pad_poll(plat_pad_state* out);

// Presses of the current pad's buttons (A .. DPAD_RIGHT; the other inputs
// stay 0) counted from its events since the last call, at most
// PLAT_PRESSES_MAX each: a button pressed and let go between two polls is
// held in neither, but counted here. The counts restart at 0.
void plat_pad_presses(unsigned char presses[PLAT_PAD_INPUTS]);

// Number of pads open.
int plat_pad_count();
// Pads opened or closed so far: grows by one at each change of the set.
int plat_pad_changes();
// Name and GUID (32 hex digits) of open pad `index` (0 oldest). Returns 1, or
// 0 for no such pad.
int plat_pad_info(int index, char* name, int name_size, char* guid, int guid_size);

// Reads further pad mappings (one SDL mapping line each, the format of the
// community's gamecontrollerdb.txt) from a file; pads attached already are
// looked at again. Returns the number of mappings added, -1 when the file
// cannot be read.
int plat_pad_add_mappings(const char* path);

// Shakes the current pad: low and high frequency strength 0..65535 for `ms`
// milliseconds. 1 when the pad took it.
int plat_pad_rumble(int low, int high, int ms);

// Tests: while `on`, plat_pad_poll reports *state (or no pad for null)
// instead of the real pads; plat_pad_simulate_press counts a press of a
// button as its events would.
void plat_pad_simulate(int on, const plat_pad_state* state);
void plat_pad_simulate_press(int input);

// Tests: a virtual pad that SDL handles like a plugged-in game controller
// (standard layout). Attach returns its handle (>= 0), or -1.
int plat_pad_virtual_attach();
void plat_pad_virtual_set(int handle, int16_t left_x, int16_t left_y, int dpad_up, int button_south);
void plat_pad_virtual_detach(int handle);
// Holds (down 1) or releases one input of a virtual pad: a button, a
// trigger or a stick's half-axis (pushed fully). On a plain joystick (below)
// a button input names its raw button of the same number.
void plat_pad_virtual_input(int handle, int input, int down);

// Tests: a virtual joystick described in full. `standard` 1 makes it SDL's
// game-controller type (SDL maps it itself), 0 a plain joystick of as many
// buttons and axes that becomes a game controller only through a mapping
// line naming its GUID. The USB vendor and product go into that GUID. SDL's
// rumble requests to it are written to *rumble (when not null): the
// requests with a strength, the last strengths, and the stops.
struct plat_pad_rumble_log {
    int requests, low, high, stops;
};
struct plat_pad_virtual_desc {
    int standard;
    int vendor, product;
    const char* name;
    plat_pad_rumble_log* rumble;
};
int plat_pad_virtual_attach_ex(const plat_pad_virtual_desc* desc);
// The GUID (32 hex digits) of a virtual joystick, game controller or not.
// Returns 1, or 0 for no such handle.
int plat_pad_virtual_guid(int handle, char* guid, int size);
