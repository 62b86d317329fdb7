// The player: owns the player state, moves the character and its shadow,
// runs the collision pass that also steps every object's behaviour, and sets
// the camera engine variables.
#include "app/player.h"

#include "app/demo.h"
#include "app/enemies.h"
#include "app/game_state.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/object_kinds.h"
#include "app/particles.h"
#include "engine/gen_mem.h"
#include "engine/gen_math.h"
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_engine.h"
#include "input/gen_keyboard.h"

#include <cmath>
#include <cstdlib>

// Advances the player once per game step through player_step. It reads direction, jump and option
// keys and moves the position, then runs collision_pass, which tests each other object by the
// shape number in its skill 0, steps its enemy behaviour and writes it back. Collisions may push
// the player, undo the step from player_prev_pos, or name a platform top that replaces the terrain
// height as ground. Gravity, landing, lava, map edges, slopes, animation, shadow, camera and
// celebration follow in that order. player_init takes height and radius from the player object's
// scale, using 1 when there is none.
player_state player{};

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kNoPlatform = -9999.0f;
constexpr int kDikS = 31, kDikF = 33, kDikI = 23, kDikLControl = 29, kDikRControl = 157;

// Texture slot of "LAVA", looked up by player_init; lava damage is checked only when it is 0 or
// more.
int g_lava_slot = -1;

// Hides a value from compile-time evaluation: sin and cos of a constant
// angle then come from the run-time library in every build type, so that
// optimised and plain builds step the game identically.
float runtime_value(float v) {
    volatile float x = v;
    return x;
}

// The player's own object record, read and written around each change.
template <class F> void with_player_object(F change) {
    gen_object o;
    // With no player object, or one no longer in use, the change is skipped without notice.
    if (player_start < 0 || !gen_obj_get(player_start, &o) || !o.in_use) return;
    change(o);
    gen_obj_set(player_start, &o);
}

void approach(float* v, float target, float step) { gen_approach(v, target, step); }

// Wraps an angle into 0..6.283.
float wrap_angle(float a) {
    // A NaN or infinite angle becomes 0, so later steps keep working with a finite heading.
    if (!std::isfinite(a)) return 0.0f;
    if (a < 0.0f || a >= 6.283f) {
        a = std::fmod(a, 6.283f);
        if (a < 0.0f) a += 6.283f;
        // A tiny negative angle such as -1e-8 plus 6.283 rounds to exactly 6.283 in float; this
        // maps that case to 0.
        if (a >= 6.283f) a = 0.0f;
    }
    return a;
}

// Distance from (px, pz) to the segment e1-e2 by eight bisections.
double segment_distance(double px, double pz, double e1x, double e1z, double e2x, double e2z) {
    auto d2 = [&](double x, double z) { return (x - px) * (x - px) + (z - pz) * (z - pz); };
    // Each pass halves the segment, keeping the half whose end is nearer, so the result is
    // approximate to 1/256 of the length. Example: point (0,0), segment (-10,5)-(10,5): the ends
    // tie, so e1 moves to (0,5), and the answer is 5.
    for (int i = 0; i < 8; i++) {
        const double mx = (e1x + e2x) / 2, mz = (e1z + e2z) / 2;
        if (d2(e1x, e1z) >= d2(e2x, e2z)) {
            e1x = mx;
            e1z = mz;
        } else {
            e2x = mx;
            e2z = mz;
        }
    }
    return std::sqrt(std::fmin(d2(e1x, e1z), d2(e2x, e2z)));
}

// Moves the player `distance` straight away from (ox, oz).
void push_away(double ox, double oz, float distance) {
    // a points from the player toward the object, measured from +x. Subtracting 90 degrees and
    // using sin for x and -cos for z converts it to the heading convention, which gives the
    // opposite direction, away from the object.
    const float a = std::atan2(float(oz - player.player_pos[2]), float(ox - player.player_pos[0]));
    player.player_pos[0] += distance * std::sin(a - 1.57075f);
    player.player_pos[2] += -distance * std::cos(a - 1.57075f);
}

// player_prev_pos holds only x and z, so y keeps this step's value.
void restore_previous_xz() {
    player.player_pos[0] = player.player_prev_pos[0];
    player.player_pos[2] = player.player_prev_pos[1];
}

// The slot a platform names: skill 7 of an acting object; a static object
// (whose skill 7 is its shadow type, not a slot) names none.
int platform_slot(const gen_object& o) {
    return object_movement_type(o) != 0 ? int(o.skill[7]) : -1;
}

