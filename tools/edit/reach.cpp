// The reachability search: a breadth-first walk over the points of the map,
// with jumps tried from the points at the edge of what can be walked.
#include "tools/edit/reach.h"

#include <algorithm>
#include <cmath>

namespace edit {

namespace {

constexpr double kHalfPi = 1.57075; // the game's quarter turn
constexpr int kJumpDirections = 16;
constexpr int kJumpSteps = 400;
constexpr double kGroundOffset = 1; // the feet stand this far above the ground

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

bool obstacle_blocks(const Obstacle& o, double x, double z, double feet, const PlayerLimits& lim) {
    if (o.base >= feet + lim.height || o.top <= feet) return false;
    const double dx = x - o.x, dz = z - o.z;
    switch (o.shape) {
    case 0: return dx * dx + dz * dz < o.a * o.a;
    case 1: {
        const double w = o.angle - kHalfPi;
        const double ux = std::sin(w) * o.a / 2, uz = -std::cos(w) * o.a / 2;
        return segment_distance(x, z, o.x - ux, o.z - uz, o.x + ux, o.z + uz) < lim.radius;
    }
    default: {
        const double c = std::cos(o.angle), s = std::sin(o.angle);
        const double u = dx * c + dz * s, v = -dx * s + dz * c;
        return std::fabs(u) < o.a / 2 && std::fabs(v) < o.b / 2;
    }
    }
}

ReachMap::ReachMap(const content::MapData& map, std::vector<Obstacle> obstacles, int lava_texture,
                   const PlayerLimits& lim)
    : map_(map), obstacles_(std::move(obstacles)), lim_(lim) {
    const int cells = std::max(map.w, map.h);
    d_ = map.cell / 4;
    n_ = cells * 4 + 1;
    const size_t count = static_cast<size_t>(n_) * n_;
    walk_.assign(count, 0);
    seen_.assign(count, 0);
    lava_.assign(count, 0);
    const double lo = map.cell, hi_x = (map.w - 1) * map.cell, hi_z = (map.h - 1) * map.cell;
    for (int j = 0; j < n_; j++)
        for (int i = 0; i < n_; i++) {
            const double x = i * d_, z = j * d_;
            if (x < lo || z < lo || x >= hi_x || z >= hi_z) continue;
            const int col = static_cast<int>(x / map.cell), row = static_cast<int>(z / map.cell);
            if (lava_texture >= 0 &&
                map.tex[static_cast<size_t>(row) * map.w + col] == lava_texture) {
                lava_[index(i, j)] = 1;
                continue;
            }
            if (steep(x, z)) continue;
            const double feet = map.height_at(static_cast<float>(x), static_cast<float>(z)) +
                                kGroundOffset;
            bool free = true;
            for (const Obstacle& o : obstacles_)
                free = free && !obstacle_blocks(o, x, z, feet, lim_);
            walk_[index(i, j)] = free ? 1 : 0;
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
    const double feet0 = map_.height_at(static_cast<float>(x0), static_cast<float>(z0)) + kGroundOffset;
    for (int k = 0; k < kJumpDirections; k++) {
        const double a = k * 2 * 3.14159265358979 / kJumpDirections;
        const double dx = std::sin(a), dz = -std::cos(a);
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
            const double ground =
                map_.height_at(static_cast<float>(x), static_cast<float>(z)) + kGroundOffset;
            if (feet < ground) {
                // Landed (or ran into the ground): here, when one may stand here.
                if (walkable(pi, pj) && !seen_[index(pi, pj)] && feet > ground - 2 * lim_.fall) {
                    seen_[index(pi, pj)] = 1;
                    queue.push_back(index(pi, pj));
                }
                break;
            }
            const bool lava = lava_[index(pi, pj)] != 0;
            if (!lava && steep(x, z)) break;
            bool blocked = false;
            for (const Obstacle& o : obstacles_)
                blocked = blocked || obstacle_blocks(o, x, z, feet, lim_);
            if (blocked) break;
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
