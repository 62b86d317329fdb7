// Builds the game palette from three key colours per ramp (dark, middle, light).
#include "tools/content/core/palette.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

struct Rgb {
    int r, g, b;
};
struct RampKeys {
    Rgb dark, mid, light;
};

const RampKeys kRamps[16] = {
    {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}},       // grey
    {{20, 50, 10}, {70, 140, 30}, {175, 225, 95}},       // grass
    {{5, 30, 15}, {30, 100, 45}, {110, 185, 100}},       // foliage
    {{40, 25, 12}, {115, 80, 45}, {205, 165, 115}},      // earth
    {{35, 33, 32}, {112, 106, 100}, {215, 210, 200}},    // rock
    {{110, 90, 50}, {205, 180, 120}, {250, 242, 205}},   // sand
    {{110, 122, 150}, {200, 210, 232}, {255, 255, 255}}, // snow
    {{5, 20, 60}, {30, 90, 170}, {165, 215, 250}},       // water
    {{60, 0, 0}, {225, 65, 0}, {255, 245, 130}},         // lava
    {{90, 50, 30}, {212, 152, 112}, {255, 228, 205}},    // skin
    {{60, 5, 10}, {192, 32, 38}, {255, 155, 145}},       // red cloth
    {{10, 15, 60}, {42, 72, 192}, {165, 195, 255}},      // blue cloth
    {{70, 45, 0}, {222, 172, 22}, {255, 250, 175}},      // gold
    {{60, 110, 190}, {130, 180, 236}, {245, 250, 255}},  // sky
    {{40, 10, 50}, {142, 62, 172}, {232, 182, 250}},     // purple
    {{35, 18, 5}, {122, 72, 32}, {212, 162, 102}},       // wood
};

Palette build() {
    Palette p{};
    for (int r = 0; r < 16; r++) {
        for (int i = 0; i < kRampSize; i++) {
            float t = i / 15.0f;
            Rgb a = t < 0.5f ? kRamps[r].dark : kRamps[r].mid;
            Rgb b = t < 0.5f ? kRamps[r].mid : kRamps[r].light;
            float u = t < 0.5f ? t * 2 : (t - 0.5f) * 2;
            int idx = r * 16 + i;
            p[idx * 3 + 0] = static_cast<uint8_t>(std::lround(a.r + (b.r - a.r) * u));
            p[idx * 3 + 1] = static_cast<uint8_t>(std::lround(a.g + (b.g - a.g) * u));
            p[idx * 3 + 2] = static_cast<uint8_t>(std::lround(a.b + (b.b - a.b) * u));
        }
    }
    // The transparent index is a loud magenta so that a leak shows at once.
    p[255 * 3 + 0] = 255;
    p[255 * 3 + 1] = 0;
    p[255 * 3 + 2] = 255;
    return p;
}

} // namespace

const Palette& game_palette() {
    static const Palette p = build();
    return p;
}

uint8_t shade(int ramp, int s) {
    int top = ramp == R_WOOD ? 14 : 15;
    s = std::clamp(s, 0, top);
    return static_cast<uint8_t>(ramp * 16 + s);
}

uint8_t shade_f(int ramp, float v) {
    return shade(ramp, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 15.0f)));
}

} // namespace content
