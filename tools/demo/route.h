// The route autopilot of kwendo-demo: a route file of a few commands (walk to
// a cell, turn, jump, wait, hold keys) becomes a key script by playing the
// level step by step and choosing each step's keys from where the player is.
// Played back from the start with the same seed, the script does exactly
// what the route did.
//
// Route file: one command a line; blank lines and lines starting with '#'
// are ignored. Positions are cells (x towards the east, z towards the
// south, as in the mission files), headings degrees (0 north, 90 east).
//   goto X Z [R] [jump] [key]
//                        walk to cell (X, Z) until within R cells (default
//                        0.25, close enough to take a key); with "jump", hop
//                        all the way; "key" says a key lies on the way there
//                        (the human model walks on until it is taken)
//   face X Z             turn towards cell (X, Z)
//   heading DEG          turn to a heading
//   jump [N]             walk straight ahead holding jump for N steps
//                        (default 40)
//   wait N               N steps without keys
//   hold KEYS N          KEYS as in key scripts (up+jump, -) for N steps
//   until_keys K         no keys until at most K keys are left
//   until_cycle P PHASE  no keys until the next step PHASE + k P (k = 0, 1 ...):
//                        waits for something that comes round every P steps
//                        from the level's start, such as a raft
//   until_won            no keys until the mission is won
//   timeout N            steps a goto, turn or until may take from here on
//                        (default 3000)
// Turning walks: the game has no turn on the spot, so a turn of the player
// also steps sideways (about 4.6 cells across for a half turn). On a level
// with a fixed heading the player walks in one of eight directions and the
// turns are skipped.
#pragma once

#include "tools/demo/where.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct route_command {
    int line = 0;
    std::string verb;
    double x = 0, z = 0;  // goto, face; x is also the degrees of heading
    double radius = 0.25; // goto
    bool hop = false;     // goto ... jump
    bool key = false;     // goto ... key
    long count = 0;       // jump, wait, hold, until_keys, timeout; until_cycle's period
    long phase = 0;       // until_cycle
    uint8_t keys = 0;     // hold
};

// Parses a route; on failure returns 0 and says why (with the line number).
int route_parse(const std::string& text, std::vector<route_command>& route, std::string& error);

// The first step from `step` on that is `phase` plus a whole number of
// `period`s (steps counted from the level's start).
long next_in_cycle(long step, long period, long phase);

// The keys that walk towards a goal at `bearing` (radians, 0 north) and
// `distance` cells from where the player is seen (`seen`), on the current
// level; `last_turn` as the player's (0 after right, 1 after left).
uint8_t route_walk_keys(const where_now& seen, double bearing, double distance, int last_turn);

// Reads and parses a route file.
int route_load(const char* path, std::vector<route_command>& route, std::string& error);

// Follows `route` from the level's current state: `step` runs one game step
// with the keys it is given, and every step's keys are appended to `keys`.
// After each command a line "line L VERB: " and where the player is goes to
// `log`. Returns 1, or 0 with the line, the reason and where the player is
// in `error` when a command does not finish in its time, the player dies,
// or the route grows longer than a key script may be.
int route_follow(const std::vector<route_command>& route,
                 const std::function<void(uint8_t)>& step, std::vector<uint8_t>& keys,
                 std::FILE* log, std::string& error);
