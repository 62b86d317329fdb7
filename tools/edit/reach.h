// Where the player can go on a generated mission map: a search over points a
// quarter cell apart, with the game's own limits. A point is walkable when
// the ground there is no steeper than the player can climb (the game's test:
// the height change over 4 units along either axis, at most atan 0.6), lies
// inside the map's outer cells, is not lava, and no standing object blocks it.
// Jumps (the game's jump: the same rise and fall step by step, at walking
// speed or slower) carry the player over lava and over objects lower than the
// jump, from a walkable point to one in a straight line, but never over
// steep ground, which pushes the player back in the air too. The decks of
// rafts and stepping stones are walkable too, over lava or not; the player
// steps onto one whose top is no higher than the feet, or jumps onto it.
#pragma once

#include "tools/content/world/map_writer.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace edit {

// The player's limits, as the game sets them.
struct PlayerLimits {
    double slope = 0.6;         // steepest ground, as the game measures it (radians)
    double step = 1.39;         // walking distance per step
    double jump_speed = 2.0833; // upward speed at the start of a jump
    double gravity = 0.065;     // speed lost per step
    double fall = 2.5;          // fastest fall per step
    double height = 21;         // the player's height (start marker's scale 0.35)
    double radius = 7.78;       // the player's radius against walls
    bool jumps = true;          // whether the search tries jumps
};

// Objects that stand in the way: still objects with a body (a cylinder of
// skill 2 radius, a wall of skill 2 length, or a box of skill 2 by skill 3),
// skill 4 high.
struct Obstacle {
    size_t object; // index in the map's objects
    int shape;     // 0 cylinder, 1 wall, 2 and 3 box
    double x, z, base, top;
    double angle; // the type's initial angle y plus the object's
    double a, b;  // radius, or length, or the box's sides
};

// The obstacles among the map's objects. Objects of types `skip_low` to
// `skip_high` are left out (the barriers, once the last key is taken).
std::vector<Obstacle> map_obstacles(const content::MapData& map,
                                    const std::map<int, content::ObjectType>& types,
                                    int skip_low = 1, int skip_high = 0);

// Something that moves and carries the player who stands on it: a raft
// going round its waypoints, or a sinking stone that stays where it is (a
// path of one point). Its deck, the disc of its platform radius swept along
// the closed path, is ground at a fixed height wherever it passes, whatever
// lies below: the raft comes back to every point of its round, and a stone
// holds the player long enough to cross it.
struct Carrier {
    size_t object;                             // index in the map's objects
    std::vector<std::array<double, 2>> path;   // x, z of the points it visits, in order
    double radius;                             // within this of its centre the player stands on it
    double feet;                               // height of the feet of a player standing on it
};

// The carriers among the map's objects: sinking platforms and path
// followers with a platform radius, each with the path the game gives it.
std::vector<Carrier> map_carriers(const content::MapData& map,
                                  const std::map<int, content::ObjectType>& types,
                                  const PlayerLimits& lim = PlayerLimits{});


class ReachMap {
  public:
    // `lava_texture`: index in map.texnames of the ground that hurts, -1 none.
    // `carriers`: decks the player may stand on (see Carrier).
    ReachMap(const content::MapData& map, std::vector<Obstacle> obstacles, int lava_texture,
             const PlayerLimits& lim = PlayerLimits{}, const std::vector<Carrier>& carriers = {});

    // Searches from the world point (x, z); every point reached is marked.
    // Returns 0 when the start itself is not walkable.
    int search(double x, double z);

    // Whether the player reaches within `distance` of the world point (x, z)
    // with the feet within `rise` of the ground there.
    bool reached_near(double x, double z, double distance) const;

    bool walkable(int i, int j) const { return walk_[index(i, j)] != 0; }
    bool reached(int i, int j) const { return seen_[index(i, j)] != 0; }
    int columns() const { return n_; }
    double spacing() const { return d_; }
    // How high above the take-off a jump is after `k` steps.
    double jump_height(int k) const { return k < static_cast<int>(arc_.size()) ? arc_[k] : -1e9; }

  private:
    size_t index(int i, int j) const { return static_cast<size_t>(j) * n_ + i; }
    bool steep(double x, double z) const;
    bool on_deck(int i, int j) const { return !std::isnan(deck_[index(i, j)]); }
    // Height of the feet of a player standing at the point.
    double feet_at(int i, int j) const;
    void jumps_from(int i, int j, std::vector<size_t>& queue);
    // Whether the point (x, z) lies inside any obstacle, for a player whose
    // feet are at height `feet`; each obstacle's sines are worked out once,
    // and obstacles too far away are passed over.
    bool blocked(double x, double z, double feet) const;

    // What the test of a point works out of an obstacle, for each of obstacles_.
    struct Prepared {
        double c, s;   // cosine and sine of the angle (boxes)
        double ux, uz; // half the wall's length along it (walls)
        double reach2; // no point farther than this (squared) is blocked
    };

    const content::MapData& map_;
    std::vector<Obstacle> obstacles_;
    std::vector<Prepared> prepared_;
    PlayerLimits lim_;
    int n_ = 0;   // points per side
    double d_ = 5; // spacing in world units
    std::vector<uint8_t> walk_, seen_, lava_;
    std::vector<double> deck_; // the feet's height on a carrier's deck, NAN where none passes
    std::vector<double> arc_; // height above the take-off after each step of a jump
    std::vector<std::array<double, 2>> directions_; // x, z of each jump direction
};

} // namespace edit
