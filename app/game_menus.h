// The game's eleven menus (loaded from the menu file of the current
// language), the current menu, the on-screen message set, the language
// change that reloads both (and the levels), and the menu display hook that
// shows the game's state and the mission records in the menu lines.
#pragma once

#include "app/messages.h"
#include "gui2d/wt_menu.h"

constexpr int GAME_MENU_COUNT = 11;

// Section of menu n (0..10), null outside.
const char* game_menu_section(int n);

// Menu n, null outside 0..10.
wt_menu* game_menu(int n);
// -1 before the first menu is opened.
int game_current_menu();
// menu_open with show and makes n the current menu; nothing outside 0..10.
void game_open_menu(int n, int show);

// Loads the eleven menus from the file with the hooks and the font; 1 when
// all loaded.
int game_menus_load(const char* file, const wt_font* font, menu_notify_hook notify);
void game_menus_free();

message_set* game_messages();
void game_messages_free();

// What language_changed needs from the rest of the program.
struct language_links {
    const char* texts_file;               // DATA\TEXTS.TXT
    const char* (*abbreviation)();        // the current language's abbreviation
    const wt_font* font;                  // the main font
    menu_notify_hook notify;              // the game's notification hook
    void (*reload_levels)(const char* levels_file); // frees and loads "data\levels.%s"
};
void language_set_links(const language_links& links);

// Reloads the messages, the menus and the levels of the current language.
// The current menu is opened again, shown as before, only when there is one.
void language_changed();

// The game state the menu lines show.
struct menu_display_state {
    int game_running;   // a game runs outside demo playback
    int sky, fog;
    int music_volume, effects_volume; // 0..100, -1 no device, -2 switched off
    int fullscreen;
    const char* mission_name; // NAME of the level Mission Level chooses
    int entry_level, entry_steps; // the record whose name is typed (level 0: none)
    const char* entry_name;       // the name typed so far
};
menu_display_state& game_menu_state();

// The display hook: sets the shown option of a line from the state, within
// the options the line has, and moves the volume sliders. The High-Scores
// lines 4101, 4102 ... show the records of the first, second ... mission
// defined; the Enter High-Score lines 6001 and 6002 show the mission with
// its new time (nothing while no record is entered) and the name being
// typed. The Missions line 12004 and line 6001 get rectangles as wide as
// their texts at the line's height, so that they keep the font's proportions.
void game_menu_display(wt_menu* menu, wt_menu_line* line);

// Puts the slider marker of a volume into a track: the run after the last
// blank or full stop of the text; '*' becomes '-' and one '*' goes at
// volume / 10 - 1 (the first place below 11, the last when the track is short).
void menu_slider(char* text, int volume);

// Text of a High-Scores line for `level`: "LL. m:ss.hh NAME CHARACTER", or
// "LL. -:--.--" without a record, padded with blanks to RECORD_LINE_CHARS so
// that every line fills its box alike in a fixed-pitch font; the
// character's name is the Characters menu's line for it.
constexpr int RECORD_LINE_CHARS = 29;
void record_line_text(int level, char* out, int size);
