// The Controls window (see wt_ctlwnd.h). Owns whether it is up, the
// highlighted row, the row waiting for a key, the note and the texts of the
// current view.
#include "shell/wt_ctlwnd.h"

#include "input/wt_controls.h"
#include "platform/plat_input.h"
#include "platform/plat_msg.h"
#include "resources/res_controls.h"
#include "shell/wt_lng.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <string>

namespace {

// Item indices past the action rows. Defaults is PLAT_PANEL_ROWS and Close is the one after it,
// the same values a click on either button sends. kItems is the count that selection wraps over.
constexpr int kDefaults = PLAT_PANEL_ROWS, kClose = PLAT_PANEL_ROWS + 1;
constexpr int kItems = PLAT_PANEL_ROWS + 2;

bool g_shown = false;
int g_selected = 0;
// -1 while no row waits for input; otherwise the index of the action being rebound.
int g_waiting = -1;
std::string g_note;
void (*g_changed)() = nullptr;

// The texts of the last description (the view points into them).
std::string g_cells[PLAT_PANEL_ROWS][3];
// The note as last handed to the view. Events may reassign g_note before the panel draws, but the
// pointer in the view stays valid until the next describe.
std::string g_shown_note;

// Uses the number of the current entry in the window configuration's language list. It falls back
// to 1 when there is no configuration, no list or no current entry.
int language() {
    const wt_wnd_config* c = wt_wnd_get_config();
    const wt_lng_entry* e = c && c->languages ? wt_lng_current(c->languages) : nullptr;
    return e ? e->number : 1;
}

const char* text(int id) {
    return res_controls_text(language(), id);
}

// The action names are consecutive text ids, so action i reads RES_CTL_UP + i.
const char* action_name(int action) {
    return text(RES_CTL_UP + action);
}

// The resource text is the format and takes up to two strings. The result is cut at 255
// characters.
std::string format(int id, const char* a, const char* b) {
    char out[256];
    std::snprintf(out, sizeof out, text(id), a, b);
    return out;
}

// wt_controls_pad_name may return null, which describe shows as "?".
const char* pad_text(int pad) {
    return pad == WT_PAD_NONE ? text(RES_CTL_NONE) : wt_controls_pad_name(pad);
}

// Writes the bindings and hands them on.
void changed(const char* what) {
    // The bindings are saved first, then the hook runs, then the notice goes out. The notice
    // reads, for example, "controls=defaults" or "controls=Jump:J".
    wt_controls_save(wt_io_ini_path());
    if (g_changed) g_changed();
    std::string fields = std::string("controls=") + what;
    wt_notice(fields.c_str());
}

// The note and the notice of a new binding (settings key "Jump:J",
// "PadJump:RightShoulder").
void bound(int action, const char* name, int swapped, const char* key) {
    // When the input belonged to another action, the note names the input and that other action,
    // which took over the old binding. Otherwise it names the action and its new input.
    g_note = swapped >= 0 ? format(RES_CTL_SWAPPED, name, action_name(swapped))
                          : format(RES_CTL_BOUND, action_name(action), name);
    std::string what = std::string(key) + ":" + name;
    g_waiting = -1;
    changed(what.c_str());
}

void move(int d) {
    // The double modulo keeps negative steps in range. From row 0 with d = -1, the result is
    // kItems - 1, which is Close.
    g_selected = ((g_selected + d) % kItems + kItems) % kItems;
}

// Enter, A or a click on item i. 0 when the window closes.
int activate(int i) {
    // Selection follows every activated item, Close included. Rows from WT_CONTROLS_ACTIONS up to
    // kDefaults only select.
    g_selected = i;
    if (i >= 0 && i < WT_CONTROLS_ACTIONS) {
        g_waiting = i;
        g_note = format(RES_CTL_WAITING, action_name(i), "");
    } else if (i == kDefaults) {
        wt_controls_reset();
        g_waiting = -1;
        g_note = text(RES_CTL_RESTORED);
        changed("defaults");
    } else if (i == kClose) {
        return 0;
    }
    return 1;
}

int key(int scan, int vk) {
    // While a row waits, every key is consumed and the window stays open. Escape cancels the wait.
    // A key without a name, or a bind that fails, keeps the wait going.
    if (g_waiting >= 0) {
        if (vk == VK_ESCAPE) {
            g_waiting = -1;
            g_note = text(RES_CTL_HINT);
            return 1;
        }
        const char* name = wt_controls_key_name(scan);
        int swapped = -1;
        if (name && wt_controls_bind(g_waiting, scan, &swapped)) bound(g_waiting, name, swapped, wt_controls_action_key(g_waiting));
        return 1; // a key without a name: still waiting
    }
    switch (vk) {
    case VK_ESCAPE: return 0;
    case VK_UP: move(-1); break;
    case VK_DOWN:
    case VK_TAB: move(1); break;
    case VK_LEFT:
    case VK_RIGHT:
        // Left and right only move between the two buttons. On an action row they do nothing.
        if (g_selected >= kDefaults) g_selected = g_selected == kDefaults ? kClose : kDefaults;
        break;
    case VK_RETURN:
    case VK_SPACE: return activate(g_selected);
    default: break;
    }
    return 1;
}

int pad(int input) {
    if (g_waiting >= 0) {
        // Back and Guide cancel a wait instead of closing the window. A failed bind keeps waiting.
        if (input == PLAT_PAD_BACK || input == PLAT_PAD_GUIDE) {
            g_waiting = -1;
            g_note = text(RES_CTL_HINT);
            return 1;
        }
        int swapped = -1;
        if (wt_controls_bind_pad(g_waiting, input, &swapped))
            bound(g_waiting, wt_controls_pad_name(input), swapped,
                  wt_controls_pad_key(g_waiting));
        return 1;
    }
    switch (input) {
    case PLAT_PAD_DPAD_UP:
    case PLAT_PAD_LEFT_UP: move(-1); break;
    case PLAT_PAD_DPAD_DOWN:
    case PLAT_PAD_LEFT_DOWN: move(1); break;
    case PLAT_PAD_DPAD_LEFT:
    case PLAT_PAD_DPAD_RIGHT:
    case PLAT_PAD_LEFT_LEFT:
    case PLAT_PAD_LEFT_RIGHT:
        if (g_selected >= kDefaults) g_selected = g_selected == kDefaults ? kClose : kDefaults;
        break;
    case PLAT_PAD_A: return activate(g_selected);
    // With nothing waiting, B and Back close the window.
    case PLAT_PAD_B:
    case PLAT_PAD_BACK: return 0;
    default: break;
    }
    return 1;
}

// The panel's events pass through wt_ctlwnd_event, the same path the tests drive directly.
int panel_event(int kind, int a, int b) {
    return wt_ctlwnd_event(kind, a, b);
}

const plat_panel_owner kOwner{panel_event, wt_ctlwnd_describe};

} // namespace

