// Applying and switching display modes (see wt_dsp.h): the mode application
// that refits the window and the view and starts the OpenGL context, the
// switch with its fallback to the desktop, the full-screen and resolution
// commands, the Display menu, and wt_dsp_proc, the last link of the window
// procedure chain, which turns keys, commands and window events into them.
#include "shell/wt_dsp.h"

#include "platform/plat_display.h"
#include "platform/plat_menu.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp_internal.h"
#include "shell/wt_gl.h"
#include "shell/wt_lng.h"
#include "shell/wt_snapshot.h"
#include "toolkit/wt_error.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

namespace {

// The window's attached menu, or the one saved by dsp_detach_menu while the window has none, so
// menu updates still reach a detached menu.
plat_hmenu menu_bar() {
    plat_hwnd w = wt_wnd_window();
    plat_hmenu m = w ? plat_window_menu(w) : 0;
    return m ? m : wt_wnd_saved_menu();
}

void set_cell(int* cell, int v) {
    if (cell) *cell = v;
}

// Full screen at the resolution entry with the mark (1 low, 2 high).
void full_marked(int mark) {
    // Only a 16-bit mode of the marked entry's size is used; on a match the view is resized to the
    // mode's 4:3 frame, e.g. a 640x480 view and an 800x600 frame give deltas 160 and 120.
    dsp_state& s = dsp_get();
    const wt_dsp_resolution* r = dsp_res_at(dsp_marked_index(mark));
    int index = r ? wt_dsp_find_mode(r->width, r->height, 16) : -1;
    if (index >= 0) {
        s.fullscreen = 1;
        wt_dsp_switch(index);
        const wt_dsp_frame f = dsp_mode_view_frame(dsp_cur(s));
        wt_dsp_resize(&s.view, f.right - f.left - s.view.width, f.bottom - f.top - s.view.height,
                      &s.frame);
    }
    // Posted whether or not a mode was found, so the game resumes either way.
    dsp_post(WM_LBUTTONDOWN);
}

} // namespace

void dsp_detach_menu() {
    plat_hwnd w = wt_wnd_window();
    if (!w) return;
    plat_hmenu m = plat_window_menu(w);
    // Saves the handle only the first time, so a second detach, when the window already has no
    // menu, keeps the saved one.
    if (m && !wt_wnd_saved_menu()) wt_wnd_set_saved_menu(m);
    plat_window_set_menu(w, 0);
}

void dsp_attach_menu() {
    plat_hwnd w = wt_wnd_window();
    if (w && !plat_window_menu(w) && wt_wnd_saved_menu())
        plat_window_set_menu(w, wt_wnd_saved_menu());
}

