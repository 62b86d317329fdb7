// Coverage table, diagonal order and object collection of the terrain
// renderer, without OpenGL.
#include "engine/lnd_visibility.h"

#include "engine/gen_mem.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int32_t ROW = 0x10000;

// One-column table: a triangle (0, lo) (0, hi) (1, hi) covers [lo, hi] in
// column 0 and its right corner falls beyond the table.
int span(int lo, int hi) {
    return lnd_visibility_triangle(0, lo, 0, hi, 1, hi);
}

struct SpanCase {
    const char* what;
    int first_lo, first_hi; // interval already in the column
    int lo, hi;             // span of the new triangle
    int visible;
    int low, high; // resulting entry, in rows
};

class CoverageColumn : public ::testing::TestWithParam<SpanCase> {};

TEST_P(CoverageColumn, MergesSpanIntoEntry) {
    const SpanCase& c = GetParam();
    ASSERT_EQ(lnd_visibility_reset(1, 100), 1);
    if (c.first_lo >= 0) {
        ASSERT_EQ(span(c.first_lo, c.first_hi), 1);
    }
    EXPECT_EQ(span(c.lo, c.hi), c.visible) << c.what;
    const lnd_visibility_entry e = lnd_visibility_get(0);
    EXPECT_EQ(e.used, 1) << c.what;
    EXPECT_EQ(e.low, c.low * ROW) << c.what;
    EXPECT_EQ(e.high, c.high * ROW) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverageColumn,
    ::testing::Values(
        SpanCase{"unused column takes the span", -1, -1, 10, 20, 1, 10, 20},
        SpanCase{"span above extends the entry", 10, 20, 15, 30, 1, 10, 30},
        SpanCase{"span inside is covered", 10, 20, 12, 18, 0, 10, 20},
        SpanCase{"gap above drops the old interval", 10, 20, 40, 50, 1, 40, 50},
        SpanCase{"one row gap above still joins", 10, 20, 21, 30, 1, 10, 30},
        SpanCase{"two rows gap above drops", 10, 20, 22, 30, 1, 22, 30},
        SpanCase{"top within one row of the entry is visible", 10, 20, 12, 20, 1, 10, 20},
        SpanCase{"bottom within one row is visible", 10, 20, 10, 18, 1, 10, 20},
        SpanCase{"span below touching extends downward", 10, 20, 4, 10, 1, 4, 20},
        SpanCase{"span ending one row below leaves the entry", 10, 20, 4, 9, 1, 10, 20},
        SpanCase{"span far below leaves the entry", 10, 20, 2, 5, 1, 10, 20},
        SpanCase{"span clamped to the viewport", -1, -1, -5, 150, 1, 0, 100}));

TEST(Coverage, RejectsDegenerateAndOffscreenTriangles) {
    ASSERT_EQ(lnd_visibility_reset(50, 100), 1);
    EXPECT_EQ(lnd_visibility_triangle(3, 0, 3, 50, 3, 90), 0) << "all in one column";
    EXPECT_EQ(lnd_visibility_triangle(-30, 0, -10, 50, -20, 90), 0) << "left of the screen";
    EXPECT_EQ(lnd_visibility_triangle(51, 0, 60, 50, 70, 90), 0) << "right of the screen";
    EXPECT_EQ(lnd_visibility_triangle(0, 200, 10, 300, 20, 250), 0) << "above the screen";
    for (int c = 0; c < 50; ++c)
        EXPECT_EQ(lnd_visibility_get(c).used, 0);
}

TEST(Coverage, CornerBehindNearPlaneIsVisibleAndLeavesTableAlone) {
    ASSERT_EQ(lnd_visibility_reset(50, 100), 1);
    ASSERT_EQ(lnd_visibility_triangle(0, 0, 49, 0, 49, 100), 1);
    std::vector<lnd_visibility_entry> before;
    for (int c = 0; c < 50; ++c)
        before.push_back(lnd_visibility_get(c));
    EXPECT_EQ(lnd_visibility_triangle(10, 10, LND_BEHIND, LND_BEHIND, 20, 20), 1);
    for (int c = 0; c < 50; ++c) {
        EXPECT_EQ(lnd_visibility_get(c).used, before[c].used);
        EXPECT_EQ(lnd_visibility_get(c).low, before[c].low);
        EXPECT_EQ(lnd_visibility_get(c).high, before[c].high);
    }
}

