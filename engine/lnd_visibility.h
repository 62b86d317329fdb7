// Coverage (visibility) table of the terrain renderer.
//
// Owns the per-column table of rows already covered by terrain drawn in the
// current frame (one entry per column of the view: engine memory grown to the
// widest view seen, freed with the engine), the triangle and object tests
// against it, the diagonal order of a cell's two triangles, and the plain
// helpers of the object collection (one lnd_sort entry per object, the two
// sort orders). Everything here works
// on screen columns and rows in 16.16 fixed point and needs no OpenGL except
// lnd_visibility_init, which reads the viewport.
#pragma once

#include "engine/gen_math.h"
#include "engine/lnd_engine.h"

#include <cstdint>

// Column and row given to a corner that is not in front of the near plane.
inline constexpr int LND_BEHIND = -99999;
// Merge tolerance: one row in 16.16.
inline constexpr int32_t LND_VISIBILITY_TOLERANCE = 0x10000;

struct lnd_screen_point {
    int x; // screen column
    int y; // screen row, counted upward from the bottom of the viewport
};

// One column of the table: the interval [low, high] of rows (16.16) covered.
struct lnd_visibility_entry {
    uint8_t used;
    int32_t low;
    int32_t high;
};

// Reads GL_VIEWPORT and clears the table for it.
void lnd_visibility_init();

// Clears the table for a viewport of width x height pixels (the part of
// lnd_visibility_init that needs no OpenGL), growing it first when the view
// is wider than any before. Returns 1, or 0 after the report "not enough
// visibility table lenght: %i" when the memory for a wider table cannot be
// had; until the next reset nothing is culled then.
int lnd_visibility_reset(int width, int height);

// Frees the table (lnd_deinit calls it; the next reset allocates it again).
void lnd_visibility_free();

// Projection values used by lnd_visibility_object: the projection matrix's
// [0][0] and [1][1] and the near distance.
void lnd_visibility_set_projection(float p00, float p11, float near_z);

// Whether any part of the triangle with these screen points is not covered
// yet; records its coverage.
int lnd_visibility_triangle(int x1, int y1, int x2, int y2, int x3, int y3);

// Object test on eye-space position (x, y, z) (z > 0 in front) with world
// radius rho. Returns 1 when the object may be visible.
int lnd_visibility_eye_disc(float x, float y, float z, float rho);

// Draw order of a cell's two triangles from its corners' screen points.
bool lnd_diagonal_order(lnd_screen_point p, lnd_screen_point q, lnd_screen_point r,
                        lnd_screen_point s);

// Read access to the table for tests and tools.
int lnd_visibility_width();
lnd_visibility_entry lnd_visibility_get(int column);

// --- Object collection ------------------------------------------------------

// What the collection needs to know about the frame.
struct lnd_collect_view {
    double camera[3];         // camera position
    gen_matrix camera_matrix; // camera-relative position to eye space (z > 0 in front)
    float view_radius;        // R = view distance x cell size
    float cell_size;
};

// Decides whether the object at (x, y, z) whose alpha is `alpha` enters the
// sort table; fills *out and returns 1 when it does.
int lnd_sort_make_entry(const lnd_collect_view& view, int number, double x, double y, double z,
                        float alpha, lnd_sort_entry* out);

// Sorts by cell distance, largest first (the terrain walk tests from the end).
void lnd_sort_by_cell_distance(lnd_sort_entry* entries, int count);

// Sorts by key, largest first: opaque objects far to near, then translucent
// ones far to near.
void lnd_sort_by_key(lnd_sort_entry* entries, int count);
