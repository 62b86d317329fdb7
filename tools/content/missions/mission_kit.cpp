// The mission kit: ground shaped from noise and the mission's features,
// textured by what lies there (path, pool, slope, height) with the textures
// of its landscape, lit by the landscape's sun, and
// furnished from the placement tables.
#include "tools/content/missions/mission_kit.h"

#include "tools/content/world/landscapes.h"

#include "tools/content/world/world.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

// The ground kinds index the landscape's texture table (map texture numbers).
const Landscape& landscape_of(const MissionPlan& s) {
    // When landscape_by_name finds nothing for the plan's name, this falls back to the first entry
    // of landscapes(), so an unknown name still gets textures and light.
    const Landscape* l = landscape_by_name(s.landscape);
    return l != nullptr ? *l : landscapes().front();
}

// The names of the ground kinds a brush paints, in the order of GroundKind.
const std::vector<std::string> kKindNames = {"grass1", "grass2", "earth", "path",  "sand",
                                             "rock",   "cliff",  "snow",  "water", "lava"};

// Water floors lie this far below the ground, lava floors only a little.
constexpr float kWaterDepth = 4;
constexpr float kLavaDepth = 1;
constexpr float kEdgeCells = 6; // width of the mountain rim

float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Distance in cells from a point to a rectangle (0 inside).
float rect_distance(float x, float z, const Flat& f) {
    // On each axis the gap outside the rectangle, zero when the coordinate lies between the edges;
    // e.g. x=12 with x0=5, x1=10 gives dx=2.
    float dx = std::max({f.x0 - x, 0.0f, x - f.x1});
    float dz = std::max({f.z0 - z, 0.0f, z - f.z1});
    return std::hypot(dx, dz);
}

// Edges count as inside, so a cell centre on a Flat's border is painted as path.
bool inside(float x, float z, const Flat& f) {
    return x >= f.x0 && x <= f.x1 && z >= f.z0 && z <= f.z1;
}

// Heights are built in layers whose order matters: noise, hills, ridges and the rim add up first,
// then flats pull that sum toward s.ground, and pools come last so they cut through paths and
// mountains alike.
float vertex_height(const MissionPlan& s, float x, float z) {
    // Noise coordinates are divided by the map size, so one seed gives the same pattern stretched
    // over any map size, and roughness scales its swing about s.ground.
    float h = s.ground + s.roughness * (2 * fractal(x / s.size, z / s.size, 4, 3, s.seed) - 1);
    for (const Hill& hill : s.hills) {
        // Squared distance in units of the radius: exactly one radius out, the hill adds
        // height*exp(-1), about 37 percent of its peak.
        float d2 = ((x - hill.cx) * (x - hill.cx) + (z - hill.cz) * (z - hill.cz)) /
                   (hill.radius * hill.radius);
        h += hill.height * std::exp(-d2);
    }
    for (const Ridge& r : s.ridges) {
        // distance to the segment, in cells
        const float ux = r.x1 - r.x0, uz = r.z1 - r.z0, len2 = ux * ux + uz * uz;
        // t is the projection onto the segment clamped to [0,1], so past either end the distance
        // is taken to the nearest endpoint; a zero-length ridge (len2 0) acts as a round bump at
        // (x0, z0).
        const float t = len2 > 0 ? std::clamp(((x - r.x0) * ux + (z - r.z0) * uz) / len2, 0.0f, 1.0f)
                                 : 0.0f;
        const float dx = x - (r.x0 + t * ux), dz = z - (r.z0 + t * uz);
        h += r.height * std::exp(-(dx * dx + dz * dz) / (r.width * r.width));
    }
    // mountains close the map (paths and pools cut through them)
    float edge = std::min(std::min(x, z), std::min(s.size - x, s.size - z));
    // Within kEdgeCells of the nearest border the rim rises quadratically: at the border t=1 adds
    // all of s.rim, 3 cells in t=0.5 adds a quarter, and from 6 cells in nothing.
    if (edge < kEdgeCells) {
        float t = (kEdgeCells - edge) / kEdgeCells;
        h += s.rim * t * t;
    }
    // paths are level with the ground height and blend into the land around them
    float near = 1e9f;
    for (const Flat& f : s.flats)
        near = std::min(near, rect_distance(x, z, f));
    // Only the relief above s.ground is scaled: inside a flat near=0 puts the vertex exactly at
    // s.ground, 1.5 cells out keeps half the relief, 3 or more cells out keeps all of it.
    h = s.ground + (h - s.ground) * smooth(0, 3, near);
    for (const Pool& p : s.pools) {
        float d = std::hypot(x - p.cx, z - p.cz);
        float floor = s.ground - (p.lava ? kLavaDepth : kWaterDepth);
        // The floor reaches 0.75 cells past the radius that cell_texture paints, so the painted
        // pool's rim vertices already lie at floor level; the bank then blends back to the land
        // between radius+0.75 and radius+3. Each pool reshapes the result of the ones before it.
        if (d <= p.radius + 0.75f)
            h = floor;
        else
            h = floor + (h - floor) * smooth(p.radius + 0.75f, p.radius + 3, d);
    }
    return h;
}

