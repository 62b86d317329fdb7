// Engine math: rotation orders, matrix building and transforms, the approach
// and angle helpers and the polygon test.
#include "engine/gen_math.h"
#include "engine_data_fixture.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

void transform(const gen_matrix m, float x, float y, float z, float out[3]) {
    const float p[3] = {x, y, z};
    gen_matrix_transform(p, out, m);
}

} // namespace

using GenMath = EngineDataTest;

TEST_F(GenMath, RotationOrdersApplyTheAxesInTheirOrder) {
    // X = Rx(-a) with a = pi/2 maps (x, y, z) to (x, z, -y); Y = Ry(b) with
    // b = pi/2 maps it to (z, y, -x); Z = Rz(-c) with c = pi/2 to (y, -x, z).
    struct Case {
        int order;
        float a, b, c;
        float in[3], out[3];
    } cases[] = {
        {0, 0, 0, kPi / 2, {1, 0, 0}, {0, -1, 0}},       // z alone
        {0, kPi / 2, kPi / 2, 0, {0, 1, 0}, {-1, 0, 0}}, // x then y
        {2, kPi / 2, kPi / 2, 0, {0, 1, 0}, {0, 0, -1}}, // y then x
        {3, 0, kPi / 2, kPi / 2, {1, 0, 0}, {0, 0, -1}}, // y then z: (0,0,-1) stays
        {1, 0, kPi / 2, kPi / 2, {1, 0, 0}, {0, -1, 0}}, // z then y: (0,-1,0) stays
        {4, kPi / 2, 0, kPi / 2, {1, 0, 0}, {0, 0, 1}},  // z then x: (0,-1,0) -> (0,0,1)
        {4, kPi / 2, kPi / 2, 0, {1, 0, 0}, {0, 0, -1}}, // x (no change) then y
        {5, kPi / 2, kPi / 2, 0, {1, 0, 0}, {0, -1, 0}}, // y then x: (0,0,-1) -> (0,-1,0)
    };
    for (const Case& c : cases) {
        gen_matrix m;
        gen_matrix_rotation(m, c.order, c.a, c.b, c.c);
        float r[3];
        transform(m, c.in[0], c.in[1], c.in[2], r);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(r[i], c.out[i], 1e-5) << "order " << c.order << " axis " << i;
        EXPECT_FLOAT_EQ(m[0][3], 0);
        EXPECT_FLOAT_EQ(m[3][3], 1);
    }
}

TEST_F(GenMath, InvalidRotationOrderReportsAndLeavesTheMatrix) {
    gen_matrix m;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            m[i][j] = 7;
    gen_matrix_rotation(m, 6, 1, 2, 3);
    EXPECT_EQ(count_reports("invalid rotation order: 6"), 1);
    EXPECT_FLOAT_EQ(m[1][2], 7);
}

TEST_F(GenMath, TranslateScaleAndTransform) {
    gen_matrix m;
    gen_matrix_rotation(m, 0, 0, 0, kPi / 2);
    gen_matrix_translate(m, 1, 0, 0); // t = R * (1, 0, 0) = (0, -1, 0)
    EXPECT_NEAR(m[0][3], 0, 1e-6);
    EXPECT_NEAR(m[1][3], -1, 1e-6);
    gen_matrix_scale(m, 2, 3, 4); // scale before rotation
    float r[3];
    transform(m, 1, 1, 1, r); // scaled (2, 3, 4), turned (3, -2, 4), moved (3, -3, 4)
    EXPECT_NEAR(r[0], 3, 1e-5);
    EXPECT_NEAR(r[1], -3, 1e-5);
    EXPECT_NEAR(r[2], 4, 1e-5);
}

TEST_F(GenMath, MultiplyAndGlConversion) {
    gen_matrix a, b;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            a[i][j] = float(i * 4 + j);
            b[i][j] = i == j ? 2.0f : 0.0f;
        }
    b[0][3] = 1;
    gen_matrix_multiply(4, a, b, a); // out may alias an input
    EXPECT_FLOAT_EQ(a[1][1], 10);
    EXPECT_FLOAT_EQ(a[2][3], 2 * 11 + 8);

    double gl[16];
    for (int i = 0; i < 16; i++)
        gl[i] = i; // column-major
    gen_matrix m;
    gen_matrix_from_gl(m, gl);
    EXPECT_FLOAT_EQ(m[0][1], 4); // row 0, column 1 = gl[4]
    EXPECT_FLOAT_EQ(m[1][0], 1);
    EXPECT_FLOAT_EQ(m[2][3], -14); // third row negated
    EXPECT_FLOAT_EQ(m[3][2], 11);
}

TEST_F(GenMath, ApproachAndAngles) {
    float v = 5;
    gen_approach(&v, 3, -1);
    EXPECT_FLOAT_EQ(v, 4);
    gen_approach(&v, 3, -1);
    EXPECT_FLOAT_EQ(v, 3);
    gen_approach(&v, 3, -1);
    EXPECT_FLOAT_EQ(v, 3);
    v = 2.5f;
    gen_approach(&v, 3, 1); // does not pass the target
    EXPECT_FLOAT_EQ(v, 3);

    float a = 6.0f;
    gen_approach_angle(&a, 0.0f, 0.1f);
    EXPECT_NEAR(a, -0.18f, 1e-5);

    struct {
        float x2, z2, want;
    } cases[] = {{-1, 0, 3.14159265f},
                 {0, -2, -1.57075f},
                 {0, 2, 1.57075f},
                 {1, 1, kPi / 4},
                 {-1, -1, kPi / 4 + 3.14159265f}};
    for (auto& c : cases)
        EXPECT_NEAR(gen_angle_of(0, 0, c.x2, c.z2), c.want, 1e-6) << c.x2 << "," << c.z2;
}

TEST_F(GenMath, PointInPolygon) {
    gen_polygon square{4, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
    EXPECT_EQ(gen_point_in_polygon(0.5f, 0.5f, &square), 1);
    EXPECT_EQ(gen_point_in_polygon(1.5f, 0.5f, &square), 0);
    EXPECT_EQ(gen_point_in_polygon(0.5f, -0.5f, &square), 0);

    // A 4 x 2 rectangle turned a quarter turn stands 2 along x and 4 along z.
    gen_polygon r;
    gen_rectangle_polygon(&r, 4, 2, kPi / 2);
    ASSERT_EQ(r.count, 4);
    EXPECT_NEAR(r.point[0].x, -1, 1e-5);
    EXPECT_NEAR(r.point[0].z, 2, 1e-5);
    EXPECT_EQ(gen_point_in_polygon(0.3f, 1.7f, &r), 1);
    EXPECT_EQ(gen_point_in_polygon(1.7f, 0.3f, &r), 0);

    gen_polygon bad{1000, {}}; // a count beyond the points is not followed
    EXPECT_EQ(gen_point_in_polygon(0, 0, &bad), 0);
}
