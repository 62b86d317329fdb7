// Ground and sky pictures of the desert, the snowfield, the marsh, the
// volcano and the forest at dusk. Like the valley's, every picture tiles: its
// noise and waves repeat over the picture, and the animated bog water also
// repeats in time over its frames.
#include "tools/content/pictures/landscape_pictures.h"

#include "tools/content/core/geom.h"
#include "tools/content/core/util.h"
#include "tools/content/pictures/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content {

namespace {

// Ground textures are 128-pixel squares and skies 256-pixel squares; both are passed to paint as
// the side length.
constexpr int kTerrain = 128;
constexpr int kSky = 256;

uint8_t sh(int ramp, float s) {
    // Steps are rounded to the nearest whole step, halves away from zero: 7.6 gives 8, 2.5 gives
    // 3.
    return shade(ramp, static_cast<int>(std::lround(s)));
}

// Value noise stretched along one axis: the lattice repeats every pu cells
// across and pv cells down, so streaks (wisps of cloud, grain) still tile.
float streaks(float u, float v, int pu, int pv, int octaves, uint32_t seed) {
    // Each octave doubles the lattice count in both directions and halves the weight; dividing by
    // the summed weights makes the result a weighted average, so four octaves weigh 1, 0.5, 0.25
    // and 0.125 over a total of 1.875.
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; o++) {
        const int qu = pu << o, qv = pv << o;
        const float x = u * qu, y = v * qv;
        const float fx = std::floor(x), fy = std::floor(y);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        float tx = x - fx, ty = y - fy;
        // Smoothstep on the fractions, so the blend eases into each lattice point instead of
        // showing straight-line creases.
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        // Each octave gets its own seed so the layers do not repeat one another.
        const uint32_t s = seed + 17u * o;
        // Indices wrap modulo the octave's period, with the extra + q so negatives land in range
        // (i = -1, q = 4 gives 3); cell qu then reads cell 0, which is what makes u = 1 match u =
        // 0 and the picture tile.
        auto at = [&](int i, int j) { return hash01(((i % qu) + qu) % qu, ((j % qv) + qv) % qv, s); };
        const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
        // Bilinear blend: across the top pair, across the bottom pair, then between the two by ty.
        sum += amp * ((a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// 1 on the lines between the cells of a noise pattern, falling to 0 inside:
// cracks in clay, joints between flagstones, seams in ice.
float ridge(float u, float v, int period, uint32_t seed) {
    // Folds the noise about its middle: a noise value of 0.5 gives 1, values of 0 or 1 give 0, so
    // the lines sit where the noise crosses one half.
    return 1.0f - std::fabs(value_noise(u * period, v * period, period, seed) * 2 - 1);
}

// ------------------------------------------------------------------ desert

Image8 dune(uint32_t seed, bool tufts) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 3, seed);
        // The sine's multipliers of u and v are whole numbers, so the ripples run a whole number
        // of times across and down and still tile; n warps them.
        const float ripple = std::sin(2 * kPi * (u * 3 + v * 9 + n * 2.0f));
        if (tufts) {
            // Tufts sit on 3 by 3 blocks; the higher threshold is tested first, so the top hashes
            // are earth and the band from 0.986 to 0.992 is gold.
            const float t = hash01(x / 3, y / 3, seed + 4);
            if (t > 0.992f) return sh(R_EARTH, 5 + speck(x, y, seed + 5) * 4);
            if (t > 0.986f) return sh(R_GOLD, 6 + speck(x, y, seed + 6) * 4);
        }
        return sh(R_SAND, 8 + ripple * 1.6f + n * 4 + speck(x, y, seed) * 1.5f);
    });
}

Image8 hardpan(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 3, seed);
        // The finer cracks are scaled by 0.97, so they pass 0.95 only above about 0.979 and stay
        // thinner than the coarse ones.
        const float crack = std::max(ridge(u, v, 8, seed + 1), ridge(u, v, 16, seed + 2) * 0.97f);
        if (crack > 0.95f) return sh(R_EARTH, 4 + speck(x, y, seed) * 2);
        return sh(R_EARTH, 10 + n * 3 + speck(x, y, seed + 3) * 1.5f);
    });
}

