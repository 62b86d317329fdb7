// The human model: follows a route as a person would, from a late view of
// the player, with aim errors, key presses of a person's length and jumps
// that start a little early or late (human.h).
#include "tools/demo/human.h"

#include "app/demo.h"
#include "app/level.h"
#include "app/player.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr long kDefaultTimeout = 3000;
constexpr long kDeathSteps = 1000; // the longest a death takes to play out
// A person walks slower than the autopilot: a command may take this many
// times the route's time.
constexpr long kSlower = 2;
// On a level with a free heading, a way less than this far off (radians,
// 8 degrees) is walked straight on.
constexpr double kSlack = 8 * kPi / 180;
// Steps a waiting model stands still at most on a level with a free heading
// (the character turns by itself after a second).
constexpr long kRestless = 80;

double wrapped(double a) {
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}

// The model's own generator (splitmix64): the game's generator is not
// touched, so a run's game steps depend only on the keys pressed.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Normal with mean 0 and standard deviation 1 (Box-Muller).
    double normal() {
        const double u = 1.0 - uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2 * kPi * v);
    }

  private:
    uint64_t state_;
};

bool has_jump(const route_command& c) {
    return c.verb == "jump" || (c.verb == "hold" && (c.keys & KEY_JUMP) != 0);
}

class Human {
  public:
    Human(const std::function<void(uint8_t)>& step, const human_options& o, long max_steps)
        : step_(step), random_(o.seed), max_steps_(max_steps),
          delay_(std::max(0L, o.reaction_ms / HUMAN_STEP_MS)),
          hold_(std::max(1L, (HUMAN_HOLD_MS + HUMAN_STEP_MS - 1) / HUMAN_STEP_MS)),
          jitter_(std::max(0L, o.jump_ms / HUMAN_STEP_MS)), aim_(o.aim_degrees * kPi / 180) {
        seen_.push_back(player_where());
        keys_.push_back(player.keys_left);
    }

    long play(const std::vector<route_command>& route, std::string& how);

  private:
    // What the player looked like `delay_` steps ago.
    where_now view() const { return seen_[static_cast<size_t>(std::max(0L, now_ - delay_))]; }
    // The keys left on the head-up display, as late as the view.
    int keys_seen() const { return keys_[static_cast<size_t>(std::max(0L, now_ - delay_))]; }
    bool deciding() const { return now_ % HUMAN_DECIDE_STEPS == 0; }
    // One step with the keys wanted; a key pressed stays down `hold_` steps.
    // False when the player is dying or the steps are used up.
    bool press(uint8_t want) {
        uint8_t keys = want;
        for (int b = 0; b < 8; b++) {
            const uint8_t bit = static_cast<uint8_t>(1u << b);
            if (down_since_[b] >= 0 && now_ - down_since_[b] < hold_) keys |= bit;
            if (!(keys & bit)) down_since_[b] = -1;
            else if (down_since_[b] < 0) down_since_[b] = now_;
        }
        if (keys & KEY_RIGHT) last_turn_ = 0;
        if (keys & KEY_LEFT) last_turn_ = 1;
        step_(keys);
        now_++;
        seen_.push_back(player_where());
        keys_.push_back(player.keys_left);
        return !(player_in_death_sequence() || player.dead || player.level_done) &&
               now_ < max_steps_;
    }
    // Steps before `until` with the keys wanted now.
    bool keep(long until) {
        while (now_ < until)
            if (!press(want_)) return false;
        return true;
    }
    // A jump's start: `at` moved up to `jitter_` steps either way, never
    // before now.
    long jittered(double at) {
        const double off = (2 * random_.uniform() - 1) * static_cast<double>(jitter_);
        return std::max(now_, std::lround(at + off));
    }
    bool go_to(const route_command& c, const route_command* next);
    bool turn_to(double target);
    bool settle(const route_command& mark, long until);
    bool one(const route_command& c, const route_command* next);

    const std::function<void(uint8_t)>& step_;
    Random random_;
    long max_steps_, delay_, hold_, jitter_;
    double aim_;
    std::vector<where_now> seen_;
    std::vector<int> keys_;
    int keys_passed_ = 0; // the route's keys walked to so far
    long now_ = 0;
    long down_since_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int last_turn_ = 0;
    uint8_t want_ = 0;
    long timeout_ = kDefaultTimeout;
    long jump_at_ = -1; // when the next jump starts, planned by a goto
    const route_command* mark_ = nullptr; // the goto just walked, while waiting there
    bool timed_out_ = false;
};

