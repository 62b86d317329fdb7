// The player's key bindings: one keyboard scan code (the device array's
// numbering: extended keys have 128 added, Up 200, Right Control 157) for
// each of the eight actions of control set 1: up, down, left, right, action,
// spare, jump and the second action key. The game reads the actions through
// the keyboard vector, so a binding changes which key moves or jumps without
// the game knowing.
//
// The bindings are kept in the user settings file, section [Controls], one
// key per action holding a scan-code name, e.g. "Up=Up", "Jump=Space",
// "Action=RightControl". A missing or unknown name keeps that action's
// default; two actions never share a key (a clash keeps the defaults of both).
#pragma once

constexpr int WT_CONTROLS_ACTIONS = 8;

// The bindings at start-up: Up, Down, Left, Right, Right Control, O, Space,
// Left Control.
extern const int wt_controls_defaults[WT_CONTROLS_ACTIONS];

// The settings key of action i ("Up", "Down", "Left", "Right", "Action",
// "Spare", "Jump", "Action2"), null outside 0..7.
const char* wt_controls_action_key(int action);

// The name of a scan code ("Space", "A", "RightControl"...), null for a code
// without one. Names are those of the keys on a US keyboard.
const char* wt_controls_key_name(int code);
// The scan code of a name (any letter case), -1 for an unknown name.
int wt_controls_key_code(const char* name);

// The current bindings (8 codes).
const int* wt_controls_keys();

// Replaces the bindings with the defaults.
void wt_controls_reset();

// Reads the [Controls] section of `ini` (see above). 1 when every action was
// read from the file, 0 when at least one kept its default.
int wt_controls_load(const char* ini);
// Writes all eight keys to the [Controls] section of `ini`. 1 on success.
int wt_controls_save(const char* ini);

// Binds `code` to `action`. When another action had that key, the two swap
// keys; *swapped (if not null) receives that action, or -1. Returns 1, or 0
// for an action outside 0..7 or a code without a name (nothing changes).
int wt_controls_bind(int action, int code, int* swapped);

// Gives the bindings to control set 1 of the player `owner` (wt_play_setup):
// in play all eight; while a menu is shown the menus' own keys replace the
// action (I) and the second action (Return), so Return always chooses.
void wt_controls_apply(unsigned char* owner, int menu_shown);

// Start-up: reads the bindings from `ini` and gives them to `owner` for play.
void wt_controls_start(unsigned char* owner, const char* ini);
