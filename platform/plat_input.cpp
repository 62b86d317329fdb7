// Platform layer: relative mouse mode and game pads on SDL game controllers.
// Owns the list of open pads in the order they were attached.
#include "platform/plat_input.h"

#include <SDL.h>

#include <vector>

namespace {

struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
};

bool g_pads_ready = false;
std::vector<Pad> g_pads; // oldest first; the last one is current
bool g_relative = false;
bool g_simulating = false;
bool g_sim_present = false;
plat_pad_state g_sim{};

bool is_open(SDL_JoystickID id) {
    for (const Pad& p : g_pads)
        if (p.id == id) return true;
    return false;
}

// Opens pads not seen before and closes the ones unplugged.
void refresh() {
    SDL_GameControllerUpdate();
    for (size_t i = 0; i < g_pads.size();) {
        if (!SDL_GameControllerGetAttached(g_pads[i].controller)) {
            SDL_GameControllerClose(g_pads[i].controller);
            g_pads.erase(g_pads.begin() + static_cast<long>(i));
        } else {
            i++;
        }
    }
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; i++) {
        if (!SDL_IsGameController(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (id < 0 || is_open(id)) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) g_pads.push_back({c, id});
    }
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
    }
    return 1;
}

int plat_pad_count() {
    return static_cast<int>(g_pads.size());
}

void plat_pad_simulate(int on, const plat_pad_state* state) {
    g_simulating = on != 0;
    g_sim_present = state != nullptr;
    if (state) g_sim = *state;
}

namespace {
std::vector<std::pair<int, SDL_Joystick*>> g_virtual; // handle (device index at attach), joystick
}

int plat_pad_virtual_attach() {
    if (!g_pads_ready) return -1;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (!j) return -1;
    const int handle = static_cast<int>(SDL_JoystickInstanceID(j));
    g_virtual.push_back({handle, j});
    return handle;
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