TEST(Coverage, WalksBothEdgesAcrossColumns) {
    // L = (0, 10), M = (4, 20) and Rt = (4, 10) share the last column: the
    // short edge rises 2.5 rows per column, the long edge stays at row 10.
    ASSERT_EQ(lnd_visibility_reset(10, 100), 1);
    ASSERT_EQ(lnd_visibility_triangle(0, 10, 4, 10, 4, 20), 1);
    const int32_t high[5] = {10 * ROW, 10 * ROW + 5 * ROW / 2, 15 * ROW, 17 * ROW + ROW / 2,
                             20 * ROW};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(lnd_visibility_get(c).low, 10 * ROW) << c;
        EXPECT_EQ(lnd_visibility_get(c).high, high[c]) << c;
    }
    EXPECT_EQ(lnd_visibility_get(5).used, 0);
    // A bend: L (2, 0), M (5, 30), Rt (8, 0); columns left of 0 do not matter.
    ASSERT_EQ(lnd_visibility_reset(10, 100), 1);
    ASSERT_EQ(lnd_visibility_triangle(8, 0, 2, 0, 5, 30), 1);
    EXPECT_EQ(lnd_visibility_get(5).high, 30 * ROW);
    EXPECT_EQ(lnd_visibility_get(3).high, 10 * ROW);
    EXPECT_EQ(lnd_visibility_get(7).high, 10 * ROW);
    EXPECT_EQ(lnd_visibility_get(8).high, 0);
    EXPECT_EQ(lnd_visibility_get(1).used, 0);
    EXPECT_EQ(lnd_visibility_get(9).used, 0);
}

TEST(Coverage, PartlyLeftOfScreenStartsAtColumnZero) {
    ASSERT_EQ(lnd_visibility_reset(20, 100), 1);
    // Bend at column -5: the walk must already follow M -> Rt at column 0.
    ASSERT_EQ(lnd_visibility_triangle(-10, 0, -5, 50, 10, 50), 1);
    EXPECT_EQ(lnd_visibility_get(0).high, 50 * ROW);
    EXPECT_EQ(lnd_visibility_get(0).low, 25 * ROW); // long edge, 2.5 rows per column
    EXPECT_EQ(lnd_visibility_get(10).low, 50 * ROW);
}

TEST(Coverage, FarOffCornersDoNotOverflow) {
    ASSERT_EQ(lnd_visibility_reset(100, 100), 1);
    EXPECT_EQ(
        lnd_visibility_triangle(-2000000000, -2000000000, 2000000000, -2000000000, 50, 2000000000),
        1);
    EXPECT_EQ(lnd_visibility_get(50).low, 0);
    EXPECT_EQ(lnd_visibility_get(50).high, 100 * ROW);
}

// A triangle reported hidden must lie, in every column it spans, inside rows
// covered by earlier triangles, up to the one-row tolerance.
TEST(Coverage, HiddenTrianglesAreCoveredByEarlierOnes) {
    const int W = 64, H = 64;
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> col(-10, W + 10), row(-10, H + 10);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(lnd_visibility_reset(W, H), 1);
        std::vector<std::vector<std::pair<double, double>>> drawn(W);
        int hidden = 0;
        for (int t = 0; t < 200; ++t) {
            int x[3], y[3];
            for (int i = 0; i < 3; ++i)
                x[i] = col(rng), y[i] = row(rng);
            if (x[0] == x[1] && x[1] == x[2]) continue; // never drawn
            const int vis = lnd_visibility_triangle(x[0], y[0], x[1], y[1], x[2], y[2]);
            // Exact span of the triangle's edges at each integer column.
            for (int c = 0; c < W; ++c) {
                double lo = 1e9, hi = -1e9;
                for (int i = 0; i < 3; ++i) {
                    const int j = (i + 1) % 3;
                    const int a = std::min(x[i], x[j]), b = std::max(x[i], x[j]);
                    if (c < a || c > b) continue;
                    double yy =
                        (a == b) ? y[i] : y[i] + double(y[j] - y[i]) * (c - x[i]) / (x[j] - x[i]);
                    if (a == b) {
                        lo = std::min({lo, double(y[i]), double(y[j])});
                        hi = std::max({hi, double(y[i]), double(y[j])});
                    } else {
                        lo = std::min(lo, yy);
                        hi = std::max(hi, yy);
                    }
                }
                if (lo > hi) continue;
                lo = std::max(lo, 0.0);
                hi = std::min(hi, double(H));
                if (lo > hi) continue;
                if (!vis) {
                    // Union of earlier spans, bridged by one row, must hold [lo, hi].
                    auto spans = drawn[c];
                    std::sort(spans.begin(), spans.end());
                    double start = 0, reach = 0;
                    bool have = false, inside = false;
                    for (auto& s : spans) {
                        if (!have || s.first > reach + 1.05) {
                            start = s.first, reach = s.second, have = true;
                        } else {
                            reach = std::max(reach, s.second);
                        }
                        if (start <= lo + 1.05 && reach >= hi - 1.05) inside = true;
                    }
                    EXPECT_TRUE(inside) << "round " << round << " triangle " << t << " col " << c;
                }
                drawn[c].push_back({lo, hi});
            }
            if (!vis) ++hidden;
        }
        EXPECT_GT(hidden, 0) << "the round culled nothing";
    }
}

