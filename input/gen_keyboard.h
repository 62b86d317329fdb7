// Keyboard vector: 256 pending-key bytes indexed by set-1 scan code, written
// by key messages and the main loop and read by the game.
#pragma once

// The vector (null until gen_keyboard_init).
extern unsigned char* gen_keyboard_vector;

int gen_keyboard_init();
void gen_keyboard_free();
// 1 while the vector exists (between gen_keyboard_init and gen_keyboard_free):
// the window's key messages are written only then, since outside the game's
// run (a tool's window, the messages of the close) there is no vector to
// write and setting it would be reported as an engine error.
int gen_keyboard_ready();
void gen_keyboard_set(int code, int value);
unsigned char gen_keyboard_get(int code);

// Scan code written for a key message of the given virtual-key code
// ('A'..'Z', '0'..'9', Tab 0x09, Esc 0x1B, Page Up 0x21, Page Down 0x22,
// End 0x23, Home 0x24, Insert 0x2D, Delete 0x2E, pad plus 0x6B, pad minus
// 0x6D, comma 0xBC, period 0xBE, back-quote 0xC0); 0 for other keys.
int gen_keyboard_scan_for_vk(int vk);
// Scan code written for a held Shift on every window message.
constexpr int GEN_KEYBOARD_SHIFT = 42;
