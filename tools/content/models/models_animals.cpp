// The creatures: four-legged animals on one parametrised rig (wolf, boar,
// bear), the insects (bee, ant), the hedgehog, the striker plant and the
// knocker cactus. Every model faces -z.
#include "tools/content/models/models_parts.h"

#include "tools/content/core/palette.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

// sin² of πt: 0 at t=0 and t=1, peak 1 at t=0.5. Motions scaled by it start and end on the rest
// pose, which lets attacks loop back cleanly.
float bump(float t) {
    return std::sin(kPi * t) * std::sin(kPi * t);
}
// A sine with k cycles over t in [0, 1] and phase ph. An integer k gives equal values at t=0 and
// t=1, keeping closed animations seamless.
float cyc(float t, float k = 1, float ph = 0) {
    return std::sin(2 * kPi * k * t + ph);
}

// ---------------------------------------------------------------- quadrupeds

enum QB {
    // The enumerators must equal the indices that build_quad's bone() calls return in order. The
    // kit's own root is 0, the first bone() call returns 1 (Q_BODY), and so on up to Q_TAIL at 12,
    // making Q_N the 13 bones a Pose needs.
    Q_ROOT,
    Q_BODY,
    Q_HEAD,
    Q_JAW,
    Q_FL,
    Q_FLL,
    Q_FR,
    Q_FRL,
    Q_BL,
    Q_BLL,
    Q_BR,
    Q_BRL,
    Q_TAIL,
    Q_N
};

struct Quad {
    float len, height, width, belly; // body length, shoulder height, half width, body half height
    float head, snout, leg;          // head radius, snout length, leg radius
    // fur, fur_lo and fur_hi give the main ramp and its dark and light shades. light_ramp colours
    // the underside, snout and jaw with shades 6 to 13.
    int fur, fur_lo, fur_hi, light_ramp;
    enum Ears { POINTED, ROUND, FLOPPY } ears;
    // tusks also brings a wider fur-coloured snout, a pink nose with nostrils and a bristle ridge.
    // hump adds a shoulder ellipsoid and lifts the bristles in front.
    bool tusks, bushy_tail, hump;
    bool saddle; // darker fur over the back
};