int wt_dsp_apply_mode() {
    dsp_state& s = dsp_get();
    // While ready and geometry_valid are 0, WM_DISPLAYCHANGE and wt_dsp_track_window ignore the
    // events the mode change itself causes.
    dsp_set_ready(s, 0);
    s.geometry_valid = 0;
    if (s.current < 0) s.current = s.desktop;
    const wt_dsp_mode& m = dsp_cur(s);
    plat_hwnd w = wt_wnd_window();
    if (w && !plat_window_set_fullscreen_mode(w, s.fullscreen, m.width, m.height, m.refresh)) {
        wt_message_box("The graphics mode is not supported.", "ChangeDisplaySettings Failed", 0);
        // On failure ready and geometry_valid stay 0; wt_dsp_switch then tries the desktop mode.
        return 0;
    }
    s.geometry_valid = 1;
    s.color16 = m.depth == 16;
    // A client size never set is replaced by the default size at the origin before fitting.
    if (s.client_w <= 0 || s.client_h <= 0) {
        s.window = wt_dsp_frame{0, 0, dsp_default_w(), dsp_default_h()};
        s.client_w = dsp_default_w();
        s.client_h = dsp_default_h();
    }
    // With no rectangle this acts: in full screen it resizes the view to the client size within
    // the mode, in a window it moves the window and resizes the view.
    wt_dsp_fit_window(s.window.left, s.window.top, s.client_w, s.client_h, nullptr);
    wt_dsp_update_menus();
    if (s.fullscreen) {
        // A view that does not fit the mode becomes the mode's largest 4:3 view.
        int mw = m.width - dsp_margin_x(), mh = m.height - dsp_margin_y();
        // A saved frame wider or taller than the mode less its margins, e.g. 800 wide in a 640x480
        // mode, is replaced.
        if (s.frame.right - s.frame.left > mw || s.frame.bottom - s.frame.top > mh)
            s.frame = dsp_mode_view_frame(m);
        int fw = std::max(s.frame.right - s.frame.left, 0);
        int fh = std::max(s.frame.bottom - s.frame.top, 0);
        wt_dsp_resize(&s.view, fw - s.view.width, fh - s.view.height, &s.frame);
        plat_sleep(250);
    }
    dsp_refresh_copies(s);
    dsp_set_ready(s, 1);
    const wt_wnd_config* c = dsp_wcfg();
    if (c) {
        // The cells mirror the state: low_cell is 1 only when the mode's size equals the
        // low-marked resolution entry's.
        set_cell(c->fullscreen_cell, s.fullscreen);
        const wt_dsp_resolution* low = dsp_res_at(dsp_marked_index(1));
        const wt_dsp_resolution* high = dsp_res_at(dsp_marked_index(2));
        set_cell(c->low_cell, low && low->width == m.width && low->height == m.height);
        set_cell(c->high_cell, high && high->width == m.width && high->height == m.height);
    }
    // The first successful call creates the OpenGL context; each call clears the buffers and sets
    // the viewport to the view.
    wt_gl_begin();
    return 1;
}

void wt_dsp_switch(int index) {
    dsp_state& s = dsp_get();
    plat_hwnd w = wt_wnd_window();
    if (s.fullscreen) {
        // Pending drawing is finished before the border and menu change, and only when a context
        // exists; the index is remembered per state for the toggle.
        if (wt_gl_active()) {
            glFinish();
            dsp_detach_menu();
            if (w) plat_window_set_bordered(w, 0);
        }
        s.last_fullscreen = index;
    } else {
        if (wt_gl_active()) {
            glFinish();
            dsp_attach_menu();
            if (w) plat_window_set_bordered(w, 1);
        }
        s.last_windowed = index;
    }
    s.current = index;
    if (wt_dsp_apply_mode()) return;
    // Fallback: the desktop mode in a window; when there is no desktop mode or it fails too, the
    // window is asked to close.
    s.fullscreen = 0;
    s.current = s.desktop;
    if (s.desktop >= 0 && wt_dsp_apply_mode()) {
        wt_message_box("An error occured while switching video mode. Using default video mode.",
                       nullptr, 0);
    } else {
        wt_message_box("Error switching mode, Quitting!", "Fatal Error", 0);
        dsp_post(WM_CLOSE);
    }
}

int wt_dsp_toggle_fullscreen() {
    dsp_state& s = dsp_get();
    // Nothing to switch between before the table has a desktop mode; and a
    // box shown while switching (which itself leaves full screen first) does
    // not switch again.
    if (s.desktop < 0 || s.toggling) return 0;
    s.toggling = true;
    s.fullscreen = !s.fullscreen;
    if (!s.fullscreen) {
        // Attached here because wt_dsp_switch attaches the menu only when a context exists.
        dsp_attach_menu();
        // Without a recorded index a window returns to the desktop mode and full screen keeps the
        // current mode.
        wt_dsp_switch(s.last_windowed >= 0 ? s.last_windowed : s.desktop);
    } else {
        wt_dsp_switch(s.last_fullscreen >= 0 ? s.last_fullscreen : s.current);
    }
    s.toggling = false;
    dsp_post(WM_LBUTTONDOWN);
    // Returns 1 when the window state results, 0 in full screen or when nothing was switched.
    return s.fullscreen ? 0 : 1;
}

