// Enemies and object behaviours: owns the enemy table with the waypoint paths
// and the registry of behaviours by movement type (what each does at level
// load, at every step, and which state of its own it adds to the game
// state's hash), and steps each acting object once per game step, then its
// shadow.
#include "app/enemies.h"

#include "app/demo.h"
#include "app/game_state.h"
#include "app/level.h"
#include "app/object_kinds.h"
#include "app/player.h"
#include "app/state_hash.h"
#include "engine/gen_math.h"
#include "engine/gen_mem.h"

#include <cmath>
#include <cstring>

// The enemy table of ENEMIES_MAX slots. It is null before enemies_init and after enemies_free, and
// enemy_step and enemies_hash both check for null before using it.
enemy_slot* enemies = nullptr;

namespace {

// ground puts the shadow at level height + 1 under the object. at uses the height in
// shadow_update. hide moves the shadow out to -9999 and lays it flat. keep leaves the shadow
// object untouched.
enum class shadow_mode { ground, at, hide, keep };

// What a behaviour's step returns to update_shadow. h is read only in `at` mode, and flat zeroes
// the shadow's tilt instead of following the terrain. A default value means ground mode.
struct shadow_update {
    shadow_mode mode = shadow_mode::ground;
    double h = 0;
    bool flat = false;
};

// gen_approach on a field of the packed object record, through an aligned copy.
float approached(float value, float target, float step) {
    // `value` is a by-value copy, so gen_approach writes to an aligned local, and the caller
    // assigns the result back to the record field.
    gen_approach(&value, target, step);
    return value;
}

// Distance in the x-z plane only; height is ignored.
double horizontal_distance(double x1, double z1, double x2, double z2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
}

// The player's x and z are player_pos[0] and player_pos[2].
double player_distance(const gen_object& o) {
    return horizontal_distance(o.x, o.z, player.player_pos[0], player.player_pos[2]);
}

// The angle brought within 3.14 of `target`.
float near_angle(float angle, float target) {
    // Non-finite input is returned unchanged, so the wrapping loops cannot spin forever. Example:
    // angle 7.0 with target 0 wraps once to 7.0 - 6.28 = 0.72.
    if (!std::isfinite(angle) || !std::isfinite(target)) return angle;
    while (angle - target > 3.14f) angle -= 6.28f;
    while (angle - target < -3.14f) angle += 6.28f;
    return angle;
}

void set_pose(gen_object& o, int pose) { o.animation = int16_t(pose); }

// Standing on the slot's platform, not rising, feet on its top.
bool player_stands_on(int slot) {
    // A platform_top of -9999 counts as no top. The feet may be up to 0.5 above the top.
    return player.platform_object == slot && player.vspeed <= 0 && player.platform_top != -9999.0f &&
           player.player_pos[1] <= double(player.platform_top) + 0.5;
}

// ---- wanderers (1, 5)
void wanderer(enemy_slot& e, gen_object& o, int movement) {
    // State -1 chooses the next action, state 0 walks to the target, and state 1 plays a pose
    // until its phase passes 1. Movement 1 senses within a ±70 square around home and picks
    // targets in a ±45 square; movement 5 uses a circle of radius 75 and picks polar targets up to
    // 44 away.
    const int type = o.type;
    const bool fighter = object_is(type, object_kind::fighter) || object_is(type, object_kind::three_pose_fighter);
    const double px = player.player_pos[0], pz = player.player_pos[2];
    bool near;
    // Nearness is measured from the home point, not from the object's current position.
    if (movement == 1) near = std::fabs(px - e.home[0]) < 70 && std::fabs(pz - e.home[2]) < 70;
    else near = horizontal_distance(e.home[0], e.home[2], px, pz) < 75;
    // On every step the player is near, the target is reset to the player and the state is forced
    // to walking, which cuts off any pose. The sound plays only when `alerted` goes from 0 to 1.
    if (!player_in_death_sequence() && near) {
        set_pose(o, 0);
        e.target[0] = px;
        e.target[1] = pz;
        e.target_angle = heading_towards(o.x, o.z, px, pz);
        e.state = 0;
        if (!e.alerted) {
            e.alerted = 1;
            if (fighter) play_effect(9);
            else if (object_is(type, object_kind::flyer)) play_effect(10);
        }
    }
    if (e.state == -1) {
        // A fighter takes a pose instead of a walk with a 1 in 4 chance, or always when alerted.
        const bool chance = game_random() % 4 == 2;
        if (fighter && (chance || e.alerted)) {
            e.state = 1;
            o.animation_phase = 0;
            if (object_is(type, object_kind::three_pose_fighter)) {
                // A three-pose fighter takes pose 1..3. An alerted fighter takes pose 1 with
                // effect 8. Any other fighter takes pose 1 one time in 3, otherwise pose 1..5.
                set_pose(o, 1 + game_random() % 3);
            } else if (e.alerted) {
                set_pose(o, 1);
                play_effect(8);
            } else if (game_random() % 3 == 1) {
                set_pose(o, 1);
            } else {
                set_pose(o, game_random() % 5 + 1);
            }
        } else {
            set_pose(o, 0);
            e.state = 0;
            double tx = o.x, tz = o.z;
            // Up to 100 random targets are tried. One is accepted when it is at least 15 away and
            // within a quarter turn (1.57) of the current heading; if none passes, the last one
            // tried is kept.
            for (int tries = 0; tries < 100; tries++) {
                if (movement == 1) {
                    tx = e.home[0] + (game_random() % 90 - 45);
                    tz = e.home[2] + (game_random() % 90 - 45);
                } else {
                    // a lies in [0, 6.27] and d in [0, 44]. The sin and -cos offsets follow the
                    // same heading convention as heading_towards.
                    const float a = float(game_random() % 628) * 0.01f;
                    const int d = game_random() % 45;
                    tx = e.home[0] + d * std::sin(a);
                    tz = e.home[2] - d * std::cos(a);
                }
                const float h = heading_towards(o.x, o.z, tx, tz);
                if (horizontal_distance(o.x, o.z, tx, tz) >= 15 &&
                    std::fabs(near_angle(float(o.angle_y), h) - h) <= 1.57f)
                    break;
            }
            e.target[0] = tx;
            e.target[1] = tz;
            e.target_angle = heading_towards(o.x, o.z, tx, tz);
        }
        // The alert is cleared once the next action is chosen, so it lasts only until the next
        // return to state -1.
        e.alerted = 0;
    }
    if (e.state == 0) {
        float angle = float(o.angle_y);
        gen_approach_angle(&angle, e.target_angle, 0.04f);
        // An alerted wanderer turns 0.04 + 0.02 = 0.06 per step.
        if (e.alerted) gen_approach_angle(&angle, e.target_angle, 0.02f);
        o.angle_y = angle;
        // Full speed applies only within 0.1 of the target heading; otherwise the speed is 0.73.
        // Example: an aligned, alerted fast mover moves 1 × 2 × 1.5 = 3 speed, that is 1.05 units
        // per step.
        float speed = std::fabs(near_angle(angle, e.target_angle) - e.target_angle) < 0.1f ? 1.0f : 0.73f;
        if (e.alerted) speed *= 2;
        if (fighter) {
            // The animation advances before the three-pose fighter's 1.5 boost is applied, so that
            // boost changes its ground speed but not its animation rate.
            o.animation_phase += o.skill[6] * speed;
            if (object_is(type, object_kind::three_pose_fighter)) speed *= 1.5f;
        }
        if (object_is(type, object_kind::fast_mover)) {
            speed *= 1.5f;
            o.animation_phase += o.skill[6] * speed;
        }
        float fly = 0;
        const bool flyer = object_is(type, object_kind::flyer);
        if (flyer) {
            // Flying height is 14 + 10·sin, which ranges from 4 to 24 above the ground. An alerted
            // flyer stops advancing the phase once it is at 5 or below, so it stays low while
            // alerted.
            fly = 10 * std::sin(e.hover_phase) + 14;
            if (!(e.alerted && fly <= 5)) e.hover_phase += 0.04f;
        }
        // Movement follows target_angle, not angle_y, so the object travels straight while its
        // body is still turning.
        o.x += 0.35f * speed * std::sin(e.target_angle);
        o.z += -0.35f * speed * std::cos(e.target_angle);
        // y is rebuilt from the level on every step: ground + 1, or ground + the flying height.
        o.y = double(level_height(o.x, o.z)) + (flyer ? fly : 1.0f);
        if (horizontal_distance(o.x, o.z, e.target[0], e.target[1]) < 1) e.state = -1;
    }
    if (e.state == 1) {
        // A pose lasts about 1 / 0.006 ≈ 167 steps before a new action is chosen.
        o.animation_phase += 0.006f;
        if (o.animation_phase > 1) e.state = -1;
    }
}

// ---- striker (10)
void striker(enemy_slot& e, gen_object& o) {
    // Always faces the player. One animation cycle takes 100 steps.
    o.angle_y = heading_towards(o.x, o.z, player.player_pos[0], player.player_pos[2]);
    o.animation_phase += 0.01f;
    // Reach is 40 horizontally and 17 vertically.
    const bool near = player_distance(o) < 40 && std::fabs(player.player_pos[1] - o.y) < 17;
    // Damage lands only in the attack state, while the phase is within 0.1 of 0.5: about 20
    // consecutive steps, one player_hurt call each.
    if (e.state == 1 && std::fabs(o.animation_phase - 0.5f) < 0.1f && near) player_hurt(1);
    // At the end of a cycle, or on the first step (state -1), it either attacks (pose 6, effect
    // 13) when the player is near and alive, or idles in a random pose 0..5.
    if (o.animation_phase >= 1 || e.state == -1) {
        o.animation_phase = 0;
        if (near && !player_in_death_sequence()) {
            e.state = 1;
            play_effect(13);
            set_pose(o, 6);
        } else {
            e.state = 0;
            set_pose(o, game_random() % 6);
        }
    }
}

// ---- knocker (11)
void knocker(enemy_slot& e, gen_object& o) {
    // While pushing, the speed decays by 0.85 per step and the player is shoved a quarter turn off
    // push_angle. The object spins 0.35 per step until it is 12.56 (two turns) past the start,
    // which takes about 36 steps.
    if (e.state == 1) {
        e.push_speed *= 0.85f;
        player.player_pos[0] += e.push_speed * std::sin(e.push_angle - 1.57f);
        player.player_pos[2] += -e.push_speed * std::cos(e.push_angle - 1.57f);
        o.angle_y += 0.35f;
        if (o.angle_y >= e.push_end_angle) e.state = 0;
    } else {
        // When not pushing, the knocker stays turned a quarter turn off the heading toward the
        // player.
        o.angle_y = heading_towards(o.x, o.z, player.player_pos[0], player.player_pos[2]) + 1.57f;
    }
    o.animation_phase += 0.01f;
    if (o.animation_phase >= 1) {
        o.animation_phase = 0;
        if (game_random() % 3 == 1) set_pose(o, game_random() % 3 + 1);
        else set_pose(o, 0);
    }
    // Contact range is skill 2 + 2 horizontally and 17 vertically. Damage repeats on every step of
    // contact, but a push starts only when none is running; its speed of 10 has already decayed to
    // 8.5 by the first shove.
    if (player_distance(o) < o.skill[2] + 2 && std::fabs(player.player_pos[1] - o.y) < 17) {
        player_hurt(1);
        if (e.state != 1) {
            play_effect(14);
            e.state = 1;
            e.push_angle = float(o.angle_y);
            e.push_end_angle = float(o.angle_y) + 12.56f;
            e.push_speed = 10;
        }
    }
}

// ---- sinking platform (13)
void sinking_platform(int slot, gen_object& o) {
    // The platform, the player and platform_top all drop 0.2 per step together, so the player
    // stays standing on it.
    if (!player_stands_on(slot)) return;
    o.y -= 0.2;
    player.player_pos[1] -= 0.2;
    player.platform_top -= 0.2f;
    // Once its top (y + skill 4) falls below ground + 1, the platform is moved out of the level to
    // x = -99999.
    if (o.y + o.skill[4] < double(level_height(o.x, o.z)) + 1) o.x = -99999.0;
}

// ---- path follower (20)
void aim_at_waypoint(enemy_slot& e, const gen_object& o) {
    // Precondition: path_index lies within [0, path_length). path_follower ensures this before
    // calling.
    const enemy_waypoint& w = e.path[e.path_index];
    e.target[0] = w.x;
    e.target[1] = w.z;
    e.target_angle = heading_towards(o.x, o.z, w.x, w.z);
}

void path_follower(int slot, enemy_slot& e, gen_object& o) {
    // The old position is kept so the standing player can be carried by the same displacement.
    const double old_x = o.x, old_y = o.y, old_z = o.z;
    if (e.path != nullptr && e.path_length > 0) {
        if (e.path_index < 0 || e.path_index >= e.path_length) e.path_index = 0;
        // The first step only aims at the current waypoint. Later steps move 0.7 along
        // target_angle.
        if (e.state == -1) {
            aim_at_waypoint(e, o);
            e.state = 0;
        } else {
            o.x += 0.7f * std::sin(e.target_angle);
            o.z += -0.7f * std::cos(e.target_angle);
        }
        // The arrival radius of 1.05 is wider than one 0.7 step, so a straight approach cannot
        // skip past it. The index wraps to the first waypoint after the last one.
        if (horizontal_distance(o.x, o.z, e.target[0], e.target[1]) < 0.7 * 1.5) {
            e.path_index = (e.path_index + 1) % e.path_length;
            aim_at_waypoint(e, o);
        }
    }
    // A tilting follower turns gradually, sits on the ground, and takes its pitch and roll from
    // the terrain slope sampled over 10 units.
    if (object_is(o.type, object_kind::tilting_follower)) {
        float angle = float(o.angle_y);
        gen_approach_angle(&angle, e.target_angle, 0.04f);
        o.angle_y = angle;
        o.y = level_height(o.x, o.z);
        o.angle_x = terrain_slope(o.x, o.z, 0.0f, 10.0f);
        o.angle_z = terrain_slope(o.x, o.z, 1.57f, 10.0f);
        o.animation_phase += o.skill[6];
    }
    // Skill 5 adds a constant spin per step, even when there is no path.
    o.angle_y += o.skill[5];
    // Only a player standing on the object is carried: by the horizontal move, by the height
    // change, and with platform_top kept level with the top.
    if (!player_stands_on(slot)) return;
    const double dy = o.y - old_y;
    player.player_pos[0] += o.x - old_x;
    player.player_pos[2] += o.z - old_z;
    player.player_pos[1] += dy;
    player.platform_top += float(dy);
    // start_angle is set by enemy_step before this step, so `turn` is this step's rotation. The
    // player is swung around the object by the same angle, and their model and facing are turned
    // with it.
    const float turn = float(o.angle_y) - e.start_angle;
    if (turn != 0) {
        const double r = horizontal_distance(o.x, o.z, player.player_pos[0], player.player_pos[2]);
        const float a = heading_towards(o.x, o.z, player.player_pos[0], player.player_pos[2]) + turn;
        player.player_pos[0] = o.x + r * std::sin(a);
        player.player_pos[2] = o.z - r * std::cos(a);
        player.model_angle += turn;
        player.facing += turn;
        player.idle_time = 0;
    }
}

// ---- bouncer (30)
void bouncer(enemy_slot& e, gen_object& o) {
    o.angle_y += o.skill[5];
    // For the 15 steps after a landing, x and z ease toward double the base scale and y toward
    // half of it. The bouncer does not move during this time.
    if (e.squash_length > 0) {
        e.squash_length -= 1;
        o.scale_x = approached(o.scale_x, e.scale[0] * 2, e.scale[0] / 15);
        o.scale_z = approached(o.scale_z, e.scale[2] * 2, e.scale[2] / 15);
        o.scale_y = approached(o.scale_y, e.scale[1] / 2, e.scale[1] / 7.5f);
        return;
    }
    o.y += e.bounce_speed;
    // Gravity is 0.03 per step.
    e.bounce_speed -= 0.03f;
    // bounce_start_speed is 0 until the first landing, so the scale only eases back to base from
    // the second flight on.
    if (e.bounce_start_speed != 0) {
        o.scale_x = approached(o.scale_x, e.scale[0], e.scale[0] / 30);
        o.scale_z = approached(o.scale_z, e.scale[2], e.scale[2] / 30);
        o.scale_y = approached(o.scale_y, e.scale[1], e.scale[1] / 3.75f);
    }
    const double ground = double(level_height(o.x, o.z)) + 1;
    // The first landing records the (negative) impact speed, and every bounce relaunches at its
    // negation, so each arc reaches the same height. Example: landing at -1.2 relaunches at +1.2
    // every time.
    if (o.y < ground) {
        o.y = ground;
        if (e.bounce_start_speed == 0) e.bounce_start_speed = e.bounce_speed;
        e.bounce_speed = -e.bounce_start_speed;
        e.squash_length = 15;
    }
}

// ---- launcher (40)
void launcher(enemy_slot& e, gen_object& o) {
    // The launcher itself is kept out of sight at height 9999.
    o.y = 9999;
    // It fires when the cooldown has run out, the player is alive, and the player is within 400 in
    // x.
    if (e.cooldown <= 0 && !player_in_death_sequence() && std::fabs(player.player_pos[0] - o.x) < 400) {
        // Each firing readies at most one waiting slot (state -800): the first one found.
        for (int i = 0; i < ENEMIES_MAX; i++) {
            enemy_slot& l = enemies[i];
            if (!l.active || l.state != -800) continue;
            double offset;
            // One time in 4 the launched-other kind is chosen (-713), with an x offset of -30, 0
            // or 30. Otherwise it is the launched kind (-711), with an offset of 54, 27, 0, -27 or
            // -54. Either starts 80 above the ground at the launcher's z.
            if (game_random() % 4 == 1) {
                offset = 30 * (1 - game_random() % 3);
                l.state = -713;
            } else {
                offset = 27 * (2 - game_random() % 5);
                l.state = -711;
            }
            l.home[0] = o.x + offset;
            l.home[1] = double(level_height(o.x, o.z)) + 80;
            l.home[2] = o.z;
            l.launch_phase = 2;
            break;
        }
        // A delay range below 1 would divide by zero: it adds nothing.
        const int range = std::isfinite(o.skill[6]) && o.skill[6] >= 1 && o.skill[6] < 2e9f ? int(o.skill[6]) : 1;
        // The next delay is skill 5 plus a random 0..range-1 steps.
        e.cooldown = o.skill[5] + float(game_random() % range);
    } else {
        e.cooldown -= 1;
    }
}

// ---- launched object (45)
shadow_update launched(enemy_slot& e, gen_object& o) {
    // A waiting object does nothing, and its shadow is left as it is.
    if (e.state == -800) return {shadow_mode::keep};
    o.rotation_order = 5;
    o.angle_y = 1.57;
    shadow_update s{shadow_mode::keep};
    if (e.launch_phase == 2) {
        // Skill 6 and 7 are saved around the retype and written back. Skill 7 holds the slot
        // number that enemy_step reads.
        const float skill6 = o.skill[6], skill7 = o.skill[7];
        gen_obj_asign_type_to_object(object_kind_low(e.state == -713 ? object_kind::launched_other : object_kind::launched),
                                     &o);
        o.skill[6] = skill6;
        o.skill[7] = skill7;
        o.rotation_order = 5;
        o.angle_y = 1.57;
        o.x = e.home[0];
        o.y = e.home[1];
        o.z = e.home[2];
        e.launch_phase = 1;
    }
    // Phase 1 drops the object 2 per step until it reaches its resting height, ground + skill 4.
    if (e.launch_phase == 1) {
        o.y -= 2.0;
        if (o.y <= double(level_height(o.x, o.z)) + o.skill[4]) e.launch_phase = 0;
        return s;
    }
    // Phase 0 rolls the object along +z at 2 per step, spinning it about z by skill 5, with a
    // tilted shadow at ground height.
    const double ground = level_height(o.x, o.z);
    o.y = ground + 0.1 + o.skill[4];
    o.angle_z -= o.skill[5];
    o.z += 2.0;
    // Once it is 100 beyond the player's z, the object returns to the waiting state for the
    // launcher to reuse, and its shadow is hidden.
    if (o.z > player.player_pos[2] + 100) {
        e.state = -800;
        o.x = o.y = o.z = 9999.0;
        return {shadow_mode::hide};
    }
    return {shadow_mode::at, ground, false};
}

// ---- partner (99)
void partner(gen_object& o) {
    o.angle_y = heading_towards(o.x, o.z, player.player_pos[0], player.player_pos[2]);
    // One cycle takes about 333 steps. After level_done the partner only takes pose 4; before it,
    // one time in 3 it takes pose 8 and plays effect 12 when the player is within 150.
    o.animation_phase += 0.003f;
    if (o.animation_phase >= 1) {
        o.animation_phase = 0;
        if (player.level_done) {
            set_pose(o, 4);
        } else if (game_random() % 3 == 1) {
            set_pose(o, 8);
            if (player_distance(o) < 150) play_effect(12);
        } else {
            set_pose(o, 4);
        }
    }
    // Reaching the partner counts only once every key is collected.
    if (player_distance(o) < o.skill[2] + 2 && player.keys_left <= 0 && !player.level_done) {
        // A vertical gap of 2 or more pushes the player back to their previous horizontal
        // position.
        if (std::fabs(player.player_pos[1] - o.y) >= 2) {
            player.player_pos[0] = player.player_prev_pos[0];
            player.player_pos[2] = player.player_prev_pos[1];
        } else {
            // Winning turns the player's model to face the partner (a half turn from its heading)
            // and hides every barrier type.
            level_won();
            set_pose(o, 4);
            o.animation_phase = 0;
            player.model_angle = float(o.angle_y) - 3.14f;
            hide_object_types(object_kind_low(object_kind::barrier), object_kind_high(object_kind::barrier));
        }
    }
}

void update_shadow(const enemy_slot& e, const gen_object& o, shadow_update s) {
    // No work is done in keep mode, with no shadow object (-1), or when the shadow object is not
    // in use.
    if (s.mode == shadow_mode::keep || e.shadow < 0) return;
    gen_object sh;
    if (!gen_obj_get(e.shadow, &sh) || !sh.in_use) return;
    double h = s.h;
    bool flat = s.flat;
    // Ground mode computes the height here; `at` mode uses s.h as given.
    if (s.mode == shadow_mode::ground) h = double(level_height(o.x, o.z)) + 1;
    if (s.mode == shadow_mode::hide) {
        h = -9999;
        flat = true;
    }
    const double x = s.mode == shadow_mode::hide ? -9999.0 : o.x, z = s.mode == shadow_mode::hide ? -9999.0 : o.z;
    sh.x = x;
    // The shadow sits 0.5 below the chosen height.
    sh.y = h - 0.5;
    sh.z = z;
    sh.angle_y = o.angle_y;
    sh.angle_x = flat ? 0.0 : terrain_slope(x, z, 0.0f, 2.0f);
    sh.angle_z = flat ? 0.0 : terrain_slope(x, z, 1.57f, 2.0f);
    gen_object_type t{};
    if (gen_obj_get_type(sh.type, &t)) {
        // The shadow shrinks by 1% per unit the object is above it, down to a floor of 0.2.
        // Example: 30 above gives 0.7; 80 or more gives 0.2.
        const float k = std::fmax(0.2f, 1.0f - float(o.y - (h - 0.5)) * 0.01f);
        sh.scale_x = t.scale_x * k;
        sh.scale_y = t.scale_y * k;
        sh.scale_z = t.scale_z * k;
    }
    gen_obj_set(e.shadow, &sh);
}

void build_path(enemy_slot& e, gen_object& o) {
    // If the allocation fails, path stays null and path_follower does nothing but spin.
    e.path = static_cast<enemy_waypoint*>(gen_mem_alloc(sizeof(enemy_waypoint) * ENEMY_PATH_MAX, "enemy movement steps"));
    if (e.path == nullptr) return;
    e.path_length = 0;
    double lx = e.home[0], ly = e.home[1], lz = e.home[2];
    int waypoint_type = -1;
    // Builds a greedy chain: each round adds the nearest unused waypoint within 150 (3D distance)
    // of the last one chosen, starting from home. The first pick fixes the waypoint type that may
    // join, and the object is moved to that waypoint's x and z.
    for (;;) {
        int best = -1;
        double best_d = 150;
        gen_object best_o{};
        walk_objects([&](int n, const gen_object& w) {
            if (!object_is(w.type, object_kind::waypoint)) return;
            if (waypoint_type != -1 && w.type != waypoint_type) return;
            // Waypoints already in the path are skipped, so no waypoint appears in it twice.
            for (int i = 0; i < e.path_length; i++)
                if (e.path[i].object == n) return;
            const double d = std::sqrt((w.x - lx) * (w.x - lx) + (w.y - ly) * (w.y - ly) + (w.z - lz) * (w.z - lz));
            if (d < best_d) {
                best_d = d;
                best = n;
                best_o = w;
            }
        });
        // The chain ends when no unused waypoint is within 150.
        if (best < 0) break;
        // The length is checked before an entry past the path is written.
        if (e.path_length >= ENEMY_PATH_MAX) {
            gen_error("too many enemy movement steps -> %i", e.path_length + 1);
            break;
        }
        if (waypoint_type == -1) {
            waypoint_type = best_o.type;
            o.x = best_o.x;
            o.z = best_o.z;
        }
        e.path[e.path_length++] = {best, float(best_o.x), float(best_o.y), float(best_o.z)};
        lx = best_o.x;
        ly = best_o.y;
        lz = best_o.z;
    }
    // With no waypoint found, the path stays allocated with length 0.
    if (e.path_length == 0)
        gen_error("Cant find the step number %i for object type %i in position x:%f y:%f z:%f", 0, o.type, o.x,
                  o.y, o.z);
}

void hash_path(const enemy_slot& e, state_hash& hs) {
    // Adds each waypoint's object number and coordinates, in path order.
    for (int k = 0; e.path != nullptr && k < e.path_length; k++) {
        hs.add(e.path[k].object);
        hs.add(e.path[k].x);
        hs.add(e.path[k].y);
        hs.add(e.path[k].z);
    }
}

// ---- the registry

// Shadow height of an object that stands on the ground unless it is more
// than `reach` off it: then its own height, with a flat mark.
shadow_update ground_or_own(const gen_object& o, double reach) {
    // `reach` is 15 for the striker and 5 for the knocker.
    const double h = double(level_height(o.x, o.z)) + 1;
    if (std::fabs(o.y - h) > reach) return {shadow_mode::at, o.y, true};
    return {};
}

// One behaviour: the movement type (|skill 1|) that selects it, its set-up
// at level load after the slot is taken (null: none beyond the slot), its
// step (the slot's position is refreshed before it; the shadow is placed as
// it answers), and the state of its own beyond the slot's common fields
// that the game state's hash takes (null: none).
struct behaviour {
    int movement;
    void (*init)(enemy_slot& e, gen_object& o);
    shadow_update (*step)(int slot, enemy_slot& e, gen_object& o);
    void (*hash)(const enemy_slot& e, state_hash& hs);
};

// Looked up linearly by movement type. Type 45 starts out waiting (-800) for a launcher. Type 95
// only spins by skill 6 and hides its shadow while x <= 0. Type 13 never moves its shadow.
const behaviour kBehaviours[] = {
    {1, nullptr, [](int, enemy_slot& e, gen_object& o) { wanderer(e, o, 1); return shadow_update{}; }, nullptr},
    {5, nullptr, [](int, enemy_slot& e, gen_object& o) { wanderer(e, o, 5); return shadow_update{}; }, nullptr},
    {10, nullptr, [](int, enemy_slot& e, gen_object& o) { striker(e, o); return ground_or_own(o, 15); }, nullptr},
    {11, nullptr, [](int, enemy_slot& e, gen_object& o) { knocker(e, o); return ground_or_own(o, 5); }, nullptr},
    {13, nullptr,
     [](int slot, enemy_slot&, gen_object& o) {
         sinking_platform(slot, o);
         return shadow_update{shadow_mode::keep};
     },
     nullptr},
    {20, build_path,
     [](int slot, enemy_slot& e, gen_object& o) {
         path_follower(slot, e, o);
         return shadow_update{};
     },
     hash_path},
    {30, nullptr, [](int, enemy_slot& e, gen_object& o) { bouncer(e, o); return shadow_update{}; }, nullptr},
    {40, nullptr, [](int, enemy_slot& e, gen_object& o) { launcher(e, o); return shadow_update{}; }, nullptr},
    {45, [](enemy_slot& e, gen_object&) { e.state = -800; },
     [](int, enemy_slot& e, gen_object& o) { return launched(e, o); }, nullptr},
    {95, nullptr,
     [](int, enemy_slot&, gen_object& o) {
         o.angle_y += o.skill[6];
         return o.x <= 0 ? shadow_update{shadow_mode::hide} : shadow_update{};
     },
     nullptr},
    {99, nullptr, [](int, enemy_slot&, gen_object& o) { partner(o); return shadow_update{}; }, nullptr},
};

// Returns the first entry whose type matches, or null for an unknown type.
const behaviour* find_behaviour(int movement) {
    for (const behaviour& b : kBehaviours)
        if (b.movement == movement) return &b;
    return nullptr;
}

// Takes a slot for an acting object at level load; the object's skill 7
// (its shadow type) becomes the slot number. 0 after a report.
int take_slot(int n, gen_object& o, int movement) {
    int slot = -1;
    // Takes the first inactive slot.
    for (int i = 0; i < ENEMIES_MAX && slot < 0; i++)
        if (!enemies[i].active) slot = i;
    if (slot < 0) {
        gen_error("Too many enemies");
        return 0;
    }
    const float shadow_type = o.skill[7];
    // A skill 7 of 0 is refused, and the object then takes no slot. A value of -1 means no shadow
    // object. Any other value is the type of a shadow object created far off at -9999.
    if (shadow_type == 0) {
        gen_error("shadow not defined for object type %i", o.type);
        return 0;
    }
    enemy_slot& e = enemies[slot];
    e = enemy_slot{};
    e.shadow = -1;
    if (shadow_type != -1) {
        // A non-finite or very large value is passed on as type -1.
        const int st = std::isfinite(shadow_type) && std::fabs(shadow_type) < 1e6f ? int(shadow_type) : -1;
        e.shadow = gen_obj_create(st, -9999.0f, -9999.0f, -9999.0f);
    }
    e.active = 1;
    e.movement = movement;
    e.object = n;
    e.home[0] = e.position[0] = o.x;
    e.home[1] = e.position[1] = o.y;
    e.home[2] = e.position[2] = o.z;
    e.start_angle = float(o.angle_y);
    e.scale[0] = o.scale_x;
    e.scale[1] = o.scale_y;
    e.scale[2] = o.scale_z;
    // State -1 lets the first step choose the behaviour's opening action.
    e.state = -1;
    // Skill 7 now holds the slot number that enemy_step reads. The caller must write the object
    // back for this to take effect.
    o.skill[7] = float(slot);
    // An unknown movement type takes its slot; its first step reports it.
    const behaviour* b = find_behaviour(movement);
    if (b != nullptr && b->init != nullptr) b->init(e, o);
    return 1;
}

} // namespace

