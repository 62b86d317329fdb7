// The walk over the live objects that the player and the behaviours share:
// objects made during a walk, an object destroyed by its own visit, and the
// kinds table's overlapping ranges.
#include "app/object_kinds.h"
#include "engine/lnd_test_support.h"

#include <vector>

namespace {

using ObjectWalk = lndtest::EngineTest;

std::vector<int> visits(walk_scope scope, int make_while_visiting) {
    std::vector<int> seen;
    walk_objects(
        [&](int n, const gen_object&) {
            seen.push_back(n);
            if (n == make_while_visiting) gen_obj_create(1, 0, 0, 0);
        },
        scope);
    return seen;
}

TEST_F(ObjectWalk, ObjectsMadeDuringTheWalkAreVisitedOnlyWhenItGrows) {
    gen_obj_init_type(1, 0);
    for (int i = 0; i < 3; i++) gen_obj_create(1, 0, 0, 0);
    EXPECT_EQ(visits(walk_scope::present, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(visits(walk_scope::growing, 0), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ObjectWalk, AnObjectRemovedByItsVisitLetsTheMovedOneBeVisited) {
    gen_obj_init_type(1, 0);
    gen_obj_init_type(2, 0);
    for (int type : {2, 1, 2, 2, 1}) gen_obj_create(type, 0, 0, 0);
    std::vector<int> seen;
    walk_objects([&](int n, const gen_object& o) {
        seen.push_back(n);
        if (o.type != 2) return walk_next::go_on;
        gen_obj_destroy(n);
        return walk_next::removed;
    });
    // 4 moves into 0's place, then 1 stays; 3 into 2's place and is removed too.
    EXPECT_EQ(seen, (std::vector<int>{0, 4, 1, 2, 3}));
    EXPECT_EQ(gen_obj_count(), 2);
}

TEST(ObjectKinds, RangesAndTheirOverlaps) {
    const struct {
        int type;
        object_kind kind;
        bool is;
    } cases[] = {
        {199, object_kind::waypoint, true},    {200, object_kind::waypoint, false},
        {209, object_kind::hazard, true},      {210, object_kind::hazard, false},
        {220, object_kind::hazard, true},      {289, object_kind::hazard, true},
        {290, object_kind::hazard, false},     {224, object_kind::flyer, true},
        {225, object_kind::flyer, false},      {225, object_kind::fast_mover, true},
        {199, object_kind::creature, false},   {32767, object_kind::creature, true},
        {70, object_kind::barrier, true},      {80, object_kind::barrier, false},
    };
    for (const auto& c : cases) EXPECT_EQ(object_is(c.type, c.kind), c.is) << c.type;
    EXPECT_EQ(object_kind_low(object_kind::barrier), 70);
    EXPECT_EQ(object_kind_high(object_kind::barrier), 79);
}

} // namespace