bool pickable(int type) {
    return object_is(type, object_kind::energy) || object_is(type, object_kind::full_energy) ||
           object_is(type, object_kind::key);
}

void hide_barriers() {
    hide_object_types(object_kind_low(object_kind::barrier), object_kind_high(object_kind::barrier));
}

void pick_up(gen_object& o) {
    const int type = o.type;
    if (object_is(type, object_kind::energy) || object_is(type, object_kind::full_energy)) {
        // Energy is capped at 3: at full energy the item stays in place and is not used up.
        if (player.player_energy >= 3) return;
        if (object_is(type, object_kind::energy)) player.player_energy += 1;
        else player.player_energy = 3;
        particle_ring(object_kind_low(object_kind::energy_sparkle), float(o.x), float(o.y), float(o.z), 5.0f, -0.02f, 0.6f, 0.0f);
        // The item is moved far out of the world rather than destroyed; the caller's write_back
        // stores the change.
        o.x = o.y = o.z = -99999.0;
        player.energy_hud_timer = 250;
        play_effect(17);
    } else if (object_is(type, object_kind::key)) {
        particle_ring(object_kind_low(object_kind::key_sparkle), float(o.x), float(o.y), float(o.z), 5.0f, -0.02f, 0.6f, 0.0f);
        o.x = o.y = o.z = -99999.0;
        player.keys_left -= 1;
        player.key_message_timer = 250;
        // When the count reaches 0, every barrier-kind object is moved out of the world.
        if (player.keys_left > 0) {
            play_effect(11);
        } else {
            hide_barriers();
            play_effect(16);
        }
    }
}

void collide_cylinder(gen_object& o, double d2) {
    const double y = player.player_pos[1];
    const float radius = o.skill[2];
    // Only objects within the skill 2 radius horizontally and whose base is below the player's
    // head take part.
    if (!(d2 < double(radius) * radius) || !(o.y < y + player.player_height)) return;
    const double top = o.y + o.skill[4];
    // A top (base plus skill 4) at or below the feet means the player is above it; within the
    // skill 3 radius it becomes a platform. Example: top 40 with jump_speed 2.5 gives platform_top
    // 43.5.
    if (top <= y) {
        if (d2 < double(o.skill[3]) * o.skill[3]) {
            player.platform_top = float(top) + player.jump_speed + 1;
            player.platform_object = platform_slot(o);
        }
        return;
    }
    // Pick-ups are walked through. Other cylinders push the player 1.5 away and stop an upward
    // jump if the previous position was already inside.
    if (!pickable(o.type)) {
        push_away(o.x, o.z, 1.5f);
        const double px = player.player_prev_pos[0] - o.x, pz = player.player_prev_pos[1] - o.z;
        if (px * px + pz * pz < double(radius) * radius && player.vspeed > 0) player.vspeed = 0;
    }
    // pick_up runs for every overlapping cylinder but acts only on energy, full energy and key
    // kinds.
    if (object_is(o.type, object_kind::hazard)) player_hurt(1);
    pick_up(o);
}

float type_angle_y(const gen_object& o, uint8_t* category) {
    gen_object_type t{};
    // Types outside 0..299 or unknown types give category 255 and the object's own angle alone.
    if (o.type >= 0 && o.type < 300 && gen_obj_get_type(o.type, &t)) {
        *category = t.category;
        return t.initial_angle_y + float(o.angle_y);
    }
    *category = 255;
    return float(o.angle_y);
}

void collide_wall(const gen_object& o) {
    uint8_t category = 255;
    const float A = type_angle_y(o, &category);
    // The wall is a segment of length skill 2, centred on the object and running along heading W.
    const float W = A - 1.57075f;
    double base = o.y;
    // Flat sprites are centred on y, so their base is half their height lower.
    if (category == GEN_OBJ_CATEGORY_FLAT_SPRITE) base -= o.scale_y / 2;
    if (base >= player.player_pos[1] + player.player_height) return;
    const double half = o.skill[2] / 2.0;
    const double e1x = o.x - half * std::sin(W), e1z = o.z + half * std::cos(W);
    const double e2x = o.x + half * std::sin(W), e2z = o.z - half * std::cos(W);
    const double d = segment_distance(player.player_pos[0], player.player_pos[2], e1x, e1z, e2x, e2z);
    // Contact needs the player within player_radius of the segment and the wall top (base plus
    // skill 4) above the feet.
    if (!(d < player.player_radius) || !(base + o.skill[4] > player.player_pos[1])) return;
    const double dp = segment_distance(player.player_prev_pos[0], player.player_prev_pos[1], e1x, e1z, e2x, e2z);
    // If the previous position was clear, the step is undone and the player is pushed 0.5 away. If
    // it was already touching, the player is moved 2 units at right angles to the wall to slide
    // out.
    if (!(dp < player.player_radius)) {
        restore_previous_xz();
        push_away(o.x, o.z, 0.5f);
    } else {
        player.player_pos[0] += 2.0 * std::sin(W - 1.57075f);
        player.player_pos[2] += -2.0 * std::cos(W - 1.57075f);
    }
}

