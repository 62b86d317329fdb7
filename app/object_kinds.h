// Object kinds: the object type numbers the game's rules give a meaning to,
// named once in one table that the player and the object behaviours read,
// and the one walk over the level's live objects that both use.
#pragma once

#include "engine/gen_object.h"

#include <climits>
#include <type_traits>

enum class object_kind {
    figure,             // the player's start marker and the partner figure
    shadow,             // the shadow under the player
    dust,               // particle effects: a hard landing,
    energy_sparkle,     //   an energy item picked up,
    key_sparkle,        //   a key picked up,
    celebration,        //   the mission won
    energy_icon,        // the head-up display's energy icons
    barrier,            // removed by the last key and by the mission won
    waypoint,           // path points of the path followers
    fighter,            // fighting animals
    flyer,              // flying insects
    fast_mover,         // movers at one and a half times the speed
    tilting_follower,   // path followers that tilt with the ground
    three_pose_fighter, // animals with three attack poses
    launched,           // launched object of a fixed-heading level
    launched_other,     // launched object from the middle offsets
    hazard,             // hurts the player on contact
    creature,           // every type that goes when the mission is won
    energy,             // one more energy unit
    full_energy,        // energy back to full
    key,                // a key
    scenery,            // standing things with a body: barriers, trees, rocks, crates, rafts
};

struct object_kind_range {
    object_kind kind;
    int low, high; // type numbers, both included
};

// A kind may take more than one row.
inline constexpr object_kind_range OBJECT_KINDS[] = {
    {object_kind::figure, 1, 2},
    {object_kind::shadow, 5, 5},
    {object_kind::dust, 15, 15},
    {object_kind::energy_sparkle, 16, 16},
    {object_kind::key_sparkle, 17, 17},
    {object_kind::celebration, 18, 18},
    {object_kind::energy_icon, 52, 52},
    {object_kind::barrier, 70, 79},
    {object_kind::waypoint, 190, 199},
    {object_kind::fighter, 200, 209},
    {object_kind::flyer, 220, 224},
    {object_kind::fast_mover, 220, 229},
    {object_kind::tilting_follower, 230, 239},
    {object_kind::three_pose_fighter, 250, 259},
    {object_kind::launched, 265, 265},
    {object_kind::launched_other, 266, 266},
    {object_kind::hazard, 200, 209},
    {object_kind::hazard, 220, 289},
    {object_kind::creature, 200, INT_MAX},
    {object_kind::energy, 297, 297},
    {object_kind::full_energy, 298, 298},
    {object_kind::key, 299, 299},
    {object_kind::scenery, 70, 189},
};

// 1 when the type number is of the kind.
constexpr bool object_is(int type, object_kind kind) {
    for (const object_kind_range& r : OBJECT_KINDS)
        if (r.kind == kind && type >= r.low && type <= r.high) return true;
    return false;
}

// The lowest and the highest type number of a kind's first row (the lowest
// is the type an object of the kind is made with).
constexpr int object_kind_low(object_kind kind) {
    for (const object_kind_range& r : OBJECT_KINDS)
        if (r.kind == kind) return r.low;
    return -1;
}
constexpr int object_kind_high(object_kind kind) {
    for (const object_kind_range& r : OBJECT_KINDS)
        if (r.kind == kind) return r.high;
    return -1;
}

// What a visit of walk_objects asks of the walk.
enum class walk_next {
    go_on,
    removed, // the visited object was destroyed: the last live object took its place
};

// Which objects walk_objects visits.
enum class walk_scope {
    growing, // to the end of the live list, objects created by the visits included
    present, // the objects live when the walk starts
};

// Visits the live objects in live-list order, each with a copy of its record:
// visit(int number, gen_object& record), returning nothing or a walk_next.
// The visit writes the record back itself when it changes it. The position
// is set afresh for every visit, so visits may walk the objects themselves.
template <class Visit> void walk_objects(Visit&& visit, walk_scope scope = walk_scope::growing) {
    const int end = scope == walk_scope::present ? gen_obj_count() : INT_MAX;
    for (int pos = 0; pos < end;) {
        gen_obj_get_object_search_position(pos);
        const int n = gen_obj_get_next();
        if (n < 0) break;
        gen_object o;
        if (!gen_obj_get(n, &o)) {
            pos++;
            continue;
        }
        if constexpr (std::is_void_v<std::invoke_result_t<Visit&, int, gen_object&>>) {
            visit(n, o);
            pos++;
        } else if (visit(n, o) != walk_next::removed) {
            pos++;
        }
    }
}
