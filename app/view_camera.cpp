// The drawn camera: keeps the picture out of the terrain and out of the
// solid scenery between the rules' camera and the player. Owns nothing but
// the list of solid shapes gathered for one computation.
#include "app/view_camera.h"

#include "app/level.h"
#include "app/object_kinds.h"
#include "app/player.h"
#include "engine/gen_mdl.h"
#include "engine/gen_object.h"
#include "engine/lnd_engine.h"

#include <cmath>
#include <vector>

namespace {

// Where the camera looks from: the player's head, this share of the
// character's height above the feet.
constexpr double kHeadShare = 0.8;
// Distance between the points tried along the line from the head to the
// rules' camera.
constexpr double kStep = 1.0;
// Places tried for the camera when its line to the head is blocked close to
// the head: the share of its horizontal distance from the head it keeps, its
// lift above the rules' camera, and how far it swings round the player (the
// view turns with it). The first is the rules' camera itself; the next look
// past the side of a tree or a rock, then over it, the last ones from above
// the player, over a wall right behind them.
struct spot {
    double share, lift, swing;
};
constexpr spot kSpots[] = {{1, 0, 0},   {1, 0, 0.4},   {1, 0, -0.4}, {1, 0, 0.8},   {1, 0, -0.8},
                           {1, 12, 0},  {1, 24, 0},    {1, 24, 0.6}, {1, 24, -0.6}, {1, 36, 0},
                           {1, 48, 0},  {1, 60, 0},    {1, 12, 1.2}, {1, 12, -1.2}, {1, 12, 1.6},
                           {1, 12, -1.6}, {0.5, 60, 0}, {0.25, 60, 0}};
constexpr int kSpotCount = int(sizeof kSpots / sizeof kSpots[0]);
constexpr double most_lift() {
    double most = 0;
    for (const spot& s : kSpots) most = s.lift > most ? s.lift : most;
    return most;
}
constexpr double kMostLift = most_lift();
// The closest to the head a camera may come; a place that cannot keep this
// far from everything leaves the rules' camera as it is.
constexpr double kNearest = 10;
// The share of its line a camera pulled in keeps before other places are tried.
constexpr double kKeepShare = 0.3;

// A solid object's body: its drawn box as a centre and three half axes; the
// box's corners are cut round (an upright elliptic cylinder) for things whose
// collision shape is a cylinder: trees, rocks, cacti.
struct solid {
    double centre[3];
    double axis[3][3]; // unit vectors, or zero for a flat side
    double half[3];
    int up;    // index of the axis nearest the vertical
    int round; // 1: elliptic cylinder around `up`, 0: box
};

bool is_solid(const gen_object& o) {
    if (!o.in_use || !object_is(o.type, object_kind::scenery)) return false;
    // Objects without a body (reeds, dry bushes) are walked through.
    return o.skill[2] > 0;
}

bool make_solid(const gen_object& o, solid* s) {
    float c[8][3];
    if (!gen_mdl_object_box(&o, c)) return false;
    const double pos[3] = {o.x, o.y, o.z};
    double best = -1;
    for (int k = 0; k < 3; k++) {
        s->centre[k] = pos[k] + (double(c[0][k]) + double(c[7][k])) / 2;
        const int corner = 1 << k;
        double a[3], len2 = 0;
        for (int i = 0; i < 3; i++) {
            a[i] = double(c[corner][i]) - double(c[0][i]);
            len2 += a[i] * a[i];
        }
        const double len = std::sqrt(len2);
        s->half[k] = len / 2;
        for (int i = 0; i < 3; i++) s->axis[k][i] = len > 1e-6 ? a[i] / len : 0.0;
        const double vertical = std::fabs(s->axis[k][1]);
        if (vertical > best) {
            best = vertical;
            s->up = k;
        }
    }
    s->round = int(o.skill[0]) == 0;
    return std::isfinite(s->centre[0]) && std::isfinite(s->centre[1]) && std::isfinite(s->centre[2]);
}

bool inside(const solid& s, const double p[3], double margin) {
    double l[3];
    for (int k = 0; k < 3; k++) {
        l[k] = 0;
        for (int i = 0; i < 3; i++) l[k] += (p[i] - s.centre[i]) * s.axis[k][i];
    }
    if (std::fabs(l[s.up]) > s.half[s.up] + margin) return false;
    const int a = (s.up + 1) % 3, b = (s.up + 2) % 3;
    const double ha = s.half[a] + margin, hb = s.half[b] + margin;
    if (s.round) {
        const double u = l[a] / ha, v = l[b] / hb;
        return u * u + v * v <= 1;
    }
    return std::fabs(l[a]) <= ha && std::fabs(l[b]) <= hb;
}

// The solid objects whose body comes within `reach` of the (x, z) point.
std::vector<solid> solids_near(double x, double z, double reach) {
    std::vector<solid> out;
    if (!gen_obj_is_inited()) return out;
    const int capacity = gen_obj_capacity();
    for (int n = 0; n < capacity; n++) {
        gen_object o;
        if (!gen_obj_get(n, &o) || !is_solid(o)) continue;
        solid s{};
        if (!make_solid(o, &s)) continue;
        const double extent = s.half[0] + s.half[1] + s.half[2];
        const double dx = s.centre[0] - x, dz = s.centre[2] - z;
        if (dx * dx + dz * dz > (reach + extent) * (reach + extent)) continue;
        out.push_back(s);
    }
    return out;
}

// Whether the point stands at least m above the ground under it and under
// the points m away along the axes.
// How far from `from` the line to `to` stays clear: the distance to the last
// clear point of its first clear stretch. Points next to `from` that are near
// a surface (the player in a narrow cleft) are passed over, but never a point
// inside the ground or a body: the line ends there. -1 when no point is clear.
double clear_reach(const double from[3], const double to[3], const std::vector<solid>& solids,
                   const std::vector<bool>& skip);

bool terrain_clear(const double p[3], double m) {
    const double around[5][2] = {{0, 0}, {m, 0}, {-m, 0}, {0, m}, {0, -m}};
    for (const auto& d : around)
        if (!(p[1] >= double(level_height(p[0] + d[0], p[2] + d[1])) + m)) return false;
    return true;
}

bool point_clear(const double p[3], const std::vector<solid>& solids, const std::vector<bool>& skip,
                 double margin) {
    if (!terrain_clear(p, margin)) return false;
    for (size_t i = 0; i < solids.size(); i++)
        if (!skip[i] && inside(solids[i], p, margin)) return false;
    return true;
}

double clear_reach(const double from[3], const double to[3], const std::vector<solid>& solids,
                   const std::vector<bool>& skip) {
    double d[3], len2 = 0;
    for (int i = 0; i < 3; i++) {
        d[i] = to[i] - from[i];
        len2 += d[i] * d[i];
    }
    const double len = std::sqrt(len2);
    const int steps = int(std::ceil(len / kStep));
    double reach = -1, open = -1;
    for (int n = 0; n <= steps; n++) {
        const double s = std::fmin(len, n * kStep);
        const double t = len > 0 ? s / len : 0.0;
        const double p[3] = {from[0] + d[0] * t, from[1] + d[1] * t, from[2] + d[2] * t};
        if (point_clear(p, solids, skip, VIEW_CAMERA_CLEARANCE)) {
            reach = s;
        } else if (reach >= 0 || !point_clear(p, solids, skip, 0.0)) {
            break;
        }
        open = s;
    }
    return reach >= 0 ? reach : open;
}

std::vector<bool> holding(const std::vector<solid>& solids, const double except[3]) {
    std::vector<bool> skip(solids.size(), false);
    if (except != nullptr)
        for (size_t i = 0; i < solids.size(); i++) skip[i] = inside(solids[i], except, 0.0);
    return skip;
}

} // namespace