Image8 gravel(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 3, seed);
        const float pebble = value_noise(u * 32, v * 32, 32, seed + 1);
        // The pebble's step grows with how far it clears 0.74: a value of 0.84 adds 2.4 steps.
        if (pebble > 0.74f) return sh(R_EARTH, 7 + (pebble - 0.74f) * 24 + speck(x, y, seed) * 2);
        return sh(R_SAND, 5 + n * 4 + speck(x, y, seed + 2) * 2);
    });
}

// Layered sandstone: bands of sand and earth colour following a warped line.
Image8 sandstone(uint32_t seed, bool cliff) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        // A cliff packs 7 bands down the picture, flat rock 4; both are whole numbers so the bands
        // tile.
        const float band = std::sin(2 * kPi * (v * (cliff ? 7 : 4) + n * 0.9f));
        const float s = 6 + n * 5 + speck(x, y, seed + 1) * 1.5f;
        // Cracks are tested before the bands and so cut through them.
        if (ridge(u, v, 8, seed + 2) > 0.95f) return sh(R_EARTH, s - 4);
        if (band > 0.2f) return sh(R_SAND, s + band * 2 - 1);
        return sh(R_EARTH, s + 3 + band * 2);
    });
}

Image8 desert_sky() {
    return paint(kSky, [&](float u, float v, int x, int y) -> uint8_t {
        // Few lattice cells across (2) and many down (12) stretch the noise sideways into
        // horizontal wisps.
        const float w = streaks(u, v, 2, 12, 4, 401);
        // Only noise above 0.58 becomes cloud: w = 0.7 gives c = 0.48 and step 9 + 2.88, about 12.
        const float c = std::clamp((w - 0.58f) * 4.0f, 0.0f, 1.0f);
        if (c <= 0.0f) return sh(R_SKY, 7 + speck(x, y, 402) * 0.8f);
        return sh(R_SKY, 9 + c * 6 + speck(x, y, 403) * 0.8f);
    });
}

// ------------------------------------------------------------------ snowfield

Image8 snowfield(uint32_t seed, bool drifts) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 3, seed);
        float s = 11 + n * 4 + speck(x, y, seed) * 0.8f;
        // Drifts add a tiling sine of up to 2.2 steps, shifted down by one.
        if (drifts) s += 2.2f * std::sin(2 * kPi * (u * 2 + v * 5 + n * 1.3f)) - 1;
        if (hash01(x, y, seed + 1) > 0.995f) return shade(R_GREY, 15); // glints
        return sh(R_SNOW, s);
    });
}

Image8 frozen_earth(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        const float frost = fractal(u, v, 8, 2, seed + 1) + speck(x, y, seed + 2) * 0.3f;
        // The threshold is 0.62 but the offset 0.6, so frost starts at step 7.32 rather than 7.
        if (frost > 0.62f) return sh(R_SNOW, 7 + (frost - 0.6f) * 16);
        return sh(R_EARTH, 3 + n * 5 + speck(x, y, seed + 3) * 1.5f);
    });
}

// Trodden snow: greyer, with two worn tracks running down the picture.
Image8 snow_path(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 3, seed);
        const float wob = 0.02f * std::sin(2 * kPi * (v * 2 + n));
        // Distance to the nearer of two tracks at u = 0.3 and u = 0.7, both swayed by up to 0.02
        // along v.
        const float track = std::min(std::fabs(u - 0.3f - wob), std::fabs(u - 0.7f - wob));
        float s = 9 + n * 4 + speck(x, y, seed) * 1.2f;
        // Within 0.06 of a track the step drops by 3 at its centre and by 1.5 at distance 0.05.
        if (track < 0.06f) s -= 3 - track * 30;
        return sh(R_SNOW, s);
    });
}

Image8 ice(uint32_t seed, bool shore) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 3, seed);
        const float streak = streaks(u, v, 2, 8, 2, seed + 1);
        // Cracks are tested first, so they show through the shore snow and the streaks.
        if (ridge(u, v, 4, seed + 2) > 0.97f) return sh(R_WATER, 6);
        if (shore && fractal(u, v, 8, 2, seed + 3) > 0.5f)
            return sh(R_SNOW, 10 + n * 4 + speck(x, y, seed) * 0.8f);
        if (streak > 0.7f) return sh(R_SNOW, 12 + speck(x, y, seed + 4));
        return sh(R_WATER, 11 + n * 3 + speck(x, y, seed + 5) * 0.8f);
    });
}

