// The two player characters: a boy and a girl on one humanoid rig, with the
// animations in the order the game numbers them: walk, jump, two idle poses,
// stand, two death poses, celebrate and wave.
#include "tools/content/models/models_parts.h"

#include "tools/content/core/palette.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

// Poses index rot and scale by these values, and build_body adds the bones after H_ROOT in this
// same order, so a reordered entry would move a different bone; H_N is the count that sizes each
// Pose.
enum HB {
    H_ROOT,
    H_PELVIS,
    H_CHEST,
    H_HEAD,
    H_LUA,
    H_LFA,
    H_RUA,
    H_RFA,
    H_LTH,
    H_LSH,
    H_RTH,
    H_RSH,
    H_N
};

// Rises from 0 at t=0 to 1 at t=0.5 and falls back to 0 at t=1 with zero slope at both ends, so an
// animation built on it starts and ends at rest; t=0.25 gives 0.5.
float bump(float t) {
    return std::sin(kPi * t) * std::sin(kPi * t);
}
// k full sine cycles as t goes from 0 to 1, shifted by ph radians; with a whole-number k the value
// at t=1 equals the value at t=0, so looped animations close without a jump.
float cyc(float t, float k = 1, float ph = 0) {
    return std::sin(2 * kPi * k * t + ph);
}

struct Look {
    bool girl;
    int shirt, pants, hair, shoe;
};

