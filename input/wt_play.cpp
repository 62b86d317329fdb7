// Player module "Player": owns the list of player records, each mapping the
// eight actions of a player to device array bytes in five control sets, and
// combines them into the player's action bytes once per game step.
#include "input/wt_play.h"

#include "input/wt_inp.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"

#include <cstring>

namespace {

// Message texts of the module, indexed by the WT_PLAY_ERR_* codes that report passes.
const char* const kMessages[] = {
    "Passed a NULL player",
    "Tried to remove a player never registered",
    "Trying to assign control that doesn't exist",
    " ",
    "Trying to assign a configuration out of limit in wt_play_setup",
    nullptr,
};

// Device slots of a control; kDevices is their count and the size of the last index of
// Player::ref.
enum { kKeyboard, kMouse, kJoystick, kDevices };

// One registered player: ref[a][s][d] points into the array of device d for action a in set s, or
// is null when that device gives the action nothing in that set. enabled[s] decides whether set s
// is read at all.
struct Player {
    unsigned char enabled[WT_PLAY_SETS];
    const unsigned char* ref[WT_PLAY_ACTIONS][WT_PLAY_SETS][kDevices];
    // The game's eight action bytes: wt_play_update writes them, and records are found by this
    // pointer.
    unsigned char* owner;
};

// Default controls of the first player: keyboard, mouse and joystick codes.
const int kDefaults[WT_PLAY_ACTIONS][kDevices] = {
    {200, 400, 500}, {208, 401, 501}, {203, 402, 502}, {205, 403, 503},
    {23, 404, 504},  {24, 405, 505},  {57, 406, 506},  {28, 407, 507},
};

wt_play_config* g_cfg = nullptr;
int g_module = -1;
WT_LIST* g_players = nullptr;
// True until the first wt_play_add after wt_play_init, the only add that gets the default
// controls.
bool g_first = true;

void report(int code) {
    // Passes the config's alerts by address, or null before wt_play_init.
    wt_error_report(g_module, code, g_cfg ? &g_cfg->alerts : nullptr);
}

// The device and the byte a control code names; false for no such control.
bool resolve(int code, int* device, const unsigned char** byte) {
    // Code ranges: 0..255 keyboard, 400..437 mouse, 500..537 joystick. For example, 203 is
    // keyboard byte 203 (Left) and 502 is joystick byte 2. Any other code returns false and leaves
    // the outputs untouched.
    if (code >= 0 && code < 256) {
        *device = kKeyboard;
        *byte = wt_inp_keyboard() + code;
    } else if (code >= 400 && code < 400 + WT_INP_DEVICE_BYTES) {
        *device = kMouse;
        *byte = wt_inp_mouse() + (code - 400);
    } else if (code >= 500 && code < 500 + WT_INP_DEVICE_BYTES) {
        *device = kJoystick;
        *byte = wt_inp_joystick() + (code - 500);
    } else {
        return false;
    }
    return true;
}

} // namespace

int wt_play_module() {
    return g_module;
}

int wt_play_init(wt_play_config* config) {
    // Without a config the list is never created, so the other calls return early.
    if (!config) return 0;
    g_cfg = config;
    g_module = wt_error_register("Player", kMessages);
    if (!wt_list_create(&g_players)) return 0;
    g_first = true;
    return 1;
}

int wt_play_add(unsigned char* owner) {
    if (!owner) {
        report(WT_PLAY_ERR_NULL);
        return 0;
    }
    if (!g_players) return 0;
    auto* p = static_cast<Player*>(wt_mem_alloc(sizeof(Player)));
    if (!p) return 0;
    std::memset(p, 0, sizeof *p);
    p->owner = owner;
    // Only the first player added after init gets the defaults, copied into all five sets with set
    // 1 alone enabled. Later players start with no control and no enabled set, so their action
    // bytes read 0 until wt_play_setup.
    if (g_first) {
        for (int a = 0; a < WT_PLAY_ACTIONS; a++)
            for (int s = 0; s < WT_PLAY_SETS; s++)
                for (int d = 0; d < kDevices; d++) {
                    int device;
                    // Every default code lies in a valid range, so the result needs no check.
                    resolve(kDefaults[a][d], &device, &p->ref[a][s][d]);
                }
        p->enabled[0] = 1;
        g_first = false;
    }
    wt_list_append(g_players, p);
    return 1;
}