void build_quad(ModelKit& k, const Quad& q) {
    // Six materials take skin columns 0 to 5, and the saddle adds column 6. Either way the skin is
    // 32 texels wide.
    int fur = k.material(q.fur, q.fur_lo, q.fur_hi);
    int light = k.material(q.light_ramp, 6, 13);
    int dark = k.material(R_GREY, 0, 3);
    int white = k.material(R_GREY, 12, 15);
    int mouth = k.material(R_RED, 2, 6);
    int pink = k.material(R_RED, 9, 15);
    float hz = q.len * 0.5f;
    // For the wolf (height 9, belly 4) the body centre sits at 10.4 and hz is 12.
    float by = q.height + q.belly * 0.35f;                         // body centre height
    // Each call's comment names the bone it creates; the parent argument is the enumerator of an
    // earlier bone.
    k.bone(Q_ROOT, {0, q.height, q.len * 0.33f});                  // body (pivot at the hips)
    k.bone(Q_BODY, {0, by + q.belly * 0.4f, -hz * 0.8f});          // head
    k.bone(Q_HEAD, {0, by + q.belly * 0.2f, -hz - q.head * 0.9f}); // jaw
    // Leg x is 0.62 of the half width and leg z is ±0.3 of the length, with knees at 0.48 of
    // shoulder height. For the wolf: lx ≈ 2.60, fz = -7.2, bz = 7.2, knee = 4.32.
    float lx = q.width * 0.62f, fz = -q.len * 0.3f, bz = q.len * 0.3f, knee = q.height * 0.48f;
    // Upper and lower leg bones, each lower one parented to its upper one, created in the enum's
    // FL, FR, BL, BR order.
    k.bone(Q_BODY, {-lx, q.height, fz});
    k.bone(Q_FL, {-lx, knee, fz});
    k.bone(Q_BODY, {lx, q.height, fz});
    k.bone(Q_FR, {lx, knee, fz});
    k.bone(Q_BODY, {-lx, q.height, bz});
    k.bone(Q_BL, {-lx, knee, bz});
    k.bone(Q_BODY, {lx, q.height, bz});
    k.bone(Q_BR, {lx, knee, bz});
    k.bone(Q_BODY, {0, by + q.belly * 0.5f, hz * 0.92f});

    k.ellipsoid(Q_BODY, fur, {0, by, 0}, {q.width, q.belly, hz}, 10, 7);
    if (q.saddle) {
        // A darker band of the same ramp, shades 0 to 5, laid over the top of the body.
        int back = k.material(q.fur, 0, 5);
        k.ellipsoid(Q_BODY, back, {0, by + q.belly * 0.35f, hz * 0.05f},
                    {q.width * 0.8f, q.belly * 0.7f, hz * 0.8f}, 10, 6);
    }
    if (q.hump)
        k.ellipsoid(Q_BODY, fur, {0, by + q.belly * 0.55f, -hz * 0.45f},
                    {q.width * 0.8f, q.belly * 0.6f, hz * 0.45f}, 8, 5);
    k.ellipsoid(Q_BODY, light, {0, by - q.belly * 0.45f, -hz * 0.1f},
                {q.width * 0.7f, q.belly * 0.55f, hz * 0.7f}, 8, 5);
    int legs[4][2] = {{Q_FL, Q_FLL}, {Q_FR, Q_FRL}, {Q_BL, Q_BLL}, {Q_BR, Q_BRL}};
    for (int i = 0; i < 4; i++) {
        // Even i is the left side (-x) and i < 2 is the front. The upper tube hangs from the upper
        // bone and the lower tube from the knee bone, so the knee pivot bends only the lower part
        // and the foot.
        float x = (i % 2 == 0) ? -lx : lx, z = i < 2 ? fz : bz;
        float top = q.height + q.belly * 0.3f;
        k.tube(legs[i][0], fur, {x, top, z}, {x, knee, z}, q.leg * 1.3f, q.leg, 6);
        k.tube(legs[i][1], fur, {x, knee, z}, {x, q.leg * 0.8f, z}, q.leg, q.leg * 0.85f, 6);
        k.ellipsoid(legs[i][1], dark, {x, q.leg * 0.6f, z - q.leg * 0.5f},
                    {q.leg * 1.1f, q.leg * 0.7f, q.leg * 1.5f}, 6, 4);
    }
    // head, snout, nose, eyes, ears
    float hy = by + q.belly * 0.55f, hzc = -hz - q.head * 0.55f;
    k.ellipsoid(Q_HEAD, fur, {0, hy, hzc}, {q.head * 0.95f, q.head * 0.9f, q.head}, 8, 6);
    // The snout runs from sz0 forward (towards -z) by q.snout to the nose at sz1.
    float sz0 = hzc - q.head * 0.6f, sz1 = sz0 - q.snout;
    k.tube(Q_HEAD, q.tusks ? fur : light, {0, hy - q.head * 0.15f, sz0},
           {0, hy - q.head * 0.2f, sz1}, q.head * 0.55f, q.head * (q.tusks ? 0.5f : 0.33f), 8);
    k.ellipsoid(
        Q_HEAD, q.tusks ? pink : dark, {0, hy - q.head * 0.18f, sz1},
        {q.head * (q.tusks ? 0.55f : 0.3f), q.head * (q.tusks ? 0.45f : 0.25f), q.head * 0.18f}, 8,
        4);
    if (q.tusks) {
        for (int s = -1; s <= 1; s += 2)
            k.ellipsoid(Q_HEAD, dark,
                        {s * q.head * 0.2f, hy - q.head * 0.15f, sz1 - q.head * 0.17f},
                        {q.head * 0.09f, q.head * 0.14f, q.head * 0.05f}, 4, 3);
        // a ridge of bristles along the back
        for (int i = 0; i < 9; i++) {
            // Nine bristles from z = -0.7hz in steps of 0.17hz; for the boar (hz = 11) that is
            // -7.7 to about 7.3. Their height follows the body's top curve, and their sizes are
            // fixed units, not scaled by q.
            float z = -hz * 0.7f + i * hz * 0.17f;
            float top = by + q.belly * (0.95f - 0.1f * std::fabs(z / hz)) +
                        (q.hump && z < 0 ? q.belly * 0.25f : 0.0f);
            k.tube(Q_BODY, dark, {0, top - 1.0f, z}, {0, top + 1.6f, z + 0.8f}, 1.0f, 0, 4);
        }
    }
    // The lower jaw and the mouth box hang on Q_JAW, so rotating that bone about its pivot opens
    // the mouth.
    k.tube(Q_JAW, light, {0, hy - q.head * 0.5f, sz0 + q.head * 0.3f},
           {0, hy - q.head * 0.55f, sz1 + q.snout * 0.2f}, q.head * 0.4f, q.head * 0.22f, 6);
    k.box(Q_JAW, mouth, {0, hy - q.head * 0.38f, (sz0 + sz1) * 0.5f},
          {q.head * 0.25f, q.head * 0.06f, q.snout * 0.35f});
    // s = -1 and s = +1 build the mirrored left and right eye, ear and tusk.
    for (int s = -1; s <= 1; s += 2) {
        k.ellipsoid(Q_HEAD, white, {s * q.head * 0.45f, hy + q.head * 0.3f, hzc - q.head * 0.72f},
                    {q.head * 0.22f, q.head * 0.22f, q.head * 0.12f}, 6, 4);
        k.ellipsoid(Q_HEAD, dark, {s * q.head * 0.47f, hy + q.head * 0.3f, hzc - q.head * 0.82f},
                    {q.head * 0.12f, q.head * 0.14f, q.head * 0.06f}, 6, 4);
        Vec3 eb{s * q.head * 0.55f, hy + q.head * 0.7f, hzc + q.head * 0.1f};
        if (q.ears == Quad::POINTED)
            k.tube(Q_HEAD, fur, eb + Vec3{0, 0, q.head * 0.15f},
                   eb + Vec3{s * q.head * 0.35f, q.head * 0.6f, q.head * 0.3f}, q.head * 0.32f, 0,
                   3);
        else if (q.ears == Quad::ROUND)
            k.ellipsoid(Q_HEAD, fur, eb, {q.head * 0.3f, q.head * 0.3f, q.head * 0.15f}, 6, 4);
        else
            k.ellipsoid(Q_HEAD, fur, eb + Vec3{s * q.head * 0.3f, -q.head * 0.1f, 0},
                        {q.head * 0.45f, q.head * 0.15f, q.head * 0.3f}, 6, 4, rot_z(s * 0.5f));
        if (q.tusks)
            k.tube(Q_JAW, white, {s * q.head * 0.35f, hy - q.head * 0.45f, sz1 + q.snout * 0.35f},
                   {s * q.head * 0.6f, hy + q.head * 0.25f, sz1 + q.head * 0.05f}, q.head * 0.16f,
                   0, 5);
    }
    // tb equals the Q_TAIL pivot, so the tail swings from its root.
    Vec3 tb{0, by + q.belly * 0.5f, hz * 0.92f};
    if (q.bushy_tail)
        k.ellipsoid(Q_TAIL, fur, tb + Vec3{0, -q.belly * 0.2f, q.len * 0.25f},
                    {q.width * 0.35f, q.width * 0.35f, q.len * 0.27f}, 6, 5, rot_x(0.5f));
    else
        k.tube(Q_TAIL, fur, tb, tb + Vec3{0, -q.belly * 0.3f, q.len * 0.12f}, q.leg * 0.6f,
               q.leg * 0.2f, 4);
}

