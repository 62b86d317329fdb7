// Input device module "Input": owns the keyboard, mouse and joystick arrays
// with their new-press flags and the presses still to be delivered, the
// acquired/released state, the mouse threshold and the joystick's
// calibration verdict, and the queue of characters typed into the window.
// Devices come from the platform layer: the keyboard by
// scan code, relative mouse motion and buttons, and SDL game pads.
#include "input/wt_inp.h"

#include "platform/plat_input.h"
#include "platform/plat_menubar.h"
#include "platform/plat_window.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

int wt_inp_mouse_threshold = 12;

namespace {

const char* const kMessages[] = {
    "Couldn't create DirectInput!",
    "Couldn't initialize keyboard!",
    "Couldn't initialize joystick",
    "Couldn't initialize mouse",
    "Joystick IDInput::CreateDevice FAILED\n!",
    "Joystick IDInputDevice SetDataFormat FAILED!",
    "Joystick IDInputDevice SetCooperativeLevel FAILED!",
    "Joystick IDInputDevice SetProperty Range FAILED for X!",
    "Joystick IDInputDevice SetProperty Range  FAILED for Y!",
    "Joystick IDInputDevice SetProperty Range  FAILED for Z!",
    "Joystick IDInputDevice SetProperty Deadzone FAILED for X!",
    "Joystick IDInputDevice SetProperty Deadzone FAILED for Y!",
    "Joystick IDInputDevice SetProperty Deadzone FAILED for Z!",
    "Joystick couldn't convert to Device2!",
    "Joystick acquisition failed",
    "Don't have a current joystick device",
    "Mouse SetDataFormat",
    "Mouse SetCooperativeLevel",
    "Keyboard SetDataFormat",
    "Keyboard SetCooperativeLevel",
    nullptr,
};

constexpr std::uint32_t kAcquireMessage = WM_USER + 69;

wt_inp_config* g_cfg = nullptr;
int g_module = -1;
int g_started = 0;
int g_released = 0;
int g_joystick_disabled = 0; // the calibration check failed
unsigned char g_keyboard[256];
// Keys already held when the devices were acquired (the key that closed a
// menu, say): they count only once they have been let go.
bool g_held_at_acquire[256];
unsigned char g_mouse[WT_INP_DEVICE_BYTES];
unsigned char g_joystick[WT_INP_DEVICE_BYTES];
// 1 where the byte's key or button was pressed anew at the last poll.
unsigned char g_keyboard_new[256];
unsigned char g_mouse_new[WT_INP_DEVICE_BYTES];
unsigned char g_joystick_new[WT_INP_DEVICE_BYTES];
unsigned char g_joystick_before[WT_INP_DEVICE_BYTES]; // the arrays at the poll before
unsigned char g_mouse_before[WT_INP_DEVICE_BYTES];
// Presses counted from events and not yet delivered (one a poll).
unsigned char g_key_queue[256];
unsigned char g_mouse_queue[3];
unsigned char g_pad_queue[PLAT_PAD_INPUTS];
plat_hwnd g_window = 0;         // the window the link last saw
int g_pad_changes = 0;          // plat_pad_changes() at the last look
bool g_back_held = false;       // the pad's Back button at the last poll
unsigned char g_chars[WT_INP_CHARS]; // a ring: g_char_count from g_char_first
int g_char_first = 0, g_char_count = 0;

// A full queue drops its oldest character; 0 is no character.
void push_char(unsigned char c) {
    if (c == 0) return;
    if (g_char_count == WT_INP_CHARS) {
        g_char_first = (g_char_first + 1) % WT_INP_CHARS;
        g_char_count--;
    }
    g_chars[(g_char_first + g_char_count) % WT_INP_CHARS] = c;
    g_char_count++;
}

void clear_arrays() {
    std::memset(g_keyboard, 0, sizeof g_keyboard);
    std::memset(g_mouse, 0, sizeof g_mouse);
    std::memset(g_joystick, 0, sizeof g_joystick);
    std::memset(g_keyboard_new, 0, sizeof g_keyboard_new);
    std::memset(g_mouse_new, 0, sizeof g_mouse_new);
    std::memset(g_joystick_new, 0, sizeof g_joystick_new);
    std::memset(g_joystick_before, 0, sizeof g_joystick_before);
    std::memset(g_mouse_before, 0, sizeof g_mouse_before);
}

// Forgets the presses counted so far and those waiting: what was pressed
// while the devices were released does not reach the game.
void drop_presses() {
    plat_keyboard_presses(nullptr);
    plat_mouse_presses(nullptr);
    plat_pad_presses(nullptr);
    std::memset(g_key_queue, 0, sizeof g_key_queue);
    std::memset(g_mouse_queue, 0, sizeof g_mouse_queue);
    std::memset(g_pad_queue, 0, sizeof g_pad_queue);
}

// The keyboard: held keys, and keys pressed since the last poll even when
// let go already. A key held when the devices were acquired counts only
// once it was let go (or pressed anew).
void read_keyboard() {
    unsigned char held[256], presses[256];
    plat_keyboard_state(held);
    plat_keyboard_presses(presses);
    for (int i = 0; i < 256; i++) {
        const int fresh = wt_inp_take_press(presses[i], &g_key_queue[i]);
        bool down = held[i] != 0;
        if (fresh) g_held_at_acquire[i] = false;
        if (g_held_at_acquire[i]) {
            if (down) down = false;
            else g_held_at_acquire[i] = false;
        }
        g_keyboard_new[i] = static_cast<unsigned char>(fresh);
        g_keyboard[i] = down || fresh ? 0x80 : 0;
    }
}

// The mouse buttons' presses on top of their state (bytes 6..8).
void read_mouse_presses() {
    unsigned char presses[3];
    plat_mouse_presses(presses);
    for (int b = 0; b < 3; b++) {
        const int fresh = wt_inp_take_press(presses[b], &g_mouse_queue[b]);
        const int byte = 6 + b;
        g_mouse_new[byte] = fresh || (g_mouse[byte] && !g_mouse_before[byte]) ? 1 : 0;
        if (fresh) g_mouse[byte] = 128;
    }
    // Motion is news of its own.
    for (int d = 0; d < 4; d++)
        g_mouse_new[d] = g_mouse[d] != 0;
    std::memcpy(g_mouse_before, g_mouse, sizeof g_mouse);
}

// The pad's button presses on top of its state: a press adds the button's
// byte (and for the d-pad its direction); sticks and triggers are new when
// they leave their rest.
void read_pad_presses(int pad) {
    unsigned char presses[PLAT_PAD_INPUTS];
    plat_pad_presses(presses);
    std::memset(g_joystick_new, 0, sizeof g_joystick_new);
    for (int i = 0; i < PLAT_PAD_INPUTS; i++) {
        const int fresh = pad ? wt_inp_take_press(presses[i], &g_pad_queue[i]) : 0;
        const int byte = WT_INP_PAD_FIRST + i;
        if (fresh) {
            g_joystick[byte] = 128;
            g_joystick_new[byte] = 1;
            if (i <= PLAT_PAD_X) {
                g_joystick[6 + i] = 128; // buttons 1..3
                g_joystick_new[6 + i] = 1;
            }
            // The d-pad's order is the directions' bytes: up, down, left, right.
            if (i >= PLAT_PAD_DPAD_UP && i <= PLAT_PAD_DPAD_RIGHT) {
                const int d = i - PLAT_PAD_DPAD_UP;
                if (!g_joystick[d]) g_joystick[d] = 32;
                g_joystick_new[d] = 1;
            }
        } else if (g_joystick[byte] && !g_joystick_before[byte]) {
            g_joystick_new[byte] = 1;
        }
    }
    for (int d = 0; d < 4; d++)
        if (g_joystick[d] && !g_joystick_before[d]) g_joystick_new[d] = 1;
    std::memcpy(g_joystick_before, g_joystick, sizeof g_joystick);
}

void acquire_hook(int state) {
    wt_inp_acquire(state);
}

// Reads the current pad into the joystick array; 1 when there was one.
int read_joystick() {
    if (g_joystick_disabled) return 0;
    plat_pad_state p{};
    if (!plat_pad_poll(&p)) return 0;
    const int x = p.dpad_left ? -32 : p.dpad_right ? 32 : wt_inp_axis(p.left_x);
    const int y = p.dpad_up ? -32 : p.dpad_down ? 32 : wt_inp_axis(p.left_y);
    if (x < 0) g_joystick[2] = static_cast<unsigned char>(-x);
    if (x > 0) g_joystick[3] = static_cast<unsigned char>(x);
    if (y < 0) g_joystick[0] = static_cast<unsigned char>(-y);
    if (y > 0) g_joystick[1] = static_cast<unsigned char>(y);
    for (int i = 0; i < 3; i++)
        if (p.button[i]) g_joystick[6 + i] = 128;
    // Every input of the pad from byte 10: buttons 128 while held, triggers
    // and half-axes their strength.
    for (int i = 0; i < PLAT_PAD_INPUTS; i++)
        if (p.input[i])
            g_joystick[WT_INP_PAD_FIRST + i] = i <= PLAT_PAD_DPAD_RIGHT ? 128 : p.input[i];
    return 1;
}

// Names each pad in a notice (the run trace shows them) when the set of
// pads changed; blanks in a name become '_' so that it stays one field.
void report_pads() {
    const int changes = plat_pad_changes();
    if (changes == g_pad_changes) return;
    g_pad_changes = changes;
    const int n = plat_pad_count();
    char line[256];
    std::snprintf(line, sizeof line, "pads=%d", n);
    wt_notice(line);
    for (int i = 0; i < n; i++) {
        char name[128], guid[40];
        if (!plat_pad_info(i, name, sizeof name, guid, sizeof guid)) continue;
        for (char* c = name; *c; ++c)
            if (*c == ' ' || *c == '\t' || *c == '=') *c = '_';
        std::snprintf(line, sizeof line, "pad=%s guid=%s", name, guid);
        wt_notice(line);
    }
}

} // namespace