bool in_rectangle(const gen_object& o, float A, float length, float width, double x, double z) {
    gen_polygon poly;
    // The rectangle is built about the origin, so the point is tested relative to the object's
    // centre.
    gen_rectangle_polygon(&poly, length, width, A);
    return gen_point_in_polygon(float(x - o.x), float(z - o.z), &poly) != 0;
}

void collide_box(const gen_object& o, int shape) {
    uint8_t category = 255;
    const float A = type_angle_y(o, &category);
    const double base = o.y;
    if (base >= player.player_pos[1] + player.player_height) return;
    if (!in_rectangle(o, A, o.skill[2], o.skill[3], player.player_pos[0], player.player_pos[2])) return;
    const double top = base + o.skill[4];
    // A top above the feet makes the box a side obstacle. The step is undone and the player is
    // pushed out, harder (2.0) when already inside at the previous position.
    if (top > player.player_pos[1]) {
        const bool prev_inside =
            in_rectangle(o, A, o.skill[2], o.skill[3], player.player_prev_pos[0], player.player_prev_pos[1]);
        restore_previous_xz();
        push_away(o.x, o.z, prev_inside ? 2.0f : 0.5f);
        if (in_rectangle(o, A, o.skill[2], o.skill[3], player.player_pos[0], player.player_pos[2]) &&
            player.vspeed > 0)
            player.vspeed = 0;
        if (object_is(o.type, object_kind::hazard)) player_hurt(1);
        return;
    }
    // Standing on top uses a smaller area: skill 2 minus 14 long for shape 2, 40% of skill 2 for
    // shape 3, and skill 3 minus 14 wide. Example: a shape 3 box 50 by 30 counts as ground only
    // within 20 by 16.
    const float inner_length = shape == 2 ? o.skill[2] - 14 : 0.4f * o.skill[2];
    if (in_rectangle(o, A, inner_length, o.skill[3] - 14, player.player_pos[0], player.player_pos[2])) {
        player.platform_top = float(top) + 3;
        player.platform_object = platform_slot(o);
    }
}

// Writes a changed record back unless the object went away meanwhile; the
// pool keeps its own live-list bookkeeping.
void write_back(int n, gen_object& o) {
    gen_object live;
    if (!gen_obj_get(n, &live) || !live.in_use) return;
    // The record may hold stale values in these fields if the pool changed during the walk, so the
    // live values are kept.
    o.in_use = live.in_use;
    o.list_position = live.list_position;
    gen_obj_set(n, &o);
}

// Objects created meanwhile (the particles of a pick-up) are visited too.
void collision_pass() {
    walk_objects([](int n, gen_object& o) {
        // The player's own object is left untouched.
        if (o.skill[0] == PLAYER_OBJECT_MARK) return;
        o.animation_phase += 0.001f;
        const float s0 = o.skill[0];
        // A non-finite or huge skill 0 maps to -1, so the int conversion cannot overflow; -1
        // reaches the error branch.
        const int shape = std::isfinite(s0) && std::fabs(s0) < 1e6f ? int(s0) : -1;
        const double dx = o.x - player.player_pos[0], dz = o.z - player.player_pos[2];
        const double d2 = dx * dx + dz * dz;
        switch (shape) {
        case 0: collide_cylinder(o, d2); break;
        case 1: collide_wall(o); break;
        case 2:
        case 3: collide_box(o, shape); break;
        default: gen_error("wrong object shape -> %i", std::isfinite(s0) && std::fabs(s0) < 2e9f ? int(std::fabs(s0)) : 0);
        }
        // enemy_step gets the record after its collision test, and write_back stores both changes
        // together.
        enemy_step(n, &o);
        write_back(n, o);
    });
}