// Walks towards the goto's point, deciding every HUMAN_DECIDE_STEPS steps
// from the late view. Before a jump, the jump is planned for when the point
// will be reached at the speed the view shows.
bool Human::go_to(const route_command& c, const route_command* next) {
    const bool jump_next = next != nullptr && has_jump(*next);
    // The way to the partner is walked until the mission is won.
    const bool last = next == nullptr || next->verb == "until_won";
    const double reach = std::max(c.radius, HUMAN_REACH_CELLS);
    const long start = now_;
    // The keys left once this key is taken: one fewer than the level began
    // with for each key of the route up to this one.
    const int keys_after = keys_[0] - (keys_passed_ + 1);
    bool hop_down = false;
    for (;;) {
        if (player.level_done) return true;
        if (now_ - start >= kSlower * timeout_) {
            timed_out_ = true;
            return false;
        }
        if (deciding()) {
            const where_now v = view();
            const double dx = c.x - v.x, dz = c.z - v.z, distance = std::hypot(dx, dz);
            if (jump_next) {
                const where_now before =
                    seen_[static_cast<size_t>(std::max(0L, now_ - delay_ - HUMAN_DECIDE_STEPS))];
                const double speed =
                    std::hypot(v.x - before.x, v.z - before.z) / HUMAN_DECIDE_STEPS;
                const double to_go = std::max(0.0, distance - c.radius);
                const double steps = speed > 1e-6 ? to_go / speed - static_cast<double>(delay_) : 0;
                if (steps < HUMAN_DECIDE_STEPS) {
                    jump_at_ = jittered(static_cast<double>(now_) + std::max(0.0, steps));
                    return keep(jump_at_);
                }
            } else if (distance <= reach && !last &&
                       (!c.key || keys_seen() <= keys_after)) {
                return true;
            }
            const double bearing = std::atan2(dx, -dz) + aim_ * random_.normal();
            // Walking ahead, a person corrects only a way that is visibly off.
            const bool ahead = current_level_type() == 0 && distance >= HUMAN_NEAR_CELLS &&
                               std::fabs(wrapped(bearing - v.heading)) < kSlack;
            want_ = ahead ? static_cast<uint8_t>(KEY_UP) : route_walk_keys(v, bearing, distance, last_turn_);
            if (c.hop) {
                hop_down = !hop_down;
                if (hop_down) want_ |= KEY_JUMP;
            }
        }
        if (!press(want_)) return false;
    }
}

// Turns with the side keys alone until the late view's heading lies within
// what one press turns of the target (plus the aim error).
bool Human::turn_to(double target) {
    if (current_level_type() != 0) return true;
    const long start = now_;
    const double enough = static_cast<double>(hold_) * player.turn_speed;
    for (;;) {
        if (now_ - start >= kSlower * timeout_) {
            timed_out_ = true;
            return false;
        }
        if (deciding()) {
            const double e = wrapped(target + aim_ * random_.normal() - view().heading);
            if (std::fabs(e) <= enough) {
                want_ = 0;
                return true;
            }
            const long n = std::clamp(std::lround(std::fabs(e) / player.turn_speed), hold_,
                                      HUMAN_DECIDE_STEPS);
            want_ = e > 0 ? KEY_RIGHT : KEY_LEFT;
            for (long i = 0; i < n; i++)
                if (!press(want_)) return false;
            want_ = 0;
            continue;
        }
        if (!press(want_)) return false;
    }
}

