// Text menus: one section of a menu string file is one menu of lines, each
// with its kind, option texts, font style, alignment and the code it sends.
// The module turns navigation events into codes (1 toggles the menu, codes of
// 1000 and more go to the owner's notification hook) and draws a shown menu
// with a font. It knows nothing of the game.
#pragma once

#include "gui2d/wt_bit.h"
#include "gui2d/wt_font.h"

#include <cstdint>

// Events of menu_event.
enum : int {
    MENU_IDLE = 0,
    MENU_ESCAPE = 1,
    MENU_SELECT = 2,
    MENU_UP = 4,
    MENU_DOWN = 8,
    MENU_LEFT = 16,
    MENU_RIGHT = 32,
};

// Message codes of the module "Menu".
enum {
    MENU_ERR_POINTER = 0,
    MENU_ERR_NO_FILE = 1,
    MENU_ERR_FORMAT = 2,
    MENU_ERR_MEMORY = 3,
    MENU_ERR_POSITION = 4,
    MENU_ERR_LINE = 5,
    MENU_ERR_SIZE = 6,
};

// Line type bits: the low four bits are the kind.
enum : int {
    MENU_KIND_TEXT = 1,       // one option, not selectable
    MENU_KIND_SHOWN = 2,      // one option, drawn like the selection, display hook
    MENU_KIND_ITEM = 4,       // one option, selectable
    MENU_KIND_MULTI = 8,      // several options, selectable, display hook
    MENU_ONLY_FULLSCREEN = 16,
    MENU_ONLY_WINDOWED = 32,
};

// The most lines a menu and options a line may have (keys have two digits).
constexpr int MENU_MAX_LINES = 99;
constexpr int MENU_MAX_OPTIONS = 99;
constexpr int MENU_MAX_TEXT = 256;

struct wt_menu_line {
    int type;
    int value;
    int notif;
    int font_style; // 1 proportional, else fixed pitch
    int align;      // 1 centred, 2 left, 3 right, 4 full width
    int option_count;
    int option;     // shown option, 0-based
    wt_rect* rects; // option_count rectangles (registered)
    char** texts;   // option_count texts of at most MENU_MAX_TEXT - 1 characters
};

struct wt_menu;
using menu_display_hook = void (*)(wt_menu* menu, wt_menu_line* line);
using menu_notify_hook = void (*)(int code, int event, int line);

struct wt_menu {
    char* name;
    wt_rect position;
    wt_rect box;
    int timeout, delay, transparency;
    uint32_t last_event;
    int escape_code;
    int shown;
    menu_display_hook display;
    menu_notify_hook notify;
    int space;
    int line_count;
    int default_line;
    int current;
    wt_menu_line** lines;
};

struct menu_settings {
    const int* alerts;
    int design_width, design_height; // 320 x 240
};

int menu_module_start(const menu_settings* settings);

// The clock of menu_event and menu_open (milliseconds); null restores the
// platform's tick count. Tests set their own.
void menu_set_clock(uint32_t (*clock)());
// That clock's time now.
uint32_t menu_clock();

int menu_load(wt_menu* menu, const char* file, const char* section, menu_display_hook display,
              menu_notify_hook notify, const wt_font* font);
void menu_free(wt_menu* menu);
void menu_open(wt_menu* menu, int show);
int menu_event(wt_menu* menu, int event);
void menu_draw(wt_menu* menu, const wt_font* font, wt_bitmap* target, int colour, int options);

// 1 when line i can take the selection: selectable kind and not hidden.
int menu_line_selectable(const wt_menu* menu, int i);
// 1 when line i is hidden in the present full-screen state.
int menu_line_hidden(const wt_menu* menu, int i);