// The table takes the width of the view, however wide: no report, and the
// columns far right cull like the first ones. Going back to a narrower view
// clears what the wide one left.
TEST(Coverage, WideViewsGetATableOfTheirWidth) {
    kwtest::TempDir dir("coverage"); // a report would go to error.txt
    gen_mem_reset_run();
    lnd_visibility_free();
    const int live = gen_mem_live();
    for (int width : {1280, 1920, 3840}) {
        SCOPED_TRACE(width);
        ASSERT_EQ(lnd_visibility_reset(width, 100), 1);
        EXPECT_EQ(lnd_visibility_width(), width);
        const int o = width - 100;
        EXPECT_EQ(lnd_visibility_triangle(o, 10, o + 99, 10, o + 50, 50), 1);
        EXPECT_EQ(lnd_visibility_triangle(o + 20, 12, o + 80, 12, o + 50, 30), 0);
        EXPECT_EQ(lnd_visibility_get(width - 1).used, 1);
        // A disc of radius 5 pixels at column o + 50 is hidden in rows
        // 15..25, seen in rows 75..85.
        lnd_visibility_set_projection(1.0f, 1.0f, 1.0f);
        const float x = 10.0f * (2.0f * (o + 50) / width - 1.0f);
        const float rho = 200.0f / width;
        EXPECT_EQ(lnd_visibility_eye_disc(x, -6.0f, 10.0f, rho), 0);
        EXPECT_EQ(lnd_visibility_eye_disc(x, 6.0f, 10.0f, rho), 1);
    }
    ASSERT_EQ(lnd_visibility_reset(640, 100), 1);
    EXPECT_EQ(lnd_visibility_width(), 640);
    EXPECT_EQ(lnd_visibility_get(600).used, 0);
    ASSERT_EQ(lnd_visibility_reset(3840, 100), 1);
    EXPECT_EQ(lnd_visibility_get(3800).used, 0) << "stale coverage of the last wide view";
    EXPECT_EQ(gen_error_reported(), 0);
    lnd_visibility_free();
    EXPECT_EQ(gen_mem_live(), live) << "the table is engine memory, freed with the engine";
}

// Columns 0..99 covered from row 0 to row 50.
void cover_lower_half() {
    ASSERT_EQ(lnd_visibility_reset(100, 100), 1);
    lnd_visibility_triangle(-10, 0, 200, 0, 200, 50);
    lnd_visibility_triangle(-10, 0, 200, 50, -10, 50);
}

TEST(CoverageObject, HiddenOnlyWhenEveryColumnContainsTheDisc) {
    cover_lower_half();
    lnd_visibility_set_projection(1.0f, 1.0f, 1.0f);
    // Centre column 50; sy = 50 * (y / z + 1); radius 2 * 25 / 10 = 5 pixels.
    EXPECT_EQ(lnd_visibility_eye_disc(0.0f, -6.0f, 10.0f, 2.0f), 0) << "rows 15..25";
    EXPECT_EQ(lnd_visibility_eye_disc(0.0f, -0.4f, 10.0f, 2.0f), 1) << "top reaches row 53";
    EXPECT_EQ(lnd_visibility_eye_disc(0.0f, -6.0f, 0.5f, 2.0f), 1) << "nearer than near";
    EXPECT_EQ(lnd_visibility_eye_disc(30.0f, -6.0f, 10.0f, 2.0f), 0) << "right of the screen";
    EXPECT_EQ(lnd_visibility_eye_disc(-30.0f, -6.0f, 10.0f, 2.0f), 0) << "left of the screen";
    EXPECT_EQ(lnd_visibility_eye_disc(-9.5f, -6.0f, 10.0f, 2.0f), 0)
        << "partly left of the screen: columns clamped to 0";
    EXPECT_EQ(lnd_visibility_eye_disc(0.0f, -9.4f, 10.0f, 2.0f), 1)
        << "rows -2..8: below the covered interval";
    ASSERT_EQ(lnd_visibility_reset(100, 100), 1);
    EXPECT_EQ(lnd_visibility_eye_disc(0.0f, -6.0f, 10.0f, 2.0f), 1) << "empty table";
}

