// The player's key bindings (see wt_controls.h): the eight codes in use and
// the table of scan-code names.
#include "input/wt_controls.h"

#include "input/wt_inp.h"
#include "input/wt_play.h"
#include "platform/plat_input.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_paths.h"

#include <initializer_list>
#include <string>
#include <vector>
#include <strings.h>

// Start-up bindings by action, as scan codes of kNames: 200 Up, 208 Down, 203 Left, 205 Right, 157
// RightControl, 24 O, 57 Space, 29 LeftControl. load_set falls back to these per action, and they
// hold no code twice, which its clash loop relies on.
const int wt_controls_defaults[WT_CONTROLS_ACTIONS] = {200, 208, 203, 205, 157, 24, 57, 29};
const int wt_controls_pad_defaults[WT_CONTROLS_ACTIONS] = {
    WT_PAD_UP, WT_PAD_DOWN, WT_PAD_LEFT, WT_PAD_RIGHT, PLAT_PAD_X, WT_PAD_NONE, PLAT_PAD_A,
    PLAT_PAD_B};

namespace {

// Live bindings, starting equal to the defaults. wt_controls_keys hands out this array itself, so
// a caller holding the pointer sees later binds, loads and resets.
int g_keys[WT_CONTROLS_ACTIONS] = {200, 208, 203, 205, 157, 24, 57, 29};
int g_pads[WT_CONTROLS_ACTIONS] = {WT_PAD_UP, WT_PAD_DOWN, WT_PAD_LEFT, WT_PAD_RIGHT,
                                   PLAT_PAD_X, WT_PAD_NONE, PLAT_PAD_A, PLAT_PAD_B};
// Stays 1 unless wt_controls_load reads a Rumble value whose first character is '0'.
int g_rumble = 1;

// Settings keys of the pad bindings, indexed by action in the same order as kActionKeys.
const char* const kPadKeys[WT_CONTROLS_ACTIONS] = {"PadUp",     "PadDown",  "PadLeft",
                                                   "PadRight",  "PadAction", "PadSpare",
                                                   "PadJump",   "PadAction2"};

// Names of the pad inputs in the order of plat_pad_input.
const char* const kPadNames[PLAT_PAD_INPUTS] = {
    "A",           "B",           "X",            "Y",             "Back",
    "Guide",       "Start",       "LeftStick",    "RightStick",    "LeftShoulder",
    "RightShoulder", "DpadUp",    "DpadDown",     "DpadLeft",      "DpadRight",
    "LeftTrigger", "RightTrigger", "LeftStickUp", "LeftStickDown", "LeftStickLeft",
    "LeftStickRight", "RightStickUp", "RightStickDown", "RightStickLeft", "RightStickRight"};
// Indexed by pad - WT_PAD_UP, so WT_PAD_UP..WT_PAD_RIGHT map to Up, Down, Left, Right.
const char* const kPadDirections[4] = {"Up", "Down", "Left", "Right"};

// The joystick byte that stays 0 (a pad binding of nothing).
constexpr int kJoystickNothing = 537;

const char* const kActionKeys[WT_CONTROLS_ACTIONS] = {"Up",     "Down",  "Left", "Right",
                                                      "Action", "Spare", "Jump", "Action2"};

// The menus' own keys for actions 4 and 7.
constexpr int KEY_I = 23, KEY_RETURN = 28;

// One row of the scan-code name table; codes absent from it cannot be bound or saved.
struct key_name {
    int code;
    const char* name;
};

// PC keyboard scan codes (set 1; extended keys + 128) and their names.
const key_name kNames[] = {
    {1, "Escape"},        {2, "1"},
    {3, "2"},             {4, "3"},
    {5, "4"},             {6, "5"},
    {7, "6"},             {8, "7"},
    {9, "8"},             {10, "9"},
    {11, "0"},            {12, "Minus"},
    {13, "Equals"},       {14, "Backspace"},
    {15, "Tab"},          {16, "Q"},
    {17, "W"},            {18, "E"},
    {19, "R"},            {20, "T"},
    {21, "Y"},            {22, "U"},
    {23, "I"},            {24, "O"},
    {25, "P"},            {26, "LeftBracket"},
    {27, "RightBracket"}, {28, "Return"},
    {29, "LeftControl"},  {30, "A"},
    {31, "S"},            {32, "D"},
    {33, "F"},            {34, "G"},
    {35, "H"},            {36, "J"},
    {37, "K"},            {38, "L"},
    {39, "Semicolon"},    {40, "Apostrophe"},
    {41, "Grave"},        {42, "LeftShift"},
    {43, "Backslash"},    {44, "Z"},
    {45, "X"},            {46, "C"},
    {47, "V"},            {48, "B"},
    {49, "N"},            {50, "M"},
    {51, "Comma"},        {52, "Period"},
    {53, "Slash"},        {54, "RightShift"},
    {55, "KeypadMultiply"}, {56, "LeftAlt"},
    {57, "Space"},        {58, "CapsLock"},
    {59, "F1"},           {60, "F2"},
    {61, "F3"},           {62, "F4"},
    {63, "F5"},           {64, "F6"},
    {65, "F7"},           {66, "F8"},
    {67, "F9"},           {68, "F10"},
    {69, "NumLock"},      {70, "ScrollLock"},
    {71, "Keypad7"},      {72, "Keypad8"},
    {73, "Keypad9"},      {74, "KeypadMinus"},
    {75, "Keypad4"},      {76, "Keypad5"},
    {77, "Keypad6"},      {78, "KeypadPlus"},
    {79, "Keypad1"},      {80, "Keypad2"},
    {81, "Keypad3"},      {82, "Keypad0"},
    {83, "KeypadPeriod"}, {87, "F11"},
    {88, "F12"},          {156, "KeypadEnter"},
    {157, "RightControl"}, {181, "KeypadDivide"},
    {184, "RightAlt"},    {199, "Home"},
    {200, "Up"},          {201, "PageUp"},
    {203, "Left"},        {205, "Right"},
    {207, "End"},         {208, "Down"},
    {209, "PageDown"},    {210, "Insert"},
    {211, "Delete"},
};

// Linear search for the first action other than `except` holding `code`, -1 when none. For
// example, with the defaults, find(keys, 57, 0) returns 6 (Jump on Space), while find(keys, 57, 6)
// returns -1.
int find(const int* keys, int code, int except) {
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i)
        if (i != except && keys[i] == code) return i;
    return -1;
}

} // namespace