// Cells are classified by a priority ladder at the cell centre: pool, path, cliff, rock, snow,
// shore, noisy earth, then the plan's cover. The heights are read from m, so this must run after
// the height edits.
int cell_texture(const MissionPlan& s, const MapData& m, int x, int z) {
    float cx = x + 0.5f, cz = z + 0.5f;
    for (const Pool& p : s.pools)
        if (std::hypot(cx - p.cx, cz - p.cz) <= p.radius) return p.lava ? G_LAVA : G_WATER;
    // Slope is the spread of the four corner heights over the cell size; e.g. with cell 20, a
    // spread of 22 gives 1.1 (rock), 23 gives 1.15 (cliff).
    float h[4] = {m.altitude(x, z), m.altitude(x, z + 1), m.altitude(x + 1, z + 1),
                  m.altitude(x + 1, z)};
    float lo = *std::min_element(h, h + 4), hi = *std::max_element(h, h + 4);
    float slope = (hi - lo) / s.cell;
    // Paths are tested before slope, so a flat that a height edit later tilted still draws as
    // path.
    for (const Flat& f : s.flats)
        if (inside(cx, cz, f)) return G_PATH;
    if (slope > 1.1f) return G_CLIFF;
    if (slope > 0.55f) return G_ROCK;
    // Uses the lowest corner, so only a cell lying wholly more than 45 above the ground turns to
    // snow.
    if (lo > s.ground + 45) return G_SNOW;
    // Water gets a sand shore 1.5 cells wide and lava an earth shore 1.2 cells wide; the first
    // pool in plan order whose band reaches the cell decides.
    for (const Pool& p : s.pools)
        if (!p.lava && std::hypot(cx - p.cx, cz - p.cz) <= p.radius + 1.5f) return G_SAND;
        else if (p.lava && std::hypot(cx - p.cx, cz - p.cz) <= p.radius + 1.2f)
            return G_EARTH;
    // A finer noise on a shifted seed, so its pattern does not follow the height noise; n above
    // 0.74 or a slope above 0.38 gives bare earth.
    float n = fractal(cx / s.size, cz / s.size, 8, 2, s.seed + 101);
    if (n > 0.74f || slope > 0.38f) return G_EARTH;
    if (s.cover == Cover::sand) return G_SAND;
    if (s.cover == Cover::snow) return G_SNOW;
    // Under grass cover the same noise splits the two grass textures at 0.45.
    return n > 0.45f ? G_GRASS2 : G_GRASS1;
}

// The brush's weight at `d` cells from the centre of a stroke of `radius`.
float brush_weight(float d, float radius) {
    // Weight 1 at the centre, 0 at and beyond the radius; e.g. halfway out gives
    // (1-0.25)^2=0.5625.
    if (d >= radius) return 0;
    const float t = d / radius;
    return (1 - t * t) * (1 - t * t);
}