Image8 snow_rock(uint32_t seed, bool cliff) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 5, seed);
        float s = 3 + n * 8 + speck(x, y, seed) * 1.5f;
        // Cracks darken the rock by 3 steps before any snow is chosen.
        if (ridge(u, v, 8, seed + 7) > 0.93f) s -= 3;
        if (cliff) {
            const float band = std::sin(2 * kPi * (v * 6 + n * 0.6f));
            // Only the crests of the cliff's bands, where the sine exceeds 0.55, become snow
            // ledges; the rest of the band shades the rock.
            if (band > 0.55f) return sh(R_SNOW, 8 + band * 5 + speck(x, y, seed + 2));
            s += band * 2;
        } else if (fractal(u, v, 8, 2, seed + 3) > 0.56f) {
            return sh(R_SNOW, 10 + n * 4 + speck(x, y, seed + 4));
        }
        return sh(R_ROCK, s);
    });
}

Image8 snow_sky() {
    return paint(kSky, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 3, 5, 501);
        const float c = std::clamp((n - 0.4f) * 2.5f, 0.0f, 1.0f);
        if (hash01(x, y, 502) > 0.996f) return shade(R_GREY, 15); // falling flakes
        // Thin cloud (c under 0.35) stays on the snow ramp; thicker cloud turns grey.
        if (c < 0.35f) return sh(R_SNOW, 5 + c * 6 + speck(x, y, 503) * 0.8f);
        return sh(R_GREY, 10 + c * 4 + speck(x, y, 504) * 0.8f);
    });
}

// ------------------------------------------------------------------ marsh

Image8 moss(uint32_t seed, bool tussocks) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        const float blade = speck(x, y, seed + 1) * 3.0f;
        if (tussocks) {
            // Tussocks come from a fine 16-cell fractal; between them, gold flecks fall on 2 by 2
            // blocks.
            const float t = fractal(u, v, 16, 2, seed + 2);
            if (t > 0.64f) return sh(R_GRASS, 4 + n * 5 + blade);
            if (hash01(x / 2, y / 2, seed + 3) > 0.992f) return sh(R_GOLD, 12);
        }
        return sh(R_FOLIAGE, 4 + n * 5 + blade);
    });
}

Image8 mud(uint32_t seed, bool silt) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        const float wet = fractal(u, v, 8, 2, seed + 1);
        // Puddles form only without silt, since the silt case returns before them.
        if (!silt && wet > 0.66f) return sh(R_WATER, 1 + (wet - 0.66f) * 8 + speck(x, y, seed));
        if (silt) return sh(R_EARTH, 6 + n * 4 + speck(x, y, seed + 2) * 1.5f);
        return sh(R_EARTH, 2 + n * 4 + speck(x, y, seed + 3) * 1.5f);
    });
}

// A boardwalk: planks across the picture, grain along them, dark gaps and nails.
Image8 boards(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        // Planks are 16 rows high, eight down the picture; rows 0 and 15 of each are the dark gaps
        // between planks.
        const int plank = y / 16, in = y % 16;
        if (in == 0 || in == 15) return shade(R_WOOD, 1);
        // Four cells across and 64 down stretch the grain along the planks, and the plank number
        // in the seed gives each plank its own grain.
        const float grain = streaks(u, v, 4, 64, 2, seed + static_cast<uint32_t>(plank));
        // One tone per plank, so planks differ in shade.
        const float tone = hash01(plank, 0, seed + 1) * 3;
        // Nails at columns 6 and 57 of every 64 pixels, on rows 4 and 11 of each plank: four
        // columns across the picture, two nails each.
        if ((x % 64 == 6 || x % 64 == 57) && (in == 4 || in == 11)) return shade(R_GREY, 3);
        return sh(R_WOOD, 5 + tone + grain * 4 + speck(x, y, seed + 2) * 1.2f);
    });
}

