// Level lifecycle: owns the map record of the running level, the player start
// and partner figure found on it, the light a level starts in, and the hooks
// to the drawing and menu layers.
#include "app/level.h"

#include "app/demo.h"
#include "app/enemies.h"
#include "app/game_state.h"
#include "app/key_feed.h"
#include "app/levels.h"
#include "app/messages.h"
#include "app/particles.h"
#include "app/player.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"
#include "engine/lnd_def.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_height.h"

#include <cmath>

lnd_map game_map{};
int player_start = -1;
double player_start_position[3] = {};
float player_start_heading = 0;
double partner_position[3] = {};
int player_shadow = -1;
float level_fog_colour[3] = {};

namespace {

level_hooks g_hooks{};

void call(void (*fn)()) {
    if (fn != nullptr) fn();
}

void draw_briefing(int message) {
    if (g_hooks.draw_briefing_screen != nullptr) g_hooks.draw_briefing_screen(message);
}

// Takes down what a load built so far: objects, map, the engine's level resources.
void release_level_resources() {
    enemies_free();
    particles_reset();
    if (gen_obj_is_inited()) gen_obj_destroy_all();
    if (game_map.allocated) lnd_map_free(&game_map);
    game_map = lnd_map{};
    lnd_free_zone(-1);
    player_start = -1;
    player_shadow = -1;
}

// A level starts as its definition file sets it up, whatever ran before: the
// death sequence darkens the fog colour and the terrain and object light, the
// player moves the camera, the engine drifts the sky and the cloud shadows,
// and a definition file may set none of these. So every engine variable goes
// back to its default first; a demo then replays the same in the attract
// mode, after another level, as on its own.
void reset_level_vars() {
    for (int v = 0; v < LNDVAR_DEFINED; v++) gen_global_var_set(v, lnd_var_default(v));
}

} // namespace

void level_set_hooks(const level_hooks* hooks) { g_hooks = hooks != nullptr ? *hooks : level_hooks{}; }

int current_level_type() {
    const level_record* r = level_info(current_level);
    return r != nullptr ? r->level_type : 0;
}

float level_height(double x, double z) {
    if (!game_map.allocated || game_map.width <= 0 || game_map.height <= 0 || !(game_map.cell_size > 0)) return 0.0f;
    const float max_x = std::nextafter(float(game_map.width) * game_map.cell_size, 0.0f);
    const float max_z = std::nextafter(float(game_map.height) * game_map.cell_size, 0.0f);
    float fx = float(x), fz = float(z);
    if (!(fx >= 0.0f)) fx = 0.0f; // also NaN
    if (!(fz >= 0.0f)) fz = 0.0f;
    if (fx > max_x) fx = max_x;
    if (fz > max_z) fz = max_z;
    return lnd_get_height(&game_map, fx, fz);
}

int level_load(const char* definition_file, const char* map_file) {
    if (definition_file == nullptr || map_file == nullptr) {
        gen_error("start game:level %i has not been defined", current_level);
        return 0;
    }
    draw_briefing(1);
    reset_level_vars();
    lnd_load_def(definition_file);
    level_fog_colour[0] = float(gen_global_var_get(LNDVAR_FOG_RED));
    level_fog_colour[1] = float(gen_global_var_get(LNDVAR_FOG_GREEN));
    level_fog_colour[2] = float(gen_global_var_get(LNDVAR_FOG_BLUE));

    if (game_map.allocated) lnd_map_free(&game_map);
    game_map = lnd_map{};
    const double w = gen_global_var_get(LNDVAR_MAP_WIDTH), h = gen_global_var_get(LNDVAR_MAP_HEIGHT);
    const bool sizes_ok = w >= 1 && h >= 1 && w <= 100000 && h <= 100000;
    if (!sizes_ok || lnd_map_alloc(&game_map, int(w), int(h), float(gen_global_var_get(LNDVAR_CELL_SIZE))) != 0) {
        gen_error("level_load: cant allocate memory for map");
        release_level_resources();
        return 0;
    }
    lnd_map_load(&game_map, map_file);
    if (game_map.width != game_map.height)
        gen_error("map width is different than height, the map must be square!, file:%s", definition_file);

    if (!demo_playback && pref_demo_save_activated) demo_recording_start();

    player_start = -1;
    for (int pos = 0;; pos++) {
        gen_obj_get_object_search_position(pos);
        const int n = gen_obj_get_next();
        if (n < 0) break;
        gen_object o;
        if (!gen_obj_get(n, &o)) continue;
        if (o.type == 1) {
            if (player_start == -1) {
                player_start_position[0] = o.x;
                player_start_position[1] = o.y;
                player_start_position[2] = o.z;
                player_start_heading = float(o.angle_y);
                player_start = n;
            } else {
                gen_error("There's more than one player start position in the map!");
            }
        } else if (o.type == 2) {
            o.type = int16_t(2 - pref_gender);
            partner_position[0] = o.x;
            partner_position[1] = o.y;
            partner_position[2] = o.z;
            gen_obj_set(n, &o);
        }
    }
    if (player_start == -1) {
        // Without a start there is no player object to move: the level is refused.
        gen_error("There's no player start position in the map!");
        release_level_resources();
        demo_recording = 0;
        return 0;
    }
    player_shadow = gen_obj_create(5, -9999.0f, -9999.0f, -9999.0f);

    player_init();
    enemies_init();
    particles_init();
    in_game = 1;
    if (demo_playback) {
        game_running = 1;
    } else {
        briefing_wait = 1;
        draw_briefing(MESSAGE_PRESS_SPACE);
        draw_briefing(MESSAGE_PRESS_SPACE);
    }
    gen_global_var_set(LNDVAR_TERRAIN_VISIBILITY, 1.0);
    gen_global_var_set(LNDVAR_OBJECTS_VISIBILITY, 1.0);
    return 1;
}

void level_end() {
    if (!in_game) return;
    game_running = 0;
    briefing_wait = 0;
    release_level_resources();
    in_game = 0;
    demo_recording = 0;
    key_feed_level_end();
    const level_record* r = level_info(current_level);
    if (!demo_playback && r != nullptr && r->music != nullptr && r->music[0] != '\0') call(g_hooks.music_stop);
    demo_playback = 0;
}

void start_level() {
    level_end();
    call(g_hooks.demo_list_stop);
    menu_shown = 0;
    call(g_hooks.open_main_menu);
    const level_record* r = level_info(current_level);
    if (r == nullptr || !r->defined || r->area_def == nullptr || r->area_map == nullptr) {
        gen_error("start game:level %i has not been defined", current_level);
        return;
    }
    key_feed_level_start(current_level);
    level_load(r->area_def, r->area_map);
}

void next_level() {
    if (!player.level_done || player.level_done_delay > 0) return;
    player.level_done = 0;
    level_end();
    current_level++;
    if (current_level < LEVELS_MAX && level_defined(current_level)) {
        if (current_level > pref_last_available_mission) pref_last_available_mission = current_level;
        call(g_hooks.write_preferences);
        start_level();
    } else {
        back_to_menus();
    }
}

void back_to_menus() {
    level_end();
    menu_shown = 1;
    call(g_hooks.open_main_menu);
    call(g_hooks.demo_list_resume);
}