int wt_play_remove(unsigned char* owner) {
    if (!owner) {
        report(WT_PLAY_ERR_NULL);
        return 0;
    }
    if (!g_players) return 0;
    int found = 0;
    // After each removal the walk starts again from the head rather than going on past the freed
    // record, so every record with this owner goes.
    for (bool again = true; again;) {
        again = false;
        wt_list_rewind(g_players);
        while (wt_list_has_next(g_players)) {
            auto* p = static_cast<Player*>(wt_list_next(g_players));
            if (p->owner != owner) continue;
            wt_list_remove(g_players, p);
            wt_mem_free(p);
            found = 1;
            again = true;
            break;
        }
    }
    if (!found) report(WT_PLAY_ERR_NOT_REGISTERED);
    return found;
}

int wt_play_setup(unsigned char* owner, int set, int c0, int c1, int c2, int c3, int c4, int c5,
                  int c6, int c7) {
    if (!owner) {
        report(WT_PLAY_ERR_NULL);
        return 0;
    }
    // set counts from 1 here, while enabled and ref count from 0.
    if (set < 1 || set > WT_PLAY_SETS) {
        report(WT_PLAY_ERR_SET);
        return 0;
    }
    if (!g_players) return 0;
    const int codes[WT_PLAY_ACTIONS] = {c0, c1, c2, c3, c4, c5, c6, c7};
    int ok = 1;
    wt_list_rewind(g_players);
    // Every record with this owner is set up, not just the first.
    while (wt_list_has_next(g_players)) {
        auto* p = static_cast<Player*>(wt_list_next(g_players));
        if (p->owner != owner) continue;
        // The set is enabled even when some of its codes fail to resolve.
        p->enabled[set - 1] = 1;
        for (int a = 0; a < WT_PLAY_ACTIONS; a++) {
            if (codes[a] == -1) continue;
            int device;
            const unsigned char* byte;
            // A bad code is reported and skipped; the remaining codes still apply, and the call
            // returns 0.
            if (!resolve(codes[a], &device, &byte)) {
                report(WT_PLAY_ERR_NO_CONTROL);
                ok = 0;
                continue;
            }
            // A code replaces only the slot of its own device: setting action 0 of set 1 to 17
            // leaves the default mouse 400 and joystick 500 of that action in place.
            p->ref[a][set - 1][device] = byte;
        }
    }
    return ok;
}

void wt_play_update() {
    if (!g_players) return;
    wt_list_rewind(g_players);
    while (wt_list_has_next(g_players)) {
        auto* p = static_cast<Player*>(wt_list_next(g_players));
        for (int a = 0; a < WT_PLAY_ACTIONS; a++) {
            unsigned char value = 0;
            // Sets are tried in order, and the first enabled set giving a non-zero value wins.
            // Within a set the device bytes are ORed: keyboard 0x80 with joystick 16 gives 0x90.
            for (int s = 0; s < WT_PLAY_SETS && !value; s++) {
                if (!p->enabled[s]) continue;
                for (int d = 0; d < kDevices; d++)
                    if (p->ref[a][s][d]) value |= *p->ref[a][s][d];
            }
            // Written every step, so a released control clears its action byte.
            p->owner[a] = value;
        }
    }
}

int wt_play_pressed(const unsigned char* owner, int action) {
    if (!g_players || !owner || action < 0 || action >= WT_PLAY_ACTIONS) return 0;
    int pressed = 0;
    wt_list_rewind(g_players);
    while (wt_list_has_next(g_players)) {
        auto* p = static_cast<Player*>(wt_list_next(g_players));
        if (p->owner != owner) continue;
        // Unlike wt_play_update, every enabled set and every device counts here, across all
        // records of this owner.
        for (int s = 0; s < WT_PLAY_SETS; s++) {
            if (!p->enabled[s]) continue;
            for (int d = 0; d < kDevices; d++)
                if (p->ref[action][s][d] && wt_inp_is_new(p->ref[action][s][d])) pressed = 1;
        }
    }
    return pressed;
}

// g_module keeps its id; g_first is set again by wt_play_init.
void wt_play_deinit() {
    if (g_players) {
        while (auto* p = static_cast<Player*>(wt_list_pop_front(g_players)))
            wt_mem_free(p);
        wt_list_destroy(g_players);
    }
    g_players = nullptr;
    g_cfg = nullptr;
}
