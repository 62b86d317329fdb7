// Where the player is, as one line of text for designers following a key
// script or a route: kwendo-demo --where and the route autopilot print it.
#pragma once

#include <string>

// "step S x X z Z y Y heading H energy E keys_left K won W dead D": x and z in
// cells (world position / cell size, x towards the east, z towards the
// south), y in world units, the heading in degrees (0 north, 90 east).
std::string where_line(long step);

// The player's position in cells and heading in radians (0 north, pi/2 east).
struct where_now {
    double x, z;
    float heading;
};
where_now player_where();
