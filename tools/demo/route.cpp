// The route autopilot: parses route files and steers the player through the
// game's own steps, choosing each step's keys from where the player is.
#include "tools/demo/route.h"

#include "app/key_script.h"
#include "tools/demo/where.h"

#include "app/demo.h"
#include "app/level.h"
#include "app/player.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kQuarterTurn = kPi / 4;
constexpr long kDefaultTimeout = 3000;
constexpr long kDefaultJump = 40;

// An angle wrapped into -pi..pi.
double wrapped(double a) {
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}

// The heading that looks from the player towards cell (x, z).
double bearing_to(double x, double z) {
    const where_now w = player_where();
    return std::atan2(x - w.x, -(z - w.z));
}

double distance_to(double x, double z) {
    const where_now w = player_where();
    return std::hypot(x - w.x, z - w.z);
}

bool fixed_heading() {
    return current_level_type() != 0;
}

// Closer than this (in cells) the keys are chosen by where one step takes
// the player, so that a goal beside or behind is walked to, not circled.
constexpr double kNear = 2;

// The direction one step with `keys` walks in (radians, 0 north) from
// heading `h`, as the player's step turns and moves on a level with a free
// heading.
double walk_direction(uint8_t keys, double h, int last_turn) {
    const double ts = player.turn_speed;
    const double side = 1.57075, diagonal = 0.785375, back = 0.3926875;
    switch (keys) {
    case KEY_UP: return h;
    case KEY_UP | KEY_RIGHT: return h + ts + diagonal;
    case KEY_UP | KEY_LEFT: return h - ts - diagonal;
    case KEY_RIGHT: return h + ts + side;
    case KEY_LEFT: return h - ts - side;
    case KEY_DOWN | KEY_RIGHT: return h + 1.25 * ts + kPi - back - diagonal;
    case KEY_DOWN | KEY_LEFT: return h - 1.25 * ts + kPi + back + diagonal;
    default: // down alone backs away aside, towards the side last turned to
        return last_turn == 0 ? h + ts / 4 + kPi - back : h - ts / 4 + kPi + back;
    }
}

uint8_t walk_keys(double x, double z) {
    const where_now w = player_where();
    return route_walk_keys(w, std::atan2(x - w.x, -(z - w.z)), std::hypot(x - w.x, z - w.z),
                           player.last_turn);
}

bool parse_number(const std::string& word, double& out) {
    std::istringstream in(word);
    return (in >> out) && in.eof() && std::isfinite(out);
}

bool parse_count(const std::string& word, long& out) {
    if (word.empty() || word.size() > 9) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    out = std::stol(word);
    return true;
}

class Follower {
  public:
    Follower(const std::function<void(uint8_t)>& step, std::vector<uint8_t>& keys, std::FILE* log)
        : step_(step), keys_(keys), log_(log) {}

    int run(const std::vector<route_command>& route, std::string& error);

  private:
    // One step with these keys; false (and the reason) when the route must stop.
    bool press(uint8_t k) {
        if (static_cast<long>(keys_.size()) >= KEY_SCRIPT_MAX_STEPS)
            return stop("the route is longer than " + std::to_string(KEY_SCRIPT_MAX_STEPS) +
                        " steps");
        step_(k);
        keys_.push_back(k);
        if (player_in_death_sequence() || player.dead) return stop("the player dies");
        return true;
    }
    bool stop(const std::string& why) {
        why_ = why;
        return false;
    }
    long now() const { return static_cast<long>(keys_.size()); }
    // Runs `keys_of` each step until `done` holds, at most `timeout_` steps.
    template <class Done, class Keys> bool until(Done done, Keys keys_of, const std::string& what) {
        for (long n = 0; !done(); n++) {
            if (n >= timeout_)
                return stop(what + " did not finish within " + std::to_string(timeout_) +
                            " steps (timeout)");
            if (!press(keys_of())) return false;
        }
        return true;
    }
    bool turn_to(double target, const std::string& what);
    bool one(const route_command& c);

