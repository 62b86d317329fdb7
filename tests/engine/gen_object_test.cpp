// Object types and the object pool: the record's byte layout, type defaults
// and assignment, pool growth, the live list after destroy, iteration and
// zone freeing.
#include "engine/gen_object.h"
#include "engine_data_fixture.h"

#include <cstring>

namespace {

// Reads a T at a byte offset through memcpy, because offsets such as 3 or 21 are not aligned for
// the type and a direct pointer cast would make a misaligned access.
template <class T> T at(const gen_object& o, size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&o) + offset, sizeof(T));
    return v;
}

// Walks the live list with the shared search cursor (first, then next until -1), so calling it
// moves the cursor that other loops also use.
std::vector<int> live_list() {
    std::vector<int> out;
    for (int n = gen_obj_get_first(); n != -1; n = gen_obj_get_next())
        out.push_back(n);
    return out;
}

} // namespace

using GenObject = EngineDataTest;

// The record is packed with no padding and stored little-endian: for example, list_position 0x1234
// sits at bytes 1 and 2 as 0x34 then 0x12, type at byte 3, and z as a double at byte 21.
TEST_F(GenObject, RecordIsThePackedLittleEndianLayout) {
    gen_object o;
    // Zeroing first means bytes outside the fields set below cannot affect the checked offsets.
    std::memset(&o, 0, sizeof(o));
    o.in_use = 1;
    o.list_position = 0x1234;
    o.type = -2;
    o.z = 2.5;
    o.rotation_order = 5;
    o.angle_y = -1.0;
    o.scale_z = 4.0f;
    o.animation = 7;
    o.animation_phase = 0.5f;
    o.skin = 3;
    o.blue_multiplier = 0.25f;
    o.alpha_multiplier = 2.0f;
    o.skill[7] = 9.0f;
    o.spare = 0xAB;
    o.extra = -3;
    const auto* b = reinterpret_cast<const uint8_t*>(&o);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0x34);
    EXPECT_EQ(b[2], 0x12);
    EXPECT_EQ(at<int16_t>(o, 3), -2);
    EXPECT_EQ(at<double>(o, 21), 2.5);
    EXPECT_EQ(b[29], 5);
    EXPECT_EQ(at<double>(o, 38), -1.0);
    EXPECT_EQ(at<float>(o, 62), 4.0f);
    EXPECT_EQ(at<int16_t>(o, 66), 7);
    EXPECT_EQ(at<float>(o, 68), 0.5f);
    EXPECT_EQ(at<int16_t>(o, 72), 3);
    EXPECT_EQ(at<float>(o, 94), 0.25f);
    EXPECT_EQ(at<float>(o, 102), 2.0f);
    EXPECT_EQ(at<float>(o, 134), 9.0f);
    EXPECT_EQ(b[138], 0xAB);
    EXPECT_EQ(at<int16_t>(o, 139), -3);
}

TEST_F(GenObject, TypeDefaultsAndAssignment) {
    // A new type in zone 3 gets defaults: category 255, resource -1, unit scale and alpha, and no
    // parameter text.
    gen_obj_init_type(12, 3);
    gen_object_type t;
    ASSERT_EQ(gen_obj_get_type(12, &t), 1);
    EXPECT_EQ(t.in_use, 1);
    EXPECT_EQ(t.zone, 3);
    EXPECT_EQ(t.category, 255);
    EXPECT_EQ(t.resource, -1);
    EXPECT_EQ(t.scale_y, 1.0f);
    EXPECT_EQ(t.alpha, 1.0f);
    EXPECT_EQ(t.parameters, nullptr);

    t.scale_x = 2;
    t.rotation_order = 4;
    t.animation = 3;
    t.skin = 1;
    t.red = 0.5f;
    t.alpha = 0.75f;
    t.skill[2] = 42;
    t.extra = 0x12345;
    ASSERT_EQ(gen_obj_set_type(12, &t), 1);

    gen_object r;
    // Filling with 0x55 makes any field that the assignment leaves alone show up as garbage, so
    // the checks below tell overwritten fields from kept ones.
    std::memset(&r, 0x55, sizeof(r));
    r.x = 8;
    r.angle_z = 1.5;
    gen_obj_asign_type_to_object(12, &r);
    // Unary + turns each packed field into a temporary, because EXPECT_EQ takes its arguments by
    // reference and a reference cannot bind to a packed member.
    EXPECT_EQ(+r.type, 12);
    EXPECT_EQ(+r.scale_x, 2.0f);
    EXPECT_EQ(+r.rotation_order, 4);
    EXPECT_EQ(+r.animation, 3);
    EXPECT_EQ(+r.animation_phase, 0.0f);
    EXPECT_EQ(+r.skin, 1);
    EXPECT_EQ(+r.red, 0.5f);
    EXPECT_EQ(+r.alpha, 0.75f);
    EXPECT_EQ(+r.red_multiplier, 1.0f);
    EXPECT_EQ(+r.alpha_multiplier, 1.0f);
    EXPECT_EQ(+r.skill[2], 42.0f);
    EXPECT_EQ(+r.spare, 0);
    // 0x12345 comes out as 0x2345 because the record's extra is read as 16 bits (int16_t at byte
    // 139), so only the low 16 bits are kept.
    EXPECT_EQ(+r.extra, 0x2345);
    EXPECT_EQ(+r.x, 8.0); // position and angles untouched
    EXPECT_EQ(+r.angle_z, 1.5);
}

