// Enemies and object behaviours: the enemy table built at level load and the
// per-step behaviour of every acting object (wanderers, strikers, knockers,
// path followers, platforms, bouncers, launchers and launched objects,
// spinners and the partner figure), with their shadows. A behaviour is one
// entry of the registry in enemies.cpp, selected by the object's movement
// type.
#pragma once

#include "engine/gen_object.h"

struct state_hash;

constexpr int ENEMIES_MAX = 120;
constexpr int ENEMY_PATH_MAX = 20;

struct enemy_waypoint {
    int object;
    float x, y, z;
};

struct enemy_slot {
    unsigned char active;
    int movement; // movement type at level load
    int state;
    int object;
    int shadow; // -1 none
    double home[3];
    double position[3];
    double target[2];
    float target_angle;
    float push_end_angle, push_angle, push_speed;
    float start_angle;
    float cooldown;
    float hover_phase;
    unsigned char alerted;
    int path_length;
    enemy_waypoint* path; // ENEMY_PATH_MAX entries, or null
    int path_index;
    float bounce_speed, bounce_start_speed, squash_length;
    float scale[3];
    unsigned char launch_phase;
    int pose; // last pose chosen (idle and attack poses)
};

// The table (null outside a level).
extern enemy_slot* enemies;

void enemies_init();
void enemy_step(int object_number, gen_object* object);
void enemies_free();
// Adds the enemy table (each active slot's fields and its behaviour's own
// state) to a game state hash.
void enemies_hash(state_hash& hs);

// Movement type of an object record: |skill 1| truncated.
int object_movement_type(const gen_object& o);
// Heading (sin h, -cos h) from (x1, z1) towards (x2, z2).
float heading_towards(double x1, double z1, double x2, double z2);
