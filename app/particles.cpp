// Particles: owns the particle table and the objects of its live slots.
#include "app/particles.h"

#include "app/demo.h"
#include "engine/gen_mem.h"
#include "engine/gen_object.h"

#include <cmath>

// Keeps a fixed table of particle slots, each pairing a motion record with one engine object.
// particles_init clears the table and marks it prepared. Until then, emit, ring and step report
// through gen_error and do nothing; particles_reset clears the table and unprepares it again.
// particle_emit copies a record into the first inactive slot and creates its object, and
// particle_ring emits eight such records on a circle. particles_step, once per game step, counts
// down each delay, then moves, spins, grows and fades the object, freeing the slot when alpha
// leaves 0..2.
particle particles[PARTICLES_MAX];

namespace {
int g_prepared = 0;

bool prepared() {
    if (!g_prepared) gen_error("particles system not inited");
    return g_prepared != 0;
}
} // namespace

void particles_init() {
    for (particle& p : particles) p = particle{};
    g_prepared = 1;
}

void particles_reset() {
    for (particle& p : particles) p = particle{};
    g_prepared = 0;
}

void particle_emit(int type, const particle* record) {
    if (!prepared() || record == nullptr) return;
    for (particle& p : particles) {
        if (p.active) continue;
        // The object starts far out of view and is first placed by particles_step once the delay
        // has run out. If creation fails, the record is dropped and no other slot is tried.
        const int object = gen_obj_create(type, -9999.0f, -9999.0f, -9999.0f);
        if (object < 0) return;
        p = *record;
        p.active = 1;
        p.object = object;
        return;
    }
}

void particle_ring(int type, float x, float y, float z, float radius, float fade, float speed, float delay) {
    if (!prepared()) return;
    // Eight particles at 45-degree steps (6.28 / 8), each moving straight out from the centre.
    for (int i = 0; i < 8; i++) {
        // Kept from compile-time evaluation: the run-time sin and cos in every build.
        volatile float angle = float(i) * 6.28f * 0.125f;
        const float a = angle;
        particle p{};
        p.x = x + radius * std::sin(a);
        p.y = y;
        p.z = z - radius * std::cos(a);
        p.vx = speed * std::sin(a);
        // The celebration kind rises a little, by the game's recorded random numbers.
        p.vy = type == 18 ? float(game_random() % 60) * 0.01f : 0.0f;
        p.vz = -speed * std::cos(a);
        p.fade = fade;
        p.delay = delay;
        particle_emit(type, &p);
    }
}

void particles_step() {
    if (!prepared()) return;
    for (particle& p : particles) {
        if (!p.active) continue;
        // A delay of 0 still holds the particle for one step, since 0 counts as waiting.
        if (p.delay >= 0) {
            p.delay -= 0.01f;
            continue;
        }
        gen_object o;
        if (!gen_obj_get(p.object, &o) || !o.in_use) {
            p.active = 0;
            continue;
        }
        o.angle_z += p.spin;
        o.scale_x += p.growth;
        o.scale_y += p.growth;
        o.scale_z += p.growth;
        p.x += p.vx;
        p.y += p.vy;
        p.z += p.vz;
        o.x = p.x;
        o.y = p.y;
        o.z = p.z;
        o.alpha -= p.fade;
        gen_obj_set(p.object, &o);
        // A negative fade, as the sparkle rings use, raises alpha instead, so the upper bound of 2
        // is what ends those particles.
        if (o.alpha <= 0 || o.alpha >= 2.0f) {
            p.active = 0;
            gen_obj_destroy(p.object);
        }
    }
}

int particles_active() {
    int n = 0;
    for (const particle& p : particles) n += p.active;
    return n;
}