Image8 moss_rock(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 5, seed);
        if (fractal(u, v, 8, 2, seed + 1) > 0.58f) return sh(R_FOLIAGE, 3 + n * 6 + speck(x, y, seed) * 2);
        float s = 3 + n * 7 + speck(x, y, seed + 2) * 1.5f;
        if (ridge(u, v, 8, seed + 3) > 0.93f) s -= 3;
        return sh(R_ROCK, s);
    });
}

// Still, dark bog water under floating weed; the ripples turn a whole number
// of times over the frames, so the animation loops.
Image8 bog(int frame, int frames) {
    // The phase makes one full turn over the frames (frame 2 of 8 gives a quarter turn); every use
    // of it below has a whole-number factor, so the frame after the last would equal the first.
    const float ph = 2 * kPi * frame / frames;
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        // Fixed seeds give every frame the same noise, so only the phase moves.
        const float n = fractal(u, v, 4, 3, 601);
        const float weed = fractal(u, v, 8, 2, 602);
        const float w = std::sin(2 * kPi * (u * 2 + v * 1) + ph + n * 3) +
                        0.5f * std::sin(2 * kPi * (-u * 1 + v * 3) - ph + n * 2);
        // The weed's edge breathes by 0.03 with the phase.
        if (weed > 0.62f + 0.03f * std::sin(ph + n * 6)) return sh(R_FOLIAGE, 3 + (weed - 0.62f) * 14);
        return sh(R_WATER, 1.5f + w * 0.8f + n * 1.5f + speck(x, y, 603) * 0.6f);
    });
}

Image8 marsh_sky() {
    return paint(kSky, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 5, 701);
        const float c = std::clamp((n - 0.42f) * 3.0f, 0.0f, 1.0f);
        if (c <= 0.0f) return sh(R_SNOW, 3 + speck(x, y, 702) * 0.8f);
        // Thin cloud is dithered: at c = 0.2 a pixel turns grey when its hash is below 0.5, and
        // that threshold rises with c.
        if (c < 0.4f) return hash01(x, y, 703) < c * 2.5f ? sh(R_GREY, 9) : sh(R_SNOW, 3);
        return sh(R_GREY, 9 + c * 3 + speck(x, y, 704) * 0.8f);
    });
}

// ------------------------------------------------------------------ volcano

Image8 ash(uint32_t seed, bool embers) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        const float c = hash01(x, y, seed + 1);
        // Embers on 2 by 2 blocks are tested before the grit, so they sit on top of it.
        if (embers && hash01(x / 2, y / 2, seed + 2) > 0.993f) return sh(R_LAVA, 9 + speck(x, y, seed) * 4);
        if (c > 0.93f) return sh(R_ROCK, 2 + speck(x, y, seed + 3) * 2);
        return sh(R_GREY, 4 + n * 4 + speck(x, y, seed + 4) * 1.5f);
    });
}

Image8 scorched(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        if (fractal(u, v, 8, 2, seed + 1) > 0.6f) return sh(R_GREY, 3 + n * 3 + speck(x, y, seed) * 1.5f);
        return sh(R_EARTH, 1 + n * 4 + speck(x, y, seed + 2) * 1.5f);
    });
}

Image8 flagstones(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        // The joints and the stone tone at the next lines use the same noise, period and seed:
        // joints lie where that noise is near 0.5 and the tone splits at 0.5, so light and dark
        // stones meet along the joints.
        const float joint = ridge(u, v, 8, seed);
        const float n = fractal(u, v, 4, 3, seed + 1);
        if (joint > 0.93f) return sh(R_GREY, 1 + speck(x, y, seed) * 1.5f);
        const float stone = value_noise(u * 8, v * 8, 8, seed) > 0.5f ? 1.5f : 0.0f;
        return sh(R_GREY, 4 + stone + n * 3 + speck(x, y, seed + 2) * 1.2f);
    });
}

Image8 cinders(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 3, seed);
        const float g = hash01(x, y, seed + 1);
        // Each pixel whose hash exceeds 0.6 is a red grain.
        if (g > 0.6f) return sh(R_RED, 1 + n * 3 + speck(x, y, seed + 2) * 2);
        return sh(R_EARTH, 2 + n * 4 + speck(x, y, seed + 3) * 2);
    });
}

