// Level lifecycle: turning a level record into a running mission (definition
// file, map, player start and partner figure, player, enemies and particles)
// and taking it down again; the next level and the way back to the menus.
#pragma once

#include "engine/lnd_map.h"

// The landscape map of the running level (the game owns the single record).
extern lnd_map game_map;

extern int player_start;               // object number of the start marker, -1 none
extern double player_start_position[3];
extern float player_start_heading;
extern double partner_position[3];
extern int player_shadow;              // hidden type-5 object of the player's shadow
extern float level_fog_colour[3];

// Loads and prepares a level; 1 when it runs (or waits on its briefing), 0
// when it was refused after a report.
int level_load(const char* definition_file, const char* map_file);
void level_end();
void start_level();
void next_level();
void back_to_menus();

// Level type of the current level (0 when it has no record).
int current_level_type();
// Ground height at (x, z), the point first brought inside the map so that
// no query can leave it.
float level_height(double x, double z);

// Seams to the layers that draw and to the menus; each defaults to nothing.
struct level_hooks {
    void (*draw_briefing_screen)(int message); // briefing with on-screen message n (1 loading, 12 waiting)
    void (*demo_list_stop)();                  // start_level: stop the demo list
    void (*demo_list_resume)();                // back_to_menus: resume the demo list
    void (*open_main_menu)();                  // main menu current, shown as menu_shown now says
    void (*music_stop)();                      // level_end: stop and free the level music
    void (*write_preferences)();               // next_level: Last_Avaliable_Mission raised
};
void level_set_hooks(const level_hooks* hooks); // null restores the defaults
