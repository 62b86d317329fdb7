// Coverage (visibility) table of the terrain renderer: the per-column table,
// the triangle and object tests against it, the diagonal order of a cell, and
// the object collection helpers (lnd_sort entries and their two orders).
#include "engine/lnd_visibility.h"

#include "engine/gen_gl.h"

#include <GL/gl.h>
#include "engine/gen_mem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One entry per column of the view, grown when a wider view comes (engine
// memory "lnd_visibility", freed by lnd_visibility_free).
lnd_visibility_entry* g_table = nullptr;
int g_capacity = 0;
int g_width = 0;  // columns in use (the viewport's width)
int g_height = 0; // viewport height in rows
int g_view_width = 0;
// Set while no table could be had for the view: nothing is culled then,
// because stale entries and uncovered columns could hide what is on screen.
bool g_too_wide = false;
float g_p00 = 1.0f;
float g_p11 = 1.0f;
float g_near = 1.0f;

// Applies one column span [lo, hi] (16.16 rows) to the table and says whether
// the column adds anything to the picture.
bool cover_column(int column, int64_t lo, int64_t hi) {
    const int64_t top = static_cast<int64_t>(g_height) << 16;
    if (lo > hi) std::swap(lo, hi);
    if (hi < 0 || lo > top) return false; // entirely above or below the viewport
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, top);
    const int64_t T = LND_VISIBILITY_TOLERANCE;
    lnd_visibility_entry& e = g_table[column];
    if (!e.used) {
        e.used = 1;
        e.low = static_cast<int32_t>(lo);
        e.high = static_cast<int32_t>(hi);
        return true;
    }
    if (hi > e.high - T) {
        if (hi > e.high) {
            if (lo > e.high + T) {
                // A gap between the old interval and this one: keep the new one.
                e.low = static_cast<int32_t>(lo);
                e.high = static_cast<int32_t>(hi);
            } else {
                e.high = static_cast<int32_t>(hi);
            }
        }
        return true;
    }
    if (lo >= e.low + T) return false; // inside the covered rows
    if (hi > e.low - T) e.low = static_cast<int32_t>(lo);
    return true;
}

} // namespace

void lnd_visibility_init() {
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    lnd_visibility_reset(vp[2], vp[3]);
}

int lnd_visibility_reset(int width, int height) {
    if (width > g_capacity) {
        auto* grown = static_cast<lnd_visibility_entry*>(
            gen_mem_alloc(static_cast<size_t>(width) * sizeof(lnd_visibility_entry), "lnd_visibility"));
        if (!grown) {
            gen_error("not enough visibility table lenght: %i", width);
            g_too_wide = true;
            return 0;
        }
        if (g_table) gen_mem_free(g_table);
        g_table = grown;
        g_capacity = width;
    }
    g_too_wide = false;
    g_view_width = std::max(width, 0);
    g_width = g_view_width;
    g_height = std::max(height, 0);
    for (int c = 0; c < g_width; ++c)
        g_table[c] = lnd_visibility_entry{0, 0, 0};
    return 1;
}

void lnd_visibility_free() {
    if (g_table) gen_mem_free(g_table);
    g_table = nullptr;
    g_capacity = 0;
    g_width = 0;
    g_view_width = 0;
}

void lnd_visibility_set_projection(float p00, float p11, float near_z) {
    g_p00 = p00;
    g_p11 = p11;
    g_near = near_z;
}

int lnd_visibility_width() {
    return g_width;
}

lnd_visibility_entry lnd_visibility_get(int column) {
    if (column < 0 || column >= g_width) return lnd_visibility_entry{0, 0, 0};
    return g_table[column];
}