int object_movement_type(const gen_object& o) {
    // The movement type is |skill 1| truncated; non-finite or huge values give 0, meaning no
    // behaviour. Example: -20.7 gives 20.
    const float s = std::fabs(o.skill[1]);
    return std::isfinite(s) && s < 2e9f ? int(s) : 0;
}

// Example: a target straight along +x gives atan2(0, 1) + 1.57 = 1.57, and (sin, -cos) of 1.57 is
// about (1, 0), which is the +x direction.
float heading_towards(double x1, double z1, double x2, double z2) {
    // The heading h walks along (sin h, -cos h): the vector's own angle plus a quarter turn.
    return std::atan2(float(z2 - z1), float(x2 - x1)) + 1.57f;
}

void enemies_init() {
    // Initialising again first frees the previous table and its paths.
    enemies_free();
    enemies = static_cast<enemy_slot*>(gen_mem_alloc(sizeof(enemy_slot) * ENEMIES_MAX, "enemy table"));
    if (enemies == nullptr) {
        gen_error("not enough memory for enemies");
        return;
    }
    // The table is zeroed so every slot starts inactive with a null path.
    std::memset(enemies, 0, sizeof(enemy_slot) * ENEMIES_MAX);
    // Levels of any type other than 0 get a pool of 30 launched objects, parked far away at 99999.
    if (current_level_type() != 0)
        for (int i = 0; i < 30; i++)
            gen_obj_create(object_kind_low(object_kind::launched), 99999.0f, 99999.0f, 99999.0f);
    // The key count is rebuilt from scratch, and each key is given a random heading in [0, 6.27].
    player.keys_left = 0;
    // The shadows made here are not visited.
    walk_objects(
        [](int n, gen_object& o) {
            if (object_is(o.type, object_kind::key)) {
                player.keys_left++;
                o.angle_y = float(game_random() % 628) * 0.01f;
                gen_obj_set(n, &o);
            }
            const int movement = object_movement_type(o);
            // Objects with movement 0, and the object carrying the player mark, take no slot.
            if (movement == 0 || o.skill[0] == PLAYER_OBJECT_MARK) return;
            if (take_slot(n, o, movement)) gen_obj_set(n, &o);
        },
        walk_scope::present);
    // Runs after every slot is taken, since build_path has already read the waypoints. Every
    // waypoint is then moved out to -999999.
    walk_objects([](int n, gen_object& w) {
        if (!object_is(w.type, object_kind::waypoint)) return;
        w.x = w.y = w.z = -999999.0;
        gen_obj_set(n, &w);
    });
}

