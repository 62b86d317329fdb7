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
//
// Each action also has a game-pad input, kept as "PadUp=Up", "PadJump=A"...:
// a button, a trigger, a stick's half-axis, "None", or one of the four
// directions Up, Down, Left, Right, which the d-pad and the left stick both
// give. The same rules hold for them. "Rumble=0" turns the pad's shaking off.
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

// Replaces the bindings (keys and pad) with the defaults; the rumble stays.
void wt_controls_reset();

// Reads the [Controls] section of `ini` (see above). 1 when every action's
// key was read from the file, 0 when at least one kept its default (pad
// inputs and the rumble do not count).
int wt_controls_load(const char* ini);
// Writes all eight keys to the [Controls] section of `ini`. 1 on success.
int wt_controls_save(const char* ini);

// Binds `code` to `action`. When another action had that key, the two swap
// keys; *swapped (if not null) receives that action, or -1. Returns 1, or 0
// for an action outside 0..7 or a code without a name (nothing changes).
int wt_controls_bind(int action, int code, int* swapped);

// Pad inputs: 0..PLAT_PAD_INPUTS-1 the inputs of platform/plat_input.h,
// WT_PAD_NONE nothing, WT_PAD_UP..WT_PAD_RIGHT the d-pad or left stick.
constexpr int WT_PAD_NONE = 99;
constexpr int WT_PAD_UP = 100, WT_PAD_DOWN = 101, WT_PAD_LEFT = 102, WT_PAD_RIGHT = 103;

// Up, Down, Left, Right, X, None, A, B.
extern const int wt_controls_pad_defaults[WT_CONTROLS_ACTIONS];

// The settings key of action i's pad input ("PadUp" ... "PadAction2").
const char* wt_controls_pad_key(int action);
// Name of a pad input ("A", "LeftShoulder", "RightStickUp", "None", "Up"),
// null for none such; and back (any letter case), -1 for an unknown name.
const char* wt_controls_pad_name(int pad);
int wt_controls_pad_code(const char* name);
// The current pad bindings (8 inputs).
const int* wt_controls_pads();
// As wt_controls_bind for a pad input (WT_PAD_NONE never swaps).
int wt_controls_bind_pad(int action, int pad, int* swapped);
// The joystick control code (wt_play.h) that reads a pad input.
int wt_controls_pad_joystick(int pad);

// 1 when the pad may shake (the Rumble key, on by default).
int wt_controls_rumble();
void wt_controls_set_rumble(int on);

// Gives the bindings to control set 1 of the player `owner` (wt_play_setup):
// in play all eight; while a menu is shown the menus' own keys replace the
// action (I) and the second action (Return), so Return always chooses, and
// on the pad the d-pad or stick moves and A chooses as well as the bound
// jump.
void wt_controls_apply(unsigned char* owner, int menu_shown);

// Start-up: reads further pad mappings (gamecontrollerdb.txt in the working
// folder, the installed data folder and the settings folder), reads the
// bindings from `ini` and gives them to `owner` for play.
void wt_controls_start(unsigned char* owner, const char* ini);
