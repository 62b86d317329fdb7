// Game step: runs one step of the rules and hashes the game state.
#include "app/game_step.h"

#include "app/demo.h"
#include "app/enemies.h"
#include "app/game_state.h"
#include "app/level.h"
#include "app/object_kinds.h"
#include "app/particles.h"
#include "app/player.h"
#include "app/state_hash.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_engine.h"
#include "input/gen_keyboard.h"

#include <cstring>

int64_t game_steps = 0;

namespace {

constexpr int kDikP = 25;
game_step_hooks g_hooks{};

void hash_player(state_hash& hs) {
    const player_state& p = player;
    for (double v : p.player_pos) hs.add(v);
    for (double v : p.player_prev_pos) hs.add(v);
    const float reals[] = {p.heading, p.facing, p.model_angle, p.turn_speed, p.moving, p.vspeed, p.jump_speed,
                           p.gravity_step, p.player_height, p.player_radius, p.ground_offset, p.platform_top,
                           p.camera_height, p.hurt_timer, p.energy_hud_timer, p.key_message_timer, p.death_timer,
                           p.death_pose, p.camera_rise, p.dying_delay, p.level_done_delay, p.option_key_delay,
                           p.idle_time, p.idle_turn_rate, p.celebration_angle};
    for (float v : reals) hs.add(v);
    const int ints[] = {p.last_turn, p.in_air, p.jump_latch, p.jump_pose, p.platform_object, p.player_energy,
                        p.keys_left, p.frozen, p.dying, p.dead, p.level_done, p.final_message, p.invulnerable,
                        p.idle_pose};
    for (int v : ints) hs.add(v);
}

void hash_particles(state_hash& hs) {
    for (const particle& p : particles) {
        hs.add(p.active);
        if (!p.active) continue;
        hs.add(p.object);
        const float reals[] = {p.x, p.y, p.z, p.delay, p.spin, p.growth, p.vx, p.vy, p.vz, p.fade};
        for (float v : reals) hs.add(v);
    }
}

} // namespace

void game_steps_reset() { game_steps = 0; }

void game_step_set_hooks(const game_step_hooks* hooks) { g_hooks = hooks != nullptr ? *hooks : game_step_hooks{}; }

void game_step() {
    if (menu_shown || !game_running || briefing_wait) return;
    if (!device_key_down(kDikP)) {
        pause_latch = 0;
    } else if (!demo_playback && !pause_latch) {
        paused = !paused;
        pause_latch = 1;
    }
    if (paused) return;
    game_time += 0.1;
    lnd_update(1.0f);
    gen_tex_animate(0.01f);
    const int was_won = player.level_done;
    player_step();
    particles_step();
    get_next_key();
    if (!was_won && player.level_done && g_hooks.mission_won != nullptr)
        g_hooks.mission_won(current_level, player.level_steps);
    if (demo_playback && g_hooks.demo_credits_step != nullptr) g_hooks.demo_credits_step();
    game_steps++;
}

void game_after_steps() {
    next_level();
    if (gen_keyboard_vector != nullptr)
        for (int i = 0; i < 256; i++)
            if (i != 75 && i != 77 && i != 72 && i != 80) gen_keyboard_vector[i] = 0;
    if (player.dying && player.dying_delay <= 0 && player.dead) {
        player.dead = 0;
        menu_shown = 1;
        if (g_hooks.open_restart_menu != nullptr) g_hooks.open_restart_menu();
    }
}

uint64_t game_state_hash() {
    state_hash hs;
    // Flags that only tell how the steps are driven (a playback stops running
    // after its last step) stay out, so that live, recorded and replayed runs agree.
    const int flags[] = {current_level, in_game, paused, player_start, player_shadow};
    for (int v : flags) hs.add(v);
    hs.add(game_time);
    hs.add(game_steps);
    hs.add(game_random_draws);
    hash_player(hs);
    for (int n = 0; n < LNDVAR_DEFINED; n++) {
        // The fog colour is set by every frame from the Sky preference (and
        // only faded by a death, for the picture): drawing state, left out so
        // that a demo played in the program and played headless agree.
        if (n >= LNDVAR_FOG_RED && n <= LNDVAR_FOG_BLUE) continue;
        gen_global_var v{};
        if (gen_global_var_record(n, &v)) hs.add(v.value);
    }
    if (gen_obj_is_inited()) {
        hs.add(gen_obj_count());
        walk_objects(
            [&hs](int n, const gen_object& o) {
                hs.add(n);
                hs.bytes(&o, sizeof o);
            },
            walk_scope::present);
    }
    enemies_hash(hs);
    hash_particles(hs);
    return hs.h;
}