int lnd_visibility_triangle(int x1, int y1, int x2, int y2, int x3, int y3) {
    if (x1 == x2 && x2 == x3) return 0;
    if (g_too_wide) return 1;
    if (x1 == LND_BEHIND || x2 == LND_BEHIND || x3 == LND_BEHIND) return 1;

    lnd_screen_point p[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    int li = 0;
    for (int i = 1; i < 3; ++i)
        if (p[i].x < p[li].x) li = i;
    const lnd_screen_point L = p[li];
    const lnd_screen_point a = p[(li + 1) % 3];
    const lnd_screen_point b = p[(li + 2) % 3];
    const lnd_screen_point R = (b.x > a.x) ? b : a;
    const lnd_screen_point M = (b.x > a.x) ? a : b;
    if (R.x < 0 || L.x > g_width) return 0;

    // Rows in 16.16; 64-bit so that far-off corners cannot overflow.
    const int64_t ly = static_cast<int64_t>(L.y) * 65536;
    const int64_t my = static_cast<int64_t>(M.y) * 65536;
    const int64_t ry = static_cast<int64_t>(R.y) * 65536;
    const int64_t lx = L.x, mx = M.x, rx = R.x;
    const int64_t s_long = (ry - ly) / (rx - lx);
    const int64_t s1 = (mx != lx) ? (my - ly) / (mx - lx) : 0;
    const int64_t s2 = (rx != mx) ? (ry - my) / (rx - mx) : 0;

    bool visible = false;
    const int first = std::max(L.x, 0);
    const int last = std::min(R.x, g_width - 1);
    for (int c = first; c <= last; ++c) {
        int64_t lo, hi;
        if (c == R.x) {
            if (M.x == R.x) {
                lo = std::min(my, ry);
                hi = std::max(my, ry);
            } else {
                lo = hi = ry;
            }
        } else {
            const int64_t along = ly + s_long * (c - lx);
            int64_t ashort;
            if (c < mx)
                ashort = ly + s1 * (c - lx);
            else
                ashort = my + s2 * (c - mx);
            lo = std::min(along, ashort);
            hi = std::max(along, ashort);
        }
        if (cover_column(c, lo, hi)) visible = true;
    }
    return visible ? 1 : 0;
}

int lnd_visibility_eye_disc(float x, float y, float z, float rho) {
    if (g_near > z || g_too_wide) return 1;
    const int w = g_view_width;
    const int h = g_height;
    const double sx = (w / 2) * (x * g_p00 / z + 1.0);
    const double sy = (h / 2) * (y * g_p11 / z + 1.0);
    const double r = rho * (w / 4) / z;
    const double fc0 = sx - r, fc1 = sx + r;
    if (!(fc0 < w) || !(fc1 >= 0)) return 0; // off the screen (or not a number)
    int c0 = fc0 < 0 ? 0 : static_cast<int>(fc0);
    int c1 = fc1 > w - 1 ? w - 1 : static_cast<int>(fc1);
    const double y0 = std::trunc((sy - r) * 65536.0);
    const double y1 = std::trunc((sy + r) * 65536.0);
    if (c1 >= g_width) return 1; // columns beyond the table are never covered
    for (int c = c0; c <= c1; ++c) {
        const lnd_visibility_entry& e = g_table[c];
        if (!e.used || !(e.low <= y0 && y1 <= e.high)) return 1;
    }
    return 0;
}

bool lnd_diagonal_order(lnd_screen_point p, lnd_screen_point q, lnd_screen_point r,
                        lnd_screen_point s) {
    const int lo = std::min(p.x, r.x), hi = std::max(p.x, r.x);
    if ((q.x > lo && q.x < hi) || (s.x > lo && s.x < hi)) return q.y >= s.y;
    const long a = std::labs(static_cast<long>(p.x) - q.x);
    const long b = std::labs(static_cast<long>(r.x) - q.x);
    if (p.y >= r.y) return a >= b;
    return b >= a;
}

// --- Object collection ------------------------------------------------------

int lnd_sort_make_entry(const lnd_collect_view& view, int number, double x, double y, double z,
                        float alpha, lnd_sort_entry* out) {
    const double dx = x - view.camera[0];
    const double dy = y - view.camera[1];
    const double dz = z - view.camera[2];
    const float d2 = static_cast<float>(dx * dx + dy * dy + dz * dz);
    const float r2 = view.view_radius * view.view_radius;
    if (!(d2 < r2)) return 0;
    const auto& m = view.camera_matrix;
    const double ez = m[2][0] * dx + m[2][1] * dy + m[2][2] * dz + m[2][3];
    if (ez <= -2.0 * view.cell_size) return 0;

    const double cs = view.cell_size;
    auto cell_gap = [cs](double a, double b) {
        const double da = std::trunc(a / cs) - std::trunc(b / cs);
        double g = std::fabs(da);
        if (g > 0) g -= 1;
        return g;
    };
    const double a = cell_gap(x, view.camera[0]);
    const double b = cell_gap(z, view.camera[2]);
    out->object = static_cast<int16_t>(number);
    out->key = (alpha != 1.0f) ? d2 - r2 : d2;
    out->cell_distance = static_cast<float>(a * a + b * b);
    out->visible = 1;
    return 1;
}

void lnd_sort_by_cell_distance(lnd_sort_entry* entries, int count) {
    if (!entries || count < 2) return;
    std::stable_sort(entries, entries + count,
                     [](const lnd_sort_entry& a, const lnd_sort_entry& b) {
                         return a.cell_distance > b.cell_distance;
                     });
}

void lnd_sort_by_key(lnd_sort_entry* entries, int count) {
    if (!entries || count < 2) return;
    std::stable_sort(
        entries, entries + count,
        [](const lnd_sort_entry& a, const lnd_sort_entry& b) { return a.key > b.key; });
}