struct DiagonalCase {
    lnd_screen_point p, q, r, s;
    bool result;
};

TEST(DiagonalOrder, Table) {
    const DiagonalCase cases[] = {
        // Q strictly between P and R: Q.y >= S.y decides.
        {{0, 0}, {5, 10}, {10, 0}, {5, 3}, true},
        {{0, 0}, {5, 1}, {10, 0}, {5, 3}, false},
        {{10, 0}, {5, 3}, {0, 0}, {20, 3}, true},
        // S strictly between.
        {{0, 0}, {12, 1}, {10, 0}, {5, 3}, false},
        // Neither: a = |P.x - Q.x|, b = |R.x - Q.x|.
        {{0, 5}, {-2, 0}, {10, 1}, {12, 0}, false}, // P.y >= R.y: a >= b
        {{0, 0}, {-2, 0}, {10, 1}, {12, 0}, true},  // P.y < R.y: b >= a
        {{0, 1}, {0, 0}, {10, 1}, {10, 0}, false},  // Q on P's column: not between
        {{0, 1}, {5, 0}, {5, 1}, {0, 0}, true},     // a = b
    };
    for (const auto& c : cases)
        EXPECT_EQ(lnd_diagonal_order(c.p, c.q, c.r, c.s), c.result)
            << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y << " " << c.r.x << "," << c.r.y
            << " " << c.s.x << "," << c.s.y;
}

lnd_collect_view view_at(double x, double y, double z) {
    lnd_collect_view v{};
    v.camera[0] = x, v.camera[1] = y, v.camera[2] = z;
    // Looking along +z in eye space with no rotation: eye = relative position.
    for (int i = 0; i < 16; ++i)
        v.camera_matrix[i / 4][i % 4] = (i % 5 == 0) ? 1.0f : 0.0f;
    v.cell_size = 20.0f;
    v.view_radius = 200.0f;
    return v;
}

TEST(ObjectCollection, KeepsObjectsInsideRadiusAndInFront) {
    const lnd_collect_view v = view_at(100.0, 0.0, 100.0);
    lnd_sort_entry e{};
    EXPECT_EQ(lnd_sort_make_entry(v, 3, 100.0, 0.0, 150.0, 1.0f, &e), 1);
    EXPECT_EQ(e.object, 3);
    EXPECT_FLOAT_EQ(e.key, 2500.0f);
    // Cells: 150 / 20 -> 7, 100 / 20 -> 5, so b = 2 - 1.
    EXPECT_FLOAT_EQ(e.cell_distance, 1.0f);
    EXPECT_EQ(e.visible, 1);
    EXPECT_EQ(lnd_sort_make_entry(v, 4, 100.0, 0.0, 300.0, 1.0f, &e), 0) << "at the radius";
    EXPECT_EQ(lnd_sort_make_entry(v, 5, 100.0, 0.0, 60.0, 1.0f, &e), 0) << "two cells behind";
    EXPECT_EQ(lnd_sort_make_entry(v, 6, 100.0, 0.0, 70.0, 1.0f, &e), 1) << "just behind";
    EXPECT_FLOAT_EQ(e.cell_distance, 1.0f);
    EXPECT_EQ(lnd_sort_make_entry(v, 7, 190.0, 0.0, 100.0, 0.5f, &e), 1);
    EXPECT_FLOAT_EQ(e.key, 8100.0f - 40000.0f) << "translucent key";
    EXPECT_FLOAT_EQ(e.cell_distance, 9.0f);
}

TEST(ObjectCollection, SortOrders) {
    const lnd_collect_view v = view_at(0.0, 0.0, 0.0);
    struct Obj {
        double z;
        float alpha;
    } objs[] = {{30, 1.0f}, {190, 0.5f}, {150, 1.0f}, {10, 0.25f}, {90, 1.0f}, {199, 0.5f}};
    std::vector<lnd_sort_entry> entries;
    for (int i = 0; i < 6; ++i) {
        lnd_sort_entry e{};
        ASSERT_EQ(lnd_sort_make_entry(v, i, 0.0, 0.0, objs[i].z, objs[i].alpha, &e), 1);
        entries.push_back(e);
    }
    lnd_sort_by_cell_distance(entries.data(), 6);
    for (int i = 1; i < 6; ++i)
        EXPECT_GE(entries[i - 1].cell_distance, entries[i].cell_distance);
    EXPECT_FLOAT_EQ(entries.front().cell_distance, 64.0f);
    lnd_sort_by_key(entries.data(), 6);
    const int order[6] = {2, 4, 0, 5, 1, 3}; // opaque far to near, then translucent far to near
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(entries[i].object, order[i]) << i;
}

} // namespace
