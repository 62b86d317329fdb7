// Platform layer internals shared by its source files (not for other folders).
#pragma once

#include "platform/plat_msg.h"

struct SDL_Window;

// The SDL window behind a handle (null headless or for unknown handles).
SDL_Window* plat_sdl_window(plat_hwnd hwnd);

// Accepts requests of later copies of the program (called while events are fetched).
void plat_instance_poll();