Pose quad_walk(float t) {
    Pose p(Q_N);
    // Diagonal leg pairs swing together (FL with BR, FR with BL). The lower legs bend only in the
    // positive half of a quarter-shifted wave. Bob and head nod run at twice the stride frequency,
    // and all terms repeat at t=1.
    float s = cyc(t);
    p.rot[Q_FL].x = 0.5f * s;
    p.rot[Q_BR].x = 0.5f * s;
    p.rot[Q_FR].x = -0.5f * s;
    p.rot[Q_BL].x = -0.5f * s;
    p.rot[Q_FLL].x = 0.5f * std::max(0.0f, cyc(t, 1, kPi / 2));
    p.rot[Q_FRL].x = 0.5f * std::max(0.0f, cyc(t, 1, -kPi / 2));
    p.rot[Q_BLL].x = -0.5f * std::max(0.0f, cyc(t, 1, kPi / 2));
    p.rot[Q_BRL].x = -0.5f * std::max(0.0f, cyc(t, 1, -kPi / 2));
    p.offset.y = 0.5f * std::cos(4 * kPi * t);
    p.rot[Q_HEAD].x = 0.06f * std::cos(4 * kPi * t);
    p.rot[Q_TAIL].y = 0.45f * s;
    return p;
}

Pose quad_bite(float t) {
    Pose p(Q_N);
    float b = bump(t);
    // Lunges 3.5 units towards -z at mid-swing. The jaw curve is compressed by 1.6, so it opens
    // and closes within t ≤ 0.625 and stays shut after.
    p.offset.z = -3.5f * b;
    p.rot[Q_BODY].x = -0.08f * b;
    p.rot[Q_HEAD].x = -0.3f * b;
    p.rot[Q_JAW].x = -0.7f * bump(std::clamp(t * 1.6f, 0.0f, 1.0f));
    p.rot[Q_FL].x = 0.35f * b;
    p.rot[Q_FR].x = 0.35f * b;
    p.rot[Q_TAIL].x = -0.4f * b;
    return p;
}

Pose quad_pounce(float t) {
    Pose p(Q_N);
    float b = bump(t);
    // A leap 6 up and 6 forward at t = 0.5. The full-cycle body pitch tips the body one way in the
    // first half and the other way in the second.
    p.offset.y = 6.0f * b;
    p.offset.z = -6.0f * b;
    p.rot[Q_BODY].x = 0.25f * cyc(t);
    p.rot[Q_FL].x = 0.9f * b;
    p.rot[Q_FR].x = 0.9f * b;
    p.rot[Q_BL].x = -0.8f * b;
    p.rot[Q_BR].x = -0.8f * b;
    p.rot[Q_JAW].x = -0.5f * b;
    return p;
}

Pose quad_rear(float t) {
    Pose p(Q_N);
    float b = bump(t);
    // The body pitches up to 0.75 rad at mid-swing. The front legs paddle against each other twice
    // over the cycle, scaled by b so they are still at the ends.
    p.rot[Q_BODY].x = 0.75f * b;
    p.rot[Q_BL].x = -0.75f * b;
    p.rot[Q_BR].x = -0.75f * b;
    p.rot[Q_FL].x = 0.6f * b + 0.6f * b * cyc(t, 2);
    p.rot[Q_FR].x = 0.6f * b - 0.6f * b * cyc(t, 2);
    p.rot[Q_FLL].x = -0.6f * b;
    p.rot[Q_FRL].x = -0.6f * b;
    p.rot[Q_HEAD].x = 0.3f * b;
    p.rot[Q_JAW].x = -0.6f * b;
    return p;
}

Pose quad_butt(float t) {
    Pose p(Q_N);
    // wind covers the first half and hit the second. At t=0.25 the body is 2.5 back (+z); at
    // t=0.75 it is 5 forward.
    float wind = bump(std::clamp(t * 2, 0.0f, 1.0f)), hit = bump(std::clamp(t * 2 - 1, 0.0f, 1.0f));
    p.offset.z = 2.5f * wind - 5.0f * hit;
    p.rot[Q_HEAD].x = -0.5f * (wind + hit);
    p.rot[Q_BODY].x = 0.1f * hit;
    p.rot[Q_TAIL].y = 0.6f * cyc(t, 3);
    return p;
}

Pose quad_growl(float t) {
    Pose p(Q_N);
    float b = bump(t);
    // The head shakes three times, scaled by b so it is still at both ends, while the body sinks 1
    // unit.
    p.rot[Q_HEAD].y = 0.45f * b * cyc(t, 3);
    p.rot[Q_HEAD].x = -0.2f * b;
    p.rot[Q_JAW].x = -0.55f * b;
    p.offset.y = -1.0f * b;
    p.rot[Q_TAIL].x = 0.5f * b;
    return p;
}