void build_body(ModelKit& k, const Look& l) {
    int skin = k.material(R_SKIN, 4, 13);
    int shirt = k.material(l.shirt, 3, 12);
    int pants = k.material(l.pants, 2, 11);
    int hair = k.material(l.hair, 2, 12);
    int shoe = k.material(l.shoe, 1, 9);
    int white = k.material(R_GREY, 12, 15);
    int dark = k.material(R_GREY, 0, 3);
    int mouth = k.material(R_RED, 3, 6);

    // Each pivot is the joint where a bone meets its parent: hips at height 27, shoulders 40 and
    // elbows 31 at x ±10, knees 14, neck 43; shapes given to a bone turn about its pivot.
    k.bone(H_ROOT, {0, 27, 0});       // pelvis
    k.bone(H_PELVIS, {0, 28, 0});     // chest
    k.bone(H_CHEST, {0, 43, 0});      // head
    k.bone(H_CHEST, {-10, 40, 0});    // left upper arm
    k.bone(H_LUA, {-10, 31, 0});      // left forearm
    k.bone(H_CHEST, {10, 40, 0});     // right upper arm
    k.bone(H_RUA, {10, 31, 0});       // right forearm
    k.bone(H_PELVIS, {-4.5f, 27, 0}); // left thigh
    k.bone(H_LTH, {-4.5f, 14, 0});    // left shin
    k.bone(H_PELVIS, {4.5f, 27, 0});  // right thigh
    k.bone(H_RTH, {4.5f, 14, 0});     // right shin

    // s is -1 for the left side and +1 for the right, so every limb is drawn mirrored in x.
    for (int s = -1; s <= 1; s += 2) {
        float x = 4.5f * s;
        int th = s < 0 ? H_LTH : H_RTH, sh = s < 0 ? H_LSH : H_RSH;
        if (l.girl) {
            k.tube(th, skin, {x, 26, 0}, {x, 14, 0}, 2.6f, 2.2f, 6);
            k.tube(sh, skin, {x, 14, 0}, {x, 4, 0}, 2.2f, 1.8f, 6);
            // The sock's radius stays just above the shin's at the same height, so it shows over
            // the leg.
            k.tube(sh, white, {x, 7, 0}, {x, 3.5f, 0}, 2.2f, 2.1f, 6, false); // socks
        } else {
            k.tube(th, pants, {x, 27, 0}, {x, 19, 0}, 3.4f, 3.2f, 6);
            k.tube(th, skin, {x, 19, 0}, {x, 14, 0}, 2.4f, 2.2f, 6);
            k.tube(sh, skin, {x, 14, 0}, {x, 4, 0}, 2.2f, 1.8f, 6);
        }
        // Shoes sit forward at negative z, the same side as the eyes and nose, so the figure faces
        // -z.
        k.ellipsoid(sh, shoe, {x, 2.2f, -1.5f}, {2.8f, 2.2f, 4.6f}, 8, 5);
        int ua = s < 0 ? H_LUA : H_RUA, fa = s < 0 ? H_LFA : H_RFA;
        float ax = 10.0f * s;
        // The upper arm at x ±10 with its sleeve of 2.9 gives FIGURE_REACH of 12.9; widening the
        // shoulders or sleeves means changing that constant too.
        k.tube(ua, shirt, {ax, 41, 0}, {ax, 35, 0}, 2.9f, 2.7f, 6);
        k.tube(ua, skin, {ax, 35, 0}, {ax, 31, 0}, 2.0f, 1.9f, 6);
        k.tube(fa, skin, {ax, 31, 0}, {ax, 23, 0}, 1.9f, 1.6f, 6);
        k.ellipsoid(fa, skin, {ax, 21, -0.3f}, {1.9f, 2.6f, 1.9f}, 6, 4);
        // eyes, ears
        k.ellipsoid(H_HEAD, white, {3.0f * s, 52, -6.4f}, {1.9f, 2.3f, 1.0f}, 6, 4);
        // The pupil sits further toward -z than the eye white so that it shows in front of it.
        k.ellipsoid(H_HEAD, dark, {3.0f * s, 51.7f, -7.2f}, {1.0f, 1.4f, 0.6f}, 6, 4);
        k.ellipsoid(H_HEAD, skin, {8.0f * s, 51, 0.5f}, {1.3f, 2.2f, 1.6f}, 6, 4);
    }
    k.ellipsoid(H_PELVIS, pants, {0, 27, 0}, {7.2f, 4.2f, 4.8f}, 8, 5);
    k.ellipsoid(H_CHEST, shirt, {0, 34.5f, 0}, {8.0f, 8.6f, 5.2f}, 10, 6);
    if (l.girl) {
        // dress: flared skirt below the waist, collar
        k.tube(H_PELVIS, shirt, {0, 30, 0}, {0, 17, 0}, 6.5f, 11.0f, 10);
    }
    // Neck joining chest and head.
    k.tube(H_CHEST, skin, {0, 41, 0}, {0, 45, 0}, 2.4f, 2.4f, 6, false);
    k.ellipsoid(H_HEAD, skin, {0, 51, 0}, {8.0f, 8.4f, 7.6f}, 10, 8);
    k.ellipsoid(H_HEAD, skin, {0, 49.5f, -7.6f}, {1.1f, 1.3f, 1.2f}, 6, 4); // nose
    k.box(H_HEAD, mouth, {0, 46.6f, -6.6f}, {1.8f, 0.45f, 0.6f});
    if (l.girl) {
        k.ellipsoid(H_HEAD, hair, {0, 53.6f, 1.2f}, {8.8f, 7.6f, 8.4f}, 10, 7);
        k.ellipsoid(H_HEAD, hair, {0, 57.2f, -4.0f}, {7.0f, 2.6f, 4.0f}, 8, 4); // fringe
        for (int s = -1; s <= 1; s += 2) {
            k.ellipsoid(H_HEAD, shirt, {9.0f * s, 53.5f, 3.0f}, {1.6f, 1.6f, 1.6f}, 6,
                        4); // ribbons
            k.ellipsoid(H_HEAD, hair, {11.0f * s, 47.5f, 3.5f}, {2.6f, 6.5f, 2.6f}, 6, 5);
        }
    } else {
        k.ellipsoid(H_HEAD, hair, {0, 53.8f, 1.4f}, {8.6f, 6.8f, 8.2f}, 10, 7);
        // cap with a visor pointing forward
        k.ellipsoid(H_HEAD, pants, {0, 56.5f, 0.6f}, {8.7f, 4.6f, 8.5f}, 10, 5);
        // The visor box lies at z -9.5, out past the face at -z.
        k.box(H_HEAD, pants, {0, 56.0f, -9.5f}, {6.0f, 0.6f, 3.6f});
    }
}

using PoseFn = Pose (*)(float);

// Rest pose every animation starts from: arms 0.12 out to the sides, forearms bent 0.25; later
// poses add to these values so that they keep the arms clear of the body.
Pose base() {
    Pose p(H_N);
    p.rot[H_LUA].z = -0.12f;
    p.rot[H_RUA].z = 0.12f;
    p.rot[H_LFA].x = 0.25f;
    p.rot[H_RFA].x = 0.25f;
    return p;
}

