// Platform layer: key tables and the state of keyboard and mouse.
//
// Owns the mapping of SDL key positions to PC scan codes and of SDL keys to
// virtual keys, the keys and scan codes simulated by headless runs and
// tests, the pointer motion summed between two reads, and the presses of
// keys and mouse buttons counted from the events between two reads.
#include "platform/plat_window_internal.h"

#include <SDL.h>

#include <cstring>

namespace {

// Keys held by simulation, indexed by virtual key and nonzero while held; plat_key_async looks
// here before asking SDL, so these report held even without a display.
unsigned char g_sim_keys[256];
// Scan codes held by simulation, 0x80 while held and 0 otherwise, the same form
// plat_keyboard_state hands out, so it can copy this array as its starting point.
unsigned char g_sim_scans[256];
// Pointer motion summed by plat_mouse_add_motion until plat_mouse_delta reads it and starts again
// from 0.
int g_mouse_dx = 0, g_mouse_dy = 0;
// Presses per scan code since the last plat_keyboard_presses; index 0 stays unused because
// plat_key_press_event refuses code 0.
unsigned char g_key_presses[256];
unsigned char g_mouse_presses[3];

// Saturates rather than wraps: a count already at PLAT_PRESSES_MAX stays there, so a burst of
// presses never rolls the unsigned char back to a small number.
void count(unsigned char& c) {
    if (c < PLAT_PRESSES_MAX) ++c;
}

// PC scan code (set 1; 0x80 added for extended keys) of an SDL key position.
int scan_of(SDL_Scancode s) {
    // The digits 1 to 9 run on in both numberings, e.g. SDL_SCANCODE_3 gives 0x02 + 2 = 0x04; SDL
    // puts 0 after 9, so 0 is taken in the switch below.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return 0x02 + (s - SDL_SCANCODE_1);
    // Only F1 to F10 run on in set 1 (0x3B up to 0x44); F11 and F12 lie elsewhere and are in the
    // switch.
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return 0x3B + (s - SDL_SCANCODE_F1);
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        // Set-1 codes do not follow the alphabet, so the letters use a table indexed by the
        // letter's distance from A.
        static const unsigned char letters[26] = {
            0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
            0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return letters[s - SDL_SCANCODE_A];
    }
    switch (s) {
    case SDL_SCANCODE_ESCAPE:
        return 0x01;
    case SDL_SCANCODE_0:
        return 0x0B;
    case SDL_SCANCODE_MINUS:
        return 0x0C;
    case SDL_SCANCODE_EQUALS:
        return 0x0D;
    case SDL_SCANCODE_BACKSPACE:
        return 0x0E;
    case SDL_SCANCODE_TAB:
        return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0x1B;
    case SDL_SCANCODE_RETURN:
        return 0x1C;
    case SDL_SCANCODE_LCTRL:
        return 0x1D;
    case SDL_SCANCODE_SEMICOLON:
        return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
        return 0x28;
    case SDL_SCANCODE_GRAVE:
        return 0x29;
    case SDL_SCANCODE_LSHIFT:
        return 0x2A;
    case SDL_SCANCODE_BACKSLASH:
        return 0x2B;
    case SDL_SCANCODE_COMMA:
        return 0x33;
    case SDL_SCANCODE_PERIOD:
        return 0x34;
    case SDL_SCANCODE_SLASH:
        return 0x35;
    case SDL_SCANCODE_RSHIFT:
        return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x37;
    case SDL_SCANCODE_LALT:
        return 0x38;
    case SDL_SCANCODE_SPACE:
        return 0x39;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x3A;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x45;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x46;
    case SDL_SCANCODE_KP_7:
        return 0x47;
    case SDL_SCANCODE_KP_8:
        return 0x48;
    case SDL_SCANCODE_KP_9:
        return 0x49;
    case SDL_SCANCODE_KP_MINUS:
        return 0x4A;
    case SDL_SCANCODE_KP_4:
        return 0x4B;
    case SDL_SCANCODE_KP_5:
        return 0x4C;
    case SDL_SCANCODE_KP_6:
        return 0x4D;
    case SDL_SCANCODE_KP_PLUS:
        return 0x4E;
    case SDL_SCANCODE_KP_1:
        return 0x4F;
    case SDL_SCANCODE_KP_2:
        return 0x50;
    case SDL_SCANCODE_KP_3:
        return 0x51;
    case SDL_SCANCODE_KP_0:
        return 0x52;
    case SDL_SCANCODE_KP_PERIOD:
        return 0x53;
    case SDL_SCANCODE_F11:
        return 0x57;
    case SDL_SCANCODE_F12:
        return 0x58;
    // Extended keys carry 0x80 on top of their base code, e.g. keypad Enter is Return's 0x1C plus
    // 0x80, and right Ctrl is 0x1D plus 0x80.
    case SDL_SCANCODE_KP_ENTER:
        return 0x9C;
    case SDL_SCANCODE_RCTRL:
        return 0x9D;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0xB5;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0xB7;
    case SDL_SCANCODE_RALT:
        return 0xB8;
    case SDL_SCANCODE_PAUSE:
        return 0xC5;
    case SDL_SCANCODE_HOME:
        return 0xC7;
    case SDL_SCANCODE_UP:
        return 0xC8;
    case SDL_SCANCODE_PAGEUP:
        return 0xC9;
    case SDL_SCANCODE_LEFT:
        return 0xCB;
    case SDL_SCANCODE_RIGHT:
        return 0xCD;
    case SDL_SCANCODE_END:
        return 0xCF;
    case SDL_SCANCODE_DOWN:
        return 0xD0;
    case SDL_SCANCODE_PAGEDOWN:
        return 0xD1;
    case SDL_SCANCODE_INSERT:
        return 0xD2;
    case SDL_SCANCODE_DELETE:
        return 0xD3;
    case SDL_SCANCODE_LGUI:
        return 0xDB;
    case SDL_SCANCODE_RGUI:
        return 0xDC;
    case SDL_SCANCODE_APPLICATION:
        return 0xDD;
    // 0 means no scan code; plat_keyboard_state skips such keys and plat_key_press_event refuses
    // code 0.
    default:
        return 0;
    }
}

// Virtual key of an SDL key; 0 for keys without one.
std::uint32_t vk_of(SDL_Keycode k) {
    // SDL's letter keys are lowercase characters, mapped here to uppercase, e.g. SDLK_c gives 'A'
    // + 2 = 'C'.
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + static_cast<std::uint32_t>(k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + static_cast<std::uint32_t>(k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<std::uint32_t>(k - SDLK_F1);
    // Keypad 1 to 9 map onto VK_NUMPAD0 + 1 onwards; SDL places keypad 0 after keypad 9, so it is
    // handled in the switch.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<std::uint32_t>(k - SDLK_KP_1);
    switch (k) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
        return VK_RETURN;
    // Both Enter keys give VK_RETURN, so unlike scan_of this mapping cannot tell them apart.
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    // Both sides give the shared virtual key, so a search by vk_of never finds VK_LSHIFT or
    // similar; plat_key_async answers those from SDL's modifier state instead.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

} // namespace

// Exposes scan_of to the other platform files, which pass the SDL scan code as a plain int.
int plat_scan_of_sdl(int scancode) {
    return scan_of(static_cast<SDL_Scancode>(scancode));
}

std::uint32_t plat_vk_of_sdl(std::int32_t keycode) {
    return vk_of(static_cast<SDL_Keycode>(keycode));
}

void plat_mouse_add_motion(int dx, int dy) {
    g_mouse_dx += dx;
    g_mouse_dy += dy;
}

// Code 0 (no scan code) and codes outside the array are dropped without counting.
void plat_key_press_event(int code) {
    if (code > 0 && code < 256) count(g_key_presses[code]);
}

void plat_mouse_press_event(int button) {
    if (button >= 0 && button < 3) count(g_mouse_presses[button]);
}

// Read and reset in one call: a null array throws the counts away.
void plat_keyboard_presses(unsigned char presses[256]) {
    if (presses) std::memcpy(presses, g_key_presses, sizeof g_key_presses);
    std::memset(g_key_presses, 0, sizeof g_key_presses);
}

void plat_mouse_presses(unsigned char presses[3]) {
    if (presses) std::memcpy(presses, g_mouse_presses, sizeof g_mouse_presses);
    std::memset(g_mouse_presses, 0, sizeof g_mouse_presses);
}

// Clears all held and counted input of this file at once, simulated keys included.
void plat_keys_reset() {
    std::memset(g_sim_keys, 0, sizeof g_sim_keys);
    std::memset(g_sim_scans, 0, sizeof g_sim_scans);
    std::memset(g_key_presses, 0, sizeof g_key_presses);
    std::memset(g_mouse_presses, 0, sizeof g_mouse_presses);
    g_mouse_dx = g_mouse_dy = 0;
}

// Checks in order: simulated keys, then no display (0), then modifier keys from SDL's modifier
// state, then every held key position mapped through its current key by vk_of.
int plat_key_async(std::uint32_t vk) {
    if (vk < 256 && g_sim_keys[vk]) return 1;
    if (!plat_video()) return 0;
    SDL_Keymod mod = SDL_GetModState();
    switch (vk) {
    case VK_SHIFT:
        return (mod & KMOD_SHIFT) ? 1 : 0;
    case VK_CONTROL:
        return (mod & KMOD_CTRL) ? 1 : 0;
    case VK_MENU:
        return (mod & KMOD_ALT) ? 1 : 0;
    // The sided modifiers can only be answered here, since vk_of gives both sides the same virtual
    // key.
    case VK_LSHIFT:
        return (mod & KMOD_LSHIFT) ? 1 : 0;
    case VK_RSHIFT:
        return (mod & KMOD_RSHIFT) ? 1 : 0;
    case VK_LCONTROL:
        return (mod & KMOD_LCTRL) ? 1 : 0;
    case VK_RCONTROL:
        return (mod & KMOD_RCTRL) ? 1 : 0;
    default:
        break;
    }
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    // The first held key position whose key maps to vk answers 1; each call walks all of SDL's key
    // positions.
    for (int sc = 0; sc < n; ++sc)
        if (keys[sc] && vk_of(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc))) == vk)
            return 1;
    return 0;
}

void plat_key_simulate(std::uint32_t vk, int down) {
    // Virtual keys of 256 and above are ignored, as the array has no room for them.
    if (vk < 256) g_sim_keys[vk] = down ? 1 : 0;
}

void plat_key_simulate_scan(int code, int down) {
    if (code < 0 || code >= 256) return;
    // A press is counted only on the change from up to down: down, down, up, down counts two.
    if (down && !g_sim_scans[code]) plat_key_press_event(code);
    g_sim_scans[code] = down ? 0x80 : 0;
}

int plat_keyboard_state(unsigned char state[256]) {
    if (!state) return 0;
    // Simulated scan codes are copied in before the display check, so a headless call still fills
    // state even though it returns 0.
    std::memcpy(state, g_sim_scans, 256);
    if (!plat_video()) return 0;
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    for (int sc = 0; sc < n; ++sc) {
        if (!keys[sc]) continue;
        int code = scan_of(static_cast<SDL_Scancode>(sc));
        // Real keys are only added on top: a key held by simulation stays 0x80 whatever SDL
        // reports.
        if (code) state[code] = 0x80;
    }
    return 1;
}

void plat_mouse_state(int* x, int* y, unsigned* buttons) {
    int mx = 0, my = 0;
    Uint32 b = plat_video() ? SDL_GetMouseState(&mx, &my) : 0;
    if (x) *x = mx;
    if (y) *y = my;
    // Folds SDL's buttons into bit 1 for left, 2 for right and 4 for middle; any other button is
    // left out, and all are 0 without a display.
    if (buttons)
        *buttons = ((b & SDL_BUTTON_LMASK) ? 1u : 0u) | ((b & SDL_BUTTON_RMASK) ? 2u : 0u) |
                   ((b & SDL_BUTTON_MMASK) ? 4u : 0u);
}

void plat_mouse_delta(int* dx, int* dy) {
    if (dx) *dx = g_mouse_dx;
    if (dy) *dy = g_mouse_dy;
    // Read and reset: the next call reports only motion added after this one.
    g_mouse_dx = g_mouse_dy = 0;
}