MdlModel quad(const Quad& q, int attacks, uint32_t seed) {
    ModelKit k;
    build_quad(k, q);
    k.add_anim("walk", 9, quad_walk, true, true);
    // Both sets start with 9 grounded walk frames. A model built with attacks == 3 gets three
    // attacks, its "swipe" using the rearing motion; any other value gets five. Attack frames are
    // not grounded, so a pounce leaves the floor.
    if (attacks == 3) {
        k.add_anim("swipe", 9, quad_rear, true);
        k.add_anim("bite", 9, quad_bite, true);
        k.add_anim("pounce", 9, quad_pounce, true);
    } else {
        k.add_anim("bite", 9, quad_bite, true);
        k.add_anim("pounce", 9, quad_pounce, true);
        k.add_anim("rear", 9, quad_rear, true);
        k.add_anim("butt", 9, quad_butt, true);
        k.add_anim("growl", 9, quad_growl, true);
    }
    // The seed only varies the skin noise.
    return k.finish(seed);
}

// ---------------------------------------------------------------- insects

enum BB { B_ROOT, B_BODY, B_ABD, B_LW, B_RW, B_N };

MdlModel bee() {
    ModelKit k;
    int gold = k.material(R_GOLD, 5, 14);
    int black = k.material(R_GREY, 0, 4);
    int wing = k.material(R_SKY, 9, 15);
    int white = k.material(R_GREY, 11, 15);
    // Bone indices follow the BB order: body (pivot at the origin), abdomen pivoting at z = 2.5
    // behind the thorax, and the two wings pivoting at x = ∓2 above the body.
    k.bone(B_ROOT, {0, 0, 0});
    k.bone(B_BODY, {0, 0, 2.5f});
    k.bone(B_BODY, {-2, 2.2f, 0});
    k.bone(B_BODY, {2, 2.2f, 0});
    k.ellipsoid(B_BODY, gold, {0, 0, 0}, {3.0f, 3.0f, 3.2f}, 8, 6);         // thorax
    k.ellipsoid(B_BODY, black, {0, 0.4f, -4.0f}, {2.6f, 2.6f, 2.3f}, 8, 6); // head
    for (int s = -1; s <= 1; s += 2) {
        k.ellipsoid(B_BODY, white, {s * 1.9f, 1.2f, -5.3f}, {1.1f, 1.4f, 0.8f}, 6, 4);
        k.ellipsoid(B_BODY, black, {s * 2.0f, 1.2f, -5.9f}, {0.6f, 0.8f, 0.4f}, 6, 4);
        k.tube(B_BODY, black, {s * 1.0f, 2.5f, -5.0f}, {s * 2.2f, 5.5f, -7.0f}, 0.3f, 0.3f, 4);
        k.ellipsoid(B_BODY, black, {s * 2.2f, 5.5f, -7.0f}, {0.6f, 0.6f, 0.6f}, 4, 3);
        for (int i = 0; i < 3; i++) {
            float z = -1.5f + i * 1.5f;
            k.tube(B_BODY, black, {s * 2.0f, -1.5f, z}, {s * 3.5f, -4.5f, z + 0.8f}, 0.35f, 0.25f,
                   4, false);
        }
        // Each wing goes on its own side's bone so the two flap separately.
        int wb = s < 0 ? B_LW : B_RW;
        k.ellipsoid(wb, wing, {s * 6.0f, 2.6f, 1.0f}, {4.5f, 0.25f, 2.2f}, 8, 3, rot_y(s * 0.35f));
    }
    const float zs[4] = {3.2f, 5.0f, 6.8f, 8.4f};
    const float rs[4] = {3.0f, 3.3f, 3.0f, 2.2f};
    // Four bands alternate gold and black, each a little lower and further back.
    for (int i = 0; i < 4; i++)
        k.ellipsoid(B_ABD, i % 2 ? black : gold, {0, -0.6f - i * 0.25f, zs[i]},
                    {rs[i], rs[i] * 0.95f, 1.5f}, 8, 5);
    k.tube(B_ABD, black, {0, -1.6f, 9.5f}, {0, -2.2f, 12.0f}, 0.8f, 0, 4);
    auto fly = [](float t) {
        Pose p(B_N);
        // Two flaps per loop. With 5 frames t is 0, 0.25, 0.5, 0.75, 1 and f is 1, -1, 1, -1, 1,
        // so frames alternate between the wing extremes.
        float f = std::cos(2 * kPi * 2 * t);
        p.rot[B_LW].z = -0.7f * f;
        p.rot[B_RW].z = 0.7f * f;
        p.offset.y = 0.5f * std::sin(2 * kPi * t);
        p.rot[B_ABD].x = 0.08f * std::sin(2 * kPi * t);
        return p;
    };
    auto sting = [](float t) {
        Pose p(B_N);
        float f = std::cos(2 * kPi * 2 * t);
        p.rot[B_LW].z = -0.7f * f;
        p.rot[B_RW].z = 0.7f * f;
        // The abdomen curls forward up to 0.9 rad while the bee darts 2 units towards -z.
        p.rot[B_ABD].x = 0.9f * bump(t);
        p.offset.z = -2.0f * bump(t);
        return p;
    };
    k.add_anim("fly", 5, fly, true);
    k.add_anim("sting", 9, sting, true);
    return k.finish(2201);
}

enum AB { A_ROOT, A_BODY, A_HEAD, A_L0, A_L1, A_L2, A_L3, A_L4, A_L5, A_N };