void wt_dsp_full_low() {
    full_marked(1);
}

void wt_dsp_full_high() {
    full_marked(2);
}

void wt_dsp_toggle_color16() {
    dsp_state& s = dsp_get();
    s.color16 = !s.color16;
    // Leaving 16-bit asks for the desktop mode's depth, or 0 without one; the flag is flipped back
    // when the current size has no such mode.
    int depth = s.color16 ? 16 : (s.desktop >= 0 ? s.modes[s.desktop].depth : 0);
    int index = wt_dsp_find_mode(dsp_cur(s).width, dsp_cur(s).height, depth);
    if (index < 0) {
        s.color16 = !s.color16;
        wt_message_box("This resolution isn't supported!", nullptr, 0);
        return;
    }
    wt_dsp_switch(index);
}

void wt_dsp_standard_size() {
    dsp_state& s = dsp_get();
    // In full screen only the view takes the default size; in a window the client is refitted to
    // it, which also resizes the view.
    if (s.fullscreen)
        wt_dsp_resize(&s.view, dsp_default_w() - s.view.width, dsp_default_h() - s.view.height,
                      &s.frame);
    else
        wt_dsp_fit_window(s.window.left, s.window.top, dsp_default_w(), dsp_default_h(), nullptr);
}

void wt_dsp_choose_resolution(int index) {
    dsp_state& s = dsp_get();
    const wt_dsp_resolution* r = dsp_res_at(index);
    if (!r) return;
    int found = wt_dsp_find_mode(r->width, r->height, dsp_wanted_depth(s, dsp_cur(s).depth));
    if (found < 0) return;
    // In a window the desktop keeps its mode: the choice waits for full screen.
    if (!s.fullscreen) s.last_fullscreen = found;
    // wt_dsp_switch also records found as the index for the current state.
    wt_dsp_switch(found);
}

void wt_dsp_build_menus() {
    dsp_state& s = dsp_get();
    const wt_wnd_config* c = dsp_wcfg();
    plat_hmenu display = plat_menu_sub(menu_bar(), c ? c->display_menu : 1);
    plat_hmenu sub = plat_menu_sub(display, c ? c->resolution_pos : 8);
    const wt_dsp_mode& m = dsp_cur(s);
    if (sub) {
        // The 59999 entry is removed before the list is appended; ids run 50100 + i, the range
        // wt_dsp_proc maps back to resolution index i.
        plat_menu_delete(sub, 59999, MF_BYCOMMAND);
        bool checked = false;
        int i = 0;
        // The list ends at the first entry with width 0; a null list adds nothing.
        for (const wt_dsp_resolution* r = dsp_res_list(); r && r->width; ++r, ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%dx%d", r->width, r->height);
            bool check = r->width == m.width && r->height == m.height;
            checked = checked || check;
            unsigned flags = MF_STRING |
                             (dsp_resolution_offered(s, r) ? 0u : MF_GRAYED | MF_DISABLED) |
                             (check ? MF_CHECKED : 0u);
            plat_menu_append(sub, flags, static_cast<std::uintptr_t>(50100 + i), text);
        }
        // When no entry matches the current mode, a checked "(Default)" item with command 50006 is
        // added; wt_dsp_proc has no case for 50006, so choosing it only resumes the game.
        if (!checked) {
            char text[48];
            std::snprintf(text, sizeof text, "%dx%d (Default)", static_cast<int>(m.width),
                          static_cast<int>(m.height));
            plat_menu_append(sub, MF_SEPARATOR, 0, nullptr);
            plat_menu_append(sub, MF_STRING | MF_CHECKED, 50006, text);
        }
    }
    for (int i = 0; i < s.count; ++i)
        if (s.modes[i].kind == 2) s.modes[i].kind = 1;
    wt_dsp_update_menus();
}