// Waiting at a goto's point for something to come round: while the late
// view shows the player off the point, a short press towards it, then hands
// off the keys until the view has caught up with the press.
bool Human::settle(const route_command& mark, long until) {
    want_ = 0;
    long quiet_from = now_, last_step = now_;
    while (now_ < until) {
        if (deciding() && now_ >= quiet_from) {
            const where_now v = view();
            const double dx = mark.x - v.x, dz = mark.z - v.z, distance = std::hypot(dx, dz);
            // With a free heading, a character left standing for a second
            // turns to face the camera: a hop on the spot now and then (not
            // just before the time waited for) keeps it looking the way the
            // route turned it.
            const bool restless = current_level_type() == 0 && now_ - last_step >= kRestless &&
                                  until - now_ > 2 * kRestless;
            // With a free heading only the way ahead or back counts: the
            // presses do not move the player aside.
            const double along = std::sin(v.heading) * dx - std::cos(v.heading) * dz;
            const bool off = (current_level_type() == 0 ? std::fabs(along) : distance) >
                             std::max(mark.radius, HUMAN_SETTLE_CELLS);
            if (off || restless) {
                const double bearing = std::atan2(dx, -dz) + aim_ * random_.normal();
                // With a free heading, ahead or back only, keeping the
                // heading the route turned to.
                const uint8_t k =
                    !off ? static_cast<uint8_t>(KEY_JUMP)
                    : current_level_type() != 0
                        ? route_walk_keys(v, bearing, 0, last_turn_)
                        : static_cast<uint8_t>(along >= 0 ? KEY_UP : KEY_DOWN);
                for (long i = 0; i < hold_ && now_ < until; i++)
                    if (!press(k)) return false;
                last_step = now_;
                quiet_from = now_ + delay_;
                continue;
            }
        }
        if (!press(0)) return false;
    }
    return true;
}

bool Human::one(const route_command& c, const route_command* next) {
    const std::string& v = c.verb;
    if (v != "goto" && v != "until_cycle" && v != "heading" && v != "face") mark_ = nullptr;
    const bool moves = v == "goto" || v == "face" || v == "heading" || v == "jump";
    if (moves && player.level_done) return true;
    if (v == "goto") {
        mark_ = &c;
        const bool done = go_to(c, next);
        if (c.key) keys_passed_++;
        return done;
    }
    if (v == "face") {
        const where_now w = view();
        return turn_to(std::atan2(c.x - w.x, -(c.z - w.z)));
    }
    if (v == "heading") return turn_to(c.x * kPi / 180);
    if (v == "jump" || v == "wait" || v == "hold") {
        const uint8_t k = v == "jump" ? KEY_UP | KEY_JUMP : v == "wait" ? 0 : c.keys;
        if (has_jump(c)) {
            // A jump not planned by a goto starts from now, up to the
            // jitter late.
            const long at = jump_at_ >= 0 ? jump_at_ : jittered(static_cast<double>(now_));
            jump_at_ = -1;
            if (!keep(at)) return false;
        }
        want_ = k;
        const long n = std::max(c.count, k != 0 ? hold_ : 0);
        for (long i = 0; i < n; i++)
            if (!press(want_)) return false;
        return true;
    }
    auto idle_until = [&](auto done) {
        want_ = 0;
        for (long n = 0; !done(); n++) {
            if (n >= kSlower * timeout_) {
                timed_out_ = true;
                return false;
            }
            if (!press(0)) return false;
        }
        return true;
    };
    if (v == "until_keys") return idle_until([&] { return player.keys_left <= c.count; });
    if (v == "until_won") return idle_until([] { return player.level_done != 0; });
    if (v == "until_cycle") {
        const long target = next_in_cycle(now_, c.count, c.phase);
        if (next != nullptr && has_jump(*next)) jump_at_ = jittered(static_cast<double>(target));
        const long until = jump_at_ >= 0 ? std::min(target, jump_at_) : target;
        if (mark_ == nullptr) return idle_until([&] { return now_ >= until; });
        return settle(*mark_, until);
    }
    if (v == "timeout") timeout_ = c.count;
    return true;
}

long Human::play(const std::vector<route_command>& route, std::string& how) {
    for (size_t i = 0; i < route.size(); i++) {
        const route_command* next = i + 1 < route.size() ? &route[i + 1] : nullptr;
        if (!one(route[i], next)) {
            if (player.level_done) {
                how = "won";
            } else if (player_in_death_sequence() || player.dead) {
                for (long n = 0; n < kDeathSteps && !player.dead; n++)
                    press(0);
                how = "dead";
            } else if (timed_out_) {
                how = "timeout at line " + std::to_string(route[i].line);
            } else {
                how = "out of steps";
            }
            return now_;
        }
    }
    how = player.level_done ? "won" : "route done";
    return now_;
}

} // namespace

long human_play(const std::vector<route_command>& route, const std::function<void(uint8_t)>& step,
                const human_options& options, long max_steps, std::string& how) {
    Human h(step, options, max_steps);
    return h.play(route, how);
}