MdlModel ant() {
    ModelKit k;
    int red = k.material(R_RED, 1, 9);
    int dark = k.material(R_GREY, 0, 4);
    int white = k.material(R_GREY, 11, 15);
    // Body bone 1, head bone 2, then six leg bones 3 to 8 with hips at x = ∓1.2 and z from lz.
    k.bone(A_ROOT, {0, 3.5f, 0});
    k.bone(A_BODY, {0, 4.0f, -3.0f});
    float lz[3] = {-1.8f, 0.0f, 1.8f};
    for (int i = 0; i < 6; i++)
        k.bone(A_BODY, {(i % 2 ? 1.0f : -1.0f) * 1.2f, 3.6f, lz[i / 2]});
    k.ellipsoid(A_BODY, red, {0, 3.8f, 0}, {1.7f, 1.5f, 3.0f}, 8, 5);     // thorax
    k.ellipsoid(A_BODY, red, {0, 4.4f, 6.0f}, {3.2f, 2.8f, 3.8f}, 8, 6);  // abdomen
    k.ellipsoid(A_HEAD, red, {0, 4.6f, -4.6f}, {2.4f, 2.1f, 2.2f}, 8, 6); // head
    for (int s = -1; s <= 1; s += 2) {
        k.ellipsoid(A_HEAD, dark, {s * 1.6f, 5.3f, -5.6f}, {0.7f, 0.8f, 0.6f}, 6, 4);
        k.ellipsoid(A_HEAD, white, {s * 1.7f, 5.6f, -5.9f}, {0.25f, 0.25f, 0.2f}, 4, 3);
        k.tube(A_HEAD, dark, {s * 0.8f, 6.2f, -5.5f}, {s * 2.0f, 9.0f, -6.5f}, 0.25f, 0.25f, 4,
               false);
        k.tube(A_HEAD, dark, {s * 2.0f, 9.0f, -6.5f}, {s * 2.6f, 8.5f, -9.0f}, 0.25f, 0.15f, 4,
               false);
        k.tube(A_HEAD, dark, {s * 0.9f, 3.6f, -6.4f}, {s * 0.2f, 3.3f, -8.2f}, 0.5f, 0.1f,
               4); // mandibles
    }
    for (int i = 0; i < 6; i++) {
        float s = i % 2 ? 1.0f : -1.0f, z = lz[i / 2];
        // Knees and feet fan out by (i/2 - 1): front legs reach towards -z, middle legs straight
        // out, back legs towards +z. Both segments of a leg hang on the same bone.
        Vec3 hip{s * 1.2f, 3.6f, z}, knee{s * 4.5f, 5.5f, z + (i / 2 - 1) * 1.8f},
            foot{s * 6.5f, 0.3f, z + (i / 2 - 1) * 3.2f};
        k.tube(A_L0 + i, dark, hip, knee, 0.45f, 0.4f, 4, false);
        k.tube(A_L0 + i, dark, knee, foot, 0.4f, 0.2f, 4, false);
    }
    auto walk = [](float t) {
        Pose p(A_N);
        for (int i = 0; i < 6; i++) {
            // tripod gait: legs 0, 3, 4 move together, 1, 2, 5 in the opposite phase
            float ph = (i == 0 || i == 3 || i == 4) ? 0.0f : kPi;
            float s = i % 2 ? 1.0f : -1.0f;
            // Each leg swings about y and lifts about z only during its positive cosine half, with
            // the lift mirrored per side.
            p.rot[A_L0 + i].y = 0.45f * std::sin(2 * kPi * t + ph);
            p.rot[A_L0 + i].z = s * 0.25f * std::max(0.0f, std::cos(2 * kPi * t + ph));
        }
        p.rot[A_HEAD].y = 0.1f * std::sin(2 * kPi * t);
        p.offset.y = 0.3f * std::cos(4 * kPi * t);
        return p;
    };
    k.add_anim("run", 9, walk, true, true);
    return k.finish(2251);
}

// ---------------------------------------------------------------- hedgehog

enum HH { G_ROOT, G_BODY, G_FL, G_FR, G_BL, G_BR, G_N };