void apply_height_edit(const GroundEdit& e, MapData& m, int size) {
    // The stroke's bounding square, clamped to the vertex grid 0..size inclusive.
    const int x0 = std::max(0, static_cast<int>(std::floor(e.cx - e.radius)));
    const int x1 = std::min(size, static_cast<int>(std::ceil(e.cx + e.radius)));
    const int z0 = std::max(0, static_cast<int>(std::floor(e.cz - e.radius)));
    const int z1 = std::min(size, static_cast<int>(std::ceil(e.cz + e.radius)));
    // Smooth reads a copy taken before the stroke, so each vertex moves toward its neighbours' old
    // heights and the result does not depend on loop order; the other brushes need no copy.
    const std::vector<float> before = e.brush == GroundEdit::smooth ? m.alt : std::vector<float>{};
    for (int z = z0; z <= z1; z++)
        for (int x = x0; x <= x1; x++) {
            const float w = brush_weight(std::hypot(x - e.cx, z - e.cz), e.radius);
            if (w <= 0) continue;
            float& h = m.altitude(x, z);
            switch (e.brush) {
            case GroundEdit::raise: h += e.strength * w; break;
            case GroundEdit::lower: h -= e.strength * w; break;
            // Capping the fraction at 1 lands a strong stroke exactly on level without
            // overshooting.
            case GroundEdit::flatten: h += (e.level - h) * std::min(1.0f, e.strength * w); break;
            case GroundEdit::smooth: {
                float sum = 0;
                int n = 0;
                // Averages the 3x3 block, the vertex included, and skips neighbours off the grid,
                // so n is never 0; the row stride size+1 matches the vertex grid.
                for (int dz = -1; dz <= 1; dz++)
                    for (int dx = -1; dx <= 1; dx++)
                        if (x + dx >= 0 && x + dx <= size && z + dz >= 0 && z + dz <= size) {
                            sum += before[static_cast<size_t>(x + dx) + static_cast<size_t>(z + dz) * (size + 1)];
                            n++;
                        }
                h += (sum / n - h) * std::min(1.0f, e.strength * w);
                break;
            }
            // Paint leaves the heights alone; mission_map applies paint strokes after texturing.
            case GroundEdit::paint: break;
            }
        }
}

} // namespace

const std::vector<std::string>& ground_kinds() {
    return kKindNames;
}