void wt_dsp_update_menus() {
    const dsp_state& s = dsp_get();
    plat_hmenu bar = menu_bar();
    if (!bar) return;
    plat_menu_check(bar, 50004, s.color16 ? MF_CHECKED : MF_UNCHECKED);
    plat_menu_check(bar, 50007, dsp_vsync(s) ? MF_CHECKED : MF_UNCHECKED);
    const wt_lng_entry* e = dsp_wcfg() ? wt_lng_current(dsp_wcfg()->languages) : nullptr;
    if (e) {
        char text[300];
        // The F4 entry names the state the toggle leads to: the window text in full screen, the
        // full-screen text in a window; a null text gives an empty label.
        std::snprintf(text, sizeof text, "%s\tF4",
                      s.fullscreen ? (e->window_text ? e->window_text : "")
                                   : (e->fullscreen_text ? e->fullscreen_text : ""));
        plat_menu_modify(bar, 50003, MF_STRING, 50003, text);
    }
    const wt_dsp_mode& m = dsp_cur(s);
    int i = 0;
    // Same ids and order as wt_dsp_build_menus, so each item is re-enabled and re-checked for the
    // current mode.
    for (const wt_dsp_resolution* r = dsp_res_list(); r && r->width; ++r, ++i) {
        std::uint32_t id = static_cast<std::uint32_t>(50100 + i);
        plat_menu_enable(bar, id,
                         dsp_resolution_offered(s, r) ? MF_ENABLED : MF_GRAYED | MF_DISABLED);
        bool check = r->width == m.width && r->height == m.height;
        plat_menu_check(bar, id, check ? MF_CHECKED : MF_UNCHECKED);
    }
}