Image8 basalt(uint32_t seed, bool cliff) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 5, seed);
        const float crack = ridge(u, v, 8, seed + 1);
        float s = 2 + n * 5 + speck(x, y, seed + 2) * 1.5f;
        if (cliff) {
            const float band = std::sin(2 * kPi * (v * 5 + n * 0.8f));
            s += band * 1.5f;
            // Only cliffs glow in their deepest cracks: crack = 1.0 gives step 3 + 2.4, about 5.
            if (crack > 0.96f) return sh(R_LAVA, 3 + (crack - 0.96f) * 60);
        }
        // Cracks between 0.94 and 0.96, and every crack on flat basalt, are just darkened by 2.
        if (crack > 0.94f) s -= 2;
        return sh(R_GREY, s);
    });
}

Image8 sulphur(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        // Veins of pale sand along the ridge lines over the yellow ground.
        if (ridge(u, v, 8, seed + 1) > 0.92f) return sh(R_SAND, 6 + speck(x, y, seed) * 2);
        return sh(R_GOLD, 9 + n * 4 + speck(x, y, seed + 2) * 1.5f);
    });
}

// Smoke clouds lit red from below by the fires.
Image8 volcano_sky() {
    return paint(kSky, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 5, 801);
        // A broad 2-cell fractal brightens every case below, so the glow varies slowly across the
        // sky.
        const float glow = fractal(u, v, 2, 3, 802);
        const float c = std::clamp((n - 0.4f) * 3.0f, 0.0f, 1.0f);
        if (c <= 0.0f) return sh(R_RED, 1 + glow * 2.5f + speck(x, y, 803) * 0.8f);
        // A thin lava-coloured edge where smoke meets open sky, c between 0 and 0.15.
        if (c < 0.15f) return sh(R_LAVA, 1 + glow * 2 + speck(x, y, 805) * 0.8f);
        return sh(R_GREY, 2 + c * 4 + glow * 2 + speck(x, y, 804) * 0.8f);
    });
}

// ------------------------------------------------------------------ forest at dusk

Image8 dusk_grass(uint32_t seed, bool leaves) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        const float blade = speck(x, y, seed + 1) * 3.0f;
        if (leaves) {
            // Leaves fall on 3-wide by 2-high blocks; the top hashes are gold and those from 0.975
            // to 0.985 red.
            const float l = hash01(x / 3, y / 2, seed + 2);
            if (l > 0.985f) return sh(R_GOLD, 6 + speck(x, y, seed + 3) * 4);
            if (l > 0.975f) return sh(R_RED, 5 + speck(x, y, seed + 4) * 4);
        }
        if (fractal(u, v, 16, 2, seed + 5) > 0.64f) return sh(R_GRASS, 2 + n * 4 + blade);
        return sh(R_FOLIAGE, 2 + n * 4 + blade);
    });
}

Image8 leaf_litter(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 4, seed);
        const float l = value_noise(u * 40, v * 40, 40, seed + 1);
        const float s = speck(x, y, seed + 2) * 2;
        // Thresholds are tested from the top: above 0.78 gold, 0.68 to 0.78 red, 0.45 to 0.68
        // light wood, the rest dark wood.
        if (l > 0.78f) return sh(R_GOLD, 3 + n * 4 + s);
        if (l > 0.68f) return sh(R_RED, 3 + n * 4 + s);
        if (l > 0.45f) return sh(R_WOOD, 4 + n * 4 + s);
        return sh(R_WOOD, 1 + n * 4 + s);
    });
}

Image8 needle_path(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 4, 3, seed);
        // Here the stretch is the other way, 32 cells across and 4 down, so the needles lie down
        // the picture.
        const float needle = streaks(u, v, 32, 4, 2, seed + 1);
        if (needle > 0.72f) return sh(R_WOOD, 3 + speck(x, y, seed) * 2);
        return sh(R_EARTH, 5 + n * 4 + speck(x, y, seed + 2) * 2);
    });
}

