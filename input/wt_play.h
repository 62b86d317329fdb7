// Players: each registered player maps its eight actions (0 up, 1 down,
// 2 left, 3 right, 4..7 game actions) to bytes of the device arrays in up to
// five control sets, and receives the combination in its eight action bytes.
//
// Control codes: 0..255 keyboard byte, 400..437 mouse byte (code - 400),
// 500..537 joystick byte (code - 500).
#pragma once

struct wt_play_config {
    int alerts;
};

constexpr int WT_PLAY_ACTIONS = 8;
constexpr int WT_PLAY_SETS = 5;

// Message codes of the module "Player".
enum {
    WT_PLAY_ERR_NULL = 0,
    WT_PLAY_ERR_NOT_REGISTERED = 1,
    WT_PLAY_ERR_NO_CONTROL = 2,
    WT_PLAY_ERR_SET = 4,
};

int wt_play_init(wt_play_config* config);
// `owner` is the game's eight action bytes.
int wt_play_add(unsigned char* owner);
int wt_play_remove(unsigned char* owner);
// set 1..5; a code of -1 leaves that action as it is.
int wt_play_setup(unsigned char* owner, int set, int c0, int c1, int c2, int c3, int c4, int c5,
                  int c6, int c7);
void wt_play_update();
// 1 when an input of `action` of the player `owner` (0..7, any enabled set)
// was pressed anew at the last poll of the devices (wt_inp_is_new): a key
// pressed and let go between two polls counts too. 0 otherwise.
int wt_play_pressed(const unsigned char* owner, int action);
void wt_play_deinit();
// The id of the error module "Player" (-1 before wt_play_init).
int wt_play_module();