const char* wt_controls_action_key(int action) {
    return action >= 0 && action < WT_CONTROLS_ACTIONS ? kActionKeys[action] : nullptr;
}

// Codes missing from the table, such as 84..86, give null; wt_controls_bind rejects those codes.
const char* wt_controls_key_name(int code) {
    for (const key_name& k : kNames)
        if (k.code == code) return k.name;
    return nullptr;
}

// strcasecmp makes "space" and "SPACE" both give 57; the first matching row wins.
int wt_controls_key_code(const char* name) {
    if (!name) return -1;
    for (const key_name& k : kNames)
        if (strcasecmp(k.name, name) == 0) return k.code;
    return -1;
}

const int* wt_controls_keys() {
    return g_keys;
}

// g_rumble is left as it is.
void wt_controls_reset() {
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i) {
        g_keys[i] = wt_controls_defaults[i];
        g_pads[i] = wt_controls_pad_defaults[i];
    }
}

namespace {

// Reads one set of bindings (key names through `code_of`) into out; a
// clash puts both sides back to their defaults. 1 when all came from the file.
int load_set(const char* ini, const char* const* names, const int* defaults,
             int (*code_of)(const char*), int* out, int nothing) {
    int keys[WT_CONTROLS_ACTIONS];
    bool from_file[WT_CONTROLS_ACTIONS];
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i) {
        char name[32];
        int code = -1;
        // A value is used only when a non-empty string came back; a name longer than the
        // 31-character buffer can hold is cut short and will most likely match no name.
        if (ini && wt_io_get_string("Controls", names[i], name, sizeof name, ini) > 0)
            code = code_of(name);
        // An unknown name gives -1 from code_of, so that action takes its default and counts as
        // not read from the file.
        from_file[i] = code >= 0;
        keys[i] = from_file[i] ? code : defaults[i];
    }
    // A key named twice, or a default already taken by a named key, would
    // make one key drive two actions: both sides of a clash take their
    // defaults. Each round moves at least one action to its default, and the
    // defaults never clash, so the rounds end.
    for (bool clash = true; clash;) {
        clash = false;
        for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i) {
            // Entries equal to `nothing` are skipped, so several pad actions may all hold None;
            // for keys `nothing` is -1, which no resolved code equals.
            const int j = keys[i] == nothing ? -1 : find(keys, keys[i], i);
            if (j < 0) continue;
            // For example, a file with "Jump=Up" and no Up line gives keys[0] = keys[6] = 200.
            // Action 0 is already at its default and keeps it, while action 6 goes back to 57, and
            // the loop runs one more round to check again.
            for (int k : {i, j})
                if (keys[k] != defaults[k]) {
                    keys[k] = defaults[k];
                    from_file[k] = false;
                    clash = true;
                }
        }
    }
    // 1 only when every action both came from the file and survived the clash check.
    int all = 1;
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i) {
        out[i] = keys[i];
        if (!from_file[i]) all = 0;
    }
    return all;
}

} // namespace