void enemy_step(int object_number, gen_object* object) {
    gen_object& o = *object;
    const int movement = object_movement_type(o);
    if (movement == 0) return;
    const float s7 = o.skill[7];
    // Skill 7 holds the slot number written by take_slot.
    const int slot = std::isfinite(s7) && std::fabs(s7) < 2e9f ? int(s7) : -1;
    if (slot < 0 || slot >= ENEMIES_MAX) {
        gen_error("wrong enemy number -> %i", slot);
        return;
    }
    if (enemies == nullptr) return;
    enemy_slot& e = enemies[slot];
    // An object that took no slot at level load (or another object's slot) does not act.
    if (!e.active || e.object != object_number) return;
    // The position and start_angle are refreshed before the step; path_follower measures its turn
    // against start_angle.
    e.position[0] = o.x;
    e.position[1] = o.y;
    e.position[2] = o.z;
    e.start_angle = float(o.angle_y);
    const behaviour* b = find_behaviour(movement);
    if (b == nullptr) {
        gen_error("wrong object movement type -> %i", movement);
        return;
    }
    // The behaviour's answer decides where the shadow goes.
    update_shadow(e, o, b->step(slot, e, o));
}

void enemies_free() {
    // Frees each slot's path and then the table, and leaves `enemies` null.
    if (enemies == nullptr) return;
    for (int i = 0; i < ENEMIES_MAX; i++)
        if (enemies[i].path != nullptr) gen_mem_free(enemies[i].path);
    gen_mem_free(enemies);
    enemies = nullptr;
}

