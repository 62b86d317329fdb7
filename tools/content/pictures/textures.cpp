// Procedural textures. Every terrain picture tiles: its noise repeats over the
// picture, and the animated ones also repeat in time over their frames.
#include "tools/content/pictures/textures.h"

#include "tools/content/core/geom.h"
#include "tools/content/core/util.h"
#include "tools/content/pictures/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content {

namespace {

// Side length in pixels of each terrain picture; sky() uses 256 instead, and each sprite gets its
// size from its own call.
constexpr int kTerrain = 128;

Image8 grass(uint32_t seed, bool flowers) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        // Every call here uses the same seed for the base noise, so all three shading paths sit on
        // one field and differ only in ramp and offset.
        float n = fractal(u, v, 4, 4, seed);
        float blade = speck(x, y, seed + 1) * 3.0f;
        if (flowers) {
            // Halving x and y makes each 2×2 block share one hash value, so a flower is a small
            // dot rather than a single pixel.
            float f = hash01(x / 2, y / 2, seed + 9);
            if (f > 0.985f) return shade(x % 3 == 0 ? R_GOLD : R_GREY, 13);
            // small clover clumps: fine enough that rotated neighbours show no seams
            float patch = fractal(u, v, 16, 2, seed + 5);
            // Clumps (patch above 0.66) are tested only after the flower test, so a flower dot is
            // drawn over a clump. Example: n 0.4 with blade 0 gives level 7 + 2 = 9, truncated
            // rather than rounded.
            if (patch > 0.66f) return shade(R_FOLIAGE, static_cast<int>(7 + n * 5 + blade));
            // Example: n 0.5 with blade 0 gives lround(5 + 3) = 8 on the grass ramp.
            return shade(R_GRASS, static_cast<int>(std::lround(5 + n * 6 + blade)));
        }
        return shade(R_GRASS, static_cast<int>(std::lround(4 + n * 7 + blade)));
    });
}

Image8 earth(uint32_t seed, bool path) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        float n = fractal(u, v, 4, 4, seed);
        // As in every value_noise call in this file, the scale on u and v equals the third
        // argument.
        float pebble = value_noise(u * 32, v * 32, 32, seed + 3);
        float s = 4 + n * 6 + speck(x, y, seed) * 2.0f;
        if (path) {
            // Pebbles start at 0.78 on paths but only at 0.82 on earth, so paths carry more
            // stones. The level rises with the excess: pebble 0.9 gives 8 + 0.12 × 25 = 11.
            if (pebble > 0.78f) return shade(R_ROCK, static_cast<int>(8 + (pebble - 0.78f) * 25));
            // Path sand takes one level below the earth value s that the same noise would give.
            return shade(R_SAND, static_cast<int>(std::lround(s - 1)));
        }
        if (pebble > 0.82f) return shade(R_ROCK, static_cast<int>(6 + (pebble - 0.82f) * 25));
        return shade(R_EARTH, static_cast<int>(std::lround(s)));
    });
}

Image8 sand(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        float n = fractal(u, v, 4, 3, seed);
        // v × 8 gives eight whole bands as v runs over one unit, and n × 1.5 bends them. The
        // ripple, in −1..1, moves the level by up to ±1.5.
        float ripple = std::sin(2 * kPi * (v * 8 + n * 1.5f));
        return shade(R_SAND, static_cast<int>(
                                 std::lround(7 + ripple * 1.5f + n * 4 + speck(x, y, seed) * 2)));
    });
}

Image8 rock(uint32_t seed, bool cliff) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        float n = fractal(u, v, 4, 5, seed);
        // ridge is 1 where the noise crosses 0.5 and falls to 0 at noise 0 or 1. Above 0.93 means
        // noise within 0.035 of 0.5, which gives thin crack lines.
        float ridge = 1.0f - std::fabs(value_noise(u * 8, v * 8, 8, seed + 7) * 2 - 1);
        float s = 3 + n * 8 + speck(x, y, seed) * 1.5f;
        if (ridge > 0.93f) s -= 3; // cracks
        if (cliff) {
            // Six bands per unit of v shift the level by up to ±2. Near each crest (band above
            // 0.92) a further −3 draws a dark seam: band 1 gives s + 2 − 3.
            float band = std::sin(2 * kPi * (v * 6 + n * 0.6f));
            s += band * 2.0f;
            if (band > 0.92f) s -= 3;
        }
        return shade(R_ROCK, static_cast<int>(std::lround(s)));
    });
}