TEST_F(GenObject, TypeErrorsReportAndChangeNothing) {
    // Out-of-range numbers and a second init of type 5 are reported, and the second init leaves
    // the type as it was.
    gen_obj_init_type(300, 0);
    gen_obj_init_type(-1, 0);
    EXPECT_EQ(count_reports("gen_obj_init_type: type number out of range -> 300"), 1);
    EXPECT_EQ(count_reports("gen_obj_init_type: type number out of range -> -1"), 1);
    gen_obj_init_type(5, 0);
    gen_obj_init_type(5, 1);
    EXPECT_EQ(count_reports("gen_obj_init_type: type already inited -> 5"), 1);
    gen_object_type t;
    EXPECT_EQ(gen_obj_get_type(300, &t), 0);
    EXPECT_EQ(count_reports("gen_obj_get_type: type number out of range -> 300"), 1);

    gen_object r{};
    // Type 6 was never inited and 30000 is out of range; both are reported, and r.type stays 0
    // from the zero initialisation.
    gen_obj_asign_type_to_object(6, &r);
    gen_obj_asign_type_to_object(30000, &r);
    EXPECT_EQ(count_reports("gen_obj_asign_type_to_object: object type is not defined! 6"), 1);
    EXPECT_EQ(count_reports("gen_obj_asign_type_to_object: object type is not defined! 30000"), 1);
    EXPECT_EQ(+r.type, 0);
}

// 50 creates fill the starting capacity; the 51st doubles it to 100, gets number 50, and leaves
// the first 50 numbers and contents as they were.
TEST_F(GenObject, PoolGrowsKeepingNumbers) {
    gen_obj_init_type(1, 0);
    std::vector<int> first;
    for (int i = 0; i < 50; i++)
        first.push_back(gen_obj_create(1, float(i), 0, 0));
    EXPECT_EQ(gen_obj_capacity(), 50);
    const int extra = gen_obj_create(1, 99, 0, 0);
    EXPECT_EQ(gen_obj_capacity(), 100);
    EXPECT_EQ(gen_obj_count(), 51);
    EXPECT_EQ(extra, 50);
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(first[i], i);
        gen_object o;
        gen_obj_get(i, &o);
        EXPECT_EQ(+o.x, double(i));
        EXPECT_EQ(+o.list_position, i);
    }
}

// Destroying a, at list position 0, moves the last live object c into that position, so the list
// reads c, b.
TEST_F(GenObject, DestroyMovesTheLastLiveObjectIntoTheGap) {
    gen_obj_init_type(1, 0);
    const int a = gen_obj_create(1, 0, 0, 0);
    const int b = gen_obj_create(1, 0, 0, 0);
    const int c = gen_obj_create(1, 0, 0, 0);
    gen_obj_destroy(a);
    EXPECT_EQ(live_list(), (std::vector<int>{c, b}));
    gen_object o;
    gen_obj_get(c, &o);
    EXPECT_EQ(+o.list_position, 0);
    // The freed number is taken again by the next object.
    EXPECT_EQ(gen_obj_create(1, 0, 0, 0), a);
    EXPECT_EQ(live_list(), (std::vector<int>{c, b, a}));

    gen_obj_destroy(b);
    // The second destroy of b (number 1) is reported, and the count drops only once, to 2.
    gen_obj_destroy(b);
    EXPECT_EQ(count_reports("gen_obj_destroy: object number 1 is already destroyed"), 1);
    EXPECT_EQ(gen_obj_count(), 2);
    // Number 500 lies beyond the pool and is reported as out of range.
    gen_obj_destroy(500);
    EXPECT_EQ(count_reports("gen_obj_destroy: object number out of range"), 1);
    gen_obj_destroy_all();
    EXPECT_EQ(gen_obj_count(), 0);
    EXPECT_EQ(gen_obj_get_first(), -1);
}

