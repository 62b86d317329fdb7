// Particles: short-lived effects made of ordinary engine objects (landing
// dust, pick-up sparkles, the celebration) that move, spin, grow and fade
// once per game step.
#pragma once

constexpr int PARTICLES_MAX = 30;

struct particle {
    unsigned char active;
    int object;
    float x, y, z;
    float delay; // >= 0 waiting, below 0 moving
    float spin;
    float growth;
    float vx, vy, vz;
    float fade;
};

extern particle particles[PARTICLES_MAX];

void particles_init();
// Forgets every slot (their objects go with the level); the table is then
// unprepared until the next particles_init.
void particles_reset();
// Takes the first free slot (dropped when none) and creates its object.
void particle_emit(int type, const particle* record);
void particle_ring(int type, float x, float y, float z, float radius, float fade, float speed, float delay);
void particles_step();
int particles_active();