void read_direction_keys() {
    // moving is recomputed each step and stays 0 while frozen.
    player.moving = 0;
    if (player.frozen) return;
    const float ts = player.turn_speed;
    const int right = get_key(KEY_RIGHT), left = get_key(KEY_LEFT);
    const int up = get_key(KEY_UP), down = get_key(KEY_DOWN);
    // A turn key alone walks sideways, with facing 90 degrees off the heading; last_turn remembers
    // the side.
    if (right) {
        player.heading += ts;
        player.last_turn = 0;
        player.facing = player.heading + 1.57075f;
        player.moving = 1;
    }
    if (left) {
        player.heading -= ts;
        player.last_turn = 1;
        player.facing = player.heading - 1.57075f;
        player.moving = 1;
    }
    // Forward with a turn key walks diagonally at 45 degrees, with half the turn rate (+ts then
    // -ts/2).
    if (up && !down) {
        player.facing = player.heading;
        if (right) {
            player.facing += 0.785375f;
            player.heading -= ts / 2;
        }
        if (left) {
            player.facing -= 0.785375f;
            player.heading += ts / 2;
        }
        player.moving = 1;
    }
    if (down && !up) {
        // On levels of type other than 0, back walks straight toward the camera. On type 0 it
        // walks back slanted 22.5 degrees toward the last turn side while slowly turning.
        if (current_level_type() != 0) {
            player.facing = player.heading + kPi;
        } else {
            const float t = ts / 4;
            if (player.last_turn == 0) {
                player.heading += t;
                player.facing = player.heading + kPi - 0.3926875f;
            } else {
                player.heading -= t;
                player.facing = player.heading + kPi + 0.3926875f;
            }
        }
        if (right) {
            player.facing -= 0.785375f;
            player.heading -= ts / 2;
        }
        if (left) {
            player.facing += 0.785375f;
            player.heading += ts / 2;
        }
        player.moving = 1;
    }
    // model_angle is first brought within half a turn of facing so approach turns the short way.
    // Example: model 6.0 and facing 0.2 gives -0.283.
    if (std::isfinite(player.model_angle) && std::isfinite(player.facing)) {
        while (player.model_angle - player.facing > kPi) player.model_angle -= 6.283f;
        while (player.model_angle - player.facing < -kPi) player.model_angle += 6.283f;
    }
    approach(&player.model_angle, player.facing, 0.1f);
}

// Returns whether jump is held.
int read_jump() {
    const int jump = get_key(KEY_JUMP);
    if (!jump) {
        player.jump_latch = 0;
    } else if (!player.jump_latch && !player.in_air && !player.frozen) {
        const float v = player.vspeed;
        // A jump starts only when resting or rising slowly (below 15% of jump_speed); a faster
        // rise only marks in_air.
        if (v == 0 || (v > 0 && v < 0.15f * player.jump_speed)) {
            player.in_air = 1;
            play_effect(7);
            player.jump_pose = 1;
            player.jump_latch = 1;
            // Take-off speed is 5/6 of jump_speed: about 2.08 for 2.5.
            player.vspeed = player.jump_speed * 0.833333333f;
            with_player_object([](gen_object& o) {
                o.animation = 1;
                o.animation_phase = 0.00058f;
            });
        } else if (v >= 0.15f * player.jump_speed) {
            player.in_air = 1;
        }
    }
    return jump;
}

void read_option_keys() {
    // The 30-step delay keeps a held option key from toggling every step.
    if (player.option_key_delay > 0) {
        player.option_key_delay -= 1;
        return;
    }
    if (device_key_down(kDikS)) {
        pref_sky = !pref_sky;
        player.option_key_delay = 30;
    } else if (device_key_down(kDikF)) {
        pref_fog = !pref_fog;
        player.option_key_delay = 30;
    } else if (gen_keyboard_vector != nullptr && gen_keyboard_vector[GEN_KEYBOARD_SHIFT] != 0 &&
               (device_key_down(kDikLControl) || device_key_down(kDikRControl)) && device_key_down(kDikI)) {
        player.invulnerable = !player.invulnerable;
        player.option_key_delay = 30;
    }
}

void avoid_steep_slopes() {
    for (int k = 0; k < 8; k++) {
        // Probes eight points 10 units around the player at 45-degree steps.
        const float a = runtime_value(float(k) * (kPi / 4));
        const double px = player.player_pos[0] + 10 * std::sin(a), pz = player.player_pos[2] - 10 * std::cos(a);
        // A slope above 0.6 radians along either axis counts as steep. The player is moved 1.2
        // back from that direction, and enemy push speeds are cleared.
        bool steep = std::fabs(terrain_slope(px, pz, 0.0f, 2.0f)) > 0.6f;
        if (!steep) steep = std::fabs(terrain_slope(px, pz, 1.57075f, 2.0f)) > 0.6f;
        if (!steep) continue;
        player.player_pos[0] -= 1.2 * std::sin(a);
        player.player_pos[2] += 1.2 * std::cos(a);
        if (enemies != nullptr)
            for (int i = 0; i < ENEMIES_MAX; i++) enemies[i].push_speed = 0;
    }
}

