// Platform layer: relative mouse mode and game pads on SDL game controllers.
// Owns the list of open pads in the order they were attached, and the
// presses of the current pad's buttons counted since they were last read.
#include "platform/plat_input.h"

#include "platform/plat_msg.h"

#include <SDL.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
};

bool g_pads_ready = false;
int g_changes = 0;
std::vector<Pad> g_pads; // oldest first; the last one is current
bool g_relative = false;
bool g_simulating = false;
bool g_sim_present = false;
plat_pad_state g_sim{};
unsigned char g_pad_presses[PLAT_PAD_INPUTS];

bool is_open(SDL_JoystickID id) {
    for (const Pad& p : g_pads)
        if (p.id == id) return true;
    return false;
}

// The events that carry a pad's buttons: the joystick's own, which SDL turns
// into the game controller's.
const Uint32 kButtonEvents[] = {SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP,
                                SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP};

// Reads the pads. Pad events are off between reads (SDL would otherwise poll
// the pads every millisecond while the program waits for messages); here
// they are on while the devices' queued input is read, so that a button
// pressed and let go since the last read is counted as the press it was.
void update_counting_presses() {
    const SDL_JoystickID current = g_pads.empty() ? -1 : g_pads.back().id;
    for (Uint32 t : kButtonEvents)
        SDL_EventState(t, SDL_ENABLE);
    SDL_GameControllerUpdate();
    SDL_Event events[16];
    int n;
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_CONTROLLERBUTTONDOWN,
                               SDL_CONTROLLERBUTTONDOWN)) > 0)
        for (int i = 0; i < n; i++) {
            const int b = events[i].cbutton.button;
            if (events[i].cbutton.which == current && b >= 0 && b <= PLAT_PAD_DPAD_RIGHT &&
                g_pad_presses[b] < PLAT_PRESSES_MAX)
                g_pad_presses[b]++;
        }
    // Turning them off again drops the rest.
    for (Uint32 t : kButtonEvents)
        SDL_EventState(t, SDL_IGNORE);
}

// Opens pads not seen before and closes the ones unplugged.
void refresh() {
    update_counting_presses();
    for (size_t i = 0; i < g_pads.size();) {
        if (!SDL_GameControllerGetAttached(g_pads[i].controller)) {
            SDL_GameControllerClose(g_pads[i].controller);
            g_pads.erase(g_pads.begin() + static_cast<long>(i));
            g_changes++;
        } else {
            i++;
        }
    }
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; i++) {
        if (!SDL_IsGameController(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (id < 0 || is_open(id)) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
            g_pads.push_back({c, id});
            g_changes++;
        }
    }
}

// An axis' travel beyond its first half as 1..32 (0 inside it).
uint8_t half_travel(int v) {
    constexpr int half = 16384;
    if (v > 32767) v = 32767;
    if (v <= half) return 0;
    return static_cast<uint8_t>(((v - half) * 32 + (32767 - half - 1)) / (32767 - half));
}

} // namespace

void plat_mouse_relative(int on) {
    g_relative = on != 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

int plat_mouse_relative_on() {
    return g_relative ? 1 : 0;
}

int plat_pad_init() {
    if (g_pads_ready) return 1;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return 0;
    // Pads are read by polling (plat_pad_poll). With their events on, SDL
    // would also poll them every millisecond while the program waits for
    // messages, so they are turned off.
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    g_pads_ready = true;
    refresh();
    return 1;
}

void plat_pad_shutdown() {
    for (const Pad& p : g_pads)
        SDL_GameControllerClose(p.controller);
    g_pads.clear();
    std::memset(g_pad_presses, 0, sizeof g_pad_presses);
    if (g_pads_ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_pads_ready = false;
}

int plat_pad_poll(plat_pad_state* out) {
    if (g_simulating) {
        if (g_sim_present && out) *out = g_sim;
        return g_sim_present ? 1 : 0;
    }
    if (!g_pads_ready) return 0;
    refresh();
    if (g_pads.empty()) return 0;
    SDL_GameController* c = g_pads.back().controller;
    if (out) {
        out->left_x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        out->left_y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        out->dpad_up = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
        out->dpad_down = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        out->dpad_left = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        out->dpad_right = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        out->button[0] = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
        out->button[1] = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B);
        out->button[2] = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X);
        for (int b = 0; b <= PLAT_PAD_DPAD_RIGHT; b++)
            out->input[b] =
                SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)) ? 32 : 0;
        out->input[PLAT_PAD_LEFT_TRIGGER] =
            half_travel(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        out->input[PLAT_PAD_RIGHT_TRIGGER] =
            half_travel(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        const int lx = out->left_x, ly = out->left_y;
        const int rx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        const int ry = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY);
        out->input[PLAT_PAD_LEFT_UP] = half_travel(-ly);
        out->input[PLAT_PAD_LEFT_DOWN] = half_travel(ly);
        out->input[PLAT_PAD_LEFT_LEFT] = half_travel(-lx);
        out->input[PLAT_PAD_LEFT_RIGHT] = half_travel(lx);
        out->input[PLAT_PAD_RIGHT_UP] = half_travel(-ry);
        out->input[PLAT_PAD_RIGHT_DOWN] = half_travel(ry);
        out->input[PLAT_PAD_RIGHT_LEFT] = half_travel(-rx);
        out->input[PLAT_PAD_RIGHT_RIGHT] = half_travel(rx);
    }
    return 1;
}