// A sunset: purple sky behind clouds lit gold and red along their edges.
Image8 dusk_sky() {
    return paint(kSky, [&](float u, float v, int x, int y) -> uint8_t {
        const float n = fractal(u, v, 3, 5, 901);
        const float w = streaks(u, v, 2, 8, 3, 902);
        // Clouds mix the round fractal and the wisps 0.6 to 0.4 before the threshold.
        const float c = std::clamp((n * 0.6f + w * 0.4f - 0.46f) * 3.5f, 0.0f, 1.0f);
        if (c <= 0.0f) return sh(R_PURPLE, 8 + n * 2 + speck(x, y, 903) * 0.8f);
        // Gold at the very edge, red just inside, then purple that darkens with c, down to step 4
        // at c = 1.
        if (c < 0.08f) return sh(R_GOLD, 12 + speck(x, y, 904) * 0.8f);
        if (c < 0.2f) return sh(R_RED, 10 + speck(x, y, 905) * 0.8f);
        return sh(R_PURPLE, 6 - c * 2 + speck(x, y, 906) * 0.8f);
    });
}

} // namespace

TextureSet landscape_pictures(const std::string& landscape) {
    TextureSet set;
    // Each picture's file is its name under GFX with .PCX, so DUNE1 becomes GFX\DUNE1.PCX.
    auto add = [&](const char* name, Image8 img) {
        TexturePicture t;
        t.name = name;
        t.file = std::string("GFX\\") + name + ".PCX";
        t.img = std::move(img);
        set.textures.push_back(std::move(t));
    };
    // A name matching no branch returns the set as default-constructed, with no textures and sky
    // untouched.
    if (landscape == "desert") {
        add("DUNE1", dune(1011, false));
        add("DUNE2", dune(1012, true));
        add("HARDPAN", hardpan(1021));
        add("GRAVEL", gravel(1022));
        add("SANDSTONE", sandstone(1041, false));
        add("REDCLIFF", sandstone(1042, true));
        add("DESERTSKY", desert_sky());
        set.sky = "DESERTSKY";
    } else if (landscape == "snowfield") {
        add("SNOWFIELD1", snowfield(1111, false));
        add("SNOWFIELD2", snowfield(1112, true));
        add("FROZEN", frozen_earth(1121));
        add("SNOWPATH", snow_path(1122));
        add("ICESHORE", ice(1131, true));
        add("SNOWROCK", snow_rock(1141, false));
        add("ICECLIFF", snow_rock(1142, true));
        add("ICE", ice(1191, false));
        add("SNOWSKY", snow_sky());
        set.sky = "SNOWSKY";
    } else if (landscape == "marsh") {
        add("MOSS1", moss(1211, false));
        add("MOSS2", moss(1212, true));
        add("MUD", mud(1221, false));
        add("BOARDS", boards(1222));
        add("SILT", mud(1231, true));
        add("MOSSROCK", moss_rock(1241));
        constexpr int kFrames = 8;
        Animation a{"BOG", {}, 0.18f};
        // Each frame is added as its own texture, BOG1 to BOG8, and its name is listed in the
        // animation; the buffer of 16 holds these names.
        for (int i = 0; i < kFrames; i++) {
            char n[16];
            std::snprintf(n, sizeof n, "BOG%d", i + 1);
            add(n, bog(i, kFrames));
            a.frames.push_back(n);
        }
        set.animations = {a};
        // In each branch the sky is added last and sky names it.
        add("MARSHSKY", marsh_sky());
        set.sky = "MARSHSKY";
    } else if (landscape == "volcano") {
        add("ASH1", ash(1311, false));
        add("ASH2", ash(1312, true));
        add("SCORCHED", scorched(1321));
        add("FLAGSTONES", flagstones(1322));
        add("CINDERS", cinders(1331));
        add("BASALT", basalt(1341, false));
        add("BASALTCLIFF", basalt(1342, true));
        add("SULPHUR", sulphur(1351));
        add("SMOKESKY", volcano_sky());
        set.sky = "SMOKESKY";
    } else if (landscape == "dusk") {
        add("DUSKGRASS1", dusk_grass(1411, false));
        add("DUSKGRASS2", dusk_grass(1412, true));
        add("LEAFLITTER", leaf_litter(1421));
        add("NEEDLEPATH", needle_path(1422));
        add("DUSKSKY", dusk_sky());
        set.sky = "DUSKSKY";
    }
    return set;
}

} // namespace content
