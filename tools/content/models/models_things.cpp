// Items, platforms, barriers, projectiles and scenery.
#include "tools/content/models/models_parts.h"

#include "tools/content/core/palette.h"

#include <cmath>

namespace content {

namespace {

// Pick-ups bob up and down: one looping animation "float" of 9 frames.
void add_float_anim(ModelKit& k, float height) {
    k.add_anim(
        "float", 9,
        [height](float t) {
            Pose p(1);
            p.offset.y = height * std::sin(2 * kPi * t);
            return p;
        },
        true);
}

MdlModel still(ModelKit& k, uint32_t seed) {
    k.add_frame("base", k.rest());
    return k.finish(seed);
}

// Heart made of two lobes and a point, centred on (0, cy, 0).
void heart(ModelKit& k, int bone, int mat, float cy, float s, float depth) {
    k.ellipsoid(bone, mat, {-1.6f * s, cy + 1.0f * s, 0}, {2.2f * s, 2.2f * s, depth}, 8, 6);
    k.ellipsoid(bone, mat, {1.6f * s, cy + 1.0f * s, 0}, {2.2f * s, 2.2f * s, depth}, 8, 6);
    k.ellipsoid(bone, mat, {0, cy - 0.9f * s, 0}, {2.6f * s, 2.8f * s, depth * 0.95f}, 4, 4,
                rot_z(kPi / 4) * scale3({1.0f, 1.0f, 1.0f}));
}

} // namespace

MdlModel model_heart() {
    ModelKit k;
    int red = k.material(R_RED, 4, 15);
    int white = k.material(R_GREY, 13, 15);
    heart(k, 0, red, 10, 1.3f, 1.8f);
    k.ellipsoid(0, white, {-2.2f, 12.3f, -1.9f}, {0.8f, 0.8f, 0.3f}, 4, 3);
    add_float_anim(k, 1.2f);
    return k.finish(2971);
}

MdlModel model_flask() {
    ModelKit k;
    int glass = k.material(R_RED, 5, 15);
    int cork = k.material(R_WOOD, 4, 12);
    int gold = k.material(R_GOLD, 6, 15);
    k.lathe(0, glass, {0, 3, 0},
            {{0, 0},
             {3.5f, 0.3f},
             {5.0f, 3.0f},
             {5.0f, 6.0f},
             {3.2f, 8.5f},
             {1.6f, 9.5f},
             {1.5f, 12.0f},
             {0, 12.1f}},
            10);
    k.tube(0, cork, {0, 14.5f, 0}, {0, 16.5f, 0}, 1.7f, 1.9f, 8);
    k.tube(0, gold, {0, 12.3f, 0}, {0, 13.3f, 0}, 2.1f, 2.1f, 8);
    heart(k, 0, gold, 7.3f, 0.55f, 5.2f);
    add_float_anim(k, 1.2f);
    return k.finish(2981);
}

MdlModel model_key() {
    ModelKit k;
    int gold = k.material(R_GOLD, 4, 15);
    // ring (bow) of tube segments, shaft, and two teeth; the key stands upright
    const int n = 10;
    for (int i = 0; i < n; i++) {
        float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        Vec3 p0{std::cos(a0) * 3.2f, 17.0f + std::sin(a0) * 3.2f, 0};
        Vec3 p1{std::cos(a1) * 3.2f, 17.0f + std::sin(a1) * 3.2f, 0};
        k.tube(0, gold, p0, p1, 0.9f, 0.9f, 5);
    }
    k.tube(0, gold, {0, 13.8f, 0}, {0, 3.5f, 0}, 0.9f, 0.9f, 6);
    k.box(0, gold, {1.5f, 4.2f, 0}, {1.5f, 0.7f, 0.6f});
    k.box(0, gold, {1.2f, 6.6f, 0}, {1.2f, 0.6f, 0.6f});
    add_float_anim(k, 1.0f);
    return k.finish(2991);
}

// Flat heart for the energy display. The display draws it with the camera at the
// origin and no projection, so its stored bounding boxes reach far along z (the
// engine only draws a model one of whose box corners lies more than one unit in
// front of the camera) while the shape itself stays flat in the plane z = 0.
MdlModel model_hud_heart() {
    ModelKit k;
    int red = k.material(R_RED, 6, 15);
    int dark = k.material(R_RED, 1, 4);
    heart(k, 0, dark, 0, 0.12f, 0.0f);
    heart(k, 0, red, 0.012f, 0.095f, 0.0f);
    k.add_frame("base", k.rest());
    MdlModel m = k.finish(521);
    m.extend_bounds = true;
    // z = 0 packs exactly to 128 of 255 steps, so the shape stays in its plane
    m.extend_min = {-0.5f, -0.5f, -80.0f};
    m.extend_max = {0.5f, 0.5f, 79.375f};
    return m;
}

// Wooden gate: two posts, four planks and a brace, 40 wide along x, 44 high:
// taller than the player's jump, so that a gate shuts the way it closes.
MdlModel model_gate() {
    ModelKit k;
    int post = k.material(R_WOOD, 1, 9);
    int plank = k.material(R_WOOD, 4, 13);
    int iron = k.material(R_GREY, 2, 7);
    for (int s = -1; s <= 1; s += 2) {
        k.box(0, post, {s * 19.0f, 21, 0}, {2.0f, 21, 2.0f});
        k.tube(0, post, {s * 19.0f, 42, 0}, {s * 19.0f, 44.5f, 0}, 2.2f, 0, 4);
    }
    for (int i = 0; i < 4; i++)
        k.box(0, plank, {0, 5.0f + i * 10.0f, 0}, {17.5f, 2.2f, 1.0f});
    k.box(0, plank, {0, 20, 0.6f}, {22.5f, 1.6f, 0.8f}, rot_z(0.71f));
    for (int s = -1; s <= 1; s += 2)
        k.box(0, iron, {s * 15.0f, 20, -1.2f}, {1.4f, 16.0f, 0.4f});
    return still(k, 701);
}

// Stone wall block 40 x 44 x 10 laid in five courses of bricks, taller than
// the player's jump.
MdlModel model_wall() {
    ModelKit k;
    int stone = k.material(R_ROCK, 3, 12);
    int stone2 = k.material(R_ROCK, 1, 9);
    for (int row = 0; row < 5; row++) {
        float y = 4.4f + row * 8.8f;
        float off = row % 2 ? 5.0f : 0.0f;
        for (int i = 0; i < 4; i++) {
            float x = -15.0f + i * 10.0f + off;
            float w = 4.8f;
            if (x + w > 20.0f) w = 20.0f - x;
            if (w <= 0.5f) continue;
            k.box(0, (i + row) % 3 ? stone : stone2, {x, y, 0}, {w, 4.3f, 5.0f});
        }
        if (off > 0) k.box(0, stone2, {-17.5f, y, 0}, {2.4f, 4.3f, 5.0f});
    }
    return still(k, 711);
}

// Stepping stone that sinks: a flat cap 16 high on a long column.
MdlModel model_stone_platform() {
    ModelKit k;
    int top = k.material(R_ROCK, 5, 14);
    int side = k.material(R_ROCK, 1, 8);
    k.lathe(0, side, {0, 0, 0},
            {{0, -40}, {7.0f, -40}, {7.5f, 10}, {15.0f, 12.5f}, {16.0f, 14.8f}, {0, 16.0f}}, 12);
    k.lathe(0, top, {0, 0.05f, 0}, {{15.2f, 15.1f}, {10.0f, 16.0f}, {0, 16.0f}}, 12);
    return still(k, 1001);
}

// Raft of five logs tied with two planks; its deck is 6 above its base.
MdlModel model_raft() {
    ModelKit k;
    int log = k.material(R_WOOD, 2, 11);
    int plank = k.material(R_WOOD, 5, 14);
    int rope = k.material(R_SAND, 6, 12);
    // seven logs side by side, RAFT_REACH wide from the middle each way
    const float log_radius = 2.9f, ends = RAFT_REACH + 1;
    for (int i = 0; i < 7; i++) {
        float x = -(RAFT_REACH - log_radius) + i * (RAFT_REACH - log_radius) / 3;
        k.tube(0, log, {x, 3.0f, -ends}, {x, 3.0f, ends}, log_radius, log_radius, 7);
    }
    for (int s = -1; s <= 1; s += 2) {
        k.box(0, plank, {0, 6.2f, s * 14.0f}, {RAFT_REACH + 0.5f, 0.6f, 2.2f});
        k.box(0, rope, {-(RAFT_REACH + 0.5f), 4.5f, s * 14.0f}, {0.5f, 1.5f, 2.4f});
        k.box(0, rope, {RAFT_REACH + 0.5f, 4.5f, s * 14.0f}, {0.5f, 1.5f, 2.4f});
    }
    return still(k, 1011);
}

// Bouncing jelly creature with eyes and a grin; the game squashes it on landing.
MdlModel model_jelly() {
    ModelKit k;
    int body = k.material(R_PURPLE, 4, 15);
    int white = k.material(R_GREY, 12, 15);
    int dark = k.material(R_GREY, 0, 3);
    k.ellipsoid(0, body, {0, 7, 0}, {7.0f, 7.0f, 7.0f}, 12, 8);
    k.ellipsoid(0, body, {0, 14.2f, 1.0f}, {1.6f, 1.4f, 1.6f}, 6, 4);
    for (int s = -1; s <= 1; s += 2) {
        k.ellipsoid(0, white, {s * 2.6f, 9.5f, -5.6f}, {2.0f, 2.4f, 1.4f}, 6, 4);
        k.ellipsoid(0, dark, {s * 2.4f, 9.3f, -6.8f}, {0.9f, 1.2f, 0.5f}, 6, 4);
    }
    k.box(0, dark, {0, 5.2f, -6.5f}, {2.6f, 0.5f, 0.8f});
    k.add_anim(
        "wobble", 9,
        [](float t) {
            Pose p(1);
            float s = std::sin(2 * kPi * t);
            p.scale[0] = {1 + 0.05f * s, 1 - 0.05f * s, 1 + 0.05f * s};
            return p;
        },
        true);
    return k.finish(2701);
}

// Rolling boulder of radius 8 centred on its origin, so that it turns about its middle.
MdlModel model_boulder() {
    ModelKit k;
    int rock = k.material(R_ROCK, 1, 12);
    size_t from = k.vertex_count();
    k.ellipsoid(0, rock, {0, 0, 0}, {8, 8, 8}, 10, 8);
    k.displace(from, [](Vec3 p) {
        float n = 0.85f + 0.3f * hash01(static_cast<int>(std::lround(p.x * 3)),
                                        static_cast<int>(std::lround(p.y * 3 + p.z * 7)), 2651);
        return p * n;
    });
    return still(k, 2651);
}

// Rolling log along z, radius 5 and 24 long, centred on its origin.
MdlModel model_log() {
    ModelKit k;
    int bark = k.material(R_WOOD, 1, 9);
    int ring = k.material(R_SAND, 6, 13);
    k.tube(0, bark, {0, 0, -12}, {0, 0, 12}, 5, 5, 10, false);
    k.tube(0, ring, {0, 0, -12.3f}, {0, 0, -12}, 4.6f, 4.6f, 10, true);
    k.tube(0, ring, {0, 0, 12}, {0, 0, 12.3f}, 4.6f, 4.6f, 10, true);
    k.tube(0, bark, {3.5f, 3.5f, -3}, {6.5f, 6.0f, -3.5f}, 1.0f, 0.3f, 4);
    return still(k, 2661);
}

// The launcher's own figure (kept out of sight by the game): a stone cannon.
MdlModel model_cannon() {
    ModelKit k;
    int stone = k.material(R_ROCK, 2, 11);
    int dark = k.material(R_GREY, 0, 3);
    k.box(0, stone, {0, 3, 0}, {7, 3, 9});
    k.tube(0, stone, {0, 9, 6}, {0, 12, -10}, 5, 4.5f, 10);
    k.tube(0, dark, {0, 12, -10}, {0, 12.1f, -10.4f}, 3.2f, 3.2f, 10);
    return still(k, 2641);
}

// Spinner decoration: a purple crystal with a golden band over a stone pedestal.
MdlModel model_crystal() {
    ModelKit k;
    int stone = k.material(R_ROCK, 3, 12);
    int crystal = k.material(R_PURPLE, 4, 15);
    int gold = k.material(R_GOLD, 6, 15);
    k.lathe(0, stone, {0, 0, 0},
            {{0, -2}, {7, -2}, {7, 2}, {4.5f, 4}, {4.0f, 9}, {6.0f, 11}, {0, 11.2f}}, 8);
    k.ellipsoid(0, crystal, {0, 21, 0}, {5.0f, 9.5f, 5.0f}, 4, 2);
    k.ellipsoid(0, gold, {0, 21, 0}, {5.4f, 1.0f, 5.4f}, 8, 3);
    for (int i = 0; i < 4; i++) {
        float a = kPi / 2 * i + kPi / 4;
        k.ellipsoid(0, crystal, {std::cos(a) * 7.5f, 17, std::sin(a) * 7.5f}, {1.6f, 3.0f, 1.6f}, 4,
                    2);
    }
    return still(k, 951);
}

MdlModel model_pine() {
    ModelKit k;
    int bark = k.material(R_WOOD, 1, 8);
    int needles = k.material(R_FOLIAGE, 1, 10);
    int snow = k.material(R_SNOW, 8, 15);
    k.tube(0, bark, {0, -2, 0}, {0, 14, 0}, 3.2f, 2.4f, 7);
    k.tube(0, needles, {0, 10, 0}, {0, 32, 0}, 14, 0, 9);
    k.tube(0, needles, {0, 24, 0}, {0, 44, 0}, 11, 0, 9);
    k.tube(0, needles, {0, 37, 0}, {0, 58, 0}, 8, 0, 9);
    k.tube(0, snow, {0, 51, 0}, {0, 59, 0}, 3.2f, 0, 6);
    return still(k, 801);
}

MdlModel model_oak() {
    ModelKit k;
    int bark = k.material(R_WOOD, 1, 9);
    int leaves = k.material(R_GRASS, 1, 11);
    int leaves2 = k.material(R_FOLIAGE, 3, 12);
    int red = k.material(R_RED, 6, 13);
    k.tube(0, bark, {0, -2, 0}, {0, 26, 0}, 4.2f, 3.0f, 8);
    k.tube(0, bark, {0, 20, 0}, {8, 30, 2}, 2.0f, 1.2f, 5);
    k.tube(0, bark, {0, 22, 0}, {-7, 31, -3}, 2.0f, 1.2f, 5);
    k.ellipsoid(0, leaves, {0, 36, 0}, {15, 12, 15}, 10, 7);
    k.ellipsoid(0, leaves2, {9, 32, 4}, {9, 8, 9}, 8, 5);
    k.ellipsoid(0, leaves2, {-9, 33, -4}, {9, 8, 9}, 8, 5);
    k.ellipsoid(0, leaves, {2, 45, -3}, {9, 7, 9}, 8, 5);
    Rng r(811);
    for (int i = 0; i < 9; i++) {
        float a = r.range(0, 2 * kPi), h = r.range(28, 44);
        float rad = 14.5f - std::fabs(h - 36) * 0.45f;
        k.ellipsoid(0, red, {std::cos(a) * rad, h, std::sin(a) * rad}, {1.1f, 1.1f, 1.1f}, 4, 3);
    }
    return still(k, 812);
}

MdlModel model_rock() {
    ModelKit k;
    int rock = k.material(R_ROCK, 1, 13);
    int moss = k.material(R_GRASS, 2, 9);
    size_t from = k.vertex_count();
    k.ellipsoid(0, rock, {0, 3, 0}, {15, 10, 12}, 12, 8);
    k.displace(from, [](Vec3 p) {
        float n =
            0.85f + 0.28f * hash01(static_cast<int>(std::lround(p.x * 0.6f)),
                                   static_cast<int>(std::lround(p.z * 0.6f + p.y * 0.3f)), 821);
        return Vec3{p.x * n, 3 + (p.y - 3) * n, p.z * n};
    });
    k.ellipsoid(0, moss, {3, 11.5f, 1}, {7, 1.8f, 6}, 8, 4);
    return still(k, 822);
}

// Fence section 40 long along x: posts and two rails.
MdlModel model_fence() {
    ModelKit k;
    int post = k.material(R_WOOD, 2, 11);
    int rail = k.material(R_WOOD, 5, 14);
    for (int i = 0; i < 3; i++) {
        float x = -19.0f + i * 19.0f;
        k.box(0, post, {x, 9, 0}, {1.4f, 9, 1.4f});
        k.tube(0, post, {x, 18, 0}, {x, 20, 0}, 1.6f, 0, 4);
    }
    k.box(0, rail, {0, 7, 0}, {20, 1.1f, 0.7f});
    k.box(0, rail, {0, 14, 0}, {20, 1.1f, 0.7f});
    return still(k, 831);
}

// Wooden crate 24 x 20 x 24 with a frame of darker boards.
MdlModel model_crate() {
    ModelKit k;
    int wood = k.material(R_WOOD, 5, 14);
    int frame = k.material(R_WOOD, 1, 8);
    k.box(0, wood, {0, 10, 0}, {11.5f, 9.5f, 11.5f});
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2)
            k.box(0, frame, {sx * 11.0f, 10, sz * 11.0f}, {1.3f, 10, 1.3f});
    for (int sy = 0; sy <= 1; sy++) {
        float y = sy ? 19.0f : 1.0f;
        for (int s = -1; s <= 1; s += 2) {
            k.box(0, frame, {0, y, s * 11.0f}, {12.2f, 1.2f, 1.2f});
            k.box(0, frame, {s * 11.0f, y, 0}, {1.2f, 1.2f, 12.2f});
        }
    }
    k.box(0, frame, {0, 10, -11.9f}, {13.5f, 1.2f, 0.4f}, rot_z(0.68f));
    return still(k, 841);
}

// Waypoint marker: a pole with a small pennant (the game hides waypoints).
MdlModel model_flag() {
    ModelKit k;
    int pole = k.material(R_GREY, 6, 13);
    int cloth = k.material(R_GOLD, 6, 14);
    k.tube(0, pole, {0, 0, 0}, {0, 14, 0}, 0.5f, 0.4f, 4);
    k.box(0, cloth, {2.5f, 12, 0}, {2.5f, 1.8f, 0.2f});
    return still(k, 1901);
}

} // namespace content
