// The reachability search: a breadth-first walk over the points of the map,
// with jumps tried from the points at the edge of what can be walked.
#include "tools/edit/reach.h"

#include "app/object_kinds.h"

#include <algorithm>
#include <cmath>

namespace edit {

namespace {

constexpr double kHalfPi = 1.57075; // the game's quarter turn
constexpr int kJumpDirections = 16;
constexpr int kJumpSteps = 400;
constexpr double kGroundOffset = 1; // the feet stand this far above the ground
constexpr int kSinking = 13;         // movement type of the sinking platforms
constexpr int kPathFollower = 20;    // movement type of the path followers
constexpr double kWaypointReach = 150; // a path's next waypoint lies closer than this

double segment_distance(double px, double pz, double ax, double az, double bx, double bz) {
    const double vx = bx - ax, vz = bz - az;
    const double len2 = vx * vx + vz * vz;
    double t = len2 > 0 ? ((px - ax) * vx + (pz - az) * vz) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), pz - (az + t * vz));
}

} // namespace

std::vector<Obstacle> map_obstacles(const content::MapData& map,
                                    const std::map<int, content::ObjectType>& types, int skip_low,
                                    int skip_high) {
    std::vector<Obstacle> out;
    for (size_t i = 0; i < map.objects.size(); i++) {
        const content::MapObject& o = map.objects[i];
        if (o.type >= skip_low && o.type <= skip_high) continue;
        auto it = types.find(o.type);
        if (it == types.end()) continue;
        const content::ObjectType& t = it->second;
        const int shape = static_cast<int>(t.skill[0]);
        if (t.skill[1] != 0 || t.skill[2] <= 0 || t.skill[4] <= 0 || shape < 0 || shape > 3)
            continue;
        Obstacle b{};
        b.object = i;
        b.shape = shape;
        b.x = o.x;
        b.z = o.z;
        b.base = o.y;
        b.top = o.y + t.skill[4];
        b.angle = static_cast<double>(t.angle[1]) + o.angle[1];
        b.a = t.skill[2];
        b.b = t.skill[3];
        out.push_back(b);
    }
    return out;
}

std::vector<Carrier> map_carriers(const content::MapData& map,
                                  const std::map<int, content::ObjectType>& types,
                                  const PlayerLimits& lim) {
    std::vector<Carrier> out;
    for (size_t i = 0; i < map.objects.size(); i++) {
        const content::MapObject& o = map.objects[i];
        auto it = types.find(o.type);
        if (it == types.end()) continue;
        const content::ObjectType& t = it->second;
        const int move = static_cast<int>(std::fabs(t.skill[1]));
        // A cylinder with a platform radius that sinks or follows a path on a
        // level of its own (the tilting followers keep to the ground).
        if ((move != kSinking && move != kPathFollower) || static_cast<int>(t.skill[0]) != 0 ||
            t.skill[3] <= 0 || object_is(o.type, object_kind::tilting_follower))
            continue;
        Carrier c;
        c.object = i;
        c.radius = t.skill[3];
        // The game's platform top for a cylinder: its top, a jump's speed and one above.
        c.feet = o.y + t.skill[4] + lim.jump_speed + 1;
        if (move == kPathFollower) {
            // The game's path: from the follower's place the nearest waypoint
            // closer than its reach not yet taken, all of the first one's type.
            double lx = o.x, ly = o.y, lz = o.z;
            int waypoint_type = -1;
            std::vector<bool> taken(map.objects.size(), false);
            for (;;) {
                size_t best = map.objects.size();
                double best_d = kWaypointReach;
                for (size_t n = 0; n < map.objects.size(); n++) {
                    const content::MapObject& w = map.objects[n];
                    if (taken[n] || !object_is(w.type, object_kind::waypoint)) continue;
                    if (waypoint_type != -1 && w.type != waypoint_type) continue;
                    const double d = std::sqrt((w.x - lx) * (w.x - lx) + (w.y - ly) * (w.y - ly) +
                                               (w.z - lz) * (w.z - lz));
                    if (d < best_d) best_d = d, best = n;
                }
                if (best == map.objects.size()) break;
                const content::MapObject& w = map.objects[best];
                taken[best] = true;
                waypoint_type = w.type;
                c.path.push_back({w.x, w.z});
                lx = w.x, ly = w.y, lz = w.z;
            }
        }
        if (c.path.empty()) c.path.push_back({o.x, o.z});
        out.push_back(std::move(c));
    }
    return out;
}