int wt_inp_axis(int raw) {
    const int half = 16384;
    const int mag = std::min(std::abs(raw), 32767);
    if (mag <= half) return 0;
    const int v = ((mag - half) * 32 + (32767 - half - 1)) / (32767 - half);
    return raw < 0 ? -v : v;
}

void wt_inp_mouse_from(int dx, int dy, unsigned buttons, unsigned char mouse[WT_INP_DEVICE_BYTES]) {
    const int x = std::clamp(dx, -128, 128), y = std::clamp(dy, -128, 128);
    const int t = wt_inp_mouse_threshold;
    if (x < -t) mouse[2] = static_cast<unsigned char>(-x);
    if (x > t) mouse[3] = static_cast<unsigned char>(x);
    if (y < -t) mouse[0] = static_cast<unsigned char>(-y);
    if (y > t) mouse[1] = static_cast<unsigned char>(y);
    for (int i = 0; i < 4; i++)
        if (buttons & (1u << i)) mouse[6 + i] = 128;
    if (g_cfg && g_cfg->free_diagonals) return;
    if (mouse[2] && mouse[0]) {
        if (x < y) mouse[0] = 0;
        else mouse[2] = 0;
    }
    if (mouse[3] && mouse[1]) {
        if (y < x) mouse[1] = 0;
        else mouse[3] = 0;
    }
}