int wt_controls_load(const char* ini) {
    // Only the keyboard result is returned; the pad set's result is dropped.
    const int keys = load_set(ini, kActionKeys, wt_controls_defaults, wt_controls_key_code, g_keys, -1);
    load_set(ini, kPadKeys, wt_controls_pad_defaults, wt_controls_pad_code, g_pads, WT_PAD_NONE);
    g_rumble = 1;
    char value[8];
    // Any non-empty value not starting with '0' turns rumble on, e.g. "yes" or "1".
    if (ini && wt_io_get_string("Controls", "Rumble", value, sizeof value, ini) > 0)
        g_rumble = value[0] != '0';
    return keys;
}

int wt_controls_save(const char* ini) {
    // A null path writes nothing and reports failure.
    if (!ini) return 0;
    int ok = 1;
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i) {
        const char* name = wt_controls_key_name(g_keys[i]);
        // A failed write or a code without a name clears ok, but the loop goes on, so the
        // remaining keys are still written.
        if (!name || !wt_io_put_string("Controls", kActionKeys[i], name, ini)) ok = 0;
    }
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i) {
        const char* pad = wt_controls_pad_name(g_pads[i]);
        if (!pad || !wt_io_put_string("Controls", kPadKeys[i], pad, ini)) ok = 0;
    }
    if (!wt_io_put_string("Controls", "Rumble", g_rumble ? "1" : "0", ini)) ok = 0;
    return ok;
}

const char* wt_controls_pad_key(int action) {
    return action >= 0 && action < WT_CONTROLS_ACTIONS ? kPadKeys[action] : nullptr;
}

// Three ranges: plat pad inputs by index, the four directions, and None; anything else gives null,
// which bind_pad uses as its validity check.
const char* wt_controls_pad_name(int pad) {
    if (pad >= 0 && pad < PLAT_PAD_INPUTS) return kPadNames[pad];
    if (pad >= WT_PAD_UP && pad <= WT_PAD_RIGHT) return kPadDirections[pad - WT_PAD_UP];
    return pad == WT_PAD_NONE ? "None" : nullptr;
}

// Names are searched in the same order as wt_controls_pad_name's ranges, so each name maps back to
// the code it came from.
int wt_controls_pad_code(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < PLAT_PAD_INPUTS; ++i)
        if (strcasecmp(kPadNames[i], name) == 0) return i;
    for (int d = 0; d < 4; ++d)
        if (strcasecmp(kPadDirections[d], name) == 0) return WT_PAD_UP + d;
    return strcasecmp(name, "None") == 0 ? WT_PAD_NONE : -1;
}

const int* wt_controls_pads() {
    return g_pads;
}

