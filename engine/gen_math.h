// Engine math: 4 x 4 float matrices (row-major, m[row][column]), the six
// rotation orders, and the angle and polygon helpers shared by the sprite,
// model and terrain drawing and by the game's movement code. Angles are
// radians.
#pragma once

#include <cstdint>

// A point p is transformed as R * p + t: R is the upper-left 3 x 3 block, t
// the fourth column. The fourth row is (0, 0, 0, 1) for every matrix built here.
typedef float gen_matrix[4][4];

// Polygon for the point test: a count and that many points; only x and z are read.
constexpr int GEN_POLYGON_MAX_POINTS = 32;
struct gen_point {
    float x, y, z;
};
struct gen_polygon {
    int32_t count;
    gen_point point[GEN_POLYGON_MAX_POINTS];
};

void gen_matrix_identity(gen_matrix m);
// out = a x b for the upper-left n x n blocks (n = 1..4; the engine uses 4).
// out may be a or b.
void gen_matrix_multiply(int n, const gen_matrix a, const gen_matrix b, gen_matrix out);
// Rotation with zero translation; with X = Rx(-a), Y = Ry(b), Z = Rz(-c):
// order 0 Z*Y*X, 1 Y*Z*X, 2 Z*X*Y, 3 X*Z*Y, 4 Y*X*Z, 5 X*Y*Z. Any other order
// reports and leaves m unchanged.
void gen_matrix_rotation(gen_matrix m, int order, float a, float b, float c);
// t = R * (x, y, z).
void gen_matrix_translate(gen_matrix m, float x, float y, float z);
// Scales the columns 0, 1, 2 of R (scale applied before the rotation).
void gen_matrix_scale(gen_matrix m, float sx, float sy, float sz);
// out = R * p + t; out may be p.
void gen_matrix_transform(const float p[3], float out[3], const gen_matrix m);
// OpenGL column-major doubles to the engine layout, third row negated so that
// points in front of the camera get a positive z.
void gen_matrix_from_gl(gen_matrix out, const double gl[16]);

// Moves *value toward target by |step| without passing it.
void gen_approach(float* value, float target, float step);
// Wraps *angle to within 3.14 of target (steps of 6.28), then gen_approach.
void gen_approach_angle(float* angle, float target, float step);
// Angle of the vector (x2 - x1, z2 - z1), in (-pi/2, 3pi/2).
float gen_angle_of(float x1, float z1, float x2, float z2);
// The rectangle of half-sizes length/2 along x and width/2 along z around the
// origin, turned by angle.
void gen_rectangle_polygon(gen_polygon* out, float length, float width, float angle);
// Even-odd test on x and z; 1 inside, 0 outside.
int gen_point_in_polygon(float x, float z, const gen_polygon* polygon);
