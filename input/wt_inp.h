// Input devices: the keyboard, the mouse and one game pad read once per frame
// into three byte arrays, and their acquisition as the window gains or
// loses the user's attention.
//
// Keys and buttons are taken from their events as well as their state: a
// press that began and ended between two polls still shows in the next poll
// (its byte held for that poll), and each byte carries a new-press flag, set
// in the one poll that delivers its press. Several presses between two polls
// are delivered one a poll, so every press counts once.
//
// Keyboard: 256 bytes by PC scan code (set 1, extended keys + 128: Up 200,
// Down 208, Left 203, Right 205, Right Control 157), 0x80 while held.
// Mouse: 38 bytes; 0 up, 1 down, 2 left, 3 right (movement beyond the
// threshold), 6..9 buttons 1..4 (128 while held). Joystick: 38 bytes; 0..3
// the four directions (1..32), 6..8 buttons 1..3 (128 while held), and from
// byte WT_INP_PAD_FIRST every input of the pad (plat_pad_input order).
// Characters typed into the window (WM_CHAR, Windows-1252) wait in a short
// queue until the game takes them. Main thread only.
#pragma once

#include "platform/plat_msg.h"

struct wt_inp_config {
    int alerts;
    int free_diagonals; // keep both directions of a diagonal mouse movement
};

constexpr int WT_INP_DEVICE_BYTES = 38;
constexpr int WT_INP_PAD_FIRST = 10;

// Movement in mouse units an axis must exceed to count (12 at start; the
// game writes it directly).
extern int wt_inp_mouse_threshold;

int wt_inp_init(wt_inp_config* config);
void wt_inp_deinit();
// Non-zero: hide the cursor and read the mouse relatively; 0: show the
// cursor. Clears the three arrays; returns `released` (1 after state 0).
int wt_inp_acquire(int state);
// Reads the devices; returns 1 when the joystick was read.
int wt_inp_poll();
// The calibration check: 1 when the joystick is usable or absent.
int wt_inp_check_joystick();
int wt_inp_any_pressed();

// The presses counted but not yet delivered, at most, for each key or button.
constexpr int WT_INP_PRESSES_KEPT = 4;
// One poll of a key or button: adds the `presses` its events counted since
// the last poll to *queue (at most WT_INP_PRESSES_KEPT) and delivers one:
// 1 when this poll has a new press of it.
int wt_inp_take_press(int presses, unsigned char* queue);
// 1 when the byte of a state array (keyboard, mouse or joystick) had a new
// press at the last poll: a key or button pressed, a d-pad direction, or a
// stick, trigger or the mouse leaving its rest. 0 for any other address.
int wt_inp_is_new(const unsigned char* byte);
// New presses at the last poll: of a key (scan code), of a pad input
// (plat_pad_input), of anything at all.
int wt_inp_key_pressed(int code);
int wt_inp_pad_pressed(int input);
int wt_inp_any_new();
// The joystick byte of a pad input (plat_pad_input), 0 when not pressed.
unsigned char wt_inp_pad(int input);
// Reads pad mappings from each file of `paths` that exists (SDL mapping
// lines, as in gamecontrollerdb.txt). Returns the number added.
int wt_inp_pad_mappings(const char* const* paths, int count);
// Shakes the current pad (strengths 0..65535, ms) while the devices are
// acquired. 1 when a pad took it.
int wt_inp_rumble(int low, int high, int ms);
unsigned char wt_inp_key(int code);
// A device key the game reads outside the player's controls (pause, cheats;
// the keyboard's scan code, P = 25): 1 while held. The pad's Start button
// counts as P, so that Start pauses and resumes.
int wt_inp_device_key(int code);
plat_lresult wt_inp_proc(plat_hwnd window, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam);

// The next character typed into the window, oldest first: a Windows-1252
// byte of WM_CHAR, or 8 for the Backspace key; 0 when none waits. The queue
// keeps the WT_INP_CHARS latest.
constexpr int WT_INP_CHARS = 32;
int wt_inp_char();
// Forgets the characters waiting.
void wt_inp_chars_clear();

// The state arrays (read by the player module) and the device flags.
unsigned char* wt_inp_keyboard();
unsigned char* wt_inp_mouse();
unsigned char* wt_inp_joystick();
int wt_inp_joystick_present();
int wt_inp_released();

// Turns raw mouse motion and buttons (bit 0 left, 1 right, 2 middle, 3
// fourth) into the mouse array, with the threshold and the diagonal rule.
void wt_inp_mouse_from(int dx, int dy, unsigned buttons, unsigned char mouse[WT_INP_DEVICE_BYTES]);
// A stick axis (-32768..32767) in the joystick's range -32..32, with the
// dead zone of half the travel.
int wt_inp_axis(int raw);