void enemies_hash(state_hash& hs) {
    if (enemies == nullptr) {
        // A -1 marker makes "no table" hash differently from a table with no active slots.
        hs.add(int32_t(-1));
        return;
    }
    for (int i = 0; i < ENEMIES_MAX; i++) {
        const enemy_slot& e = enemies[i];
        // Every slot contributes its active flag; inactive slots contribute nothing else.
        hs.add(e.active);
        if (!e.active) continue;
        const int ints[] = {e.state, e.object, e.shadow, e.path_length, e.path_index, e.pose};
        for (int v : ints) hs.add(v);
        for (double v : e.home) hs.add(v);
        for (double v : e.position) hs.add(v);
        for (double v : e.target) hs.add(v);
        const float reals[] = {e.target_angle, e.push_end_angle, e.push_angle, e.push_speed, e.start_angle,
                               e.cooldown, e.hover_phase, e.bounce_speed, e.bounce_start_speed, e.squash_length,
                               e.scale[0], e.scale[1], e.scale[2]};
        for (float v : reals) hs.add(v);
        hs.add(e.alerted);
        hs.add(e.launch_phase);
        const behaviour* b = find_behaviour(e.movement);
        // The behaviour's own state is hashed last, such as the waypoint path of type 20.
        if (b != nullptr && b->hash != nullptr) b->hash(e, hs);
    }
}
