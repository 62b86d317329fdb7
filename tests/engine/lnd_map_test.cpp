// The landscape map: allocation defaults, the checked accessors, the map file
// (fitting into a map of another size, texture remapping, objects scaled to
// the current cell size), damaged files, and the altitude-texture table.
#include "engine/gen_object.h"
#include "engine/gen_texture.h"
#include "engine/lnd_map.h"
#include "engine_data_fixture.h"
#include "map_writer.h"
#include "toolkit/wt_hooks.h"

#include <cstring>

namespace {

std::vector<std::string> g_boxes;
// This collects each message-box text in g_boxes for the test to inspect, ignoring the remaining
// arguments.
int capture_box(const char* text, const char*, unsigned) {
    g_boxes.push_back(text);
    return 1;
}

// Fields set to 9 show what the loader replaces: scale_x and skill[0] are taken from the object
// type, and spare is cleared to 0 (see 555-557).
gen_object file_object(int type, double x, double y, double z) {
    gen_object o;
    std::memset(&o, 0, sizeof(o));
    o.in_use = 1;
    o.type = int16_t(type);
    o.x = x;
    o.y = y;
    o.z = z;
    o.angle_y = 0.75;
    o.scale_x = 9; // overwritten by the type
    o.skill[0] = 9;
    o.spare = 9;
    return o;
}

} // namespace

class LndMap : public EngineDataTest {
  protected:
    lnd_map map_{};
    void SetUp() override {
        EngineDataTest::SetUp();
        g_boxes.clear();
        wt_set_message_box_hook(capture_box);
    }
    // The message-box hook is removed before the map is freed, so no later test writes into
    // g_boxes.
    void TearDown() override {
        wt_set_message_box_hook(nullptr);
        lnd_map_free(&map_);
        EngineDataTest::TearDown();
    }
};

TEST_F(LndMap, FreshMapDefaults) {
    ASSERT_EQ(lnd_map_alloc(&map_, 4, 3, 20), 0);
    EXPECT_EQ(map_.allocated, 1);
    EXPECT_EQ(map_.cell_size, 20.0f);
    // Fresh cells alternate type by the parity of x+z: (0,0) is 0, (1,0), (0,1) and (3,2) are 1.
    // Cell 11 is the last of the 4*3 cells.
    EXPECT_EQ(lnd_get_cell_type(&map_, 0, 0), 0);
    EXPECT_EQ(lnd_get_cell_type(&map_, 1, 0), 1);
    EXPECT_EQ(lnd_get_cell_type(&map_, 0, 1), 1);
    EXPECT_EQ(lnd_get_cell_type(&map_, 3, 2), 1);
    EXPECT_EQ(+map_.cells[11].texture, 0);
    EXPECT_EQ(lnd_get_altitude(&map_, 4, 3), 0.0f);
    float rgb[3];
    lnd_get_light(&map_, 4, 3, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[2], 1.0f);
    EXPECT_EQ(reports(), "");
    lnd_map_free(&map_);
    EXPECT_EQ(map_.allocated, 0);
    EXPECT_EQ(map_.cells, nullptr);
}