int wt_controls_bind_pad(int action, int pad, int* swapped) {
    if (swapped) *swapped = -1;
    if (action < 0 || action >= WT_CONTROLS_ACTIONS || !wt_controls_pad_name(pad)) return 0;
    // None is never looked up, so binding None never swaps and may sit on several actions at once.
    const int other = pad == WT_PAD_NONE ? -1 : find(g_pads, pad, action);
    if (other >= 0) {
        // The other action takes this action's old input, so no input is lost and none is held
        // twice.
        g_pads[other] = g_pads[action];
        if (swapped) *swapped = other;
    }
    g_pads[action] = pad;
    return 1;
}

// For example, WT_PAD_LEFT (102) gives 500 + 2 = 502, and pad input 3 gives 513. Unknown values
// and WT_PAD_NONE give kJoystickNothing.
int wt_controls_pad_joystick(int pad) {
    // The joystick array: 0..3 the four directions, 10 + input each input.
    if (pad >= 0 && pad < PLAT_PAD_INPUTS) return 510 + pad;
    if (pad >= WT_PAD_UP && pad <= WT_PAD_RIGHT) return 500 + pad - WT_PAD_UP;
    return kJoystickNothing;
}

int wt_controls_rumble() {
    return g_rumble;
}

void wt_controls_set_rumble(int on) {
    g_rumble = on ? 1 : 0;
}

// For example, binding Up (200) to Jump (action 6) while action 0 holds 200 sets g_keys[0] = 57
// and g_keys[6] = 200, and *swapped = 0.
int wt_controls_bind(int action, int code, int* swapped) {
    if (swapped) *swapped = -1;
    if (action < 0 || action >= WT_CONTROLS_ACTIONS || !wt_controls_key_name(code)) return 0;
    const int other = find(g_keys, code, action);
    if (other >= 0) {
        g_keys[other] = g_keys[action];
        if (swapped) *swapped = other;
    }
    g_keys[action] = code;
    return 1;
}

void wt_controls_apply(unsigned char* owner, int menu_shown) {
    if (!owner) return;
    const int* k = g_keys;
    int j[WT_CONTROLS_ACTIONS];
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i)
        j[i] = wt_controls_pad_joystick(g_pads[i]);
    if (menu_shown) {
        // Two setups of set 1 follow, the first with keyboard codes and the second with joystick
        // codes. Actions 4 and 7 get I (23) and Return (28) in place of the bound keys.
        wt_play_setup(owner, 1, k[0], k[1], k[2], k[3], KEY_I, k[5], k[6], KEY_RETURN);
        // The pad in the menus: d-pad or stick, A and the bound jump
        // choose (B goes back, which the game reads itself).
        wt_play_setup(owner, 1, 500, 501, 502, 503, kJoystickNothing, j[5], j[6],
                      wt_controls_pad_joystick(PLAT_PAD_A));
    } else {
        // In play, both setups pass the bindings through unchanged, in action order.
        wt_play_setup(owner, 1, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]);
        wt_play_setup(owner, 1, j[0], j[1], j[2], j[3], j[4], j[5], j[6], j[7]);
    }
}

void wt_controls_start(unsigned char* owner, const char* ini) {
    // Mappings for pads SDL does not know: the working folder's file (the
    // data folder, or the user's own folder), the installed data's, the
    // settings folder's.
    const std::string name = "gamecontrollerdb.txt";
    std::vector<std::string> files{name};
    for (const char* dir : {wt_paths_data_dir(), wt_paths_settings_dir()})
        if (dir && *dir) files.push_back(dir + name);
    std::vector<const char*> paths;
    // The c_str pointers stay valid because `files` is not changed after this point and outlives
    // the call below.
    for (const std::string& f : files) paths.push_back(f.c_str());
    wt_inp_pad_mappings(paths.data(), static_cast<int>(paths.size()));
    // The bindings are loaded before they are applied, so `owner` starts with the file's bindings,
    // not the compiled-in ones.
    wt_controls_load(ini);
    wt_controls_apply(owner, 0);
}
