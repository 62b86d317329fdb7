// The demo list: the attract mode behind the menus, a cycle of music
// changes, full-screen pictures, movies and demos read from the section of a
// string file (NbDemos, then Demo_NN, Type_NN and Time_NN for each entry).
// Each entry runs for its time in wall-clock milliseconds, then the next one
// starts. Drawing pictures, playing movies and music belong to other layers:
// they reach the list through hooks whose defaults do nothing (a picture or
// movie that cannot be opened is skipped).
#pragma once

#include "gui2d/wt_bit.h"

#include <cstdint>

enum {
    DEMO_ENTRY_MUSIC = 1,
    DEMO_ENTRY_PICTURE = 2,
    DEMO_ENTRY_MOVIE = 3,
    DEMO_ENTRY_DEMO = 4,
};
constexpr int DEMO_LIST_MAX = 99;           // entries read at most (keys _01.._99)
constexpr int DEMO_CREDITS_TIME = 9999998;  // a demo entry with this time shows the credits
constexpr int DEMO_NAME_MAX = 260;

struct demo_list_entry {
    char name[DEMO_NAME_MAX]; // empty when its Demo_NN key is missing
    int type;
    int time;                 // milliseconds
};

struct demo_list {
    int count;
    int playing;
    int current;              // index of the current entry, -1 before the first
    int started;              // an entry has started
    int idle;                 // no entry could start: the current one waits out its time
    uint32_t start_time;      // milliseconds, when the current entry started
    char music[DEMO_NAME_MAX]; // module the list started last ("" for none)
    demo_list_entry* entries;
    wt_rect pictures[2];      // left 256 and right 64 columns of a picture, registered
};

// What the list asks of the layers around it. A null member keeps its default.
struct demo_list_hooks {
    uint32_t (*now)();                        // default: the platform's millisecond clock
    void (*show_loading)();                   // on-screen message 1 and a buffer swap; default: nothing
    void (*music_start)(const char* module);  // default: nothing
    void (*music_stop)();                     // default: nothing
    int (*picture_open)(const char* file);    // 1 when loaded; default: 0 (skipped)
    void (*picture_draw)();
    void (*picture_close)();
    int (*movie_open)(const char* file);      // 1 when opened; default: 0 (skipped)
    int (*movie_step)();                      // 1 while the movie is to be shown, 0 when over
    void (*movie_close)();
    int (*demo_start)(const char* file);      // default: demo_load_and_start
    void (*demo_end)();                       // default: level_end
    int (*menu_shown)();                      // 1 while the current menu is shown; default: menu_shown
};
void demo_list_set_hooks(const demo_list_hooks* hooks); // null restores every default

// 1 while the current demo entry shows the credits (its time is DEMO_CREDITS_TIME).
extern int demo_show_credits;

// Reads the list; null when the file does not exist, has no NbDemos, or
// NbDemos is 0 or below. Registers the two picture rectangles. Marked playing.
demo_list* demo_list_load(const char* file, const char* section);
// Ends nothing; unregisters the rectangles and frees the list. Null is harmless.
void demo_list_free(demo_list* list);
// One frame of the list (called while it plays): draws the current entry, or
// ends it when its time has run out and starts the next. Never loops forever:
// when every entry fails to start, the list waits out the last one's time.
void demo_list_step(demo_list* list);
// resume 1: plays again from the current entry; 0: stops the music and the
// current entry and marks the list not playing.
void demo_list_set(demo_list* list, int resume);
// The current entry ends at once (its start time moves back by its time):
// what the game does when a demo's key steps are used up.
void demo_list_entry_over(demo_list* list);