view_camera view_camera_rules() {
    view_camera c{};
    for (int i = 0; i < 3; i++) {
        c.pos[i] = gen_global_var_get(LNDVAR_CAMERA_X + i);
        c.angle[i] = gen_global_var_get(LNDVAR_CAMERA_ANGLE_X + i);
    }
    return c;
}

view_camera view_camera_set(const view_camera& camera) {
    const view_camera before = view_camera_rules();
    for (int i = 0; i < 3; i++) {
        gen_global_var_set(LNDVAR_CAMERA_X + i, camera.pos[i]);
        gen_global_var_set(LNDVAR_CAMERA_ANGLE_X + i, camera.angle[i]);
    }
    return before;
}

view_camera view_camera_drawn() {
    view_camera c = view_camera_rules();
    if (!game_map.allocated || player_start < 0) return c;
    const double head[3] = {player.player_pos[0],
                            player.player_pos[1] + kHeadShare * double(player.player_height),
                            player.player_pos[2]};
    const double dx = c.pos[0] - head[0], dz = c.pos[2] - head[2];
    const double flat = std::sqrt(dx * dx + dz * dz);
    const double len = std::sqrt(flat * flat + (c.pos[1] - head[1]) * (c.pos[1] - head[1]));
    if (!(len > kStep) || !std::isfinite(len)) return c;
    const std::vector<solid> solids = solids_near(head[0], head[2], len + kMostLift + VIEW_CAMERA_CLEARANCE);
    const std::vector<bool> skip = holding(solids, head);
    // The rules' camera when its line to the head is clear; else that line
    // pulled in, while it keeps kKeepShare of its length; else the first
    // other spot whose line is clear; else whichever comes farthest from the
    // head.
    double best_reach = -1, best_swing = 0;
    double to[3] = {c.pos[0], c.pos[1], c.pos[2]};
    for (int i = 0; i < kSpotCount; i++) {
        const spot& sp = kSpots[i];
        const double cs = std::cos(sp.swing), sn = std::sin(sp.swing);
        const double p[3] = {head[0] + (dx * cs - dz * sn) * sp.share, c.pos[1] + sp.lift,
                             head[2] + (dz * cs + dx * sn) * sp.share};
        const double full = std::hypot(p[0] - head[0], p[1] - head[1], p[2] - head[2]);
        const double r = clear_reach(head, p, solids, skip);
        if (i == 0 && r >= full) return c;
        const bool take = r >= full || (i == 0 && r >= full * kKeepShare);
        if (take || r > best_reach) {
            best_reach = r;
            best_swing = sp.swing;
            for (int k = 0; k < 3; k++) to[k] = p[k];
        }
        if (take) break;
    }
    if (best_reach < kNearest) return c;
    const double rules_y = c.pos[1];
    const double full = std::hypot(to[0] - head[0], to[1] - head[1], to[2] - head[2]);
    const double t = full > 0 ? std::fmin(1.0, best_reach / full) : 0.0;
    for (int i = 0; i < 3; i++) c.pos[i] = head[i] + (to[i] - head[i]) * t;
    // A lifted camera tilts down by as much as its line to the head does, and
    // a swung one turns with it, so that the head keeps its place on the
    // screen.
    const double to_flat = std::hypot(to[0] - head[0], to[2] - head[2]);
    if (flat > 0) c.angle[0] += std::atan2(to[1] - head[1], to_flat) - std::atan2(rules_y - head[1], flat);
    c.angle[1] += best_swing;
    return c;
}