void plat_pad_presses(unsigned char presses[PLAT_PAD_INPUTS]) {
    if (presses) std::memcpy(presses, g_pad_presses, sizeof g_pad_presses);
    std::memset(g_pad_presses, 0, sizeof g_pad_presses);
}

void plat_pad_simulate_press(int input) {
    if (input >= 0 && input <= PLAT_PAD_DPAD_RIGHT && g_pad_presses[input] < PLAT_PRESSES_MAX)
        g_pad_presses[input]++;
}

int plat_pad_count() {
    return static_cast<int>(g_pads.size());
}

int plat_pad_changes() {
    return g_changes;
}

int plat_pad_info(int index, char* name, int name_size, char* guid, int guid_size) {
    if (index < 0 || index >= static_cast<int>(g_pads.size())) return 0;
    SDL_GameController* c = g_pads[static_cast<size_t>(index)].controller;
    if (name && name_size > 0) {
        const char* n = SDL_GameControllerName(c);
        SDL_strlcpy(name, n ? n : "?", static_cast<size_t>(name_size));
    }
    if (guid && guid_size > 0)
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(c)), guid,
                                  guid_size);
    return 1;
}

namespace {

// The mapping lines of a file's text: lines holding a byte SDL's reader
// would stumble on (a zero ends its reading of the whole file) are left out,
// so one damaged line costs only itself.
std::string clean_mappings(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool clean = true;
        for (unsigned char c : line)
            if (c < 0x20 && c != '\t') clean = false;
        if (clean && !line.empty()) out += line + "\n";
    }
    return out;
}

} // namespace

int plat_pad_add_mappings(const char* path) {
    if (!g_pads_ready || !path) return -1;
    SDL_RWops* f = SDL_RWFromFile(path, "rb");
    if (!f) return -1;
    // SDL's own database is about half a megabyte; a file far beyond that is
    // not one.
    constexpr Sint64 kMaxSize = 16 << 20;
    const Sint64 size = SDL_RWsize(f);
    std::string text;
    if (size > 0 && size <= kMaxSize) {
        text.resize(static_cast<size_t>(size));
        text.resize(SDL_RWread(f, text.data(), 1, text.size()));
    }
    SDL_RWclose(f);
    if (size < 0 || size > kMaxSize) return -1;
    const std::string lines = clean_mappings(text);
    if (lines.empty()) return 0;
    const int added = SDL_GameControllerAddMappingsFromRW(
        SDL_RWFromConstMem(lines.data(), static_cast<int>(lines.size())), 1);
    // A pad SDL had no mapping for may be a game controller now.
    if (added > 0) refresh();
    return added;
}

int plat_pad_rumble(int low, int high, int ms) {
    if (g_simulating || !g_pads_ready || g_pads.empty()) return 0;
    auto clamp16 = [](int v) { return static_cast<Uint16>(v < 0 ? 0 : v > 65535 ? 65535 : v); };
    return SDL_GameControllerRumble(g_pads.back().controller, clamp16(low), clamp16(high),
                                    static_cast<Uint32>(ms < 0 ? 0 : ms)) == 0
               ? 1
               : 0;
}

void plat_pad_simulate(int on, const plat_pad_state* state) {
    g_simulating = on != 0;
    g_sim_present = state != nullptr;
    if (state) g_sim = *state;
}

