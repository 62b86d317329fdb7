// The application flags and their start values.
#include "app/app_flags.h"

int app_running = 1;
int app_initialised = 0;
std::atomic<int> app_active{0};
std::atomic<int> display_ready{0};
int display_change_pending = 0;
std::atomic<int> tick_count{0};
int movie_playing = 0;
std::atomic<int> sound_active{0};
std::atomic<int> music_on{1};
int effects_on = 1;
std::atomic<int> music_loaded{0};
int music_volume = 75;
int effects_volume = 75;

// Each value here has to match its definition above, so that a run after a reset starts from the
// same state as a fresh process; a flag added above needs its line here as well.
void app_flags_reset() {
    app_running = 1;
    app_initialised = 0;
    app_active = 0;
    display_ready = 0;
    display_change_pending = 0;
    tick_count = 0;
    movie_playing = 0;
    sound_active = 0;
    music_on = 1;
    effects_on = 1;
    music_loaded = 0;
    music_volume = 75;
    effects_volume = 75;
}
