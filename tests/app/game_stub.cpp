// Stand-in for the game's side of the main loop (app/game.h) until the game
// module is part of the library: the program's start-up and shutdown link
// against these and they do nothing.
#include "app/app_flags.h"
#include "app/app_main.h"
#include "app/game.h"

int help_shown = 0;

void game_set_links(const game_links&) {}
int game_init(wt_bitmap*) {
    return 1;
}
void game_deinit() {}
void game_frame() {}
void game_play_effect(int) {}
void stop_effect(int) {}
void level_music_start(const char*) {}
void level_music_stop() {
    music_loaded = 0;
}
void game_menu_command(int, int, int) {}
void controls_for_menu() {}
mus_song* game_music_song() {
    return nullptr;
}