Image8 snow(uint32_t seed) {
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        float n = fractal(u, v, 4, 3, seed);
        return shade(R_SNOW, static_cast<int>(std::lround(9 + n * 6 + speck(x, y, seed))));
    });
}

// Animated water: travelling waves whose phases turn a whole number of times
// over the frames, so frame 8 would equal frame 0.
Image8 water(int frame, int frames) {
    // The phase of this frame: with frames 8, frame 2 gives π/2. The three waves use ph, 2ph and
    // 3ph, so across the frames they turn one, two and three whole times.
    float ph = 2 * kPi * frame / frames;
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        // The fixed seeds keep the noise field the same in every frame, so only the wave phases
        // move between frames.
        float n = fractal(u, v, 4, 3, 101);
        float w = std::sin(2 * kPi * (u * 2 + v * 3) + ph + n * 4) +
                  0.6f * std::sin(2 * kPi * (u * 5 - v * 2) - ph * 2 + n * 3) +
                  0.4f * std::sin(2 * kPi * (-u * 3 + v * 7) + ph * 3);
        float s = 6 + w * 1.8f + n * 2 + speck(x, y, 55) * 0.8f;
        // w lies within −2..2 (1 + 0.6 + 0.4), so passing 1.55 needs all three waves near their
        // crests at once. Those pixels ignore the noise and take level 13.
        if (w > 1.55f) s = 13; // glints on the crests
        return shade(R_WATER, static_cast<int>(std::lround(s)));
    });
}

// Animated lava: a dark crust broken by glowing cracks that pulse and flow.
Image8 lava(int frame, int frames) {
    float ph = 2 * kPi * frame / frames;
    return paint(kTerrain, [&](float u, float v, int x, int y) -> uint8_t {
        float n = fractal(u, v, 4, 4, 202);
        // flow is one sine band across u, mapped to 0..1, that moves with the frame phase. The
        // fixed seeds keep the crust still.
        float flow = std::sin(2 * kPi * (u * 3 + n * 1.2f) + ph) * 0.5f + 0.5f;
        // As with the rock cracks, cell peaks at 1 where the noise passes 0.5, drawing the network
        // of glowing lines.
        float cell = 1.0f - std::fabs(value_noise(u * 8, v * 8, 8, 203) * 2 - 1);
        float heat = cell * 0.75f + flow * 0.3f + speck(x, y, 204) * 0.08f;
        // Squaring pulls middle values down. Heat 0.5 becomes 0.2875, giving level lround(5.025) =
        // 5. Heat 0.9 becomes 0.9315, giving level 14.
        heat = heat * heat * 1.15f; // mostly dark crust, bright cracks
        return shade(R_LAVA, static_cast<int>(std::lround(1 + heat * 14)));
    });
}

Image8 sky() {
    // The sky is 256 pixels square, not kTerrain.
    return paint(256, [&](float u, float v, int x, int y) -> uint8_t {
        float n = fractal(u, v, 4, 5, 301);
        // c is 0 wherever n ≤ 0.48 and reaches 1 at n ≈ 0.79. For example, n = 0.6 gives c = 0.384
        // and a cloud level near 8 + 2.69.
        float c = std::clamp((n - 0.48f) * 3.2f, 0.0f, 1.0f);
        // Clear sky stays near level 6 while clouds start at 8. Each of the two uses its own speck
        // seed.
        if (c <= 0.0f)
            return shade(R_SKY, static_cast<int>(std::lround(6 + speck(x, y, 302) * 0.8f)));
        return shade(R_SKY, static_cast<int>(std::lround(8 + c * 7 + speck(x, y, 303) * 0.8f)));
    });
}