    const std::function<void(uint8_t)>& step_;
    std::vector<uint8_t>& keys_;
    std::FILE* log_;
    long timeout_ = kDefaultTimeout;
    std::string why_;
};

// Turns with the side keys alone, the quickest turn the game has, until the
// heading lies within half a step's turn of `target`.
bool Follower::turn_to(double target, const std::string& what) {
    if (fixed_heading()) return true;
    auto error = [&] { return wrapped(target - player_where().heading); };
    return until([&] { return std::fabs(error()) <= player.turn_speed / 2; },
                 [&] { return static_cast<uint8_t>(error() > 0 ? KEY_RIGHT : KEY_LEFT); }, what);
}

bool Follower::one(const route_command& c) {
    const std::string& v = c.verb;
    // Once the mission is won the player stands still: moves are left out.
    const bool moves = v == "goto" || v == "face" || v == "heading" || v == "jump";
    if (moves && player.level_done) return true;
    if (v == "goto") {
        bool jumped = false;
        return until([&] { return distance_to(c.x, c.z) <= c.radius || player.level_done; },
                     [&] {
                         uint8_t k = walk_keys(c.x, c.z);
                         // a hop: press jump on the ground, let go in the air
                         if (c.hop && !jumped && !player.in_air) k |= KEY_JUMP;
                         jumped = (k & KEY_JUMP) != 0;
                         return k;
                     },
                     "goto");
    }
    if (v == "face") return turn_to(bearing_to(c.x, c.z), "face");
    if (v == "heading") return turn_to(c.x * kPi / 180, "heading");
    if (v == "jump" || v == "wait" || v == "hold") {
        const uint8_t k = v == "jump" ? KEY_UP | KEY_JUMP : v == "wait" ? 0 : c.keys;
        for (long n = 0; n < c.count; n++)
            if (!press(k)) return false;
        return true;
    }
    if (v == "until_keys")
        return until([&] { return player.keys_left <= c.count; }, [] { return uint8_t{0}; },
                     "until_keys");
    if (v == "until_cycle") {
        const long target = next_in_cycle(now(), c.count, c.phase);
        return until([&] { return now() >= target; }, [] { return uint8_t{0}; }, "until_cycle");
    }
    if (v == "until_won")
        return until([] { return player.level_done != 0; }, [] { return uint8_t{0}; },
                     "until_won");
    if (v == "timeout") timeout_ = c.count;
    return true;
}

int Follower::run(const std::vector<route_command>& route, std::string& error) {
    for (const route_command& c : route) {
        const std::string head = "line " + std::to_string(c.line) + " " + c.verb;
        if (!one(c)) {
            error = head + ": " + why_ + ": " + where_line(now());
            return 0;
        }
        if (log_ != nullptr) std::fprintf(log_, "%s: %s\n", head.c_str(), where_line(now()).c_str());
    }
    return 1;
}

} // namespace