int wt_inp_init(wt_inp_config* config) {
    g_module = wt_error_register("Input", kMessages);
    g_cfg = config;
    g_released = 0;
    g_joystick_disabled = 0;
    // A start without pads says nothing (the count runs on over restarts).
    g_pad_changes = plat_pad_changes();
    std::memset(g_held_at_acquire, 0, sizeof g_held_at_acquire);
    g_back_held = false;
    wt_inp_chars_clear();
    clear_arrays();
    g_started = 1;
    drop_presses();
    wt_set_input_acquire_hook(acquire_hook);
    // Pads are optional: without the subsystem the joystick stays absent.
    plat_pad_init();
    return 1;
}

void wt_inp_deinit() {
    if (!g_started) return;
    wt_set_input_acquire_hook(nullptr);
    plat_mouse_relative(0);
    plat_cursor_show(1);
    plat_pad_shutdown();
    clear_arrays();
    g_started = 0;
    g_cfg = nullptr;
}

int wt_inp_acquire(int state) {
    if (g_started) {
        plat_mouse_relative(state ? 1 : 0);
        plat_cursor_show(state ? 0 : 1);
        int dx, dy;
        plat_mouse_delta(&dx, &dy); // motion from before does not count
    }
    clear_arrays();
    if (g_started) drop_presses();
    if (g_started && state) {
        plat_keyboard_state(g_keyboard);
        for (int i = 0; i < 256; i++)
            g_held_at_acquire[i] = g_keyboard[i] != 0;
        std::memset(g_keyboard, 0, sizeof g_keyboard);
    }
    g_released = state == 0;
    return g_released;
}

