// The player: walking, turning and jumping over the height field, collisions
// with the map's objects, pick-ups, keys, hurt and death, the celebration of
// a won mission, and the third-person camera that follows behind.
#pragma once

// Player state, prepared by player_init at level load.
struct player_state {
    double player_pos[3];
    double player_prev_pos[2]; // x, z at the end of the previous step
    float heading;
    float facing;
    float model_angle;
    float turn_speed;
    float moving;
    int last_turn; // 0 after right, 1 after left
    float vspeed;
    float jump_speed;
    float gravity_step;
    int in_air, jump_latch, jump_pose;
    float player_height, player_radius;
    float ground_offset;
    float platform_top;
    int platform_object;
    float camera_height;
    int player_energy;
    int keys_left;
    float hurt_timer;
    float energy_hud_timer;
    float key_message_timer;
    float death_timer, death_pose, camera_rise;
    int frozen;
    int dying;
    float dying_delay;
    int dead;
    int level_done;
    float level_done_delay;
    int final_message;
    int invulnerable;
    float option_key_delay;
    float idle_time, idle_turn_rate;
    int idle_pose;
    float celebration_angle;
    int level_steps; // steps run in this level: the win time when the mission is won
};

extern player_state player;

// Skill 0 of the player's own object: the collision pass skips it.
constexpr float PLAYER_OBJECT_MARK = -9876.0f;

void player_init();
void player_step();
void player_hurt(int n);
void level_won();
// Moves every object whose type is in low..high out of the world.
void hide_object_types(int low, int high);
// 1 while the death sequence runs (from the fatal hit to the end of dying).
int player_in_death_sequence();

// Terrain slope at (x, z) along heading b, from the heights `distance` behind
// and ahead: sign x atan(|h2 - h1| / (2 distance)). Queries stay on the map.
float terrain_slope(double x, double z, float b, float distance);
