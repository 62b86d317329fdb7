// Bit-exact floating point: demos replay by recomputing the game, so the same
// chain of engine math must give the same bytes in every build type and with
// either compiler. The test folds every intermediate result of a fixed chain
// (matrices, transforms, angle helpers, the height query, and sin, cos, atan2,
// sqrt in float and double) into a hash and compares it with one constant; a
// configuration that rounds differently anywhere (fused multiply-add, fast
// math, extended precision) gets another hash.
#include "engine/gen_math.h"
#include "engine/lnd_height.h"
#include "engine/lnd_map.h"
#include "engine_data_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct Hash {
    uint64_t value = 1469598103934665603ull; // FNV-1a 64
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            value ^= b[i];
            value *= 1099511628211ull;
        }
    }
    void add(float f) { bytes(&f, sizeof f); }
    void add(double d) { bytes(&d, sizeof d); }
    void add(const gen_matrix m) { bytes(m, sizeof(gen_matrix)); }
};

// Inputs come from a small generator seeded through a volatile, so the
// compiler cannot fold the chain at build time with its own arithmetic.
struct Inputs {
    uint32_t state;
    float next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(state >> 8) * (1.0f / 16777216.0f);
    }
};

volatile uint32_t g_seed = 20261213u;

} // namespace

using FloatDeterminism = EngineDataTest;

TEST_F(FloatDeterminism, EngineMathChainGivesTheSameBytesInEveryConfiguration) {
    Hash h;
    Inputs in{g_seed};

    // Model and camera matrices as the drawing code builds them. Inputs are
    // drawn into an array first: the order in which a call's arguments are
    // evaluated differs between compilers.
    for (int i = 0; i < 60; ++i) {
        float v[12];
        for (int k = 0; k < 12; ++k)
            v[k] = k < 3 ? in.next(-3.2f, 3.2f)
                 : k < 6 ? in.next(0.1f, 4)
                 : k < 9 ? in.next(-500, 500)
                         : in.next(-1, 1);
        gen_matrix r, t, out;
        gen_matrix_rotation(r, i % 6, v[0], v[1], v[2]);
        gen_matrix_scale(r, v[3], v[4], v[5]);
        gen_matrix_translate(r, v[6], v[7] * 0.1f, v[8]);
        gen_matrix_rotation(t, (i + 3) % 6, v[9], v[10], v[11]);
        gen_matrix_multiply(4, r, t, out);
        h.add(out);
        float p[3] = {in.next(-100, 100), in.next(-100, 100), in.next(-100, 100)};
        gen_matrix_transform(p, p, out);
        h.add(p[0]), h.add(p[1]), h.add(p[2]);
    }

    // Movement helpers of the player and the enemies.
    float angle = 0;
    for (int i = 0; i < 200; ++i) {
        const float x1 = in.next(-50, 50), z1 = in.next(-50, 50);
        const float x2 = in.next(-50, 50), z2 = in.next(-50, 50);
        const float target = gen_angle_of(x1, z1, x2, z2);
        gen_approach_angle(&angle, target, 0.05f);
        h.add(target), h.add(angle);
        const float length = in.next(1, 30), width = in.next(1, 30);
        gen_polygon poly;
        gen_rectangle_polygon(&poly, length, width, angle);
        for (int k = 0; k < poly.count; ++k)
            h.add(poly.point[k].x), h.add(poly.point[k].z);
    }

    // The library functions the game calls, in float and in double.
    for (int i = 0; i < 500; ++i) {
        const float x = in.next(-10, 10), y = in.next(-10, 10);
        h.add(std::sin(x)), h.add(std::cos(x)), h.add(std::atan2(y, x));
        h.add(std::sqrt(x * x + y * y)), h.add(std::atan(y / (x == 0 ? 1 : x)));
        const double dx = x * 1.000001, dy = y * 0.999999;
        h.add(std::sin(dx)), h.add(std::cos(dy)), h.add(std::atan2(dy, dx));
        h.add(std::sqrt(dx * dx + dy * dy));
        h.add(float(x * 180 / 3.14)); // degrees for OpenGL
    }

    // Ground height on a small bumpy map, walked along a line.
    lnd_map map{};
    ASSERT_EQ(lnd_map_alloc(&map, 8, 8, 20), 0);
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x) {
            lnd_set_altitude(&map, x, z, in.next(-30, 60));
            lnd_set_cell_type(&map, x % 8, z % 8, (x + z) & 1);
        }
    for (int i = 0; i < 300; ++i)
        h.add(lnd_get_height(&map, 1 + i * 0.52f, 159 - i * 0.49f));
    lnd_map_free(&map);

    EXPECT_EQ(h.value, 0x8f6d4445e285f7ddull)
        << std::hex << "hash 0x" << h.value
        << ": this configuration computes the engine math differently";
}
