// Platform layer internals shared by its source files (not for other folders).
#pragma once

#include "platform/plat_msg.h"

#include <string>

struct SDL_Window;

// The SDL window behind a handle (null headless or for unknown handles).
SDL_Window* plat_sdl_window(plat_hwnd hwnd);

// Accepts requests of later copies of the program (called while events are fetched).
void plat_instance_poll();
// 1 while a menu of the bar or a panel is open (the pad is then looked at
// whenever events are fetched).
int plat_menubar_polling();

// A Windows-1252 text (the code page of the program's texts) in UTF-8
// (plat_msgbox.cpp).
std::string plat_cp1252_to_utf8(const char* text);