// Returns 0 for the few messages it swallows and otherwise passes each message on to the default
// procedure after acting on it.
plat_lresult wt_dsp_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam) {
    dsp_state& s = dsp_get();
    switch (message) {
    case WM_DESTROY:
        plat_post_quit(0);
        break;
    case WM_MOVE:
    case WM_SIZE:
        // The desktop reports a drag of the frame only once it is done, with
        // no size/move loop around it, so the geometry is read back whatever
        // the active state.
        wt_dsp_track_window();
        break;
    case WM_ACTIVATE:
        // A low word of 0 means deactivation, passed on as 2; any other activation as 1.
        wt_wnd_set_active(plat_lo_word(wparam) != 0 ? 1 : 2);
        break;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        // In an active, ready full screen the default non-client painting and activation are
        // skipped by returning 0.
        if (s.active && s.ready && s.fullscreen) return 0;
        break;
    case WM_DISPLAYCHANGE:
        // Ignored while a mode is applied. The size comes in lparam's low and high words and the
        // depth in wparam; a change from the current mode switches to the table's matching mode,
        // if any.
        if (s.ready) {
            int w = plat_lo_word(static_cast<std::uintptr_t>(lparam));
            int h = plat_hi_word(static_cast<std::uintptr_t>(lparam));
            int d = static_cast<int>(wparam);
            const wt_dsp_mode& m = dsp_cur(s);
            if (w != m.width || h != m.height || d != m.depth) {
                int i = wt_dsp_find_mode(w, h, d);
                if (i >= 0) wt_dsp_switch(i);
            }
        }
        break;
    case WM_KEYDOWN:
        switch (wparam) {
        case '1':
        case '2':
        case '3':
        case '4':
            if (s.fullscreen) {
                // Keys 1 and 2 narrow or widen the view by 12 pixels, 3 and 4 shrink or grow its
                // height; wt_dsp_resize keeps it centred, e.g. 640 to 652 wide moves x left by 6.
                static const int dw[4] = {-12, 12, 0, 0}, dh[4] = {0, 0, -12, 12};
                int k = static_cast<int>(wparam - '1');
                wt_dsp_resize(&s.view, dw[k], dh[k], &s.frame);
            }
            break;
        case VK_F4:
            // F4 posts the Alt+Enter release that WM_SYSKEYUP turns into the toggle, so the switch
            // runs after this key's handling.
            dsp_post(WM_SYSKEYUP, VK_RETURN);
            dsp_post(WM_LBUTTONDOWN);
            break;
        case VK_F9:
            wt_snapshot();
            break;
        default:
            break;
        }
        break;
    case WM_SYSKEYUP:
        // Alt+Tab in full screen toggles to the window now and posts the minimize that follows.
        if (wparam == VK_TAB && s.fullscreen) {
            dsp_post(WM_SYSCOMMAND, SC_MINIMIZE);
            wt_dsp_toggle_fullscreen();
        } else if (wparam == VK_RETURN) {
            wt_dsp_toggle_fullscreen();
        }
        break;
    case WM_COMMAND: {
        int id = plat_lo_word(wparam);
        if (id == 50001) {
            wt_dsp_full_low();
            // Returning here skips the resume posted below, since full_marked already posts one.
            return plat_def_window_proc(hwnd, message, wparam, lparam);
        }
        if (id == 50002) {
            wt_dsp_full_high();
            return plat_def_window_proc(hwnd, message, wparam, lparam);
        }
        if (id == 50003) {
            dsp_post(WM_SYSKEYUP, VK_RETURN);
            dsp_post(WM_LBUTTONDOWN);
            break;
        }
        if (id == 50004) {
            wt_dsp_toggle_color16();
        } else if (id == 50005) {
            wt_dsp_standard_size();
        } else if (id == 50007) {
            wt_dsp_toggle_vsync();
        } else if (id >= 50300 && id < 50400) {
            wt_lng_choose(id - 50300);
        } else if (id >= 50100 && id < 50200) {
            wt_dsp_choose_resolution(id - 50100);
        }
        // Every command resumes the game once the menu closes.
        dsp_post(WM_LBUTTONDOWN);
        break;
    }
    case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
            wt_dsp_set_active(0);
            s.minimized = 1;
            break;
        case SC_MAXIMIZE:
            // Maximize becomes the low-resolution full screen instead of the default maximize.
            wt_dsp_full_low();
            dsp_post(WM_LBUTTONDOWN);
            return 0;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
            return 0;
        case SC_RESTORE:
            wt_dsp_set_active(1);
            s.minimized = 0;
            break;
        default:
            break;
        }
        break;
    case WM_LBUTTONDOWN:
        // A click in full screen with a context removes the border and the menu again, which the
        // menu loop may have attached.
        if (s.fullscreen && wt_gl_active() && hwnd) {
            plat_window_set_bordered(hwnd, 0);
            dsp_detach_menu();
        }
        wt_dsp_set_active(1);
        break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        wt_dsp_set_active(0);
        if (s.fullscreen) {
            const wt_dsp_mode& m = dsp_cur(s);
            bool small = m.width < 640 || m.height < 480;
            const wt_dsp_mode* d = s.desktop >= 0 ? &s.modes[s.desktop] : nullptr;
            // A full-screen mode under 640x480 switches to a mode of the desktop's size, or the
            // desktop mode, and reposts the message so the loop starts again in it; otherwise the
            // menu is attached and drawn.
            if (small && d && (d->width >= 640 && d->height >= 480)) {
                // The menu opens in the desktop-sized mode.
                int i = wt_dsp_find_mode(d->width, d->height, dsp_wanted_depth(s, m.depth));
                wt_dsp_switch(i >= 0 ? i : s.desktop);
                dsp_post(message, wparam, lparam);
            } else {
                dsp_attach_menu();
                plat_draw_menu_bar(hwnd);
            }
        }
        break;
    default:
        break;
    }
    return plat_def_window_proc(hwnd, message, wparam, lparam);
}