namespace {
std::vector<std::pair<int, SDL_Joystick*>> g_virtual; // handle (device index at attach), joystick

// Opens the virtual joystick just attached at `index` and keeps it; its
// handle, or -1.
int open_virtual(int index) {
    if (index < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (!j) return -1;
    const int handle = static_cast<int>(SDL_JoystickInstanceID(j));
    g_virtual.push_back({handle, j});
    return handle;
}
}

int plat_pad_virtual_attach() {
    if (!g_pads_ready) return -1;
    return open_virtual(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                  SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0));
}

namespace {
int SDLCALL virtual_rumble(void* userdata, Uint16 low, Uint16 high) {
    auto* log = static_cast<plat_pad_rumble_log*>(userdata);
    if (low == 0 && high == 0) {
        log->stops++;
    } else {
        log->requests++;
        log->low = low;
        log->high = high;
    }
    return 0;
}
} // namespace

int plat_pad_virtual_attach_ex(const plat_pad_virtual_desc* desc) {
    if (!g_pads_ready || !desc) return -1;
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = static_cast<Uint16>(desc->standard ? SDL_JOYSTICK_TYPE_GAMECONTROLLER
                                                : SDL_JOYSTICK_TYPE_UNKNOWN);
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.vendor_id = static_cast<Uint16>(desc->vendor);
    d.product_id = static_cast<Uint16>(desc->product);
    d.name = desc->name;
    if (desc->rumble) {
        d.userdata = desc->rumble;
        d.Rumble = virtual_rumble;
    }
    return open_virtual(SDL_JoystickAttachVirtualEx(&d));
}

int plat_pad_virtual_guid(int handle, char* guid, int size) {
    for (auto& v : g_virtual) {
        if (v.first != handle) continue;
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(v.second), guid, size);
        return 1;
    }
    return 0;
}

void plat_pad_virtual_set(int handle, int16_t left_x, int16_t left_y, int dpad_up, int button_south) {
    for (auto& v : g_virtual) {
        if (v.first != handle) continue;
        SDL_JoystickSetVirtualAxis(v.second, SDL_CONTROLLER_AXIS_LEFTX, left_x);
        SDL_JoystickSetVirtualAxis(v.second, SDL_CONTROLLER_AXIS_LEFTY, left_y);
        SDL_JoystickSetVirtualButton(v.second, SDL_CONTROLLER_BUTTON_DPAD_UP, static_cast<Uint8>(dpad_up));
        SDL_JoystickSetVirtualButton(v.second, SDL_CONTROLLER_BUTTON_A, static_cast<Uint8>(button_south));
    }
}

void plat_pad_virtual_input(int handle, int input, int down) {
    for (auto& v : g_virtual) {
        if (v.first != handle) continue;
        SDL_Joystick* j = v.second;
        const Sint16 full = down ? 32767 : 0, neg = down ? -32768 : 0;
        if (input >= 0 && input <= PLAT_PAD_DPAD_RIGHT)
            SDL_JoystickSetVirtualButton(j, input, static_cast<Uint8>(down ? 1 : 0));
        else if (input == PLAT_PAD_LEFT_TRIGGER)
            SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, full);
        else if (input == PLAT_PAD_RIGHT_TRIGGER)
            SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, full);
        else if (input >= PLAT_PAD_LEFT_UP && input < PLAT_PAD_INPUTS) {
            const int k = input - PLAT_PAD_LEFT_UP; // up, down, left, right; left stick first
            const int axis = (k >= 4 ? SDL_CONTROLLER_AXIS_RIGHTX : SDL_CONTROLLER_AXIS_LEFTX) +
                             ((k % 4) < 2 ? 1 : 0);
            SDL_JoystickSetVirtualAxis(j, axis, (k % 2) ? full : neg);
        }
    }
}

void plat_pad_virtual_detach(int handle) {
    for (size_t i = 0; i < g_virtual.size(); i++) {
        if (g_virtual[i].first != handle) continue;
        SDL_JoystickClose(g_virtual[i].second);
        // The device index of a joystick is its position among the attached ones.
        for (int d = 0; d < SDL_NumJoysticks(); d++)
            if (SDL_JoystickGetDeviceInstanceID(d) == handle) SDL_JoystickDetachVirtual(d);
        g_virtual.erase(g_virtual.begin() + static_cast<long>(i));
        return;
    }
}