void update_shadow(float ground, bool on_platform) {
    gen_object s;
    if (player_shadow < 0 || !gen_obj_get(player_shadow, &s) || !s.in_use) return;
    const double x = player.player_pos[0], z = player.player_pos[2];
    s.x = x;
    s.y = ground - 0.5;
    s.z = z;
    s.angle_y = 0;
    gen_object_type t{};
    if (gen_obj_get_type(object_kind_low(object_kind::shadow), &t)) {
        // The shadow shrinks by 1% per unit of height above the ground, down to 20%: 30 units up
        // gives 0.7.
        const float k = std::fmax(0.2f, 1.0f - float(player.player_pos[1] - (ground - 0.5)) * 0.01f);
        s.scale_x = t.scale_x * k;
        s.scale_y = t.scale_y * k;
        s.scale_z = t.scale_z * k;
    }
    // On a platform the shadow lies flat; on terrain it tilts with the slope.
    s.angle_x = on_platform ? 0.0 : terrain_slope(x, z, 0.0f, 2.0f);
    s.angle_z = on_platform ? 0.0 : terrain_slope(x, z, 1.57075f, 2.0f);
    gen_obj_set(player_shadow, &s);
}

void death_sequence(gen_object& o) {
    // Runs only after a fatal hit has set death_timer.
    if (!(player.death_timer > 0)) return;
    // The fall plays animation 5 with death_pose as its phase, then animation 6, more slowly, for
    // poses 1 to 2.
    if (player.death_pose < 1) {
        o.animation = 5;
        o.animation_phase = player.death_pose;
        player.death_pose += 0.012f;
    } else {
        o.animation = 6;
        o.animation_phase = player.death_pose - 1;
        player.death_pose += 0.007f;
    }
    player.heading += 0.01f;
    auto fade = [](int first) {
        for (int v = first; v < first + 3; v++) {
            const double value = gen_global_var_get(v);
            if (value > 0.01) gen_global_var_set(v, value - 0.007);
        }
    };
    // Fog and terrain colours fade while death_timer is above 200, object colours after that. Each
    // channel drops 0.007 per step until it is at or below 0.01.
    if (player.death_timer > 200) {
        fade(LNDVAR_FOG_RED);
        fade(LNDVAR_TERRAIN_RED);
    } else {
        fade(LNDVAR_OBJECTS_RED);
    }
    if (player.camera_rise < 90) player.camera_rise += 1;
    // death_timer counts down only once the pose holds at 1.99. At 0, dying starts with
    // dying_delay 0, so the next player_step sets dead.
    if (player.death_pose > 1.99f) {
        player.death_pose = 1.99f;
        player.death_timer -= 1;
        if (player.death_timer <= 0) {
            player.dying = 1;
            player.dying_delay = 0;
        }
    }
}

void idle_behaviour(gen_object& o, bool keys, bool landing) {
    // Idle means no keys, no jump or landing, not dying and not won; any other state resets the
    // idle counters.
    const bool idle = !keys && !player.jump_pose && !landing && !player_in_death_sequence() && !player.level_done;
    if (!idle) {
        player.idle_time = 0;
        player.idle_turn_rate = 0;
        return;
    }
    player.idle_time += 0.01f;
    // After about 100 idle steps the heading eases toward facing, with the turn rate growing
    // 0.0002 per step up to 0.01.
    if (player.idle_time > 1.0f) {
        gen_approach_angle(&player.heading, player.facing, player.idle_turn_rate);
        player.idle_turn_rate = std::fmin(0.01f, player.idle_turn_rate + 0.0002f);
    }
    // A new pose is chosen when a walk or jump animation (below 2) is showing or the last pose has
    // finished. It is 4 by default, or, one time in three after the first idle second, 2 or 3,
    // never the same of those two twice running.
    if (o.animation < 2 || o.animation_phase > 1) {
        int pose = 4;
        if (game_random() % 3 == 1 && player.idle_time > 1) {
            if (player.idle_pose == 2) pose = 3;
            else if (player.idle_pose == 3) pose = 2;
            else pose = 2 + game_random() % 2;
        }
        player.idle_pose = pose;
        o.animation = int16_t(pose);
        o.animation_phase = 0;
    } else {
        // Animation 4 plays twice as fast as poses 2 and 3.
        o.animation_phase += o.animation == 4 ? 0.006f : 0.003f;
    }
}

