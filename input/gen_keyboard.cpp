// Keyboard vector: 256 pending-key bytes by set-1 scan code, allocated from the
// engine's named memory; misuse is reported through the engine error log.
#include "input/gen_keyboard.h"

#include "engine/gen_mem.h"

#include <cstring>

unsigned char* gen_keyboard_vector = nullptr;

namespace {

unsigned char inited = 0;

// Scan codes of the letters A..Z and the digits 0..9.
const unsigned char letter_scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
const unsigned char digit_scan[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

bool valid(int code) {
    if (inited != 1) {
        gen_error("gen_keyboard hasnt been inited!");
        return false;
    }
    if (code < 0 || code > 255) {
        gen_error("wrong keyboard value : %i", code);
        return false;
    }
    return true;
}

} // namespace

int gen_keyboard_init() {
    if (inited && gen_keyboard_vector) gen_mem_free(gen_keyboard_vector);
    gen_keyboard_vector = static_cast<unsigned char*>(gen_mem_alloc(256, "gen_keyboard_vector"));
    if (!gen_keyboard_vector) {
        inited = 0;
        return 0;
    }
    std::memset(gen_keyboard_vector, 0, 256);
    inited = 1;
    return 1;
}

void gen_keyboard_free() {
    if (gen_keyboard_vector) gen_mem_free(gen_keyboard_vector);
    gen_keyboard_vector = nullptr;
    inited = 0;
}

int gen_keyboard_ready() {
    return inited == 1 && gen_keyboard_vector ? 1 : 0;
}

void gen_keyboard_set(int code, int value) {
    if (!valid(code)) return;
    gen_keyboard_vector[code] = static_cast<unsigned char>(value);
}

unsigned char gen_keyboard_get(int code) {
    if (!valid(code)) return 0;
    return gen_keyboard_vector[code];
}

int gen_keyboard_scan_for_vk(int vk) {
    if (vk >= 'A' && vk <= 'Z') return letter_scan[vk - 'A'];
    if (vk >= '0' && vk <= '9') return digit_scan[vk - '0'];
    switch (vk) {
    case 0x09:
        return 15; // Tab
    case 0x1B:
        return 1; // Esc
    case 0x21:
        return 73; // Page Up
    case 0x22:
        return 81; // Page Down
    case 0x23:
        return 79; // End
    case 0x24:
        return 71; // Home
    case 0x2D:
        return 82; // Insert
    case 0x2E:
        return 83; // Delete
    case 0x6B:
        return 78; // numeric-pad plus
    case 0x6D:
        return 74; // numeric-pad minus
    case 0xBC:
        return 52; // comma key
    case 0xBE:
        return 51; // period key
    case 0xC0:
        return 41; // back-quote key
    default:
        return 0;
    }
}
