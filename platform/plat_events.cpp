// Platform layer: the translation of desktop events into window messages.
//
// Fetches SDL's events and queues them as the classic messages: window
// events (activation, close, move, size, paint, minimise, maximise,
// restore), keys with their virtual key and scan code, text as Windows-1252
// characters, and the mouse.
#include "platform/plat_internal.h"
#include "platform/plat_menubar.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_window.h"
#include "platform/plat_window_internal.h"

#include <SDL.h>

namespace {

// Drains SDL's event queue and turns each event into window messages posted with plat_msg_post,
// addressed to the window record of the event's SDL window id. Window events keep the record's
// minimized and maximized flags in step, and expect_minimize, expect_maximize and expect_restore
// mark changes that are already expected, so those post only WM_SIZE and no system command. Keys
// and mouse buttons go first to the panel and the menu bar, which may consume them; the rest
// become key, character and mouse messages and also feed the press records. plat_menubar_idle runs
// once the queue is empty.
void post(plat_hwnd h, std::uint32_t m, plat_wparam w, plat_lparam l) {
    plat_msg_post(h, m, w, l);
}

// Typed text arrives in UTF-8; the game reads Windows-1252 characters.
void post_text(plat_hwnd h, const char* s) {
    char text[64];
    plat_text_from_utf8(s, text, sizeof text);
    // Each converted byte becomes one WM_CHAR with a repeat count of 1; the unsigned cast keeps
    // bytes above 127 positive.
    for (const char* p = text; *p; ++p)
        post(h, WM_CHAR, static_cast<unsigned char>(*p), 1);
}

void translate_window_event(const SDL_WindowEvent& e) {
    plat_hwnd h = plat_window_of_sdl_id(e.windowID);
    plat_window_rec* r = plat_window_rec_of(h);
    if (!r) return;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    // The client rectangle is read once for every event, since move and size messages carry it.
    plat_window_client_rect(h, &cx, &cy, &cw, &ch);
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        post(h, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        post(h, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        post(h, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        post(h, WM_MOVE, 0, plat_make_lparam(cx, cy));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        post(h, WM_SIZE, SIZE_RESTORED, plat_make_lparam(cw, ch));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        post(h, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        r->minimized = true;
        // A set flag means the minimise was expected: it is cleared and only WM_SIZE follows.
        if (r->expect_minimize)
            r->expect_minimize = false;
        else
            post(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        post(h, WM_SIZE, SIZE_MINIMIZED, plat_make_lparam(cw, ch));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (r->expect_maximize) {
            r->expect_maximize = false;
            r->maximized = true;
            post(h, WM_SIZE, SIZE_MAXIMIZED, plat_make_lparam(cw, ch));
        } else {
            // The desktop maximised on its own: undo it and let the window
            // procedure decide (its default maximises).
            SDL_RestoreWindow(r->sdl);
            // The restore this causes is marked as expected, so its RESTORED event posts only
            // WM_SIZE and not SC_RESTORE.
            r->expect_restore = true;
            post(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        r->minimized = false;
        r->maximized = false;
        if (r->expect_restore)
            r->expect_restore = false;
        else
            post(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        post(h, WM_SIZE, SIZE_RESTORED, plat_make_lparam(cw, ch));
        break;
    default:
        break;
    }
}

} // namespace

void plat_events_pump() {
    // Runs even headless, before the check for video.
    plat_instance_poll();
    if (!plat_video()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // A quit request closes only the first window.
            if (plat_hwnd first = plat_window_first()) post(first, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            translate_window_event(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            plat_hwnd h = plat_window_of_sdl_id(e.key.windowID);
            std::uint32_t vk = plat_vk_of_sdl(e.key.keysym.sym);
            // Keys with no virtual key or on no known window are dropped.
            if (!vk || !plat_window_rec_of(h)) break;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            bool down = e.type == SDL_KEYDOWN;
            // Alt+F4 pressed asks to close instead of posting key messages.
            if (alt && down && vk == VK_F4) {
                post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
            int scan = plat_scan_of_sdl(e.key.keysym.scancode);
            // The panel, then the menu bar, may take the key; taken keys post nothing.
            if (plat_panel_key(h, scan, vk, down ? 1 : 0)) break;
            if (plat_menubar_key(h, vk, down ? 1 : 0)) break;
            std::uint32_t m =
                down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            // Repeat count 1 in the low word, the scan code's low 7 bits at bit 16 and its 0x80
            // bit as bit 24: scan 0xC8 gives 0x01480001.
            plat_lparam l =
                static_cast<plat_lparam>(1u | (static_cast<std::uint32_t>(scan & 0x7F) << 16) |
                                         ((scan & 0x80) ? (1u << 24) : 0u));
            // A press counts for the game's reads even when it is let go
            // before the next one (auto-repeats are no new press).
            if (down && !e.key.repeat) plat_key_press_event(scan);
            post(h, m, vk, l);
            break;
        }
        case SDL_TEXTINPUT:
            post_text(plat_window_of_sdl_id(e.text.windowID), e.text.text);
            break;
        case SDL_MOUSEMOTION: {
            plat_hwnd h = plat_window_of_sdl_id(e.motion.windowID);
            if (plat_menubar_motion(h, e.motion.x, e.motion.y)) break;
            plat_window_rec* r = plat_window_rec_of(h);
            // In full screen the hidden bar comes back at the top edge.
            if (r && r->fullscreen && r->had_menu && e.motion.y <= 0 && e.motion.yrel < 0) {
                plat_menubar_click(h, e.motion.x, 0);
                break;
            }
            // Relative motion is accumulated apart from the message, whose y is shifted by the
            // window's strip height.
            plat_mouse_add_motion(e.motion.xrel, e.motion.yrel);
            post(h, WM_MOUSEMOVE, 0,
                 plat_make_lparam(e.motion.x, e.motion.y - plat_window_strip_of(r)));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            std::uint32_t m = 0;
            if (e.button.button == SDL_BUTTON_LEFT)
                m = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                m = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                m = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            plat_hwnd h = plat_window_of_sdl_id(e.button.windowID);
            // While the menu bar is open every button is consumed; only a left press reaches the
            // bar.
            if (plat_menubar_open(h)) {
                if (down && e.button.button == SDL_BUTTON_LEFT)
                    plat_menubar_click(h, e.button.x, e.button.y);
                break;
            }
            if (down && e.button.button == SDL_BUTTON_LEFT &&
                plat_menubar_click(h, e.button.x, e.button.y))
                break;
            // SDL numbers left, middle and right 1 to 3, so this range covers all three and maps
            // them to 0, 2 and 1.
            if (down && e.button.button >= SDL_BUTTON_LEFT && e.button.button <= SDL_BUTTON_RIGHT)
                plat_mouse_press_event(e.button.button == SDL_BUTTON_LEFT    ? 0
                                       : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                             : 2);
            // Other buttons set no message and post nothing.
            if (m)
                post(h, m, 0,
                     plat_make_lparam(e.button.x,
                                      e.button.y - plat_window_strip_of(plat_window_rec_of(h))));
            break;
        }
        default:
            break;
        }
    }
    plat_menubar_idle();
}
