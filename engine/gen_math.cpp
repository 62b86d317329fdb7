// Engine math: matrix operations on the engine's row-major 4 x 4 float
// matrices, the six rotation orders, and the angle and polygon helpers.
#include "engine/gen_math.h"

#include "engine/gen_mem.h"

#include <cmath>
#include <cstring>

namespace {

// The product goes into a local first, so `out` may be the same array as `a` or `b`, as in
// gen_matrix_rotation.
void mul3(const float a[3][3], const float b[3][3], float out[3][3]) {
    float r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, r, sizeof(r));
}

} // namespace

void gen_matrix_identity(gen_matrix m) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

// Multiplies only the top-left n by n blocks; entries of `out` outside the block keep their
// values. `out` may alias `a` or `b`.
void gen_matrix_multiply(int n, const gen_matrix a, const gen_matrix b, gen_matrix out) {
    if (n < 1 || n > 4) return;
    float r[4][4] = {};
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            float s = 0;
            for (int k = 0; k < n; k++)
                s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            out[i][j] = r[i][j];
}

// On an invalid order, `m` is left unchanged.
void gen_matrix_rotation(gen_matrix m, int order, float a, float b, float c) {
    if (order < 0 || order > 5) {
        gen_error("invalid rotation order: %i", order);
        return;
    }
    // The X and Z angles are negated before use; the Y angle is used as given.
    const float ca = std::cos(-a), sa = std::sin(-a);
    const float cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(-c), sc = std::sin(-c);
    const float X[3][3] = {{1, 0, 0}, {0, ca, -sa}, {0, sa, ca}};
    const float Y[3][3] = {{cb, 0, sb}, {0, 1, 0}, {-sb, 0, cb}};
    const float Z[3][3] = {{cc, -sc, 0}, {sc, cc, 0}, {0, 0, 1}};
    // Left to right factors of R; the rightmost is applied to a point first.
    const float(*f[6][3])[3] = {{Z, Y, X}, {Y, Z, X}, {Z, X, Y}, {X, Z, Y}, {Y, X, Z}, {X, Y, Z}};
    float r[3][3];
    mul3(f[order][0], f[order][1], r);
    // `r` is both input and output here, which mul3 allows.
    mul3(r, f[order][2], r);
    // The identity is set first, so the fourth row and column hold no translation.
    gen_matrix_identity(m);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m[i][j] = r[i][j];
}

// The translation column is replaced, not added to, with the 3 by 3 part applied to (x, y, z), so
// the offset is given in the matrix's own axes.
void gen_matrix_translate(gen_matrix m, float x, float y, float z) {
    for (int i = 0; i < 3; i++)
        m[i][3] = m[i][0] * x + m[i][1] * y + m[i][2] * z;
}

void gen_matrix_scale(gen_matrix m, float sx, float sy, float sz) {
    for (int i = 0; i < 3; i++) {
        m[i][0] *= sx;
        m[i][1] *= sy;
        m[i][2] *= sz;
    }
}

// Applies the full 3 by 4 part; `out` may be the same array as `p`.
void gen_matrix_transform(const float p[3], float out[3], const gen_matrix m) {
    float r[3];
    for (int i = 0; i < 3; i++)
        r[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// OpenGL stores matrices column by column, so gl[col * 4 + row] transposes into this row-major
// layout.
void gen_matrix_from_gl(gen_matrix out, const double gl[16]) {
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            out[row][col] = float(gl[col * 4 + row]);
    // The z row is negated, so transformed points come out with z of the opposite sign to OpenGL's
    // matrix.
    for (int col = 0; col < 4; col++)
        out[2][col] = -out[2][col];
}

void gen_approach(float* value, float target, float step) {
    const float s = std::fabs(step);
    if (*value >= target) {
        *value -= s;
        if (*value < target) *value = target;
    } else {
        *value += s;
        if (*value > target) *value = target;
    }
}

void gen_approach_angle(float* angle, float target, float step) {
    // A non-finite angle would never leave the wrapping loops.
    if (std::isfinite(*angle) && std::isfinite(target)) {
        // Brings the angle within about pi of the target first. Example: 6.0 toward 0.2 becomes
        // -0.28, so it turns the short way.
        while (*angle - target > 3.14f)
            *angle -= 6.28f;
        while (*angle - target < -3.14f)
            *angle += 6.28f;
    }
    gen_approach(angle, target, step);
}

float gen_angle_of(float x1, float z1, float x2, float z2) {
    const float dx = x2 - x1, dz = z2 - z1;
    // A vertical direction gives plus or minus pi/2; equal points give +pi/2.
    if (dx == 0) return dz < 0 ? -1.57075f : 1.57075f;
    float a = std::atan(dz / dx);
    // atan covers only -pi/2 to pi/2; adding pi for dx < 0 gives results from -pi/2 to 3pi/2, e.g.
    // (-1, 0) gives pi.
    if (dx < 0) a += 3.14159265f;
    return a;
}

void gen_rectangle_polygon(gen_polygon* out, float length, float width, float angle) {
    const float hx = length / 2, hz = width / 2;
    // The rectangle is centred on the origin, with the length along x and the width along z.
    const float corner[4][2] = {{hx, hz}, {hx, -hz}, {-hx, -hz}, {-hx, hz}};
    out->count = 4;
    for (int i = 0; i < 4; i++) {
        // Each corner is turned by `angle` through its polar angle and distance. Example: length
        // 4, width 2 and angle 0 put the first corner back at (2, 1).
        const float a = gen_angle_of(0, 0, corner[i][0], corner[i][1]) + angle;
        const float d = std::sqrt(corner[i][0] * corner[i][0] + corner[i][1] * corner[i][1]);
        out->point[i].x = std::cos(a) * d;
        out->point[i].y = 0;
        out->point[i].z = std::sin(a) * d;
    }
}

int gen_point_in_polygon(float x, float z, const gen_polygon* polygon) {
    // A count of 0 or below draws no edges, so the result is 0.
    int n = polygon->count;
    if (n > GEN_POLYGON_MAX_POINTS) n = GEN_POLYGON_MAX_POINTS;
    int crossings = 0;
    for (int i = 0; i < n; i++) {
        const gen_point& p = polygon->point[i];
        const gen_point& q = polygon->point[(i + 1) % n];
        // Strict tests skip vertical edges, whose division below would be by zero, and a vertex
        // exactly at x.
        const bool between = (p.x < x && x < q.x) || (q.x < x && x < p.x);
        if (!between) continue;
        const float ez = p.z + (x - p.x) * (q.z - p.z) / (q.x - p.x);
        // Counts edges that cross the line through x on the +z side of the point; an odd count
        // means the point is inside.
        if (ez > z) crossings++;
    }
    return crossings & 1;
}