MdlModel hedgehog() {
    ModelKit k;
    int spine = k.material(R_EARTH, 1, 10);
    int face = k.material(R_SAND, 5, 12);
    int dark = k.material(R_GREY, 0, 3);
    k.bone(G_ROOT, {0, 4, 0});
    k.bone(G_BODY, {-3, 2.5f, -3.5f});
    k.bone(G_BODY, {3, 2.5f, -3.5f});
    k.bone(G_BODY, {-3, 2.5f, 3.5f});
    k.bone(G_BODY, {3, 2.5f, 3.5f});
    // The spiny back is the largest shape. The face ellipsoid and the snout tube run out towards
    // -z.
    k.ellipsoid(G_BODY, spine, {0, 5.5f, 0.5f}, {6.0f, 4.8f, 7.5f}, 10, 6);
    k.ellipsoid(G_BODY, face, {0, 4.2f, -5.5f}, {3.6f, 3.2f, 3.4f}, 8, 5);
    k.tube(G_BODY, face, {0, 3.8f, -7.5f}, {0, 3.3f, -11.0f}, 2.0f, 0.6f, 6);
    k.ellipsoid(G_BODY, dark, {0, 3.3f, -11.0f}, {0.8f, 0.7f, 0.6f}, 6, 4);
    for (int s = -1; s <= 1; s += 2) {
        k.ellipsoid(G_BODY, dark, {s * 1.8f, 5.4f, -8.0f}, {0.6f, 0.7f, 0.5f}, 6, 4);
        k.ellipsoid(G_BODY, face, {s * 2.6f, 7.0f, -5.4f}, {0.9f, 0.9f, 0.4f}, 6, 3);
    }
    // spines: cones on the back, pointing outward and backward
    Rng r(2301);
    for (int i = 0; i < 34; i++) {
        // Each spine gets a random angle around the body (a) and along it (b). The +0.15 and +0.35
        // bias the direction up and back, and the base is scaled onto the back's ellipsoid.
        float a = r.range(-2.3f, 2.3f), b = r.range(-0.9f, 1.25f);
        Vec3 dir = normalize({std::sin(a) * std::cos(b) * 0.9f, std::cos(a) * std::cos(b) + 0.15f,
                              std::sin(b) + 0.35f});
        Vec3 base{dir.x * 5.0f, 5.5f + dir.y * 3.8f, 0.5f + dir.z * 6.0f};
        // Bases below y = 4 are dropped, so fewer than 34 spines can result.
        if (base.y < 4.0f) continue;
        k.tube(G_BODY, spine, base, base + dir * 4.5f, 0.8f, 0, 4);
    }
    int legs[4] = {G_FL, G_FR, G_BL, G_BR};
    for (int i = 0; i < 4; i++) {
        // Odd i is the right side and i < 2 the front. Each foot is offset 0.4 to 0.8 towards -z.
        float x = (i % 2) ? 3.0f : -3.0f, z = i < 2 ? -3.5f : 3.5f;
        k.tube(legs[i], face, {x, 2.5f, z}, {x, 0.4f, z - 0.4f}, 0.9f, 0.8f, 4);
        k.ellipsoid(legs[i], dark, {x, 0.4f, z - 0.8f}, {0.9f, 0.4f, 1.1f}, 4, 3);
    }
    auto walk = [](float t) {
        Pose p(G_N);
        float s = std::sin(2 * kPi * t);
        // A trot: diagonal pairs in phase, with a slight body roll about z.
        p.rot[G_FL].x = 0.6f * s;
        p.rot[G_BR].x = 0.6f * s;
        p.rot[G_FR].x = -0.6f * s;
        p.rot[G_BL].x = -0.6f * s;
        p.offset.y = 0.3f * std::cos(4 * kPi * t);
        p.rot[G_BODY].z = 0.04f * s;
        return p;
    };
    k.add_anim("walk", 9, walk, true, true);
    return k.finish(2302);
}

// ---------------------------------------------------------------- plant

enum PB { P_ROOT, P_STEM1, P_STEM2, P_HEAD, P_JAW, P_N };