// A sprite of size s drawn by f(dx, dy) with dx, dy in [-1, 1] from the centre;
// f returns a palette index or the transparent index. The alpha map keeps the
// drawn pixels and scatters the outermost ring so the edge looks soft.
TexturePicture sprite(const char* name, int s, uint32_t seed, float (*shape)(float, float),
                      uint8_t (*colour)(float, float, float, int, int)) {
    // The picture starts fully transparent and the alpha map fully 0, so any pixel the loop skips
    // is blank in both.
    TexturePicture t;
    t.name = name;
    t.file = std::string("GFX\\") + name + ".PCX";
    t.img = Image8(s, s, kTransparent);
    t.alpha = Image8(s, s, 0);
    t.alpha_file = std::string("GFX\\") + name + "A.PCX";
    for (int y = 0; y < s; y++)
        for (int x = 0; x < s; x++) {
            // Samples each pixel at its centre: with s = 32, x = 0 maps to −0.96875 and x = 31 to
            // 0.96875.
            float dx = (x + 0.5f) / s * 2 - 1, dy = (y + 0.5f) / s * 2 - 1;
            float cover = shape(dx, dy); // > 0 inside, falling to 0 at the edge
            if (cover <= 0) continue;
            // In the outer ring (cover up to 0.25), a pixel stays only when hash01 of its position
            // is below cover × 4. For example, cover 0.1 needs a hash under 0.4. The seed fixes
            // the scatter pattern of each sprite.
            bool keep = cover > 0.25f || hash01(x, y, seed) < cover * 4;
            if (!keep) continue;
            t.img.at(x, y) = colour(dx, dy, cover, x, y);
            t.alpha.at(x, y) = 255;
        }
    return t;
}

float disc(float dx, float dy) {
    // Cover falls linearly from 1 at the centre to 0 at radius 1. Corner pixels lie beyond radius
    // 1, give a negative cover and stay blank.
    return 1.0f - std::sqrt(dx * dx + dy * dy);
}

float puff(float dx, float dy) {
    float a = std::atan2(dy, dx);
    // The outline radius wobbles with angle in five and nine lobes and stays within 0.62..0.98.
    // Cover reaches 0 on that wavy edge.
    float r = 0.8f + 0.12f * std::sin(a * 5) + 0.06f * std::sin(a * 9 + 1);
    return 1.0f - std::sqrt(dx * dx + dy * dy) / r;
}

float star(float dx, float dy) {
    float a = std::atan2(dy, dx);
    float r = std::sqrt(dx * dx + dy * dy);
    float arm = std::pow(std::fabs(std::cos(a * 2)), 8.0f); // four long rays
    // cos(2a + π/2) equals −sin 2a, so this second term peaks on the diagonals, between the four
    // main rays, at half strength.
    float arm2 = std::pow(std::fabs(std::cos(a * 2 + kPi / 4 * 2)), 16.0f) * 0.5f;
    // Along the axes lim is 1, so the rays reach the sprite edge. On the diagonals it is 0.22 +
    // 0.39 = 0.61. In between, both powers are tiny and lim stays near 0.22.
    float lim = 0.22f + 0.78f * std::max(arm, arm2);
    return 1.0f - r / lim;
}

float star5(float dx, float dy) {
    float a = std::atan2(dy, dx) + 0.7f * kPi; // one point straight up
    float r = std::sqrt(dx * dx + dy * dy);
    // atan2 plus 0.7π lies in −0.3π..1.7π, and fmod keeps the sign of its first argument. Adding
    // 20π keeps that argument positive, so k stays in 0..1 within each 72° sector.
    float k = std::fmod(a + 20 * kPi, 2 * kPi / 5) / (2 * kPi / 5); // 0..1 within a point
    float p = 1 - std::fabs(1 - 2 * k); // 1 on a point's axis, 0 between points
    // The reach runs from 0.34 between points to 0.97 at a tip.
    float lim = 0.34f + 0.63f * p * p;
    return 1.0f - r / std::max(lim, 0.05f);
}