// One cycle of t is one full stride. Thighs swing in opposite phase and each arm swings against
// the thigh on its own side. Each shin bends only on the positive half of a sine shifted a quarter
// cycle, so a knee bends during only part of its thigh's swing.
Pose walk(float t) {
    Pose p = base();
    float s = cyc(t);
    p.rot[H_LTH].x = 0.6f * s;
    p.rot[H_RTH].x = -0.6f * s;
    p.rot[H_LSH].x = -0.9f * std::max(0.0f, cyc(t, 1, kPi / 2));
    p.rot[H_RSH].x = -0.9f * std::max(0.0f, cyc(t, 1, -kPi / 2));
    p.rot[H_LUA].x = -0.55f * s;
    p.rot[H_RUA].x = 0.55f * s;
    p.rot[H_LFA].x = 0.5f;
    p.rot[H_RFA].x = 0.5f;
    p.rot[H_CHEST].y = 0.12f * s;
    p.rot[H_CHEST].x = -0.08f;
    // |cos 2πt| peaks twice per cycle, one bob per step, between -0.4 and 0.5: t=0 gives 0.5,
    // t=0.25 gives -0.4.
    p.offset.y = 0.9f * std::fabs(std::cos(2 * kPi * t)) - 0.4f;
    return p;
}

// Jump: crouch, push off, tuck at the top (phase 0.5), reach down, land.
Pose jump(float t) {
    Pose p = base();
    // crouch climbs from 0 to 1 over t 0..0.15 and drops back by 0.3; tuck peaks at t=0.525; land
    // peaks at 0.925. At t=0.1, crouch is 0.667 and the body drops 5.5*0.667 = 3.7.
    float crouch = t < 0.15f ? t / 0.15f : (t < 0.3f ? 1 - (t - 0.15f) / 0.15f : 0);
    float tuck = bump(std::clamp((t - 0.25f) / 0.55f, 0.0f, 1.0f));
    float land = t > 0.85f ? bump((t - 0.85f) / 0.15f) : 0;
    float bend = crouch + land;
    // The left leg tucks more than the right so that the legs don't mirror each other in the air.
    p.rot[H_LTH].x = 0.9f * bend + 1.1f * tuck;
    p.rot[H_RTH].x = 0.9f * bend + 0.6f * tuck;
    p.rot[H_LSH].x = -1.6f * bend - 1.6f * tuck;
    p.rot[H_RSH].x = -1.6f * bend - 1.0f * tuck;
    p.rot[H_PELVIS].x = 0;
    p.rot[H_CHEST].x = -0.35f * bend - 0.15f * tuck;
    p.offset.y = -5.5f * bend + 3.0f * tuck;
    p.rot[H_LUA].z = -0.3f - 2.2f * tuck;
    p.rot[H_RUA].z = 0.3f + 2.2f * tuck;
    p.rot[H_LUA].x = -0.5f * bend;
    p.rot[H_RUA].x = -0.5f * bend;
    return p;
}

Pose idle_look(float t) {
    Pose p = base();
    p.rot[H_HEAD].y = 0.7f * cyc(t);
    p.rot[H_HEAD].x = 0.1f * cyc(t, 2);
    p.rot[H_CHEST].y = 0.2f * cyc(t);
    p.rot[H_LUA].z = -0.12f - 0.15f * bump(t);
    p.rot[H_RUA].z = 0.12f + 0.15f * bump(t);
    return p;
}

// Hands on the hips, elbows out, the head tilting from side to side: the
// arms go there and back from the rest pose at the ends, so that the pose
// never shows them held out straight.
Pose idle_hips(float t) {
    Pose p = base();
    // b reaches 1 once bump(t) passes 0.4, near t=0.22, and holds until about 0.78, so the hands
    // stay on the hips through the middle and reach rest only at the loop ends.
    const float b = std::min(1.0f, bump(t) * 2.5f);
    p.rot[H_LUA].z = -0.12f - 0.78f * b;
    p.rot[H_RUA].z = 0.12f + 0.78f * b;
    p.rot[H_LFA].z = 1.9f * b;
    p.rot[H_RFA].z = -1.9f * b;
    p.rot[H_LFA].x = 0.25f * (1 - b);
    p.rot[H_RFA].x = 0.25f * (1 - b);
    p.rot[H_HEAD].z = 0.18f * b * cyc(t, 2);
    p.rot[H_CHEST].z = -0.04f * b * cyc(t, 2);
    return p;
}

Pose stand(float t) {
    Pose p = base();
    float b = cyc(t);
    // Breathing: the chest swells by up to 2 to 3 percent per axis once per cycle.
    p.scale[H_CHEST] = {1 + 0.02f * b, 1 + 0.025f * b, 1 + 0.03f * b};
    p.rot[H_HEAD].x = 0.04f * b;
    p.rot[H_LUA].z = -0.12f - 0.04f * b;
    p.rot[H_RUA].z = 0.12f + 0.04f * b;
    return p;
}

