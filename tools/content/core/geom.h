// Vectors and affine transforms used to build and pose the models.
#pragma once

#include <cmath>

namespace content {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(float s, Vec3 a) {
    return a * s;
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
inline Vec3 normalize(Vec3 a) {
    float l = length(a);
    // A near-zero vector gives the up axis instead of dividing by zero: normalize({0,0,0}) is
    // {0,1,0}.
    return l > 1e-9f ? a * (1.0f / l) : Vec3{0, 1, 0};
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

// Affine transform: 3x3 linear part m and translation t; p' = m p + t.
struct Xform {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t;

    Vec3 apply(Vec3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
    }
    // Uses the linear part only, so directions and normals are not moved by `t`.
    Vec3 apply_dir(Vec3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
};

// Composes so that (a*b).apply(p) equals a.apply(b.apply(p)), with b applied first. The
// translation a.apply(b.t) is a.m·b.t + a.t.
inline Xform operator*(const Xform& a, const Xform& b) {
    Xform r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    // Applying `a` to b's translation carries b's offset through a's rotation and scale, then adds
    // a's own offset.
    r.t = a.apply(b.t);
    return r;
}

inline Xform translate(Vec3 v) {
    Xform r;
    r.t = v;
    return r;
}
inline Xform scale3(Vec3 s) {
    Xform r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}
// The angle is in radians, and positive turns y toward z. In the same sense, rot_z(kPi/2) sends
// (1,0,0) to (0,1,0).
inline Xform rot_x(float a) {
    Xform r;
    float c = std::cos(a), s = std::sin(a);
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}
inline Xform rot_y(float a) {
    Xform r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}
inline Xform rot_z(float a) {
    Xform r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}
// Rotation by Euler angles (x, then y, then z applied to the point) about a pivot.
inline Xform rot_about(Vec3 pivot, Vec3 angles) {
    // Read right to left: move the pivot to the origin, rotate about x, then y, then z, and move
    // back. The pivot itself maps to itself.
    return translate(pivot) * rot_z(angles.z) * rot_y(angles.y) * rot_x(angles.x) *
           translate(pivot * -1.0f);
}

constexpr float kPi = 3.14159265358979f;

} // namespace content
