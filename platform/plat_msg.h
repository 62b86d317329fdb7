// Platform layer: windows messages and the message queue.
//
// Owns the message constants (named and numbered after the classic window
// messages), the process-wide message queue, the translation of desktop
// events into messages, and the dispatch of messages to the window
// procedure registered for each window. Posting is safe from any thread;
// peeking, translating and dispatching belong to the main thread.
//
// Typical loop:
//     plat_msg m;
//     while (running) {
//         if (plat_msg_peek(&m, PM_REMOVE)) {
//             if (m.message == WM_QUIT) break;
//             plat_msg_translate(&m);
//             plat_msg_dispatch(&m);
//         }
//         ... draw a frame ...
//     }
#pragma once

#include <cstdint>

// A window handle: 0 is "no window".
using plat_hwnd = std::uintptr_t;
using plat_wparam = std::uintptr_t;
using plat_lparam = std::intptr_t;
using plat_lresult = std::intptr_t;

// A window procedure. The platform calls it for every message dispatched or
// sent to the window; it ends unhandled messages with plat_def_window_proc.
using plat_wndproc = plat_lresult (*)(plat_hwnd, std::uint32_t, plat_wparam, plat_lparam);

struct plat_msg {
    plat_hwnd hwnd;
    std::uint32_t message;
    plat_wparam wparam;
    plat_lparam lparam;
    std::uint32_t time; // tick count (plat_tick_count) when the message was queued
};

// Messages.
enum : std::uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,     // lparam: client left | top << 16 (screen coordinates)
    WM_SIZE = 0x0005,     // wparam: SIZE_*; lparam: client width | height << 16
    WM_ACTIVATE = 0x0006, // wparam: WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012, // wparam: exit code
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086,
    // wparam: virtual key; lparam: repeat count 1 | set-1 scan code << 16,
    // bit 24 set for extended keys (arrows, right Control ...).
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,       // wparam: character (Windows-1252 byte)
    WM_SYSKEYDOWN = 0x0104, // keys pressed with Alt held
    WM_SYSKEYUP = 0x0105,
    WM_COMMAND = 0x0111,    // wparam low word: command id
    WM_SYSCOMMAND = 0x0112, // wparam: SC_*
    WM_MOUSEMOVE = 0x0200,  // lparam: x | y << 16 (client coordinates)
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
    WM_DISPLAYCHANGE = 0x007E,
    WM_USER = 0x0400,
};

// WM_ACTIVATE states.
enum : std::uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// WM_SIZE kinds.
enum : std::uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// WM_SYSCOMMAND commands.
enum : std::uint32_t {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_SCREENSAVE = 0xF140,
    SC_RESTORE = 0xF120,
    SC_MONITORPOWER = 0xF170,
};

// Virtual-key codes.
enum : std::uint32_t {
    VK_LBUTTON = 0x01,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12, // Alt
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21, // Page Up
    VK_NEXT = 0x22,  // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    // '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
    VK_NUMPAD0 = 0x60, // through VK_NUMPAD9 = 0x69
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70, // through VK_F12 = 0x7B
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,      // ;
    VK_OEM_PLUS = 0xBB,   // =
    VK_OEM_COMMA = 0xBC,  // ,
    VK_OEM_MINUS = 0xBD,  // -
    VK_OEM_PERIOD = 0xBE, // .
    VK_OEM_2 = 0xBF,      // /
    VK_OEM_3 = 0xC0,      // ` (back quote)
    VK_OEM_4 = 0xDB,      // [
    VK_OEM_5 = 0xDC,      // backslash
    VK_OEM_6 = 0xDD,      // ]
    VK_OEM_7 = 0xDE,      // '
};

// Peek flags.
enum : std::uint32_t { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002 };

// Builds an lparam from two 16-bit halves, and takes them apart.
inline plat_lparam plat_make_lparam(int lo, int hi) {
    return static_cast<plat_lparam>(
        static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
inline int plat_lo_word(std::uintptr_t v) {
    return static_cast<int>(v & 0xFFFF);
}
inline int plat_hi_word(std::uintptr_t v) {
    return static_cast<int>((v >> 16) & 0xFFFF);
}

// Queues a message for hwnd (may be 0: a thread message). Safe from any thread.
// A WM_MOUSEMOVE replaces a WM_MOUSEMOVE of the same window at the tail of
// the queue (it keeps that place; other messages keep their order). Returns 1.
int plat_msg_post(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam, plat_lparam lparam);

// Calls hwnd's procedure at once with the message and returns its result
// (0 when the window does not exist). Main thread only.
plat_lresult plat_msg_send(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                           plat_lparam lparam);

// Asks the loop to end: once the queue is empty, peek returns WM_QUIT with
// wparam = code.
void plat_post_quit(int code);

// Fetches desktop events into the queue, then takes the oldest message.
// Returns 1 and fills *out when there was one (removed with PM_REMOVE), 0
// otherwise. Without PM_NOYIELD an empty queue gives up the time slice
// (about one millisecond) so an idle loop does not spin.
int plat_msg_peek(plat_msg* out, std::uint32_t flags);

// Waits until a message is queued (a desktop event or a post from any
// thread) or timeout_ms milliseconds have passed, without using the
// processor meanwhile. Returns 1 when a message is waiting, 0 on time-out.
int plat_msg_wait(int timeout_ms);

// Kept for the classic loop shape; character messages are produced from the
// desktop's text input while events are fetched, so there is nothing to do.
int plat_msg_translate(const plat_msg* msg);

// Hands the message to its window's procedure and returns the result (0 for
// thread messages and unknown windows).
plat_lresult plat_msg_dispatch(const plat_msg* msg);

// Drops every queued message and a pending quit (tests and shutdown).
void plat_msg_clear();

// Number of messages waiting (tests).
int plat_msg_count();

// The default procedure: WM_CLOSE destroys the window (which sends
// WM_DESTROY), WM_SYSCOMMAND minimises, maximises, restores or closes; the
// rest returns 0.
plat_lresult plat_def_window_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                                  plat_lparam lparam);

// Whether a key is held right now (the high bit of the classic async key
// state). VK_SHIFT, VK_CONTROL and VK_MENU test either side.
int plat_key_async(std::uint32_t vk);

// Headless runs (and tests) have no keyboard; this sets the state that
// plat_key_async reports for vk.
void plat_key_simulate(std::uint32_t vk, int down);

// The whole keyboard by PC scan code (set 1, extended keys with 0x80 added:
// 0xC8 up arrow, 0x9D right Control ...): state[code] = 0x80 while the key
// is held, else 0. Returns 1, or 0 without a keyboard (headless: only the
// codes set by plat_key_simulate_scan are held).
int plat_keyboard_state(unsigned char state[256]);
// Simulated keys go down and up as real ones do: going down counts a press.
void plat_key_simulate_scan(int code, int down);

// Presses taken from the key events since the last call, by scan code (a
// count each, at most PLAT_PRESSES_MAX): a key pressed and let go between two
// reads of the state is held in neither, but counted here. Key repeats and
// keys a menu bar or panel took do not count. The counts restart at 0.
constexpr int PLAT_PRESSES_MAX = 15;
void plat_keyboard_presses(unsigned char presses[256]);
// The same for the mouse buttons: 0 left, 1 right, 2 middle.
void plat_mouse_presses(unsigned char presses[3]);

// Mouse: the pointer's position in the client area of the window under it,
// the buttons held (bit 0 left, bit 1 right, bit 2 middle), and the motion
// since the last call (summed from the events fetched meanwhile).
void plat_mouse_state(int* x, int* y, unsigned* buttons);
void plat_mouse_delta(int* dx, int* dy);
