// Languages: the language file read into the language set, the current
// language, the menu bar of the current language with its Language submenu,
// language changes by command and the stored choice.
//
// The language file is a string file:
//     [Languages]
//     NbLanguages=2        number of slots (required)
//     MultiLanguages=1     the user may choose (default 0)
//     Included_01=1        slot in use (default 0)
//     Language_01=English  section describing the slot's language
//     Default=1            1-based slot of the default language
//     [English]
//     Name=English  Abbreviation=ENG  Fullscreen=...  Window=...  Number=1  Characters=1
#pragma once

#include <cstdint>

struct wt_lng_entry {
    char* name;            // Language submenu item text
    char* abbreviation;    // suffix of language-specific sections and files
    char* fullscreen_text; // text of the full-screen item while windowed
    char* window_text;     // its text in full screen
    int number;            // menu bar copy and the stored choice
    int characters;
};

struct wt_language_set {
    int32_t count;
    int32_t current; // index of the current entry
    int32_t multi;   // non-zero: the user may choose
    wt_lng_entry** entries; // count references; a slot may be null
};
using wt_lng_set = wt_language_set;

// Reads a language file. Null when the path is empty, the file is missing,
// NbLanguages is missing or memory runs out.
wt_language_set* wt_lng_load(const char* path);

// Makes the entry with this number current: 1, or 0 (no change) when none has it.
int wt_lng_select(wt_language_set* set, int number);

// When the user may choose, stores the current number in the preferences
// (section Application, key Language).
void wt_lng_save(const wt_language_set* set);

void wt_lng_free(wt_language_set* set);

// The current entry, or null.
const wt_lng_entry* wt_lng_current(const wt_language_set* set);

// Loads the menu bar of the current language (the window configuration's
// set) onto the main window and rebuilds the Change resolution and Language
// submenus, then calls the configuration's language hook.
void wt_lng_load_menu();

// Builds the Language submenu of the window's menu bar.
void wt_lng_build_menu();

// Command 50300 + index: makes slot index current and reloads the menu bar.
// Returns 1 when the language changed.
int wt_lng_choose(int index);