void set_camera(float ground) {
    const double x = player.player_pos[0], y = player.player_pos[1], z = player.player_pos[2];
    approach(&player.camera_height, ground, 0.7f);
    // The camera sits 70 units behind the player along the heading.
    const double cx = x - 70 * std::sin(player.heading);
    const double cz = z + 70 * std::cos(player.heading);
    double wanted = gen_global_var_get(LNDVAR_CAMERA_Y);
    // Once the level is won the camera height stays where it was. Otherwise it sits a third of the
    // way from the player's y to the smoothed ground, plus about 29.
    if (!player.level_done) wanted = y + (player.camera_height - y) / 3 + 29.1666667;
    const double terrain = level_height(cx, cz);
    // The camera stays at least 30 above the terrain beneath it, raised by camera_rise during
    // death. The pitch looks down 0.3 plus the angle from cy to the wanted height over 70 units.
    double cy = std::fmax(wanted, terrain + 30) + player.camera_rise;
    const double d = wanted - cy;
    const double pitch = 0.3 - std::asin(d / std::sqrt(d * d + 70.0 * 70.0));
    cy = std::fmax(cy, terrain + 10);
    gen_global_var_set(LNDVAR_CAMERA_X, cx);
    gen_global_var_set(LNDVAR_CAMERA_Y, cy);
    gen_global_var_set(LNDVAR_CAMERA_Z, cz);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_X, pitch);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_Y, player.heading);
    gen_global_var_set(LNDVAR_CAMERA_ANGLE_Z, 0.0);
}

void celebration(int jump) {
    if (!player.level_done) return;
    // On the last level the countdown holds at 150 and shows the final message until jump sets it
    // to 1. Before that, and on other levels, it runs down.
    const bool last = !level_defined(current_level + 1);
    if (last && player.level_done_delay <= 150 && player.level_done_delay > 1) {
        player.level_done_delay = 150;
        player.final_message = 1;
        if (jump) player.level_done_delay = 1;
    } else {
        player.level_done_delay -= 1;
    }
    // While the countdown is above 150, every sixth step emits one particle. It lies on a circle
    // of radius 18 around the midpoint of player and partner, advancing 30 degrees each time.
    if (player.level_done_delay > 150 && int(player.level_done_delay) % 6 == 0) {
        player.celebration_angle += 0.523333333f;
        const float a = player.celebration_angle;
        const double mx = (player.player_pos[0] + partner_position[0]) / 2;
        const double mz = (player.player_pos[2] + partner_position[2]) / 2;
        particle p{};
        p.x = float(mx + 18 * std::sin(a));
        p.y = float(player.player_pos[1] + 10);
        p.z = float(mz - 18 * std::cos(a));
        p.vx = 0.6f * std::sin(a);
        p.vy = 0.05f;
        p.vz = -0.6f * std::cos(a);
        p.fade = -0.02f;
        particle_emit(object_kind_low(object_kind::celebration), &p);
    }
}

} // namespace

int player_in_death_sequence() { return player.death_timer > 0 || player.dying ? 1 : 0; }

float terrain_slope(double x, double z, float b, float distance) {
    b = runtime_value(b);
    const double sb = std::sin(b), cb = std::cos(b);
    const float h1 = level_height(x - distance * sb, z + distance * cb);
    const float h2 = level_height(x + distance * sb, z - distance * cb);
    // Example: heights 10 behind and 14 ahead at distance 2 give atan(4/4) = 0.785, positive
    // because the ground rises ahead.
    const float s = std::atan(std::fabs(h2 - h1) / (2 * distance));
    return h2 >= h1 ? s : -s;
}

void hide_object_types(int low, int high) {
    walk_objects([low, high](int n, gen_object& o) {
        // Types outside low..high inclusive are skipped; matching objects are moved out of the
        // world, not destroyed.
        if (o.type < low || o.type > high) return;
        o.x = o.y = o.z = -99999.0;
        gen_obj_set(n, &o);
    });
}