MdlModel plant() {
    ModelKit k;
    int stem = k.material(R_FOLIAGE, 3, 11);
    int leaf = k.material(R_GRASS, 3, 12);
    int red = k.material(R_RED, 3, 12);
    int white = k.material(R_GREY, 12, 15);
    int inner = k.material(R_RED, 0, 4);
    int gold = k.material(R_GOLD, 8, 14);
    // Two stem bones stacked at 0 and 10, the head at 20, and the jaw hinged at 21.5 slightly
    // behind.
    k.bone(P_ROOT, {0, 0, 0});
    k.bone(P_STEM1, {0, 10, 0});
    k.bone(P_STEM2, {0, 20, 0});
    k.bone(P_HEAD, {0, 21.5f, 2.0f});
    k.tube(P_STEM1, stem, {0, 0, 0}, {0, 10, 0}, 1.8f, 1.5f, 6);
    k.tube(P_STEM2, stem, {0, 10, 0}, {0, 20, 0}, 1.5f, 1.3f, 6);
    for (int i = 0; i < 5; i++) {
        // Five rosette leaves 72° apart. rot_y(-a) turns each leaf's long x axis outward along d,
        // and rot_z tilts it.
        float a = 2 * kPi * i / 5 + 0.3f;
        Vec3 d{std::cos(a), 0, std::sin(a)};
        k.ellipsoid(P_ROOT, leaf, d * 6.0f + Vec3{0, 1.2f, 0}, {6.5f, 0.6f, 2.6f}, 8, 3,
                    rot_y(-a) * rot_z(0.35f));
    }
    k.ellipsoid(P_STEM2, leaf, {3.5f, 14, 0}, {3.5f, 0.5f, 1.6f}, 6, 3, rot_z(0.5f));
    k.ellipsoid(P_STEM2, leaf, {-3.5f, 12, 0}, {3.5f, 0.5f, 1.6f}, 6, 3, rot_z(-0.5f));
    // head: upper jaw (with spots) and lower jaw opening toward -z, teeth on both
    k.ellipsoid(P_HEAD, red, {0, 23.5f, -2.5f}, {5.5f, 3.2f, 6.5f}, 10, 6);
    k.ellipsoid(P_HEAD, inner, {0, 22.2f, -3.0f}, {4.8f, 1.2f, 5.6f}, 8, 4);
    for (int i = 0; i < 5; i++) {
        float a = -0.8f + i * 0.4f;
        // Upper teeth on an arc under the head point down; the jaw's teeth below point up.
        Vec3 b{std::sin(a) * 4.6f, 21.8f, -3.0f - std::cos(a) * 5.2f};
        k.tube(P_HEAD, white, b, b + Vec3{0, -1.8f, 0}, 0.6f, 0, 4);
    }
    for (int i = 0; i < 4; i++) {
        float a = -0.9f + i * 0.6f;
        k.ellipsoid(P_HEAD, gold, {std::sin(a) * 3.5f, 26.0f, -2.5f - std::cos(a) * 3.2f},
                    {0.9f, 0.5f, 0.9f}, 4, 3);
    }
    k.ellipsoid(P_JAW, red, {0, 20.2f, -2.5f}, {4.8f, 2.0f, 5.8f}, 10, 5);
    for (int i = 0; i < 4; i++) {
        float a = -0.6f + i * 0.4f;
        Vec3 b{std::sin(a) * 4.0f, 21.2f, -2.8f - std::cos(a) * 4.6f};
        k.tube(P_JAW, white, b, b + Vec3{0, 1.6f, 0}, 0.55f, 0, 4);
    }
    // Builds an idle pose function. amp scales the sway, dir splits it between the z and x
    // rotations (dir = 0 gives pure z), and open is the jaw opening reached at t = 0.5.
    auto idle = [](float amp, float dir, float open) {
        return [=](float t) {
            Pose p(P_N);
            float s = std::sin(2 * kPi * t);
            p.rot[P_STEM1].z = amp * 0.12f * s * std::cos(dir);
            p.rot[P_STEM1].x = amp * 0.12f * s * std::sin(dir);
            p.rot[P_STEM2].z = amp * 0.15f * s * std::cos(dir);
            p.rot[P_STEM2].x = amp * 0.15f * s * std::sin(dir);
            p.rot[P_HEAD].x = -0.1f * amp * std::cos(2 * kPi * t);
            p.rot[P_JAW].x = -open * (0.5f - 0.5f * std::cos(2 * kPi * t));
            return p;
        };
    };
    k.add_anim("sway", 9, idle(1.0f, 0.0f, 0.15f), true);
    k.add_anim("lean", 9, idle(1.5f, 1.2f, 0.05f), true);
    k.add_anim("yawn", 9, idle(0.6f, 0.5f, 0.6f), true);
    k.add_anim("bob", 9, idle(2.0f, 2.4f, 0.1f), true);
    k.add_anim(
        "chomp", 9,
        [](float t) {
            Pose p(P_N);
            // |sin(4πt)| peaks at t = 0.125, 0.375, 0.625 and 0.875: four bites per loop.
            p.rot[P_JAW].x = -0.45f * std::fabs(std::sin(2 * kPi * 2 * t));
            p.rot[P_HEAD].y = 0.3f * std::sin(2 * kPi * t);
            return p;
        },
        true);
    k.add_anim("look", 9, idle(0.8f, 4.0f, 0.2f), true);
    // strike: rear back, lunge forward with the jaws wide, snap shut at mid-phase
    k.add_anim(
        "strike", 11,
        [](float t) {
            Pose p(P_N);
            // With 11 frames t steps by 0.1. At t=0.2, back ≈ 0.87 and lunge = 0. At t=0.4, back =
            // 0 and lunge ≈ 0.87 with the jaw fully open. By t=0.6 open is 0, then the extra bump
            // adds up to 0.2 rad (at t=0.8).
            float back = t < 0.3f ? std::sin(kPi * 0.5f * t / 0.3f) : 0.0f;
            float lunge = t >= 0.2f && t <= 0.8f ? std::sin(kPi * (t - 0.2f) / 0.6f) : 0.0f;
            p.rot[P_STEM1].x = 0.25f * back - 0.35f * lunge;
            p.rot[P_STEM2].x = 0.35f * back - 0.55f * lunge;
            p.rot[P_HEAD].x = -0.2f * lunge;
            float open =
                t < 0.45f ? std::min(1.0f, t / 0.3f) : std::max(0.0f, 1.0f - (t - 0.45f) / 0.08f);
            p.rot[P_JAW].x = -0.8f * open - (t > 0.6f ? 0.2f * bump((t - 0.6f) / 0.4f) : 0.0f);
            return p;
        },
        false);
    return k.finish(2401);
}

// ---------------------------------------------------------------- cactus

enum CB { C_ROOT, C_TRUNK, C_LARM, C_RARM, C_N };

