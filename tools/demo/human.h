// The human model of kwendo-demo: plays a mission the way a person would,
// following the mission's route closed-loop through the game's own steps.
// It owns nothing but its own random generator and what it remembers of the
// player; the game's random numbers are left alone, so the game's steps stay
// exactly those of any other run with the same keys.
//
// What the model knows is the route and a late view of the player: every
// decision (one each `decide` steps) sees the player's position and heading
// as they were `reaction` ms earlier. At each decision it draws a new aim
// error, normal with a standard deviation of `aim` degrees, and steers to
// the route's next point (or heading) plus that error. Every key it presses
// stays down for at least `hold` ms. Each jump of the route starts up to
// `jump` ms early or late, uniformly at random: the model plans a jump that
// follows a goto for when its late view says the point will be reached.
// Where the route says a key lies (goto ... key), the model walks on to the
// point until the key count, seen as late, has dropped: a person sees that
// the key is still there. It sees no enemy, no raft and nothing to come; waits for something that
// comes round (until_cycle) it keeps as the route says, stepping back to the
// point it walked to with short presses while it waits.
#pragma once

#include "tools/demo/route.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct human_options {
    uint64_t seed = 1;
    long reaction_ms = 200;
    double aim_degrees = 6;
    long jump_ms = 60;
};

// The model's rules, in game steps of 10 ms.
inline constexpr long HUMAN_STEP_MS = 10;
inline constexpr long HUMAN_DECIDE_STEPS = 10; // a decision every 100 ms
inline constexpr long HUMAN_HOLD_MS = 80;      // a key stays down this long at least
// Within this many cells of a goto's point (or its radius, if wider) the
// point counts as reached.
inline constexpr double HUMAN_REACH_CELLS = 1.0;
// Waiting at a goto's point for something that comes round (until_cycle),
// the model steps back to it while it is seen further off than this (more
// than one short press walks, so that it does not step to and fro).
inline constexpr double HUMAN_SETTLE_CELLS = 0.6;
// Nearer than this to a goto's point, the keys are chosen by the way one
// step walks, as the route autopilot does.
inline constexpr double HUMAN_NEAR_CELLS = 2.0;

// Plays `route` from the level's current state, one `step` (with its keys)
// at a time, until the mission is won (the step of the win is the last), the
// route ends, the player dies (the death played out), a command runs out of
// time or `max_steps` steps are played. Returns the steps played; `how` says
// how it ended ("won", "route done", "dead", "timeout at line L", "out of
// steps").
long human_play(const std::vector<route_command>& route, const std::function<void(uint8_t)>& step,
                const human_options& options, long max_steps, std::string& how);
