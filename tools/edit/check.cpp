// The checks of a generated mission map: reachability of the keys and the
// partner, the barriers, and objects placed inside one another.
#include "tools/edit/check.h"

#include "app/object_kinds.h"
#include "tools/edit/mission_doc.h"
#include "tools/edit/reach.h"

#include "tools/content/missions/missions.h"
#include "tools/content/music/songs.h"
#include "tools/content/world/world.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

namespace edit {

namespace {

// The type range of barriers, given to the second reachability search, whose failure is reported
// as the partner being out of reach even with the barriers down.
const int kBarrierLow = object_kind_low(object_kind::barrier);
const int kBarrierHigh = object_kind_high(object_kind::barrier);

// A body's outline on the ground as a convex polygon, with its height range.
struct Body {
    // Index in map.objects, so an overlap can be reported at that object's line and position.
    size_t object;
    std::vector<std::array<double, 2>> corners;
    // Height range from the object's y up by the type's skill[4]; overlap compares these before
    // any outline.
    double base, top;
};

// Two objects closer than this (in world units) still count as touching.
constexpr double kTouch = 1.0;

// Shape 0 becomes a 12-corner circle of radius r - kTouch; any other shape becomes a rectangle of
// length r and width 0.5 (shape 1) or skill[3], each half shrunk by kTouch and turned by the
// type's angle plus the object's. Example: a shape 1 wall with r = 10 gives half_a = 4, half_b =
// 0.25, an 8 by 0.5 box. Shrinking every body by kTouch lets two bodies overlap by about two units
// before they count as inside one another.
Body body_of(const content::MapObject& o, const content::ObjectType& t, size_t index) {
    Body b{index, {}, o.y, o.y + t.skill[4]};
    const int shape = static_cast<int>(t.skill[0]);
    const double r = t.skill[2];
    const double a = static_cast<double>(t.angle[1]) + o.angle[1];
    if (shape == 0) {
        const double rr = std::max(r - kTouch, 0.1);
        for (int k = 0; k < 12; k++) {
            const double w = k * 3.14159265358979 / 6;
            b.corners.push_back({o.x + rr * std::cos(w), o.z + rr * std::sin(w)});
        }
        return b;
    }
    // A wall is a thin box along its length; both shrink by the touching margin.
    const double half_a = std::max(r / 2 - kTouch, 0.1);
    const double half_b = shape == 1 ? 0.25 : std::max(t.skill[3] / 2 - kTouch, 0.1);
    const double c = std::cos(a), s = std::sin(a);
    // The corners go round the box in order, because overlap takes each edge as a pair of
    // consecutive corners.
    for (const auto& [u, v] : {std::array<double, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        b.corners.push_back({o.x + u * half_a * c - v * half_b * s, o.z + u * half_a * s + v * half_b * c});
    return b;
}

// Separating axis test of two convex polygons.
bool overlap(const Body& p, const Body& q) {
    if (p.top <= q.base || q.top <= p.base) return false;
    for (const Body* b : {&p, &q}) {
        const auto& c = b->corners;
        for (size_t i = 0; i < c.size(); i++) {
            const auto& u = c[i];
            const auto& v = c[(i + 1) % c.size()];
            const double nx = v[1] - u[1], nz = u[0] - v[0];
            double pmin = 1e300, pmax = -1e300, qmin = 1e300, qmax = -1e300;
            for (const auto& k : p.corners) {
                const double d = k[0] * nx + k[1] * nz;
                pmin = std::min(pmin, d), pmax = std::max(pmax, d);
            }
            for (const auto& k : q.corners) {
                const double d = k[0] * nx + k[1] * nz;
                qmin = std::min(qmin, d), qmax = std::max(qmax, d);
            }
            if (pmax <= qmin || qmax <= pmin) return false;
        }
    }
    return true;
}

// What mission files call a type, when the type record knows.
template <class T> auto name_of(const T& t, int) -> decltype(t.name, std::string()) {
    return t.name;
}
template <class T> std::string name_of(const T&, long) {
    return "";
}

// An unknown type, or one without a name, reads as "object of type N".
std::string type_name(const std::map<int, content::ObjectType>& types, int type) {
    auto it = types.find(type);
    if (it != types.end() && !name_of(it->second, 0).empty()) return name_of(it->second, 0);
    return "object of type " + std::to_string(type);
}

} // namespace

std::string problem_text(const std::string& file, const Problem& p) {
    std::ostringstream s;
    // A line of 0 (none known) is printed as 1 so the text keeps the FILE:LINE form; positions are
    // rounded to one decimal (12.34 prints 12.3) and left out when x is NaN.
    s << file << ":" << (p.line > 0 ? p.line : 1) << ": " << p.what;
    if (!std::isnan(p.x)) s << " (x " << std::round(p.x * 10) / 10 << ", z " << std::round(p.z * 10) / 10 << ")";
    return s.str();
}

// Entries are pushed in the map's order: each object's line, then one line per waypoint, then each
// herd's line once per member. Example: 3 objects, one with 2 waypoints, and a herd of count 4
// give 9 lines, which must equal map_objects, or the result is empty. The herd loop stops once the
// list is one past map_objects, so a huge count ends in that mismatch without growing the list
// further.
std::vector<int> object_lines(const MissionDoc& doc, size_t map_objects) {
    std::vector<int> lines;
    const toml::table* placement = doc.root["placement"].as_table();
    if (placement == nullptr) return {};
    auto line = [](const toml::node& n) { return static_cast<int>(n.source().begin.line); };
    if (const toml::array* objects = (*placement)["objects"].as_array())
        for (const toml::node& e : *objects) {
            lines.push_back(line(e));
            const toml::table* t = e.as_table();
            if (t == nullptr) continue;
            if (const toml::array* w = (*t)["waypoints"].as_array())
                for (const toml::node& p : *w)
                    lines.push_back(line(p));
        }
    if (const toml::array* herds = (*placement)["herds"].as_array())
        for (const toml::node& e : *herds) {
            const toml::table* t = e.as_table();
            // A herd entry that is not a table, or has no count, adds no lines.
            const int64_t count = t ? (*t)["count"].value_or<int64_t>(0) : 0;
            for (int64_t k = 0; k < count && lines.size() <= map_objects; k++)
                lines.push_back(line(e));
        }
    if (lines.size() != map_objects) return {};
    return lines;
}

std::vector<Problem> check_world(const content::MapData& map,
                                 const std::map<int, content::ObjectType>& types,
                                 const std::vector<int>& lines) {
    std::vector<Problem> out;
    auto at = [&](size_t i, const std::string& what) {
        Problem p;
        p.line = i < lines.size() ? lines[i] : 0;
        p.x = map.objects[i].x / map.cell;
        p.z = map.objects[i].z / map.cell;
        p.what = what;
        out.push_back(p);
    };
    const int start_type = object_kind_low(object_kind::figure);
    const int partner_type = object_kind_high(object_kind::figure);
    // map.objects.size() serves as "not found"; only the first start and the first partner are
    // used.
    const size_t none = map.objects.size();
    size_t start = none, partner = none;
    std::vector<size_t> keys, barriers;
    for (size_t i = 0; i < map.objects.size(); i++) {
        const int t = map.objects[i].type;
        if (t == start_type && start == none) start = i;
        if (t == partner_type && partner == none) partner = i;
        if (object_is(t, object_kind::key)) keys.push_back(i);
        if (object_is(t, object_kind::barrier)) barriers.push_back(i);
    }

    // Reachability, from the start; lava hurts, so the search keeps off it
    // unless something carries the player over it.
    if (start != none) {
        // Index of the last texture named LAVA, -1 when the map has none.
        int lava = -1;
        for (size_t i = 0; i < map.texnames.size(); i++)
            if (map.texnames[i] == "LAVA") lava = static_cast<int>(i);
        // How near a search must come: the type's skill[2] plus `extra`, at least 6. Example: a
        // partner with skill[2] = 5 and extra 2 needs 7.
        auto reach_radius = [&](size_t i, double extra) {
            auto it = types.find(map.objects[i].type);
            const double r = it == types.end() ? 0 : it->second.skill[2];
            return std::max(r + extra, 6.0);
        };
        // Rafts and stepping stones carry the player over lava.
        const std::vector<Carrier> carriers = map_carriers(map, types);
        // The first search uses map_obstacles' default obstacles; the second passes the barrier
        // type range. Both use the same lava texture, player limits and carriers.
        ReachMap closed(map, map_obstacles(map, types), lava, PlayerLimits{}, carriers);
        // When the start itself fails, no key or partner check is made, since every one would fail
        // with it.
        if (!closed.search(map.objects[start].x, map.objects[start].z)) {
            at(start, "the player cannot stand at the start (steep ground, lava or something solid)");
        } else {
            for (size_t k : keys)
                if (!closed.reached_near(map.objects[k].x, map.objects[k].z, reach_radius(k, 0)))
                    at(k, "the player cannot reach this key from the start");
            // Reaching the partner in the first search is one problem, reported at the first
            // barrier, and is only looked for when the map has a partner and barriers.
            if (partner != none && !barriers.empty() &&
                closed.reached_near(map.objects[partner].x, map.objects[partner].z,
                                    reach_radius(partner, 2)))
                at(barriers[0], "the barriers do not close the way to the partner: it can be reached "
                                "before the last key is taken");
            if (partner != none) {
                ReachMap open(map, map_obstacles(map, types, kBarrierLow, kBarrierHigh), lava,
                              PlayerLimits{}, carriers);
                // The result of this search is not checked; reached_near alone decides.
                open.search(map.objects[start].x, map.objects[start].z);
                if (!open.reached_near(map.objects[partner].x, map.objects[partner].z,
                                       reach_radius(partner, 2)))
                    at(partner, "the player cannot reach the partner from the start, even with the "
                                "barriers down");
            }
        }
    }

    // Objects inside one another: a standing object with a body against any
    // other body (things that move leave each other on their own).
    std::vector<Body> bodies;
    // Kept parallel to bodies: true when the type's skill[1] is 0.
    std::vector<bool> still;
    for (size_t i = 0; i < map.objects.size(); i++) {
        auto it = types.find(map.objects[i].type);
        if (it == types.end()) continue;
        const content::ObjectType& t = it->second;
        const int shape = static_cast<int>(t.skill[0]);
        // Objects of unknown type, with no radius or height, or with a shape outside 0 to 3 get no
        // body and are never reported.
        if (t.skill[2] <= 0 || t.skill[4] <= 0 || shape < 0 || shape > 3) continue;
        bodies.push_back(body_of(map.objects[i], t, i));
        still.push_back(t.skill[1] == 0);
    }
    for (size_t a = 0; a < bodies.size(); a++)
        for (size_t b = a + 1; b < bodies.size(); b++) {
            // A pair is skipped only when both move; a still body is checked against every other.
            if (!still[a] && !still[b]) continue;
            if (!overlap(bodies[a], bodies[b])) continue;
            // Bodies follow map order, so i < j; the problem is reported at the later object j and
            // names the earlier one with its line when known.
            const size_t i = bodies[a].object, j = bodies[b].object;
            std::string other = type_name(types, map.objects[i].type);
            if (j < lines.size() && i < lines.size() && lines[i] > 0)
                other += " of line " + std::to_string(lines[i]);
            at(j, "the " + type_name(types, map.objects[j].type) + " stands inside the " + other);
        }
    // Sorting by line keeps problems of one line in the order found; problems without a line (0)
    // come first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Problem& p, const Problem& q) { return p.line < q.line; });
    return out;
}

std::vector<std::string> check_mission_file(const std::string& path) {
    const std::map<int, content::ObjectType> types = content::make_object_types();
    content::Mission m;
    std::string error;
    // A mission the reader refuses gives its one error as it stands, and no map is checked.
    if (!content::read_mission(path, types, content::song_files(), m, error)) return {error};
    const content::MapData map = content::mission_map(m.plan);
    MissionDoc doc;
    std::vector<int> lines;
    if (doc_load(path, doc, error)) lines = object_lines(doc, map.objects.size());
    std::vector<std::string> out;
    for (const Problem& p : check_world(map, types, lines))
        out.push_back(problem_text(path, p));
    return out;
}

} // namespace edit