// Destroying 1 while the cursor already points past position 1 moves object 3 into that position,
// so the walk never visits 3 and sees 0, 1, 2.
TEST_F(GenObject, DestroyDuringIterationSkipsTheMovedObject) {
    gen_obj_init_type(1, 0);
    for (int i = 0; i < 4; i++)
        gen_obj_create(1, 0, 0, 0);
    std::vector<int> seen;
    for (int n = gen_obj_get_first(); n != -1; n = gen_obj_get_next()) {
        seen.push_back(n);
        if (n == 1) gen_obj_destroy(n); // object 3 moves into position 1
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(live_list(), (std::vector<int>{0, 3, 2}));
}

TEST_F(GenObject, SearchPositionSavesAndRestores) {
    gen_obj_init_type(1, 0);
    for (int i = 0; i < 3; i++)
        gen_obj_create(1, 0, 0, 0);
    // After get_first returns 0, the cursor holds the next position, 1.
    EXPECT_EQ(gen_obj_get_first(), 0);
    const int saved = gen_obj_get_search_position();
    EXPECT_EQ(saved, 1);
    live_list(); // a nested iteration
    // Restores the cursor saved before the nested walk, so get_next continues from position 1.
    gen_obj_get_object_search_position(saved);
    EXPECT_EQ(gen_obj_get_next(), 1);
    // The invalid position is reported and the cursor is left at 2, where the previous get_next
    // put it.
    gen_obj_get_object_search_position(-4);
    EXPECT_EQ(count_reports("gen_obj_get_object_search_position: invalid position -> -4"), 1);
    EXPECT_EQ(gen_obj_get_search_position(), 2);
}

// A stored list_position of 30000 is wrong for object 0, yet destroy still fills the gap with the
// last object, giving the list 2, 1.
TEST_F(GenObject, ARecordWithAForeignListPositionDoesNotBreakTheList) {
    gen_obj_init_type(1, 0);
    for (int i = 0; i < 3; i++)
        gen_obj_create(1, 0, 0, 0);
    gen_object o;
    gen_obj_get(0, &o);
    o.list_position = 30000;
    gen_obj_set(0, &o);
    gen_obj_destroy(0);
    EXPECT_EQ(live_list(), (std::vector<int>{2, 1}));
}

// Type 2 owns a parameter block from gen_mem, so freeing its zone should release exactly one live
// allocation.
TEST_F(GenObject, InitStuffForgetsObjectsAndZonesFreeTypes) {
    gen_obj_init_type(1, 0);
    gen_obj_init_type(2, 3);
    gen_object_type t;
    gen_obj_get_type(2, &t);
    t.parameters = static_cast<char*>(gen_mem_alloc(8, "obj_type parameters"));
    gen_obj_set_type(2, &t);
    const int live = gen_mem_live();
    gen_obj_create(1, 0, 0, 0);
    gen_obj_create(2, 0, 0, 0);
    // init_stuff forgets every object, so numbering restarts at 0, while the types stay defined.
    gen_obj_init_stuff();
    EXPECT_EQ(gen_obj_count(), 0);
    EXPECT_EQ(gen_obj_create(1, 0, 0, 0), 0);

    gen_obj_type_free_zone(3);
    EXPECT_EQ(gen_mem_live(), live - 1); // the parameter text is freed
    gen_obj_get_type(2, &t);
    EXPECT_EQ(t.in_use, 0);
    gen_obj_get_type(1, &t);
    EXPECT_EQ(t.in_use, 1);
    // Zone -1 frees the remaining types of every zone.
    gen_obj_type_free_zone(-1);
    gen_obj_get_type(1, &t);
    EXPECT_EQ(t.in_use, 0);
}

// Without the engine fixture the object system is not inited: get returns 0, create returns -1,
// and the failure lands in error.txt.
TEST(GenObjectUninited, OperationsReport) {
    kwtest::TempDir dir("obj-uninit");
    gen_mem_reset_run();
    gen_object o;
    EXPECT_EQ(gen_obj_get(0, &o), 0);
    EXPECT_EQ(gen_obj_create(0, 0, 0, 0), -1);
    std::ifstream in("error.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("gen_obj_get: the obj system is not inited"), std::string::npos);
}
