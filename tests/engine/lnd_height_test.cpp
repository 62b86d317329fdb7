// Height query: interpolation on both diagonals of a cell, flat cells, and
// positions outside the map.
#include "engine/lnd_height.h"
#include "engine/lnd_map.h"
#include "engine_data_fixture.h"

// The map has 3 x 2 cells of size 20, which covers x from 0 to 60 and z from 0 to 40 on a 4 x 3
// grid of vertices.
class LndHeight : public EngineDataTest {
  protected:
    lnd_map map_{};
    void SetUp() override {
        EngineDataTest::SetUp();
        ASSERT_EQ(lnd_map_alloc(&map_, 3, 2, 20), 0);
    }
    void TearDown() override {
        lnd_map_free(&map_);
        EngineDataTest::TearDown();
    }
    // Corner heights of cell (cx, cz): corner 0 (x, z), 1 (x, z + 1), 2 (x + 1, z + 1), 3 (x + 1,
    // z).
    void corners(int cx, int cz, float h0, float h1, float h2, float h3, int type) {
        lnd_set_altitude(&map_, cx, cz, h0);
        lnd_set_altitude(&map_, cx, cz + 1, h1);
        lnd_set_altitude(&map_, cx + 1, cz + 1, h2);
        lnd_set_altitude(&map_, cx + 1, cz, h3);
        lnd_set_cell_type(&map_, cx, cz, type);
    }
};

// Only corner 2 of cell (1,1) is raised to 10. Type 0 splits the cell along the corner 0 to corner
// 2 diagonal, so (15,5) lies in triangle 0-3-2 and gets 10*5/20 = 2.5. Type 1 splits along the
// corner 1 to corner 3 diagonal, so (18,18) gets 10*(36-20)/20 = 8, while any point with lx+lz ≤
// 20 gets 0.
TEST_F(LndHeight, InterpolatesOnTheCellsTriangles) {
    struct {
        int type;
        float lx, lz, want;
    } cases[] = {
        {0, 10, 10, 5},
        {0, 15, 5, 2.5f},
        {0, 5, 15, 2.5f},
        {0, 0, 0, 0},
        {0, 19.99f, 19.99f, 9.995f},
        {1, 5, 5, 0},
        {1, 15, 15, 5},
        {1, 10, 10, 0},
        {1, 2, 18, 0},
        {1, 18, 18, 8},
    };
    for (auto& c : cases) {
        corners(1, 1, 0, 0, 10, 0, c.type);
        EXPECT_NEAR(lnd_get_height(&map_, 20 + c.lx, 20 + c.lz), c.want, 1e-3)
            << "type " << c.type << " at " << c.lx << "," << c.lz;
    }
    EXPECT_EQ(reports(), "");
}

TEST_F(LndHeight, FlatCellIsFlatEverywhere) {
    for (int type : {0, 1}) {
        corners(2, 0, 10, 10, 10, 10, type);
        for (float lx : {0.0f, 3.0f, 10.0f, 19.5f})
            for (float lz : {0.0f, 7.0f, 19.9f})
                EXPECT_FLOAT_EQ(lnd_get_height(&map_, 40 + lx, lz), 10) << type;
    }
}

// x = 60 and z = 40 fall outside even though vertices exist there, because the upper limit is
// exclusive. Huge values and NaN also give 0 with a report.
TEST_F(LndHeight, OutsideTheMapReportsAndGivesZero) {
    corners(0, 0, 5, 5, 5, 5, 0);
    const float outside[][2] = {{60, 0},     {0, 40},    {-0.5f, 1},
                                {1, -0.01f}, {1e30f, 1}, {0.0f / 0.0f, 1}};
    for (auto& p : outside)
        EXPECT_EQ(lnd_get_height(&map_, p[0], p[1]), 0.0f);
    // count_reports compares whole lines, so this exact text matches only the call made at x = 60.
    EXPECT_EQ(count_reports("lnd_get_height : coordinates out of the map x:60.000000 z0.000000"),
              1);
    EXPECT_EQ(count_reports("lnd_get_height : coordinates out of the map"), 6);
    // Cell (2,1) was never raised, so a point inside it reads 0 with no report.
    EXPECT_FLOAT_EQ(lnd_get_height(&map_, 59.9f, 39.9f), 0); // last cell is inside
}
