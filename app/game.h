// The game's side of the main loop: start and stop of the game (small font,
// keyboard vector, sound effects, engine, demo tables, preferences, main
// menu), one frame (briefing wait, demo list, game scene with its head-up
// display, menu input and drawing, help page, buffer swap), the seventeen
// sound effects, the level music and the menu hooks with their codes.
// game_step and game_after_steps are in app/game_step.h.
#pragma once

#include "gui2d/wt_bit.h"
#include "gui2d/wt_font.h"

struct demo_list;
struct mus_song;
struct wt_menu;
struct wt_menu_line;

// What the game needs from start-up: the main font, the demo list (may be
// null), the texts file and the user settings file. Set before game_init.
struct game_links {
    const wt_font* main_font;
    demo_list* demos;
    const char* texts_file; // "DATA\\TEXTS.TXT"
    const char* ini_file;   // the user settings file (INIFile)
    // The player's eight action bytes (the record given to wt_play_add); the
    // menus navigate from them and controls_for_menu sets their controls.
    // Null: no navigation.
    unsigned char* player_actions;
};
void game_set_links(const game_links& links);

// Starts the game on the display's view. 1, or 0 when a step failed after
// its report (the program still runs: menus over black).
int game_init(wt_bitmap* view);
void game_deinit();
// One frame. Without an OpenGL context nothing is drawn, but the frame's
// rules still run (briefing wait, demo list, recording saved, menu input).
void game_frame();

constexpr int GAME_EFFECT_SLOTS = 18; // slots 1..17 loaded, 18 empty
// Sound effect slot n once (when effects_on), and stopped. Outside 1..18 or
// an empty slot: nothing.
void game_play_effect(int n);
void stop_effect(int n);

// Module music of a level: stops any, loads the file (non-empty name), starts
// it when music_on; music_loaded tells whether it loaded.
void level_music_start(const char* file);
void level_music_stop();

// Menu hooks given to the eleven menus.
void game_menu_command(int code, int event, int line);
// The player's controls for the current menu (shown or not).
void controls_for_menu();

// Help page shown over the menus.
extern int help_shown;

// The level music loaded now (null when none), for the timer's refill.
mus_song* game_music_song();

// A credit line as the credits show it: a leading '@' removed (*faded = 1),
// a line shorter than 18 characters given (18 - length) / 2 blanks before and
// after it. The result is cut to the buffer.
void credit_line_text(const char* line, char* out, int size, int* faded);

// Draws page k of the credits (the credits demo's text) with `font` into
// `view`; nothing outside the pages.
void draw_credit_page(int k, const wt_font* font, wt_bitmap* view);

// Clears the whole window to black (a frame drawn outside game_frame, such as
// the demo list's loading message, starts on it).
void game_clear_frame();
