// Engine core: variables (kinds, bounds, reports), switches, the terrain
// sort order, lnd_update and the lnd_sort table.
#include "lnd_test_support.h"

#include "engine/gen_texture.h"

#include <cmath>

using namespace lndtest;

namespace {

// The fixture runs each test in a fresh temporary folder, with a fresh error.txt and the engine
// started by lnd_init, so every test here begins from the default variable table.
class LndEngine : public EngineTest {};

// Each listed variable must read back its default through gen_global_var_get and be found again by
// gen_global_var_seek from its exact name.
TEST_F(LndEngine, DefaultsAndBoundsOfTheVariableTable) {
    struct Case {
        int n;
        const char* name;
        double value;
    };
    const Case cases[] = {{LNDVAR_MAP_HEIGHT, "LNDVAR_MAP_HEIGHT", 10},
                          {LNDVAR_CELL_SIZE, "LNDVAR_CELL_SIZE", 20},
                          {LNDVAR_FOG_START, "LNDVAR_FOG_START", 75},
                          {LNDVAR_SKY_TEXTURE_NUMBER, "LNDVAR_SKY_TEXTURE_NUMBER", 299},
                          {LNDVAR_EDITOR_SELECTED_OBJECT, "LNDVAR_EDITOR_SELECTED_OBJECT", -1},
                          {LNDVAR_SKY_INCLINATION, "LNDVAR_SKY_INCLINATION", 10},
                          {LNDVAR_OBJECTS_VISIBILITY, "LNDVAR_OBJECTS_VISIBILITY", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(gen_global_var_get(c.n), c.value) << c.name;
        EXPECT_EQ(gen_global_var_seek(c.name), c.n) << c.name;
    }
    EXPECT_EQ(gen_global_var_seek("lndvar_map_height"), -1); // exact, case included
    gen_global_var record;
    // The record shows LNDVAR_TERRAIN_RED as a free variable with bounds 0 to 1. The test at 64
    // shows those bounds are not applied to a free variable.
    ASSERT_TRUE(gen_global_var_record(LNDVAR_TERRAIN_RED, &record));
    EXPECT_EQ(record.kind, GEN_VAR_FREE);
    EXPECT_EQ(record.minimum, 0.0);
    EXPECT_EQ(record.maximum, 1.0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(LndEngine, SetChecksKindAndBounds) {
    // Whole-number check reports but stores.
    gen_global_var_set(LNDVAR_VIEW_DISTANCE, 30.5);
    // The non-integer value 30.5 is kept even though a report is written.
    EXPECT_EQ(gen_global_var_get(LNDVAR_VIEW_DISTANCE), 30.5);
    EXPECT_EQ(count_reports("the engine var LNDVAR_VIEW_DISTANCE can only be set with integer "
                            "values, not 30.500000"),
              1);
    // Above the maximum: reported, old value kept.
    EXPECT_EQ(gen_global_var_set(LNDVAR_VIEW_DISTANCE, 31), 0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_VIEW_DISTANCE), 30.5);
    EXPECT_EQ(count_reports("The engine var LNDVAR_VIEW_DISTANCE cant have a value bigger than "
                            "30.000000 -> 31.000000"),
              1);
    // -0.25 is below the minimum of 0, so it is refused with a "minor than" report.
    EXPECT_EQ(gen_global_var_set(LNDVAR_FOG_RED, -0.25), 0);
    EXPECT_EQ(count_reports("The engine var LNDVAR_FOG_RED cant have a value minor than 0.000000 "
                            "-> -0.250000"),
              1);
    // NaN is refused as well. Since -0.25 was also refused, the variable still reads its default
    // of 1.0.
    EXPECT_EQ(gen_global_var_set(LNDVAR_FOG_RED, NAN), 0);
    EXPECT_EQ(gen_global_var_get(LNDVAR_FOG_RED), 1.0);
    // Bounds are inclusive; free reals are never checked.
    clear_reports();
    EXPECT_EQ(gen_global_var_set(LNDVAR_CELL_SIZE, 0.1), 1);
    EXPECT_EQ(gen_global_var_set(LNDVAR_TERRAIN_RED, 3.0), 1);
    EXPECT_EQ(gen_global_var_get(LNDVAR_TERRAIN_RED), 3.0);
    // gen_global_var_add gives 3.0 + -5.0 = -2.0, and no bound is checked for this free variable.
    EXPECT_EQ(gen_global_var_add(LNDVAR_TERRAIN_RED, -5.0), 1);
    EXPECT_EQ(gen_global_var_get(LNDVAR_TERRAIN_RED), -2.0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(LndEngine, UnusedAndOutOfTableSlots) {
    // -999999.0 is the value gen_global_var_get returns for an unused slot (58) and for numbers
    // outside the table (100, -1).
    EXPECT_EQ(gen_global_var_get(58), -999999.0);
    EXPECT_EQ(gen_global_var_get(100), -999999.0);
    EXPECT_EQ(gen_global_var_get(-1), -999999.0);
    EXPECT_EQ(gen_global_var_set(58, 1.0), 0);
    // Creating over an existing slot is refused and returns 0, and slot 3 keeps its value of 10.
    EXPECT_EQ(gen_global_var_create(3, "AGAIN", GEN_VAR_FREE, 0, 0, 0), 0);
    EXPECT_EQ(gen_global_var_get(3), 10.0);
    // The reports come in call order, and slot 58 appears twice: once from the get and once from
    // the set.
    const std::vector<std::string> expected = {
        "the engine var number 58 hasnt been inited", "wrong number for an engine var : 100",
        "wrong number for an engine var : -1", "the engine var number 58 hasnt been inited",
        "the engine var number 3 has already been inited"};
    EXPECT_EQ(reports(), expected);
    // A new variable whose default lies outside its bounds is reported and keeps 0.
    clear_reports();
    EXPECT_EQ(gen_global_var_create(60, "LNDVAR_TEST", GEN_VAR_REAL, 5, 0, 1), 0);
    EXPECT_EQ(gen_global_var_get(60), 0.0);
    EXPECT_EQ(reports().size(), 1u);
}

TEST_F(LndEngine, TableSizeLimits) {
    gen_global_var_deinit();
    // A count of -1 marks that no table exists after gen_global_var_deinit.
    EXPECT_EQ(gen_global_var_count(), -1);
    gen_global_var_init(2001);
    EXPECT_EQ(count_reports("wrong ammount of global vars 2001"), 1);
    EXPECT_EQ(gen_global_var_count(), 2001); // allocation still attempted
    gen_global_var_init(0);
    EXPECT_EQ(count_reports("wrong ammount of global vars 0"), 1);
    // With a table of zero slots, even slot 0 is out of range and reads the sentinel.
    EXPECT_EQ(gen_global_var_get(0), -999999.0);
    gen_global_var_init(LND_ENGINE_VARS); // lnd_deinit frees whatever is there
}

// Switch 4 is on after lnd_init, and numbers 0 to 99 are accepted. Out-of-range numbers are
// reported with the text "gen_enable" whichever call made them, so the third report comes from
// gen_is_enabled(100), which also returns 0.
TEST_F(LndEngine, Switches) {
    EXPECT_EQ(gen_is_enabled(4), 1);
    gen_enable(99);
    EXPECT_EQ(gen_is_enabled(99), 1);
    gen_disable(99);
    EXPECT_EQ(gen_is_enabled(99), 0);
    gen_enable(100);
    gen_disable(-1);
    EXPECT_EQ(gen_is_enabled(100), 0);
    const std::vector<std::string> expected = {"wrong value for gen_enable: 100",
                                               "wrong value for gen_enable: -1",
                                               "wrong value for gen_enable: 100"};
    EXPECT_EQ(reports(), expected);
}

// Runs in a process of its own so that no earlier test has touched a switch.
TEST_F(LndEngine, SwitchesAfterFirstInit) {
    // In the "threadsafe" style the child re-runs the test binary from the start, so its SetUp
    // performs the process's first lnd_init. std::_Exit skips destructors and TearDown, which is
    // why dir_.leave() is called before it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool ok = gen_is_enabled(4) == 1 && gen_is_enabled(1) == 0 &&
                            gen_is_enabled(2) == 0 && gen_is_enabled(3) == 0;
            dir_.leave();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LndEngine, TerrainSortNearestFirst) {
    ASSERT_NE(lnd_terrain_sort, nullptr);
    EXPECT_EQ(lnd_terrain_sort[0].column, 0);
    EXPECT_EQ(lnd_terrain_sort[0].row, 0);
    EXPECT_EQ(lnd_terrain_sort[0].distance2, 0.0f);
    int seen = 0;
    for (int i = 1; i <= 4; i++) {
        const auto& e = lnd_terrain_sort[i];
        EXPECT_EQ(e.distance2, 1.0f);
        EXPECT_EQ(std::abs(e.column) + std::abs(e.row), 1);
        // Each neighbour sets bit (column+1)*3 + (row+1). For example (-1,0) sets bit 1, (0,-1)
        // sets bit 3, (0,1) sets bit 5 and (1,0) sets bit 7.
        seen |= 1 << ((e.column + 1) * 3 + (e.row + 1));
    }
    EXPECT_EQ(seen, (1 << 1) | (1 << 3) | (1 << 5) | (1 << 7)); // four different neighbours
    // Offsetting by 30 lets column and row range from -30 to 30. The loop checks that distances
    // never decrease and that no cell appears twice. The farthest corner gives 30*30 + 30*30 =
    // 1800.
    bool covered[61][61] = {};
    for (int i = 0; i < LND_TERRAIN_SORT_COUNT; i++) {
        const auto& e = lnd_terrain_sort[i];
        ASSERT_EQ(e.distance2, float(e.column * e.column + e.row * e.row));
        if (i > 0) {
            ASSERT_LE(lnd_terrain_sort[i - 1].distance2, e.distance2) << i;
        }
        ASSERT_FALSE(covered[e.column + 30][e.row + 30]);
        covered[e.column + 30][e.row + 30] = true;
    }
    EXPECT_EQ(lnd_terrain_sort[LND_TERRAIN_SORT_COUNT - 1].distance2, 1800.0f); // a corner
}

TEST_F(LndEngine, UpdateMovesSkyCloudsAndTextures) {
    gen_global_var_set(LNDVAR_SKY_SPEED_X, 0.5);
    gen_global_var_set(LNDVAR_SKY_SPEED_Z, -2.0);
    gen_global_var_set(LNDVAR_CLOUDS_SHADOWS_SPEED, 0.25);
    // The texture info is changed on a local copy and has no effect until gen_tex_set_info writes
    // it back.
    const int slot = gen_tex_create_var("WATER", 0);
    gen_texture t;
    gen_tex_get_info(slot, &t);
    t.speed_x = 0.125f;
    gen_tex_set_info(slot, &t);
    // The offsets build up over successive calls. The two updates total 3 seconds, giving 0.5*3 =
    // 1.5, -2*3 = -6, 0.25*3 = 0.75, and 0.125*3 = 0.375 for the texture.
    lnd_update(1.0f);
    lnd_update(2.0f);
    EXPECT_DOUBLE_EQ(gen_global_var_get(LNDVAR_SKY_OFFSET_X), 1.5);
    EXPECT_DOUBLE_EQ(gen_global_var_get(LNDVAR_SKY_OFFSET_Z), -6.0);
    EXPECT_DOUBLE_EQ(gen_global_var_get(LNDVAR_CLOUDS_SHADOWS_VALUE), 0.75);
    gen_tex_get_info(slot, &t);
    EXPECT_FLOAT_EQ(t.offset_x, 0.375f);
}

TEST_F(LndEngine, SortTableGrowsKeepingEntries) {
    ASSERT_EQ(lnd_sort_capacity, 100);
    lnd_sort[99].object = 42;
    // gen_sort_grow returns 1 and doubles the capacity from 100 to 200, while entry 99 keeps its
    // contents.
    ASSERT_EQ(lnd_sort_grow(), 1);
    EXPECT_EQ(lnd_sort_capacity, 200);
    EXPECT_EQ(lnd_sort[99].object, 42);
}

TEST_F(LndEngine, EntriesBeforeInitAndAfterDeinit) {
    // After lnd_deinit both sort tables are null and the variable table is gone, so slot 0 reads
    // the sentinel and lnd_update only writes a report.
    lnd_deinit();
    EXPECT_EQ(lnd_is_inited(), 0);
    EXPECT_EQ(lnd_sort, nullptr);
    EXPECT_EQ(lnd_terrain_sort, nullptr);
    EXPECT_EQ(gen_global_var_get(0), -999999.0);
    clear_reports();
    lnd_update(1.0f);
    EXPECT_EQ(count_reports("the engine has not been inited, use lnd_init() first!"), 1);
    lnd_deinit(); // nothing happens a second time
    // A new lnd_init brings the defaults back, with LNDVAR_VIEW_DISTANCE at 10.
    lnd_init();
    EXPECT_EQ(gen_global_var_get(LNDVAR_VIEW_DISTANCE), 10.0);
}

TEST_F(LndEngine, MemoryZoneFollowsTheVariable) {
    EXPECT_EQ(lnd_memory_zone(), 0);
    // lnd_memory_zone follows LNDVAR_MEMORY_ZONE, whose default is 0.
    gen_global_var_set(LNDVAR_MEMORY_ZONE, 7);
    EXPECT_EQ(lnd_memory_zone(), 7);
    EXPECT_STREQ(lnd_instruction_keyword(0), "LOAD");
    // Instruction numbers 0 to 33 have keywords, 34 gives an empty string, and 50 gives a null
    // pointer.
    EXPECT_STREQ(lnd_instruction_keyword(33), "TEXTURE_SPEED_Y");
    EXPECT_STREQ(lnd_instruction_keyword(34), "");
    EXPECT_EQ(lnd_instruction_keyword(50), nullptr);
}

} // namespace