// The steps depend on their order: heights, height edits, light, lava glow, textures and flags
// read from the final heights, paint strokes over the computed textures, then objects set on the
// final ground.
MapData mission_map(const MissionPlan& s) {
    MapData m;
    m.cell = s.cell;
    m.resize(s.size, s.size);
    const Landscape& land = landscape_of(s);
    // The G_ kinds that cell_texture returns index this copy of the landscape's ground table.
    m.texnames.assign(land.ground.begin(), land.ground.end());
    for (int z = 0; z <= s.size; z++)
        for (int x = 0; x <= s.size; x++)
            m.altitude(x, z) = vertex_height(s, static_cast<float>(x), static_cast<float>(z));
    for (const GroundEdit& e : s.edits)
        if (e.brush != GroundEdit::paint) apply_height_edit(e, m, s.size);

    // Vertex light: the landscape's sun and sky light; lava glows.
    light_map(land, m);
    // Lava vertices within radius+0.5 get full light on all three channels, overwriting what
    // light_map set; light holds three floats per vertex in the altitudes' row order.
    for (int z = 0; z <= s.size; z++)
        for (int x = 0; x <= s.size; x++)
            for (const Pool& p : s.pools)
                if (p.lava && std::hypot(x - p.cx, z - p.cz) < p.radius + 0.5f) {
                    const size_t i = (static_cast<size_t>(z) * (s.size + 1) + x) * 3;
                    m.light[i] = m.light[i + 1] = m.light[i + 2] = 1.0f;
                }

    // Cells number size per side, one fewer than vertices.
    for (int z = 0; z < s.size; z++)
        for (int x = 0; x < s.size; x++) {
            size_t c = static_cast<size_t>(z) * s.size + x;
            m.tex[c] = static_cast<int16_t>(cell_texture(s, m, x, z));
            float h0 = m.altitude(x, z), h1 = m.altitude(x, z + 1), h2 = m.altitude(x + 1, z + 1),
                  h3 = m.altitude(x + 1, z);
            // Bits 0-1 hold a texture rotation from hash01 of the position and seed, so one plan
            // always gives the same rotations.
            int rot = static_cast<int>(hash01(x, z, s.seed + 7) * 4) & 3;
            // Bit 2 is 0 when the h0-h2 diagonal differs in height no more than h1-h3, else 1.
            int diag = std::fabs(h0 - h2) <= std::fabs(h1 - h3) ? 0 : 1;
            m.flags[c] = static_cast<uint8_t>(rot | (diag << 2));
        }
    // Paint tests the cell centre with no falloff, so each cell is painted fully or not at all,
    // with e.kind stored as the texture number.
    for (const GroundEdit& e : s.edits)
        if (e.brush == GroundEdit::paint)
            for (int z = 0; z < s.size; z++)
                for (int x = 0; x < s.size; x++)
                    if (std::hypot(x + 0.5f - e.cx, z + 0.5f - e.cz) <= e.radius)
                        m.tex[static_cast<size_t>(z) * s.size + x] = static_cast<int16_t>(e.kind);

    // Converts cells to world units and sets y to the ground height there plus lift; the heading
    // goes in angle[1].
    auto place = [&](int type, float cx, float cz, float heading, float lift) {
        MapObject o;
        o.type = type;
        o.x = cx * s.cell;
        o.z = cz * s.cell;
        o.y = m.height_at(static_cast<float>(o.x), static_cast<float>(o.z)) + lift;
        o.angle[1] = heading;
        m.objects.push_back(o);
    };
    for (const Placement& p : s.objects)
        place(p.type, p.cx, p.cz, p.heading, p.lift);
    // Seeded from the plan's seed, so herds land in the same spots on every build; herds draw in
    // order, so appending one moves none before it.
    Rng r(s.seed * 31 + 5);
    for (const Herd& h : s.herds)
        for (int i = 0; i < h.count; i++) {
            float cx = r.range(h.x0, h.x1), cz = r.range(h.z0, h.z1);
            place(h.type, cx, cz, r.range(0, 6.283f), h.lift);
        }
    return m;
}

std::string mission_def(const MissionPlan& s) {
    std::string d;
    // Every line ends in CR LF; landscape_loads' text is appended as it comes.
    auto line = [&](const std::string& l) { d += l + "\r\n"; };
    line("// " + s.title);
    d += landscape_loads(landscape_of(s));
    line("LNDVAR_MAP_WIDTH " + std::to_string(s.size));
    line("LNDVAR_MAP_HEIGHT " + std::to_string(s.size));
    line("LNDVAR_CELL_SIZE " + def_number(s.cell));
    line("LNDVAR_VIEW_DISTANCE 20");
    line("LNDVAR_FOG_START 60");
    line("LNDVAR_FOG_RED " + def_number(s.fog[0]));
    line("LNDVAR_FOG_GREEN " + def_number(s.fog[1]));
    line("LNDVAR_FOG_BLUE " + def_number(s.fog[2]));
    line("LNDVAR_MINIMUM_Z 2");
    return d;
}

int acting_objects(const MapData& map, int level_type, const std::map<int, ObjectType>& types) {
    // Starts at 30 for a nonzero level type, then counts objects of known types whose movement
    // skill, made positive and truncated, is nonzero; e.g. skill -0.5 gives 0 and is not counted,
    // and unknown types never count.
    int n = level_type != 0 ? 30 : 0;
    for (const MapObject& o : map.objects) {
        auto it = types.find(o.type);
        if (it != types.end() && static_cast<int>(std::fabs(it->second.skill[1])) != 0) n++;
    }
    return n;
}

} // namespace content