int wt_inp_poll() {
    std::memset(g_mouse, 0, sizeof g_mouse);
    std::memset(g_joystick, 0, sizeof g_joystick);
    std::memset(g_keyboard_new, 0, sizeof g_keyboard_new);
    std::memset(g_mouse_new, 0, sizeof g_mouse_new);
    if (!g_started) return 0;
    int dx = 0, dy = 0;
    plat_mouse_delta(&dx, &dy);
    if (g_released) { // released devices are not read
        drop_presses();
        std::memset(g_joystick_new, 0, sizeof g_joystick_new);
        return 0;
    }
    int mx, my;
    unsigned buttons = 0;
    plat_mouse_state(&mx, &my, &buttons);
    // Buttons: 1 left, 2 right, 3 middle.
    wt_inp_mouse_from(dx, dy, buttons, g_mouse);
    read_mouse_presses();
    read_keyboard();
    const int pad = read_joystick();
    read_pad_presses(pad);
    report_pads();
    // The pad's Back button opens the window's menu bar, as F10 does.
    const bool back = g_joystick[WT_INP_PAD_FIRST + PLAT_PAD_BACK] != 0;
    if (back && !g_back_held && g_window) plat_menubar_key(g_window, VK_F10, 1);
    g_back_held = back;
    return pad;
}

unsigned char wt_inp_pad(int input) {
    return input >= 0 && input < PLAT_PAD_INPUTS ? g_joystick[WT_INP_PAD_FIRST + input] : 0;
}

int wt_inp_device_key(int code) {
    constexpr int kKeyP = 25;
    if (code == kKeyP && wt_inp_pad(PLAT_PAD_START)) return 1;
    return wt_inp_key(code) ? 1 : 0;
}

int wt_inp_pad_mappings(const char* const* paths, int count) {
    int added = 0;
    for (int i = 0; i < count; i++) {
        const int n = paths[i] ? plat_pad_add_mappings(paths[i]) : -1;
        if (n > 0) added += n;
    }
    return added;
}

int wt_inp_rumble(int low, int high, int ms) {
    return g_started && !g_released ? plat_pad_rumble(low, high, ms) : 0;
}

int wt_inp_check_joystick() {
    int count = 0;
    for (int i = 0; i < 1000; i++) {
        std::memset(g_joystick, 0, sizeof g_joystick);
        if (!read_joystick()) break; // absent: nothing to check
        count += (g_joystick[0] || g_joystick[1]) ? 1 : 0;
        count += (g_joystick[2] || g_joystick[3]) ? 1 : 0;
    }
    std::memset(g_joystick, 0, sizeof g_joystick);
    if (count <= 700) return 1;
    wt_message_box("Warning!  Your joystick appears to be uncalibrated!\nYou should either calibrate it "
                   "or disable it.\n\nUntil your joystick is successfully calibrated, you will not be "
                   "able to use the joystick with this program.",
                   "Warning!", WT_MB_OK);
    g_joystick_disabled = 1;
    return 0;
}