bool ReachMap::blocked(double x, double z, double feet) const {
    for (size_t k = 0; k < obstacles_.size(); k++) {
        const Obstacle& o = obstacles_[k];
        if (o.base >= feet + lim_.height || o.top <= feet) continue;
        const Prepared& p = prepared_[k];
        const double dx = x - o.x, dz = z - o.z, d2 = dx * dx + dz * dz;
        if (d2 > p.reach2) continue;
        switch (o.shape) {
        case 0:
            if (d2 < o.a * o.a) return true;
            break;
        case 1:
            if (segment_distance(x, z, o.x - p.ux, o.z - p.uz, o.x + p.ux, o.z + p.uz) < lim_.radius)
                return true;
            break;
        default: {
            const double u = dx * p.c + dz * p.s, v = -dx * p.s + dz * p.c;
            if (std::fabs(u) < o.a / 2 && std::fabs(v) < o.b / 2) return true;
        }
        }
    }
    return false;
}

ReachMap::ReachMap(const content::MapData& map, std::vector<Obstacle> obstacles, int lava_texture,
                   const PlayerLimits& lim, const std::vector<Carrier>& carriers)
    : map_(map), obstacles_(std::move(obstacles)), lim_(lim) {
    // The reach has a unit to spare, so that only points an obstacle could
    // never block are passed over.
    for (const Obstacle& o : obstacles_) {
        Prepared p{};
        p.c = std::cos(o.angle);
        p.s = std::sin(o.angle);
        const double w = o.angle - kHalfPi;
        p.ux = std::sin(w) * o.a / 2;
        p.uz = -std::cos(w) * o.a / 2;
        const double r = o.shape == 0   ? std::fabs(o.a)
                         : o.shape == 1 ? std::fabs(o.a) / 2 + lim_.radius
                                        : std::hypot(o.a / 2, o.b / 2);
        p.reach2 = (r + 1) * (r + 1);
        prepared_.push_back(p);
    }
    for (int k = 0; k < kJumpDirections; k++) {
        const double a = k * 2 * 3.14159265358979 / kJumpDirections;
        directions_.push_back({std::sin(a), -std::cos(a)});
    }
    const int cells = std::max(map.w, map.h);
    d_ = map.cell / 4;
    n_ = cells * 4 + 1;
    const size_t count = static_cast<size_t>(n_) * n_;
    walk_.assign(count, 0);
    seen_.assign(count, 0);
    lava_.assign(count, 0);
    deck_.assign(count, NAN);
    const double lo = map.cell, hi_x = (map.w - 1) * map.cell, hi_z = (map.h - 1) * map.cell;
    // The decks: every point within a carrier's platform radius of its path,
    // where the deck lies above the ground.
    for (const Carrier& c : carriers) {
        const size_t m = c.path.size();
        for (size_t k = 0; k < m; k++) {
            const auto& a = c.path[k];
            const auto& b = c.path[(k + 1) % m];
            const int i0 = std::max(0, static_cast<int>(std::floor((std::min(a[0], b[0]) - c.radius) / d_)));
            const int i1 = std::min(n_ - 1, static_cast<int>(std::ceil((std::max(a[0], b[0]) + c.radius) / d_)));
            const int j0 = std::max(0, static_cast<int>(std::floor((std::min(a[1], b[1]) - c.radius) / d_)));
            const int j1 = std::min(n_ - 1, static_cast<int>(std::ceil((std::max(a[1], b[1]) + c.radius) / d_)));
            for (int j = j0; j <= j1; j++)
                for (int i = i0; i <= i1; i++) {
                    const double x = i * d_, z = j * d_;
                    if (x < lo || z < lo || x >= hi_x || z >= hi_z) continue;
                    if (segment_distance(x, z, a[0], a[1], b[0], b[1]) >= c.radius) continue;
                    const double ground = map.height_at(static_cast<float>(x), static_cast<float>(z)) +
                                          kGroundOffset;
                    double& d = deck_[index(i, j)];
                    if (c.feet > ground && (std::isnan(d) || c.feet > d)) d = c.feet;
                }
        }
    }
    for (int j = 0; j < n_; j++)
        for (int i = 0; i < n_; i++) {
            const double x = i * d_, z = j * d_;
            if (x < lo || z < lo || x >= hi_x || z >= hi_z) continue;
            const int col = static_cast<int>(x / map.cell), row = static_cast<int>(z / map.cell);
            const bool deck = on_deck(i, j);
            if (lava_texture >= 0 &&
                map.tex[static_cast<size_t>(row) * map.w + col] == lava_texture) {
                lava_[index(i, j)] = 1;
                if (!deck) continue;
            }
            if (!deck && steep(x, z)) continue;
            const double feet = feet_at(i, j);
            walk_[index(i, j)] = blocked(x, z, feet) ? 0 : 1;
        }
    // The jump: the same steps as the game's, height above the take-off.
    double y = 0, v = lim_.jump_speed;
    arc_.push_back(0);
    for (int k = 0; k < kJumpSteps; k++) {
        y += v;
        v = std::max(v - lim_.gravity, -lim_.fall);
        arc_.push_back(y);
    }
}

double ReachMap::feet_at(int i, int j) const {
    if (on_deck(i, j)) return deck_[index(i, j)];
    return map_.height_at(static_cast<float>(i * d_), static_cast<float>(j * d_)) + kGroundOffset;
}