void player_init() {
    // The whole state is zeroed first, so every field not set below starts at 0.
    player = player_state{};
    player.player_pos[0] = player_start_position[0];
    player.player_pos[2] = player_start_position[2];
    // The player starts 120 units above the terrain and falls onto it.
    player.player_pos[1] = double(level_height(player.player_pos[0], player.player_pos[2])) + 120;
    player.player_prev_pos[0] = player.player_pos[0];
    player.player_prev_pos[1] = player.player_pos[2];
    player.heading = player.facing = player.model_angle = player_start_heading;
    player.turn_speed = 0.015f;
    player.jump_speed = 2.5f;
    player.gravity_step = 0.065f;
    // The latch starts set, so a jump key held at load does not jump at once.
    player.jump_latch = 1;
    player.jump_pose = 1;
    float s = 1.0f;
    gen_object o;
    if (player_start >= 0 && gen_obj_get(player_start, &o)) s = o.scale_y;
    // Height and radius scale with the object's y scale: about 60 and 22.2 at scale 1.
    player.player_height = float(double(s) * 21 * (20.0 / 7.0));
    player.player_radius = float(double(s) * 10 * (20.0 / 9.0));
    player.ground_offset = 1.0f;
    player.platform_top = kNoPlatform;
    player.platform_object = -1;
    player.camera_height = float(player.player_pos[1]);
    player.player_energy = 3;
    player.key_message_timer = 250;
    paused = 0;
    with_player_object([](gen_object& r) {
        r.type = int16_t(1 + pref_gender);
        r.animation = 1;
        r.animation_phase = 0.5f;
        r.skill[0] = PLAYER_OBJECT_MARK;
        r.x = player.player_pos[0];
        r.y = player.player_pos[1];
        r.z = player.player_pos[2];
    });
    g_lava_slot = gen_tex_seek("LAVA");
    play_effect(4);
}

void player_hurt(int n) {
    // Hits are ignored while invulnerable, during the hurt blink, while dying, or after the level
    // is won.
    if (player.invulnerable || player.hurt_timer > 0 || player_in_death_sequence() || player.level_done) return;
    player.player_energy -= n;
    if (player.player_energy > 0) {
        player.energy_hud_timer = 220;
        player.hurt_timer = 150;
        play_effect(5);
    } else {
        // A fatal hit freezes input and starts the death sequence.
        player.death_timer = 350;
        player.frozen = 1;
        player.death_pose = 0;
        play_effect(6);
    }
}

void level_won() {
    player.level_done = 1;
    player.level_done_delay = 700;
    player.frozen = 1;
    with_player_object([](gen_object& o) {
        o.animation = 4;
        o.animation_phase = 0;
    });
    play_effect(15);
    if (enemies != nullptr) {
        for (int i = 0; i < ENEMIES_MAX; i++) {
            enemy_slot& e = enemies[i];
            // Shadows of active slots are destroyed and their indices cleared, except for
            // figure-kind objects.
            if (!e.active || e.shadow < 0) continue;
            gen_object o;
            // The partner figure keeps its shadow, whichever of the two figure types it has.
            if (gen_obj_get(e.object, &o) && o.in_use && object_is(o.type, object_kind::figure)) continue;
            gen_object s;
            if (gen_obj_get(e.shadow, &s) && s.in_use) gen_obj_destroy(e.shadow);
            e.shadow = -1;
        }
        // Slots of the objects destroyed below act no more.
        for (int i = 0; i < ENEMIES_MAX; i++) {
            gen_object o;
            if (enemies[i].active && gen_obj_get(enemies[i].object, &o) && object_is(o.type, object_kind::creature))
                enemies[i].active = 0;
        }
    }
    // Each creature-kind object is destroyed, and the walk is told so with walk_next::removed.
    walk_objects([](int n, const gen_object& o) {
        if (!object_is(o.type, object_kind::creature)) return walk_next::go_on;
        gen_obj_destroy(n);
        return walk_next::removed;
    });
}

