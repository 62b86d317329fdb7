// Scenery of the landscapes beyond the green valley: a tall cactus and a dry
// bush for the desert, a snowy pine and a snow-capped rock for the snowfield,
// reeds and a dead tree for the marsh (the dead tree also stands on the
// volcano), and a toadstool for the forest at dusk. All stand still.
#include "tools/content/models/models_parts.h"

#include "tools/content/core/palette.h"
#include "tools/content/core/util.h"

#include <cmath>

namespace content {

namespace {

MdlModel standing(ModelKit& k, uint32_t seed) {
    k.add_frame("base", k.rest());
    return k.finish(seed);
}

} // namespace

// A column cactus 40 high with two arms that bend upwards, ribbed by a
// many-sided tube, and a few flowers on its crown.
MdlModel model_tall_cactus() {
    ModelKit k;
    int skin = k.material(R_FOLIAGE, 2, 11);
    int flower = k.material(R_RED, 8, 14);
    k.tube(0, skin, {0, -2, 0}, {0, 36, 0}, 4.2f, 3.8f, 10);
    k.ellipsoid(0, skin, {0, 36, 0}, {3.8f, 3.0f, 3.8f}, 10, 4);
    // right arm: out, then up
    k.tube(0, skin, {2, 16, 0}, {10, 17, 0}, 2.4f, 2.4f, 8);
    k.ellipsoid(0, skin, {10, 17, 0}, {2.4f, 2.4f, 2.4f}, 8, 4);
    k.tube(0, skin, {10, 17, 0}, {10, 28, 0}, 2.4f, 2.2f, 8);
    k.ellipsoid(0, skin, {10, 28, 0}, {2.2f, 1.8f, 2.2f}, 8, 4);
    // left arm, lower and shorter, turned away from the right one
    k.tube(0, skin, {-2, 11, 1}, {-8, 12, 3}, 2.1f, 2.1f, 8);
    k.ellipsoid(0, skin, {-8, 12, 3}, {2.1f, 2.1f, 2.1f}, 8, 4);
    k.tube(0, skin, {-8, 12, 3}, {-8, 21, 3}, 2.1f, 1.9f, 8);
    k.ellipsoid(0, skin, {-8, 21, 3}, {1.9f, 1.6f, 1.9f}, 8, 4);
    for (int i = 0; i < 4; i++) {
        float a = i * kPi / 2 + 0.4f;
        k.ellipsoid(0, flower, {std::cos(a) * 2.2f, 38.2f, std::sin(a) * 2.2f}, {1.0f, 0.8f, 1.0f},
                    5, 3);
    }
    return standing(k, 851);
}

// A pine under snow: three tiers of needles, each with a white cap over its
// upper half, and snow on the top.
MdlModel model_snowy_pine() {
    ModelKit k;
    int bark = k.material(R_WOOD, 1, 7);
    int needles = k.material(R_FOLIAGE, 0, 7);
    int snow = k.material(R_SNOW, 7, 15);
    k.tube(0, bark, {0, -2, 0}, {0, 14, 0}, 3.2f, 2.4f, 7);
    const float tier[3][3] = {{10, 32, 14}, {24, 44, 11}, {37, 58, 8}}; // bottom, top, radius
    for (const auto& t : tier) {
        k.tube(0, needles, {0, t[0], 0}, {0, t[1], 0}, t[2], 0, 9);
        // the cap starts halfway up, a little outside the needles
        const float mid = (t[0] + t[1]) / 2;
        k.tube(0, snow, {0, mid, 0}, {0, t[1] + 0.6f, 0}, t[2] * 0.5f * 1.1f, 0, 9, false);
        k.tube(0, snow, {0, mid - 0.8f, 0}, {0, mid, 0}, t[2] * 0.55f * 1.1f, t[2] * 0.5f * 1.1f,
               9, false);
    }
    return standing(k, 861);
}

// A clump of reeds: thin stalks of several heights, some with brown heads.
// Nothing to bump into: the player walks through them.
MdlModel model_reeds() {
    ModelKit k;
    int stalk = k.material(R_GRASS, 3, 11);
    int head = k.material(R_WOOD, 1, 6);
    Rng r(871);
    for (int i = 0; i < 14; i++) {
        float a = r.range(0, 2 * kPi), d = r.range(0, 4.5f);
        float x = std::cos(a) * d, z = std::sin(a) * d;
        float h = r.range(12, 22);
        float lean = r.range(-1.5f, 1.5f);
        k.tube(0, stalk, {x, -1, z}, {x + lean, h, z + lean * 0.5f}, 0.45f, 0.1f, 3);
        if (i % 3 == 0)
            k.ellipsoid(0, head, {x + lean * 0.85f, h * 0.85f, z + lean * 0.42f}, {0.8f, 2.2f, 0.8f},
                        5, 3);
    }
    return standing(k, 872);
}

// A dead tree: a grey, twisted trunk and bare branches that fork once.
MdlModel model_dead_tree() {
    ModelKit k;
    int wood = k.material(R_GREY, 2, 9);
    k.tube(0, wood, {0, -2, 0}, {1, 20, 0.5f}, 3.4f, 2.2f, 7);
    k.tube(0, wood, {1, 20, 0.5f}, {-1, 34, 1}, 2.2f, 1.2f, 6);
    Rng r(881);
    const float starts[5] = {12, 18, 23, 28, 32};
    for (int i = 0; i < 5; i++) {
        float a = i * 2.4f + r.range(-0.3f, 0.3f);
        float y = starts[i], len = 12 - i * 1.3f;
        Vec3 from{0.5f, y, 0.6f};
        Vec3 to{std::cos(a) * len, y + len * 0.7f, std::sin(a) * len};
        k.tube(0, wood, from, to, 1.4f - i * 0.15f, 0.5f, 5);
        // a fork at the end
        Vec3 tip1{to.x + std::cos(a + 0.7f) * 4, to.y + 3.5f, to.z + std::sin(a + 0.7f) * 4};
        Vec3 tip2{to.x + std::cos(a - 0.6f) * 3, to.y + 4.5f, to.z + std::sin(a - 0.6f) * 3};
        k.tube(0, wood, to, tip1, 0.5f, 0.1f, 4);
        k.tube(0, wood, to, tip2, 0.5f, 0.1f, 4);
    }
    return standing(k, 882);
}

// A boulder as large as the valley's rock, under a cap of snow.
MdlModel model_snowy_rock() {
    ModelKit k;
    int rock = k.material(R_ROCK, 1, 11);
    int snow = k.material(R_SNOW, 8, 15);
    size_t from = k.vertex_count();
    k.ellipsoid(0, rock, {0, 3, 0}, {15, 10, 12}, 12, 8);
    k.displace(from, [](Vec3 p) {
        float n = 0.85f + 0.28f * hash01(static_cast<int>(std::lround(p.x * 0.6f)),
                                         static_cast<int>(std::lround(p.z * 0.6f + p.y * 0.3f)), 901);
        return Vec3{p.x * n, 3 + (p.y - 3) * n, p.z * n};
    });
    k.ellipsoid(0, snow, {0, 10.5f, 0}, {11, 3.2f, 9}, 10, 5);
    return standing(k, 902);
}

// A toadstool as high as the player: a pale stalk and a red cap with white spots.
MdlModel model_toadstool() {
    ModelKit k;
    int stalk = k.material(R_SNOW, 6, 14);
    int cap = k.material(R_RED, 4, 12);
    int spot = k.material(R_GREY, 12, 15);
    k.lathe(0, stalk, {0, 0, 0}, {{3.2f, -1}, {2.6f, 3}, {2.1f, 10}, {2.3f, 16}, {0, 16}}, 10);
    k.ellipsoid(0, cap, {0, 16, 0}, {10, 5.5f, 10}, 12, 6);
    Rng r(921);
    for (int i = 0; i < 9; i++) {
        float a = r.range(0, 2 * kPi), t = r.range(0.25f, 0.8f);
        float x = std::cos(a) * 10 * t, z = std::sin(a) * 10 * t;
        float y = 16 + 5.5f * std::sqrt(1 - t * t);
        k.ellipsoid(0, spot, {x, y, z}, {1.3f, 0.5f, 1.3f}, 6, 3);
    }
    return standing(k, 922);
}

// A dry bush: bare twigs fanning out from the ground, a few dead leaves.
MdlModel model_dry_bush() {
    ModelKit k;
    int twig = k.material(R_WOOD, 2, 10);
    int leaf = k.material(R_GOLD, 3, 9);
    Rng r(931);
    for (int i = 0; i < 11; i++) {
        float a = r.range(0, 2 * kPi), up = r.range(5, 10), out = r.range(4, 8);
        Vec3 tip{std::cos(a) * out, up, std::sin(a) * out};
        k.tube(0, twig, {0, -1, 0}, tip, 0.6f, 0.15f, 4);
        Vec3 side{tip.x * 0.6f + std::cos(a + 1) * 2, up * 0.6f + 2.5f, tip.z * 0.6f + std::sin(a + 1) * 2};
        k.tube(0, twig, tip * 0.5f, side, 0.35f, 0.1f, 3);
        if (i % 2 == 0) k.ellipsoid(0, leaf, tip, {0.9f, 0.6f, 0.9f}, 4, 3);
    }
    return standing(k, 932);
}

} // namespace content