MdlModel cactus() {
    ModelKit k;
    int green = k.material(R_FOLIAGE, 2, 12);
    int spine = k.material(R_SAND, 10, 15);
    int pink = k.material(R_PURPLE, 8, 15);
    int dark = k.material(R_GREY, 0, 3);
    int gold = k.material(R_GOLD, 9, 15);
    // Trunk bone 1 pivots at the base. The arm bones pivot at x = ∓5 at heights 14 and 18.
    k.bone(C_ROOT, {0, 0, 0});
    k.bone(C_TRUNK, {-5.0f, 14, 0});
    k.bone(C_TRUNK, {5.0f, 18, 0});
    // The profile starts and ends on the axis, closing the bottom with a flat fan at y = -2 and
    // the top in a point at y = 32.
    k.lathe(C_TRUNK, green, {0, 0, 0},
            {{0, -2}, {5.5f, -2}, {5.8f, 8}, {5.5f, 22}, {4.5f, 28}, {2.5f, 31}, {0, 32}}, 10);
    // ribs: thin darker tubes give the trunk its grooves
    for (int i = 0; i < 5; i++) {
        float a = 2 * kPi * i / 5;
        Vec3 d{std::cos(a), 0, std::sin(a)};
        for (int j = 0; j < 3; j++) {
            // Five directions times three heights (y = 4, 12.5, 21) of short cones on the trunk's
            // widest radius.
            Vec3 b = d * 5.8f + Vec3{0, 4.0f + j * 8.5f, 0};
            k.tube(C_TRUNK, spine, b, b + d * 2.0f + Vec3{0, 0.6f, 0}, 0.35f, 0, 3);
        }
    }
    // arms: out, then up
    k.tube(C_LARM, green, {-4.5f, 14, 0}, {-11.0f, 14, 0}, 2.6f, 2.6f, 8);
    // Each upright starts 1.5 below the horizontal part so the elbow overlaps, and an ellipsoid
    // closes its top.
    k.tube(C_LARM, green, {-11.0f, 12.5f, 0}, {-11.0f, 22, 0}, 2.8f, 2.2f, 8);
    k.ellipsoid(C_LARM, green, {-11.0f, 22, 0}, {2.2f, 1.8f, 2.2f}, 6, 4);
    k.tube(C_RARM, green, {4.5f, 18, 0}, {10.0f, 18, 0}, 2.4f, 2.4f, 8);
    k.tube(C_RARM, green, {10.0f, 16.5f, 0}, {10.0f, 25, 0}, 2.6f, 2.0f, 8);
    k.ellipsoid(C_RARM, green, {10.0f, 25, 0}, {2.0f, 1.6f, 2.0f}, 6, 4);
    for (int j = 0; j < 3; j++) {
        k.tube(C_LARM, spine, {-11.0f, 15.0f + j * 3, -2.6f}, {-11.0f, 15.5f + j * 3, -4.6f}, 0.35f,
               0, 3);
        k.tube(C_RARM, spine, {10.0f, 19.0f + j * 3, -2.4f}, {10.0f, 19.5f + j * 3, -4.4f}, 0.35f,
               0, 3);
    }
    // face and flower
    for (int s = -1; s <= 1; s += 2)
        k.ellipsoid(C_TRUNK, dark, {s * 1.8f, 24.5f, -4.8f}, {0.8f, 1.2f, 0.5f}, 6, 4);
    k.box(C_TRUNK, dark, {0, 21.5f, -5.2f}, {1.6f, 0.35f, 0.4f});
    for (int i = 0; i < 5; i++) {
        float a = 2 * kPi * i / 5;
        k.ellipsoid(C_TRUNK, pink, {std::cos(a) * 2.2f, 32.3f, std::sin(a) * 2.2f},
                    {2.2f, 0.7f, 1.4f}, 6, 3, rot_y(-a));
    }
    k.ellipsoid(C_TRUNK, gold, {0, 33.0f, 0}, {1.2f, 0.8f, 1.2f}, 6, 3);
    k.add_anim(
        "idle", 9,
        [](float t) {
            Pose p(C_N);
            p.rot[C_TRUNK].z = 0.04f * std::sin(2 * kPi * t);
            p.rot[C_LARM].z = 0.08f * std::sin(2 * kPi * t);
            p.rot[C_RARM].z = -0.08f * std::sin(2 * kPi * t);
            return p;
        },
        true);
    k.add_anim(
        "wave", 9,
        [](float t) {
            Pose p(C_N);
            p.rot[C_LARM].z = -0.5f * std::sin(2 * kPi * 2 * t);
            p.rot[C_RARM].z = 0.5f * std::sin(2 * kPi * 2 * t + kPi);
            return p;
        },
        true);
    k.add_anim(
        "hop", 9,
        [](float t) {
            Pose p(C_N);
            // At b = 0 (t = 0, 0.5, 1) the trunk squashes to 1.12 wide and 0.85 tall; at b = 1 it
            // is 1.05 tall. The scale acts about the trunk's base pivot, so the base stays on the
            // ground.
            float b = std::fabs(std::sin(2 * kPi * t));
            p.scale[C_TRUNK] = {1 + 0.12f * (1 - b), 1 - 0.15f * (1 - b) + 0.05f * b,
                                1 + 0.12f * (1 - b)};
            p.offset.y = 0;
            p.rot[C_LARM].z = 0.3f * b;
            p.rot[C_RARM].z = -0.3f * b;
            return p;
        },
        true);
    k.add_anim(
        "twist", 9,
        [](float t) {
            Pose p(C_N);
            p.rot[C_TRUNK].y = 0.5f * std::sin(2 * kPi * t);
            p.rot[C_TRUNK].x = 0.08f * std::sin(4 * kPi * t);
            return p;
        },
        true);
    return k.finish(2411);
}

} // namespace

MdlModel model_wolf() {
    // Fields in declaration order: len, height, width, belly, head, snout, leg, fur ramp, fur_lo,
    // fur_hi, light_ramp, ears, tusks, bushy_tail, hump, saddle.
    Quad q{24, 9, 4.2f,   4.0f,          4.2f,  4.4f, 1.1f,  R_GREY,
           2,  9, R_SNOW, Quad::POINTED, false, true, false, true};
    return quad(q, 5, 2001);
}
MdlModel model_boar() {
    Quad q{22, 6.5f, 5.0f,    5.2f,         4.0f, 3.0f,  1.3f, R_EARTH,
           1,  8,    R_EARTH, Quad::FLOPPY, true, false, true, false};
    return quad(q, 5, 2011);
}
MdlModel model_bear() {
    Quad q{30, 11, 7.0f,   7.0f,        5.2f,  3.2f,  2.3f, R_WOOD,
           1,  9,  R_WOOD, Quad::ROUND, false, false, true, false};
    // Three attacks: swipe, bite and pounce.
    return quad(q, 3, 2501);
}
MdlModel model_bee() {
    return bee();
}
MdlModel model_ant() {
    return ant();
}
MdlModel model_hedgehog() {
    return hedgehog();
}
MdlModel model_plant() {
    return plant();
}
MdlModel model_cactus() {
    return cactus();
}

} // namespace content
