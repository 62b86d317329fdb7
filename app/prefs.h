// The player's preferences, kept in section Preferences of the user settings
// file: sky, fog, the chosen and the last available mission, the character,
// and the demo recording switch (always off after reading).
#pragma once

struct preferences {
    int sky;
    int fog;
    int mission_level;  // 1..29
    int last_available; // highest mission that may be chosen
    int gender;         // 0 or 1
    int demo_save;
};

// The game's preferences.
preferences& prefs();

// Reads every key (a missing one takes its default: sky and fog from bit 8 of
// the display settings' flags, mission 1, last mission 3, gender 0); values
// that index tables are clamped: mission into 1..29, gender into 0..1.
void preferences_read(const char* file, int display_flags);

// Writes the six keys in order. 1 when all were written.
int preferences_write(const char* file);