int route_parse(const std::string& text, std::vector<route_command>& route, std::string& error) {
    route.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty() || w[0][0] == '#') continue;
        route_command c;
        c.line = number;
        c.verb = w[0];
        const size_t n = w.size() - 1;
        auto bad = [&](const std::string& form) {
            error = "line " + std::to_string(number) + ": expected \"" + form + "\"";
            return 0;
        };
        const std::string& v = c.verb;
        if (v == "goto") {
            // the words after the numbers: "jump", "key", both in that order
            size_t numbers = n;
            c.key = numbers >= 3 && w[numbers] == "key";
            if (c.key) numbers--;
            c.hop = numbers >= 3 && w[numbers] == "jump";
            if (c.hop) numbers--;
            if ((numbers != 2 && numbers != 3) || !parse_number(w[1], c.x) ||
                !parse_number(w[2], c.z) || (numbers == 3 && !parse_number(w[3], c.radius)) ||
                c.radius <= 0)
                return bad("goto X Z [RADIUS] [jump] [key]");
        } else if (v == "face") {
            if (n != 2 || !parse_number(w[1], c.x) || !parse_number(w[2], c.z))
                return bad("face X Z");
        } else if (v == "heading") {
            if (n != 1 || !parse_number(w[1], c.x)) return bad("heading DEGREES");
        } else if (v == "jump") {
            c.count = kDefaultJump;
            if (n > 1 || (n == 1 && !parse_count(w[1], c.count))) return bad("jump [STEPS]");
        } else if (v == "wait" || v == "until_keys" || v == "timeout") {
            if (n != 1 || !parse_count(w[1], c.count) || (v == "timeout" && c.count == 0))
                return bad(v + (v == "until_keys" ? " KEYS_LEFT" : " STEPS"));
        } else if (v == "hold") {
            std::vector<uint8_t> keys;
            std::string why;
            if (n != 2 || !parse_count(w[2], c.count) ||
                !key_script_parse("1 " + w[1] + "\n", keys, why))
                return bad("hold KEYS STEPS");
            c.keys = keys[0];
        } else if (v == "until_cycle") {
            if (n != 2 || !parse_count(w[1], c.count) || c.count == 0 ||
                !parse_count(w[2], c.phase))
                return bad("until_cycle PERIOD PHASE");
        } else if (v == "until_won") {
            if (n != 0) return bad("until_won");
        } else {
            error = "line " + std::to_string(number) + ": unknown command \"" + v +
                    "\" (commands: goto face heading jump wait hold until_keys until_cycle "
                    "until_won timeout)";
            return 0;
        }
        route.push_back(c);
    }
    return 1;
}

long next_in_cycle(long step, long period, long phase) {
    if (period <= 0) return step;
    if (step <= phase) return phase;
    return phase + (step - phase + period - 1) / period * period;
}

// The keys that walk towards a goal at `bearing`, `distance` cells away from
// where the player is seen. Far from it with a free heading: straight on
// once the heading is within a step's turn, ahead and aside while the error
// is under 45 degrees (the heading turns half speed), and aside alone beyond
// (full speed, walking square to the heading); each moves the player less
// than 90 degrees off the goal. Near it, or with a fixed heading, the keys
// whose step walks nearest to its direction.
uint8_t route_walk_keys(const where_now& seen, double bearing, double distance, int last_turn) {
    static const uint8_t fixed[8] = {KEY_UP,
                                     KEY_UP | KEY_RIGHT,
                                     KEY_RIGHT,
                                     KEY_DOWN | KEY_RIGHT,
                                     KEY_DOWN,
                                     KEY_DOWN | KEY_LEFT,
                                     KEY_LEFT,
                                     KEY_UP | KEY_LEFT};
    if (fixed_heading()) {
        const double b = wrapped(bearing) < 0 ? wrapped(bearing) + 2 * kPi : wrapped(bearing);
        return fixed[static_cast<int>(std::lround(b / kQuarterTurn)) % 8];
    }
    if (distance < kNear) {
        uint8_t best = KEY_UP;
        double best_off = 10;
        for (uint8_t k : fixed) {
            const double off = std::fabs(wrapped(walk_direction(k, seen.heading, last_turn) - bearing));
            if (off < best_off) {
                best_off = off;
                best = k;
            }
        }
        return best;
    }
    const double e = wrapped(bearing - seen.heading);
    const uint8_t side = e > 0 ? KEY_RIGHT : KEY_LEFT;
    if (std::fabs(e) < player.turn_speed) return KEY_UP;
    if (std::fabs(e) < kQuarterTurn) return KEY_UP | side;
    return side;
}

int route_load(const char* path, std::vector<route_command>& route, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = std::string("cannot open ") + path;
        return 0;
    }
    std::ostringstream all;
    all << f.rdbuf();
    if (!route_parse(all.str(), route, error)) {
        error = std::string(path) + ": " + error;
        return 0;
    }
    return 1;
}

int route_follow(const std::vector<route_command>& route,
                 const std::function<void(uint8_t)>& step, std::vector<uint8_t>& keys,
                 std::FILE* log, std::string& error) {
    Follower f(step, keys, log);
    return f.run(route, error);
}