// First death pose: hit, stagger back and fall flat on the back.
Pose die_fall(float t) {
    Pose p = base();
    // The fall waits until t=0.2, then eases in by squaring: t=0.6 gives 0.5 squared, 0.25.
    float fall = std::clamp((t - 0.2f) / 0.8f, 0.0f, 1.0f);
    fall = fall * fall;
    float stagger = bump(std::min(t / 0.4f, 1.0f));
    p.rot[H_ROOT].x = 1.5f * fall;
    p.offset.y = 4.5f * fall;
    p.offset.z = 6.0f * fall;
    p.rot[H_HEAD].x = 0.4f * stagger - 0.2f * fall;
    p.rot[H_CHEST].x = 0.3f * stagger;
    // Taking the larger of the two keeps the arms up once stagger fades and fall takes over.
    p.rot[H_LUA].z = -0.12f - 1.6f * std::max(stagger, fall);
    p.rot[H_RUA].z = 0.12f + 1.6f * std::max(stagger, fall);
    p.rot[H_LTH].x = 0.4f * stagger;
    p.rot[H_LSH].x = -0.6f * stagger;
    return p;
}

// Second death pose: lying still, a last twitch of the arms and the head sinks.
Pose die_lie(float t) {
    // Every added term is zero at t=0, so this pose begins on die_fall's last frame and the two
    // play on without a jump.
    Pose p = die_fall(1.0f);
    float b = bump(std::min(t * 1.5f, 1.0f));
    p.rot[H_LUA].z -= 0.3f * b;
    p.rot[H_RUA].z += 0.3f * b;
    p.rot[H_HEAD].y = 0.5f * std::min(t * 2, 1.0f);
    p.rot[H_LTH].x = 0.25f * t;
    p.rot[H_LSH].x = -0.5f * t;
    return p;
}

Pose celebrate(float t) {
    Pose p = base();
    // Two hops per cycle, up to 7 units high.
    float hop = std::fabs(std::sin(2 * kPi * t));
    p.offset.y = 7.0f * hop;
    p.rot[H_LUA].z = -2.5f - 0.3f * cyc(t, 2);
    p.rot[H_RUA].z = 2.5f + 0.3f * cyc(t, 2);
    p.rot[H_LTH].x = 0.5f * hop;
    p.rot[H_LSH].x = -1.0f * hop;
    p.rot[H_RTH].x = 0.2f * hop;
    p.rot[H_RSH].x = -0.6f * hop;
    p.rot[H_HEAD].x = 0.25f;
    // 2π at t=1 is the same rotation as 0 at t=0, so the loop closes.
    p.rot[H_ROOT].y = 2 * kPi * t; // a full turn
    return p;
}

Pose wave(float t) {
    Pose p = base();
    // up reaches 1 where bump(t) passes 1/3, about t 0.2 to 0.8; the forearm waves three times per
    // cycle.
    float up = std::min(1.0f, bump(t) * 3.0f);
    p.rot[H_RUA].z = 0.12f + 2.5f * up;
    p.rot[H_RFA].z = 0.6f * up * cyc(t, 3);
    p.rot[H_RFA].x = 0.1f;
    p.rot[H_HEAD].z = -0.12f * up;
    p.rot[H_CHEST].z = -0.05f * up;
    return p;
}

MdlModel humanoid(const Look& l, uint32_t seed) {
    ModelKit k;
    build_body(k, l);
    // The order of these calls gives each animation its number, so inserting or moving one shifts
    // every later one.
    k.add_anim("walk", 9, walk, true, true);
    k.add_anim("jump", 9, jump, false);
    k.add_anim("look", 9, idle_look, true, true);
    k.add_anim("hips", 9, idle_hips, true);
    k.add_anim("stand", 5, stand, true, true);
    k.add_anim("fall", 9, die_fall, false);
    k.add_anim("lie", 5, die_lie, false);
    k.add_anim("cheer", 9, celebrate, true);
    k.add_anim("wave", 9, wave, true, true);
    MdlModel m = k.finish(seed);
    // Height 52 is the height of the eye ellipsoids.
    m.eye = {0, 52, 0};
    return m;
}

} // namespace

MdlModel model_boy() {
    // The pants colour also draws the boy's cap and visor.
    return humanoid({false, R_RED, R_BLUE, R_WOOD, R_WOOD}, 1001);
}
MdlModel model_girl() {
    // The shirt colour also draws the girl's dress and ribbons.
    return humanoid({true, R_PURPLE, R_PURPLE, R_GOLD, R_RED}, 1002);
}

} // namespace content