void player_step() {
    if (!player.level_done) player.level_steps++;
    // Platform data is cleared each step and set again only by collision_pass.
    player.platform_object = -1;
    player.platform_top = kNoPlatform;
    if (player.dying) {
        player.dying_delay -= 0.01f;
        if (player.dying_delay <= 0) player.dead = 1;
    }
    // start_x and start_z are the last step's end position; slope avoidance runs only if this step
    // moved away from it.
    const double start_x = player.player_prev_pos[0], start_z = player.player_prev_pos[1];
    read_direction_keys();
    const int jump = read_jump();
    read_option_keys();
    with_player_object([](gen_object& o) { o.red = player.invulnerable ? 0.0f : 1.0f; });

    // Walking covers 1.39 units per step along facing while any direction key is held.
    const float dx = 1.39f * player.moving * std::sin(player.facing);
    const float dz = -1.39f * player.moving * std::cos(player.facing);
    // Once the level is won the player stops moving, but collision_pass still steps every object.
    if (!player.level_done) {
        player.player_pos[0] += dx;
        player.player_pos[2] += dz;
        player.player_pos[1] += player.vspeed;
    }

    collision_pass();

    // A position within one cell of the map edge reverts to the previous x or z.
    const double cs = game_map.cell_size;
    if (player.player_pos[0] < cs || player.player_pos[0] >= (game_map.width - 1) * cs)
        player.player_pos[0] = player.player_prev_pos[0];
    if (player.player_pos[2] < cs || player.player_pos[2] >= (game_map.height - 1) * cs)
        player.player_pos[2] = player.player_prev_pos[1];

    const bool on_platform = player.platform_top != kNoPlatform;
    const float ground = on_platform ? player.platform_top
                                     : level_height(player.player_pos[0], player.player_pos[2]) + player.ground_offset;
    // Above the ground or still rising, speed eases toward -jump_speed by gravity_step per step;
    // otherwise the player lands.
    if (ground < player.player_pos[1] || player.vspeed > 0) {
        approach(&player.vspeed, -player.jump_speed, player.gravity_step);
    } else {
        player.player_pos[1] = ground;
        // A landing at 70% of full fall speed or faster (-1.75 with jump_speed 2.5) throws a dust
        // ring.
        if (player.vspeed <= -0.7f * player.jump_speed)
            particle_ring(object_kind_low(object_kind::dust), float(player.player_pos[0]), float(player.player_pos[1]), float(player.player_pos[2]),
                          5.0f, 0.06f, 1.0f, 0.0f);
        player.in_air = 0;
        player.jump_pose = 0;
        player.vspeed = 0;
        // Lava hurts only on terrain, never on a platform, using the cell that contains the
        // player.
        if (!on_platform && g_lava_slot >= 0 && cs > 0) {
            const int cx = int(player.player_pos[0] / cs), cz = int(player.player_pos[2] / cs);
            if (cx >= 0 && cz >= 0 && cx < game_map.width && cz < game_map.height &&
                game_map.cells[cx + cz * game_map.width].texture == g_lava_slot)
                player_hurt(1);
        }
    }

    if (player.player_pos[0] != start_x || player.player_pos[2] != start_z) avoid_steep_slopes();
    player.player_prev_pos[0] = player.player_pos[0];
    player.player_prev_pos[1] = player.player_pos[2];

    gen_object o;
    const bool have_object = player_start >= 0 && gen_obj_get(player_start, &o) && o.in_use;
    // Without an object, a blank record is animated and nothing is written back.
    if (!have_object) o = gen_object{};
    bool landing = false;
    // In a jump the phase eases to 0.5. After landing, animation 1 runs on to 0.999, slowing past
    // 0.85. Walking advances the phase by the distance covered and keeps it in 0..1.
    if (player.jump_pose) {
        float phase = o.animation_phase;
        approach(&phase, 0.5f, 0.025f);
        o.animation_phase = phase;
    } else if (o.animation == 1 && o.animation_phase < 0.999f) {
        landing = true;
        float phase = o.animation_phase;
        approach(&phase, 0.999f, phase > 0.85f ? 0.0055f : 0.08f);
        o.animation_phase = phase;
    } else if (player.moving != 0) {
        o.animation = 0;
        o.animation_phase += 0.02f * std::sqrt(dx * dx + dz * dz);
        o.animation_phase -= std::floor(o.animation_phase);
    }
    if (player.hurt_timer > 0) player.hurt_timer -= 1;
    // While hurt_timer is above 50 the model blinks, showing alpha 0.3 for 7 of every 16 steps.
    o.alpha = (player.hurt_timer > 50 && int(player.hurt_timer) % 16 > 8) ? 0.3f : 1.0f;
    death_sequence(o);
    update_shadow(ground, on_platform);
    player.heading = wrap_angle(player.heading);
    player.facing = wrap_angle(player.facing);
    idle_behaviour(o, player.moving != 0 || jump, landing);
    if (player.level_done) {
        player.heading += 0.015f;
        o.animation = 4;
        o.animation_phase += 0.003f;
    }
    // On levels of type other than 0 the heading is fixed at 0, so the camera always faces the
    // same way.
    if (current_level_type() != 0) player.heading = 0;
    set_camera(ground);
    celebration(jump);
    // The timers count down one per step and stop at 0.
    if (player.energy_hud_timer > 0) player.energy_hud_timer = std::fmax(0.0f, player.energy_hud_timer - 1);
    if (player.key_message_timer > 0) player.key_message_timer = std::fmax(0.0f, player.key_message_timer - 1);

    // Position and model turn are written back last, after every change above.
    if (have_object) {
        o.x = player.player_pos[0];
        o.y = player.player_pos[1];
        o.z = player.player_pos[2];
        o.angle_y = player.model_angle;
        write_back(player_start, o);
    }
}
