// Platform layer: the window's menu bar, drawn by the program over its own
// frame and worked with the mouse and the keyboard like a desktop menu bar.
//
// In a window the bar takes a strip of plat_menubar_strip() pixels above the
// client area (the window grows by it, the client area keeps its size); in
// full screen it shows only while it is open. A click on the bar, a tap of
// Alt or F10 opens it (F10 and Alt with the mouse at the top edge in full
// screen too); the arrows move, Enter chooses, Escape or a click outside
// closes it. Opening sends WM_ENTERMENULOOP to the window (which may attach
// its menu then); closing sends WM_EXITMENULOOP and posts the resume click
// WM_LBUTTONDOWN; a choice posts WM_COMMAND with the item's id. A game pad
// works an open menu through Dear ImGui's gamepad navigation (the pad read
// by ImGui's SDL2 back end, so only in a window on a display): the d-pad or
// the left stick moves between the rows on screen by their places (up from
// a menu to the titles, along them, into a submenu), A chooses, B closes a
// submenu and then the menu, Back closes it (the input layer opens it with
// Back as with F10). Its sizes
// and its font follow the display's scale (its dots per inch against 96), so
// the bar keeps its size to the eye on a dense screen.
//
// The event translation feeds the bar; tests call the same functions with
// made-up input, which works without a display.
#pragma once

#include "platform/plat_msg.h"

#include <cstdint>

// Height of the bar's strip in pixels.
int plat_menubar_strip();

// 1 while the window's menu is open.
int plat_menubar_open(plat_hwnd hwnd);

// Input for the bar. Each returns 1 when the bar took it (the program does
// not see it). Coordinates are the window's, the strip included.
int plat_menubar_key(plat_hwnd hwnd, std::uint32_t vk, int down);
int plat_menubar_click(plat_hwnd hwnd, int x, int y);
int plat_menubar_motion(plat_hwnd hwnd, int x, int y);

// Layout (for tests): the rectangle of top-level title index (level 0), of
// item index in the open menu (level 1) or in its open submenu (level 2).
// Returns 1, or 0 when there is no such item on screen.
int plat_menubar_item_rect(plat_hwnd hwnd, int level, int index, int* x, int* y, int* w,
                           int* h);

// The highlighted top-level menu, item and submenu item (-1 when none).
void plat_menubar_selection(plat_hwnd hwnd, int* top, int* item, int* sub_item);

// Draws the bar over the frame in the back buffer (plat_gl_swap calls it).
void plat_menubar_draw(plat_hwnd hwnd);

// Redraws an open menu over the frame it opened on (the event fetch calls
// it, since the program draws no frames while the menu is open).
void plat_menubar_idle();

// Forgets the bar's state and its drawing resources (shutdown).
void plat_menubar_reset();

// Draws a single-byte (Windows-1252) text with the bar's font into rgba
// (width x height pixels, 4 bytes each) at (x, y) (top of the line), in the
// colour red | green << 8 | blue << 16, blending by the glyphs' coverage.
// Returns the text's width in pixels.
int plat_text_draw_rgba(unsigned char* rgba, int width, int height, int x, int y,
                        const char* text, unsigned color);

// A panel the program opens over its frame, such as the Controls window: a
// title, a table of up to PLAT_PANEL_ROWS rows of three cells, a note and two
// buttons. While it is up it counts as the open menu: plat_menubar_open
// reports 1, the window gets WM_ENTERMENULOOP when it opens and
// WM_EXITMENULOOP and the resume click WM_LBUTTONDOWN when it closes, and
// every key, click and game-pad press goes to its owner. Texts are UTF-8.
constexpr int PLAT_PANEL_ROWS = 8;
struct plat_panel_view {
    const char* title;
    const char* head[3];
    int rows;
    const char* cell[PLAT_PANEL_ROWS][3];
    int selected; // highlighted row, PLAT_PANEL_ROWS + b for button b, -1 none
    int waiting;  // row drawn as waiting for a key or button, -1 none
    const char* note;
    const char* button[2];
};

// What the panel's owner is told: a key (a = scan code of set 1 with 128
// added for extended keys, b = virtual key), a pad input pressed (a =
// plat_pad_input, see plat_input.h) or a click (a = row, or PLAT_PANEL_ROWS
// + b for button b). The owner returns 0 to close the panel.
enum { PLAT_PANEL_KEY = 1, PLAT_PANEL_PAD = 2, PLAT_PANEL_CLICK = 3 };
struct plat_panel_owner {
    int (*event)(int kind, int a, int b);
    void (*describe)(plat_panel_view* view);
};

// Opens the panel over window hwnd (a menu of the bar that is open closes
// first). Returns 1, or 0 without such a window.
int plat_panel_open(plat_hwnd hwnd, const plat_panel_owner* owner);
// 1 while the panel is up.
int plat_panel_shown();
// Closes the panel as a choice of the owner would.
void plat_panel_close();
// A key for the panel (the event translation calls it first). 1 when the
// panel took it.
int plat_panel_key(plat_hwnd hwnd, int scan, std::uint32_t vk, int down);
// The rectangle of row (or PLAT_PANEL_ROWS + button) in window coordinates
// (tests and clicks). Returns 1, or 0 when the panel is not up.
int plat_panel_item_rect(int item, int* x, int* y, int* w, int* h);