TEST_F(LndMap, AccessorsCheckTheirRanges) {
    ASSERT_EQ(lnd_map_alloc(&map_, 4, 3, 20), 0);
    lnd_set_altitude(&map_, 4, 3, 12.5f); // the last vertex
    EXPECT_EQ(lnd_get_altitude(&map_, 4, 3), 12.5f);
    // Vertex arrays use a row width of width+1. For example, vertex (4,3) is at 4 + 3*5 = 19, and
    // the green light of (1,2) is at (1 + 2*5)*3 + 1 = 34.
    EXPECT_EQ(map_.altitude[4 + 3 * 5], 12.5f);
    const float rgb[3] = {0.5f, 0.25f, 0.125f};
    lnd_set_light(&map_, 1, 2, rgb);
    EXPECT_EQ(map_.light[(1 + 2 * 5) * 3 + 1], 0.25f);
    EXPECT_EQ(reports(), "");

    // Cell accessors allow x up to width-1 (max 3), while vertex accessors allow x up to width
    // (max 4).
    EXPECT_EQ(lnd_get_cell_type(&map_, 4, 0), 0);
    EXPECT_EQ(count_reports("lnd_get_cell_type : value out of range x=4 ( max 3 ) z=0 ( max 2)"),
              1);
    EXPECT_EQ(lnd_get_altitude(&map_, 5, 0), 0.0f);
    EXPECT_EQ(count_reports("lnd_get_altitude : value out of range x=5 ( max 4 ) z=0 ( max 3)"), 1);
    lnd_set_altitude(&map_, 0, -1, 3);
    EXPECT_EQ(count_reports("lnd_set_altitude : value out of range"), 1);

    lnd_set_cell_rotation(&map_, 2, 1, 5);
    EXPECT_EQ(count_reports("invalid rotation value in cell x2 z1 -> 5"), 1);
    // The refused rotation 5 leaves the earlier rotation of 1 in place.
    EXPECT_EQ(lnd_get_cell_rotation(&map_, 2, 1), 1);
    lnd_set_cell_type(&map_, 2, 1, 2);
    EXPECT_EQ(count_reports("invalid type value in cell x2 z1 -> 2"), 1);
    EXPECT_EQ(lnd_get_cell_type(&map_, 2, 1), 1);
    EXPECT_EQ(lnd_get_cell_rotation(&map_, 2, 1), 1); // type and rotation are separate bits
    lnd_set_cell_type(&map_, 2, 1, 0);
    EXPECT_EQ(lnd_get_cell_type(&map_, 2, 1), 0);

    lnd_map other{};
    // A zero-initialised map is not allocated, so its accessors report and return 0.
    EXPECT_EQ(lnd_get_cell_rotation(&other, 0, 0), 0);
    EXPECT_EQ(count_reports("lnd_get_cell_rotation : map is not in memory"), 1);
}

// The 60 x 70 file is loaded into a 64 x 64 map. One message box warns about the size, vertex
// columns 61 to 64 keep altitude 0 and light 1, and file rows past z = 64 are dropped.
TEST_F(LndMap, SmallerAndTallerFileIsFittedIntoTheMap) {
    ASSERT_EQ(lnd_map_alloc(&map_, 64, 64, 20), 0);
    gen_tex_create_var("GRASS", 0);
    gen_tex_create_var("ROCK", 0);
    gen_tex_create_var("SAND", 0);
    MapFile f;
    f.w = 60;
    f.h = 70;
    f.textures = {{0, "SAND"}, {1, "GRASS"}, {2, "ROCK"}};
    write_file("level.map", f.bytes());
    ASSERT_EQ(lnd_map_load(&map_, "level.map"), 0);

    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Warning!, the width or height of the map level.map is not the same"),
              std::string::npos);
    EXPECT_NE(g_boxes[0].find("\nWidth: 60 Height: 70 Def_Width: 64 Def_Height: 64"),
              std::string::npos);

    for (int z : {0, 17, 64}) {
        for (int x : {0, 33, 60})
            EXPECT_EQ(lnd_get_altitude(&map_, x, z), float(x + 1000 * z)) << x << "," << z;
        for (int x : {61, 64}) {
            EXPECT_EQ(lnd_get_altitude(&map_, x, z), 0.0f) << x << "," << z;
            float rgb[3];
            lnd_get_light(&map_, x, z, rgb);
            EXPECT_EQ(rgb[0], 1.0f);
        }
        float rgb[3];
        lnd_get_light(&map_, 60, z, rgb);
        EXPECT_EQ(rgb[0], 60.0f);
        EXPECT_EQ(rgb[1], float(z));
    }
    const int sand = gen_tex_seek("SAND"), grass = gen_tex_seek("GRASS"),
              rock = gen_tex_seek("ROCK");
    const int slots[3] = {sand, grass, rock};
    for (int z : {0, 5, 63})
        for (int x : {0, 1, 2, 59}) {
            const lnd_cell& c = map_.cells[x + z * 64];
            // The file's texture number (x+z)%3 is mapped through its table, so 0 gives the SAND
            // slot, 1 GRASS and 2 ROCK. The flags value 5 is copied as is.
            EXPECT_EQ(+c.texture, slots[(x + z) % 3]) << x << "," << z;
            EXPECT_EQ(+c.flags, 5);
        }
    for (int x : {60, 63}) {
        // Cells beyond the file's width keep the fresh defaults: texture 0 and a type set by
        // parity.
        EXPECT_EQ(+map_.cells[x + 10 * 64].texture, 0);
        EXPECT_EQ(lnd_get_cell_type(&map_, x, 10), (x + 10) % 2);
    }
    EXPECT_EQ(reports(), "");
}