int wt_inp_take_press(int presses, unsigned char* queue) {
    if (!queue) return 0;
    const int waiting = *queue + (presses > 0 ? presses : 0);
    *queue = static_cast<unsigned char>(waiting < WT_INP_PRESSES_KEPT ? waiting : WT_INP_PRESSES_KEPT);
    if (*queue == 0) return 0;
    --*queue;
    return 1;
}

int wt_inp_is_new(const unsigned char* byte) {
    // Any address may come: compared in the total order of pointers.
    auto index = [byte](const unsigned char* array, int size) {
        const std::less<const unsigned char*> before;
        return !before(byte, array) && before(byte, array + size) ? static_cast<int>(byte - array) : -1;
    };
    if (const int i = index(g_keyboard, 256); i >= 0) return g_keyboard_new[i];
    if (const int i = index(g_mouse, WT_INP_DEVICE_BYTES); i >= 0) return g_mouse_new[i];
    if (const int i = index(g_joystick, WT_INP_DEVICE_BYTES); i >= 0) return g_joystick_new[i];
    return 0;
}

int wt_inp_key_pressed(int code) {
    return code >= 0 && code < 256 ? g_keyboard_new[code] : 0;
}

int wt_inp_pad_pressed(int input) {
    return input >= 0 && input < PLAT_PAD_INPUTS ? g_joystick_new[WT_INP_PAD_FIRST + input] : 0;
}

int wt_inp_any_new() {
    for (int i = 0; i < WT_INP_DEVICE_BYTES; i++)
        if (g_mouse_new[i] || g_joystick_new[i]) return 1;
    for (unsigned char k : g_keyboard_new)
        if (k) return 1;
    return 0;
}

int wt_inp_any_pressed() {
    for (int i = 0; i < WT_INP_DEVICE_BYTES; i++)
        if (g_mouse[i] || g_joystick[i]) return 1;
    for (unsigned char k : g_keyboard)
        if (k) return 1;
    return 0;
}

unsigned char wt_inp_key(int code) {
    return code >= 0 && code < 256 ? g_keyboard[code] : 0;
}

int wt_inp_char() {
    if (g_char_count == 0) return 0;
    const int c = g_chars[g_char_first];
    g_char_first = (g_char_first + 1) % WT_INP_CHARS;
    g_char_count--;
    return c;
}

void wt_inp_chars_clear() {
    g_char_first = g_char_count = 0;
}

plat_lresult wt_inp_proc(plat_hwnd window, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam) {
    (void)lparam;
    g_window = window;
    switch (message) {
    case WM_CHAR: push_char(static_cast<unsigned char>(wparam & 0xFF)); break;
    case WM_KEYDOWN:
        // The Backspace key makes no WM_CHAR here: it is queued as one.
        if (wparam == VK_BACK) push_char(8);
        break;
    case WM_ACTIVATE: wt_inp_acquire(static_cast<int>(wparam)); break;
    case WM_SETFOCUS:
    case WM_LBUTTONDOWN: plat_msg_post(window, kAcquireMessage, 0, 0); break;
    case kAcquireMessage:
        // A menu or panel that opened meanwhile keeps the devices released.
        if (!plat_menubar_open(window)) wt_inp_acquire(1);
        break;
    case WM_KILLFOCUS:
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE: wt_inp_acquire(0); break;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_MINIMIZE) wt_inp_acquire(0);
        if ((wparam & 0xFFF0) == SC_RESTORE) wt_inp_acquire(1);
        break;
    case WM_SETCURSOR:
        if (g_started) plat_cursor_show(g_released ? 1 : 0);
        break;
    default: break;
    }
    return 1;
}

unsigned char* wt_inp_keyboard() {
    return g_keyboard;
}
unsigned char* wt_inp_mouse() {
    return g_mouse;
}
unsigned char* wt_inp_joystick() {
    return g_joystick;
}
int wt_inp_joystick_present() {
    return !g_joystick_disabled && plat_pad_poll(nullptr) ? 1 : 0;
}
int wt_inp_released() {
    return g_released;
}
