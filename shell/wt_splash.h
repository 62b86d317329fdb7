// The splash screen shown while the program starts: a picture (an 8-bit PCX
// with its palette) in a borderless window centred on the screen, with an
// optional line of text over it. Its keys, in a section of the texts file:
//     Bitmap=GFX\SPLASH.PCX   the picture; without it there is no splash
//     Text=Loading...         optional
//     PosX=12  PosY=218       the text's place in pixels
//     ColorR=255 ColorG=236 ColorB=170
#pragma once

#include "platform/plat_msg.h"

struct wt_wnd_config;

// Shows the splash of `section` in the texts file. 0 when there is no
// Bitmap, it cannot be loaded, or the window cannot be made.
int wt_splash_open(const char* texts_path, const char* section, wt_wnd_config* config);

// Removes the splash (if any) and shows the main window.
void wt_splash_close();

// The splash window (0 when none) and its text, place and colour
// (red | green << 8 | blue << 16); text is "" without one.
plat_hwnd wt_splash_window();
const char* wt_splash_text(int* x, int* y, unsigned* color);
