// The texts of the Controls window in the program's six languages (numbers
// 1 to 6, as the menu bar copies), in UTF-8. A language without a copy gets
// the texts of language 1.
#pragma once

enum res_controls_text {
    RES_CTL_TITLE,
    RES_CTL_HEAD_ACTION,
    RES_CTL_HEAD_KEY,
    RES_CTL_HEAD_PAD,
    RES_CTL_UP,
    RES_CTL_DOWN,
    RES_CTL_LEFT,
    RES_CTL_RIGHT,
    RES_CTL_ACTION,
    RES_CTL_SPARE,
    RES_CTL_JUMP,
    RES_CTL_ACTION2,
    RES_CTL_HINT,     // how to change a binding
    RES_CTL_WAITING,  // %s: the action
    RES_CTL_SWAPPED,  // %1$s: the key or button, %2$s: the other action that had it
    RES_CTL_BOUND,    // %1$s: the action, %2$s: the key or button
    RES_CTL_RESTORED, // the defaults are back
    RES_CTL_DEFAULTS, // button
    RES_CTL_CLOSE,    // button
    RES_CTL_NONE,     // no pad input
    RES_CTL_COUNT
};

// Text `id` of language `number`; "" for an id out of range.
const char* res_controls_text(int number, int id);