uint8_t shadow_col(float, float, float c, int, int) {
    // Two greys only: level 0 for the inner part (cover above 0.5) and level 1 for the rim.
    return shade(R_GREY, c > 0.5f ? 0 : 1);
}
uint8_t dust_col(float, float, float c, int x, int y) {
    // Example: cover 0.5 with speck 0 gives lround(6 + 4) = 10.
    return shade(R_SAND, static_cast<int>(std::lround(6 + c * 8 + speck(x, y, 7) * 2)));
}
uint8_t energy_col(float, float, float c, int, int) {
    // The core (cover above 0.6) takes grey level 15. The rest is red at 8 + c × 10, truncated, so
    // c = 0.3 gives 11.
    return c > 0.6f ? shade(R_GREY, 15) : shade(R_RED, static_cast<int>(8 + c * 10));
}
uint8_t key_col(float, float, float c, int, int) {
    // Same rule as energy_col on the gold ramp, so the two sparkle sprites share shape and layout
    // and differ in colour.
    return c > 0.6f ? shade(R_GREY, 15) : shade(R_GOLD, static_cast<int>(8 + c * 10));
}
uint8_t star_col(float dx, float dy, float c, int, int) {
    if (c > 0.55f) return shade(R_GOLD, 15);
    // Quadrants where dx and dy share a sign are gold and the other two purple. Outside the core,
    // the level climbs from 9 toward 13 as cover nears 0.55.
    return shade(dx * dy > 0 ? R_GOLD : R_PURPLE, static_cast<int>(9 + c * 8));
}

} // namespace

TextureSet make_textures() {
    TextureSet set;
    // Pictures added here leave alpha_file empty, which the header treats as a texture with no
    // alpha map.
    auto add = [&](const char* name, Image8 img) {
        TexturePicture t;
        t.name = name;
        t.file = std::string("GFX\\") + name + ".PCX";
        t.img = std::move(img);
        set.textures.push_back(std::move(t));
    };
    add("GRASS1", grass(11, false));
    add("GRASS2", grass(12, true));
    add("EARTH", earth(21, false));
    add("PATH", earth(22, true));
    add("SAND", sand(31));
    add("ROCK", rock(41, false));
    add("CLIFF", rock(42, true));
    add("SNOW", snow(51));
    // Eight frames per loop; water() and lava() divide the full phase turn by this count.
    constexpr int kFrames = 8;
    Animation w{"WATER", {}, 0.12f}, l{"LAVA", {}, 0.15f};
    for (int i = 0; i < kFrames; i++) {
        char n[16];
        // Frame names count from 1: frame 0 is written as WATER1.
        std::snprintf(n, sizeof n, "WATER%d", i + 1);
        add(n, water(i, kFrames));
        w.frames.push_back(n);
    }
    for (int i = 0; i < kFrames; i++) {
        char n[16];
        std::snprintf(n, sizeof n, "LAVA%d", i + 1);
        add(n, lava(i, kFrames));
        l.frames.push_back(n);
    }
    // Assigned only after both loops, so each animation holds all eight frame names.
    set.animations = {w, l};
    add("SKY", sky());
    // Names the texture added just above; it must match that name.
    set.sky = "SKY";
    // Sprites are pushed directly because sprite() fills in file, alpha and alpha_file itself.
    set.textures.push_back(sprite("SHADOW", 32, 61, disc, shadow_col));
    set.textures.push_back(sprite("DUST", 32, 62, puff, dust_col));
    set.textures.push_back(sprite("SPARKLE", 32, 63, star, energy_col));
    set.textures.push_back(sprite("KEYSPARK", 32, 64, star, key_col));
    set.textures.push_back(sprite("STAR", 32, 65, star5, star_col));
    return set;
}

std::array<int, 3> average_colour_percent(const Image8& img) {
    const Palette& pal = game_palette();
    double sum[3] = {0, 0, 0};
    for (uint8_t i : img.px)
        for (int c = 0; c < 3; c++)
            sum[c] += pal[i * 3 + c];
    std::array<int, 3> out{};
    for (int c = 0; c < 3; c++)
        out[c] = static_cast<int>(std::lround(sum[c] / img.px.size() * 100 / 255));
    return out;
}

std::array<int, 3> sky_colour_percent() {
    // As a function-local static, the sky is rendered and averaged only on the first call; later
    // calls return the stored result.
    static const std::array<int, 3> colour = average_colour_percent(sky());
    return colour;
}

Image8 palette_picture() {
    Image8 img(16, 16);
    for (int i = 0; i < 256; i++)
        img.at(i % 16, i / 16) = static_cast<uint8_t>(i);
    return img;
}

} // namespace content