bool ReachMap::steep(double x, double z) const {
    auto h = [&](double px, double pz) {
        return map_.height_at(static_cast<float>(px), static_cast<float>(pz));
    };
    const double limit = std::tan(lim_.slope) * 4;
    return std::fabs(h(x, z - 2) - h(x, z + 2)) > limit || std::fabs(h(x + 2, z) - h(x - 2, z)) > limit;
}

int ReachMap::search(double x, double z) {
    std::fill(seen_.begin(), seen_.end(), 0);
    const int ci = static_cast<int>(std::lround(x / d_)), cj = static_cast<int>(std::lround(z / d_));
    // The start may stand beside something solid: take the nearest walkable point.
    int si = -1, sj = -1;
    for (int r = 0; r <= 2 && si < 0; r++)
        for (int j = cj - r; j <= cj + r && si < 0; j++)
            for (int i = ci - r; i <= ci + r && si < 0; i++)
                if (i >= 0 && j >= 0 && i < n_ && j < n_ && walkable(i, j)) si = i, sj = j;
    if (si < 0) return 0;
    std::vector<size_t> queue{index(si, sj)};
    seen_[queue[0]] = 1;
    for (size_t q = 0; q < queue.size(); q++) {
        const int i = static_cast<int>(queue[q] % n_), j = static_cast<int>(queue[q] / n_);
        bool edge = false;
        for (int dj = -1; dj <= 1; dj++)
            for (int di = -1; di <= 1; di++) {
                if (!di && !dj) continue;
                const int a = i + di, b = j + dj;
                if (a < 0 || b < 0 || a >= n_ || b >= n_ || !walkable(a, b)) {
                    edge = true;
                    continue;
                }
                // No cutting a corner between two blocked points.
                if (di && dj && (!walkable(i + di, j) || !walkable(i, j + dj))) continue;
                // A deck is stepped onto when its top is no higher than the
                // feet (the game stands the feet a jump's speed and one above it).
                if (on_deck(a, b) && feet_at(a, b) - feet_at(i, j) > lim_.jump_speed + kGroundOffset + 1e-9) {
                    edge = true;
                    continue;
                }
                if (!seen_[index(a, b)]) {
                    seen_[index(a, b)] = 1;
                    queue.push_back(index(a, b));
                }
            }
        if (edge && lim_.jumps) jumps_from(i, j, queue);
    }
    return 1;
}

void ReachMap::jumps_from(int i, int j, std::vector<size_t>& queue) {
    const double x0 = i * d_, z0 = j * d_;
    const double feet0 = feet_at(i, j);
    for (int k = 0; k < kJumpDirections; k++) {
        const double dx = directions_[k][0], dz = directions_[k][1];
        for (int s = 1;; s++) {
            const double dist = s * d_ * 0.5;
            const double x = x0 + dx * dist, z = z0 + dz * dist;
            const int pi = static_cast<int>(std::lround(x / d_)), pj = static_cast<int>(std::lround(z / d_));
            if (pi < 0 || pj < 0 || pi >= n_ || pj >= n_) break;
            // Height of the feet at this distance, at walking speed.
            const double t = dist / lim_.step;
            const int t0 = static_cast<int>(t);
            if (t0 + 1 >= static_cast<int>(arc_.size())) break;
            const double feet = feet0 + arc_[t0] + (arc_[t0 + 1] - arc_[t0]) * (t - t0);
            const bool deck = on_deck(pi, pj);
            const double ground =
                deck ? deck_[index(pi, pj)]
                     : map_.height_at(static_cast<float>(x), static_cast<float>(z)) + kGroundOffset;
            if (feet < ground) {
                // Landed (or ran into the ground): here, when one may stand here.
                if (walkable(pi, pj) && !seen_[index(pi, pj)] && feet > ground - 2 * lim_.fall) {
                    seen_[index(pi, pj)] = 1;
                    queue.push_back(index(pi, pj));
                }
                break;
            }
            const bool lava = lava_[index(pi, pj)] != 0;
            if (!lava && !deck && steep(x, z)) break;
            if (blocked(x, z, feet)) break;
            // Over walkable ground the player may come down at any point.
            if (walkable(pi, pj) && !seen_[index(pi, pj)]) {
                seen_[index(pi, pj)] = 1;
                queue.push_back(index(pi, pj));
            }
        }
    }
}

bool ReachMap::reached_near(double x, double z, double distance) const {
    const int r = static_cast<int>(std::ceil(distance / d_));
    const int ci = static_cast<int>(std::lround(x / d_)), cj = static_cast<int>(std::lround(z / d_));
    for (int j = cj - r; j <= cj + r; j++)
        for (int i = ci - r; i <= ci + r; i++)
            if (i >= 0 && j >= 0 && i < n_ && j < n_ && reached(i, j) &&
                std::hypot(i * d_ - x, j * d_ - z) < distance)
                return true;
    return false;
}

} // namespace edit