TEST_F(LndMap, LargerFileIsCutToTheMap) {
    ASSERT_EQ(lnd_map_alloc(&map_, 3, 2, 20), 0);
    MapFile f;
    f.w = 5;
    f.h = 4;
    write_file("big.map", f.bytes());
    ASSERT_EQ(lnd_map_load(&map_, "big.map"), 0);
    // Rows are read with the file's stride of 6 vertices, not the map's 4, so vertex (3,2) gets 3
    // + 1000*2 = 2003.
    EXPECT_EQ(lnd_get_altitude(&map_, 3, 2), 2003.0f);
    EXPECT_EQ(lnd_get_altitude(&map_, 0, 1), 1000.0f);
    // No texture table entries: every cell read from the file is undrawn.
    EXPECT_EQ(+map_.cells[0].texture, -1);
    EXPECT_EQ(+map_.cells[5].texture, -1);
}

TEST_F(LndMap, TextureTableReportsUnknownAndOutOfRangeEntries) {
    ASSERT_EQ(lnd_map_alloc(&map_, 3, 3, 20), 0);
    gen_tex_create_var("KNOWN", 0);
    MapFile f;
    f.w = 3;
    f.h = 3;
    // The entry "LOST" is unknown, 300 is out of range and the 201-character name is too long.
    // Each is reported, and the cells using that number get -1.
    f.textures = {{0, "KNOWN"}, {1, "LOST"}, {300, "KNOWN"}, {2, std::string(201, 'X')}};
    write_file("t.map", f.bytes());
    ASSERT_EQ(lnd_map_load(&map_, "t.map"), 0);
    EXPECT_EQ(
        count_reports(
            "lnd_map_load: the texture LOST is defined in the map t.map but its not in memory"),
        1);
    EXPECT_EQ(count_reports("lnd_map_load: texture out of range -> 300"), 1);
    EXPECT_EQ(count_reports("lnd_map_load: texture name is too long! -> 201"), 1);
    EXPECT_EQ(+map_.cells[0].texture, gen_tex_seek("KNOWN")); // number 0
    EXPECT_EQ(+map_.cells[1].texture, -1);                    // number 1, unknown name
    EXPECT_EQ(+map_.cells[2].texture, -1);                    // number 2, refused entry
}

TEST_F(LndMap, ObjectsAreCreatedAndScaledToTheCellSize) {
    ASSERT_EQ(lnd_map_alloc(&map_, 2, 2, 20), 0);
    gen_obj_init_type(7, 0);
    gen_object_type t;
    gen_obj_get_type(7, &t);
    t.scale_x = 3;
    t.skill[0] = 1.5f;
    gen_obj_set_type(7, &t);
    // This object exists before the load. The count of 2 below shows that loading drops it.
    gen_obj_create(7, 0, 0, 0); // a previous map's object is forgotten

    MapFile f;
    f.w = 2;
    f.h = 2;
    f.cell_size = 10;
    f.objects = {file_object(7, 1, 2, 3), file_object(7, 4, 5, 6)};
    f.objects[1].list_position = 12345; // must not be trusted
    write_file("o.map", f.bytes());
    // The current cell size is 20 against the file's 10, so positions are doubled: (4,5,6) becomes
    // (8,10,12).
    gen_global_var_set(LNDVAR_CELL_SIZE, 20);
    ASSERT_EQ(lnd_map_load(&map_, "o.map"), 0);

    ASSERT_EQ(gen_obj_count(), 2);
    gen_object o;
    gen_obj_get(1, &o);
    EXPECT_EQ(+o.x, 8.0);
    EXPECT_EQ(+o.y, 10.0);
    EXPECT_EQ(+o.z, 12.0);
    EXPECT_EQ(+o.angle_y, 0.75);  // from the file
    EXPECT_EQ(+o.scale_x, 3.0f);  // from the type
    EXPECT_EQ(+o.skill[0], 1.5f); // from the type
    EXPECT_EQ(+o.spare, 0);
    EXPECT_EQ(+o.in_use, 1);
    // The loader ignores the file's list_position of 12345 and sets 1, the object's index.
    EXPECT_EQ(+o.list_position, 1);
    gen_obj_destroy(0);
    EXPECT_EQ(gen_obj_get_first(), 1);
    EXPECT_EQ(gen_obj_get_next(), -1);
}