// The state is reset even when there is no main window, so events still work without a panel.
int wt_ctlwnd_open() {
    g_shown = true;
    g_selected = 0;
    g_waiting = -1;
    g_note = text(RES_CTL_HINT);
    if (plat_hwnd w = wt_wnd_window()) plat_panel_open(w, &kOwner);
    return 1;
}

int wt_ctlwnd_shown() {
    return g_shown ? 1 : 0;
}

int wt_ctlwnd_event(int kind, int a, int b) {
    // Events that arrive while the window is down are refused with 0.
    if (!g_shown) return 0;
    int keep = 1;
    if (kind == PLAT_PANEL_KEY) keep = key(a, b);
    else if (kind == PLAT_PANEL_PAD) keep = pad(a);
    else if (kind == PLAT_PANEL_CLICK) keep = activate(a);
    // Closing drops any pending wait, so the next open starts clean.
    if (!keep) {
        g_shown = false;
        g_waiting = -1;
        plat_panel_close();
    }
    return keep;
}

void wt_ctlwnd_describe(plat_panel_view* v) {
    if (!v) return;
    *v = plat_panel_view{};
    v->title = text(RES_CTL_TITLE);
    v->head[0] = text(RES_CTL_HEAD_ACTION);
    v->head[1] = text(RES_CTL_HEAD_KEY);
    v->head[2] = text(RES_CTL_HEAD_PAD);
    v->rows = WT_CONTROLS_ACTIONS;
    const int* keys = wt_controls_keys();
    const int* pads = wt_controls_pads();
    for (int i = 0; i < WT_CONTROLS_ACTIONS; ++i) {
        const char* k = wt_controls_key_name(keys[i]);
        const char* p = pad_text(pads[i]);
        g_cells[i][0] = action_name(i);
        // The waiting row shows an ellipsis in both columns. An input without a name shows "?".
        g_cells[i][1] = i == g_waiting ? "…" : k ? k : "?";
        g_cells[i][2] = i == g_waiting ? "…" : p ? p : "?";
        for (int c = 0; c < 3; ++c)
            v->cell[i][c] = g_cells[i][c].c_str();
    }
    v->selected = g_selected;
    v->waiting = g_waiting;
    g_shown_note = g_note;
    v->note = g_shown_note.c_str();
    v->button[0] = text(RES_CTL_DEFAULTS);
    v->button[1] = text(RES_CTL_CLOSE);
}

int wt_ctlwnd_selected() {
    return g_selected;
}
int wt_ctlwnd_waiting() {
    return g_waiting;
}
const char* wt_ctlwnd_note() {
    return g_note.c_str();
}

void wt_ctlwnd_set_changed_hook(void (*changed)()) {
    g_changed = changed;
}