TEST_F(LndMap, DamagedFilesNeverReadPastTheirEnd) {
    ASSERT_EQ(lnd_map_alloc(&map_, 4, 4, 20), 0);
    gen_obj_init_type(1, 0);
    gen_tex_create_var("A", 0);
    MapFile f;
    f.w = 3;
    f.h = 5;
    f.textures = {{0, "A"}, {1, "A"}};
    f.objects = {file_object(1, 1, 1, 1), file_object(1, 2, 2, 2)};
    const std::vector<uint8_t> good = f.bytes();
    // Every shortened copy of a good file must fail, from 0 bytes up to one byte short. Only the
    // whole file loads, bringing both objects.
    for (size_t n = 0; n < good.size(); n++) {
        write_file("cut.map", std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        EXPECT_NE(lnd_map_load(&map_, "cut.map"), 0) << n;
    }
    write_file("cut.map", good);
    EXPECT_EQ(lnd_map_load(&map_, "cut.map"), 0);
    EXPECT_EQ(gen_obj_count(), 2);

    // Sizes that do not fit the file leave the map as it was.
    for (int32_t bad : {-1, 0x7fffffff, 1 << 20}) {
        std::vector<uint8_t> b = good;
        // Bytes 2 to 5 hold the width, just after the 2-byte version.
        std::memcpy(&b[2], &bad, 4);
        write_file("bad.map", b);
        lnd_map before = map_;
        EXPECT_NE(lnd_map_load(&map_, "bad.map"), 0);
        EXPECT_EQ(map_.width, before.width);
    }
    EXPECT_GE(count_reports("lnd_map_load: the map file bad.map is damaged"), 3);
    EXPECT_NE(lnd_map_load(&map_, "none.map"), 0);
}

TEST_F(LndMap, AltitudeTextureTable) {
    gen_tex_create_var("T", 0);
    // The count is -1 only while the altitude table has never been initialised in this process, so
    // this check runs only in that case.
    if (lnd_altitude_textures_count() == -1) {
        lnd_altitude_textures_add(1, "T");
        EXPECT_EQ(count_reports(
                      "lnd_altitude_textures_add: you have to init the altitude textures first"),
                  1);
    }
    lnd_altitude_textures_init();
    EXPECT_EQ(lnd_altitude_textures_count(), 0);
    for (int i = 0; i < 20; i++)
        lnd_altitude_textures_add(float(i), "T");
    // Adding at an existing altitude joins that entry, so 20 altitudes are the limit and altitude
    // 20 is refused.
    lnd_altitude_textures_add(5, "T"); // same altitude: same entry
    EXPECT_EQ(lnd_altitude_textures_count(), 20);
    lnd_altitude_textures_add(20, "T");
    EXPECT_EQ(count_reports("lnd_altitude_textures_add: too many altitude textures"), 1);
    for (int i = 0; i < 8; i++)
        lnd_altitude_textures_add(5, "T");
    // Altitude 5 now holds 1 + 1 + 8 = 10 textures, so this eleventh one is refused.
    lnd_altitude_textures_add(5, "T");
    EXPECT_EQ(count_reports("too many altitude textures for altitude 5.000000"), 1);
    lnd_altitude_textures_add(3, "MISSING");
    EXPECT_EQ(count_reports("lnd_altitude_textures_add: cant find texture MISSING"), 1);
}
