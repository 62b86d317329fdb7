// The table of landscapes, their definition files, their light, and the
// small showcase map of each.
#include "tools/content/world/landscapes.h"

#include "tools/content/core/geom.h"
#include "tools/content/core/util.h"
#include "tools/content/pictures/landscape_pictures.h"
#include "tools/content/pictures/textures.h"
#include "tools/content/world/world.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace content {

namespace {

// Scenery types (see make_object_types).
enum {
    // Each value must equal the number the type is registered under in make_object_types, for
    // example 85 for the tall cactus and 93 for the dry bush. landscape_showcase quietly skips any
    // number that is missing from the types map it is given.
    PINE = 80,
    OAK = 81,
    ROCK = 82,
    TALL_CACTUS = 85,
    SNOWY_PINE = 86,
    REEDS = 87,
    DEAD_TREE = 88,
    SANDSTONE_ROCK = 89,
    SNOWY_ROCK = 90,
    BASALT_ROCK = 91,
    TOADSTOOL = 92,
    DRY_BUSH = 93,
};

Landscape make(const char* name, const char* title, std::array<std::string, kGroundKinds> ground,
               std::array<float, 3> fog, std::array<float, 3> sun, std::array<float, 3> light,
               std::array<float, 2> sky_speed, std::vector<int> scenery, const char* music) {
    Landscape l;
    l.name = name;
    l.title = title;
    l.ground = std::move(ground);
    l.fog = fog;
    l.sun = sun;
    l.light = light;
    l.sky_speed = sky_speed;
    l.scenery = std::move(scenery);
    l.music = music;
    std::string upper = name;
    // The cast to unsigned char keeps std::toupper defined for characters with the high bit set.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (l.name == "valley") {
        l.sky = "SKY";
        l.sky_file = "GFX\\SKY.PCX";
        l.solid = sky_colour_percent();
        l.showcase_def = "DATA\\SHOWCASE.DEF";
        l.showcase_map = "DATA\\SHOWCASE.MAP";
    } else {
        const TextureSet pictures = landscape_pictures(name);
        l.def_file = "DATA\\" + upper + ".DEF";
        l.sky = pictures.sky;
        // The sky picture and solid colour come from the texture whose name equals pictures.sky.
        // If several match, the last one wins. If none matches, sky_file stays empty and solid
        // keeps its zero default.
        for (const TexturePicture& t : pictures.textures)
            if (t.name == pictures.sky) {
                l.sky_file = t.file;
                l.solid = average_colour_percent(t.img);
            }
        l.showcase_def = "DATA\\SHOW_" + upper + ".DEF";
        l.showcase_map = "DATA\\SHOW_" + upper + ".MAP";
    }
    return l;
}

} // namespace

// The table is a function-local static built on the first call. References into it, and the
// pointers landscape_by_name hands out, stay valid for the rest of the program.
const std::vector<Landscape>& landscapes() {
    static const std::vector<Landscape> all = {
        make("valley", "green valley: meadows, pines and oaks under a cloudy sky",
             {"GRASS1", "GRASS2", "EARTH", "PATH", "SAND", "ROCK", "CLIFF", "SNOW", "WATER", "LAVA"},
             {0.62f, 0.76f, 0.93f}, {-0.55f, 0.7f, 0.45f}, {1.0f, 0.98f, 0.9f}, {0.0004f, 0.00025f},
             {PINE, OAK, ROCK}, "music\\mission1.s3m"),
        make("desert", "desert: dunes, cracked clay and sandstone under a hot sky",
             {"DUNE1", "DUNE2", "HARDPAN", "GRAVEL", "SAND", "SANDSTONE", "REDCLIFF", "SANDSTONE",
              "WATER", "LAVA"},
             {0.86f, 0.8f, 0.66f}, {-0.3f, 0.9f, 0.3f}, {1.0f, 0.95f, 0.8f}, {0.0002f, 0.0001f},
             {TALL_CACTUS, SANDSTONE_ROCK, DRY_BUSH}, "music\\desert.s3m"),
        make("snowfield", "snowfield: drifts, ice and snowy pines under a grey sky",
             {"SNOWFIELD1", "SNOWFIELD2", "FROZEN", "SNOWPATH", "ICESHORE", "SNOWROCK", "ICECLIFF",
              "SNOW", "ICE", "LAVA"},
             {0.82f, 0.86f, 0.92f}, {-0.6f, 0.45f, 0.5f}, {0.9f, 0.94f, 1.0f}, {0.0002f, 0.0003f},
             {SNOWY_PINE, SNOWY_ROCK}, "music\\snow.s3m"),
        make("marsh", "marsh: moss, mud, bog water and boardwalks in the mist",
             {"MOSS1", "MOSS2", "MUD", "BOARDS", "SILT", "MOSSROCK", "CLIFF", "SNOW", "BOG", "LAVA"},
             {0.58f, 0.64f, 0.6f}, {-0.4f, 0.8f, 0.4f}, {0.86f, 0.92f, 0.84f}, {0.0003f, 0.0001f},
             {REEDS, DEAD_TREE, OAK}, "music\\marsh.s3m"),
        make("volcano", "volcano: ash, basalt and sulphur under a sky of smoke and fire",
             {"ASH1", "ASH2", "SCORCHED", "FLAGSTONES", "CINDERS", "BASALT", "BASALTCLIFF",
              "SULPHUR", "WATER", "LAVA"},
             {0.34f, 0.2f, 0.18f}, {-0.5f, 0.6f, 0.5f}, {1.0f, 0.76f, 0.64f}, {0.0008f, 0.0005f},
             {DEAD_TREE, BASALT_ROCK}, "music\\volcano.s3m"),
        make("dusk", "forest at dusk: leaf litter and toadstools under a sunset",
             {"DUSKGRASS1", "DUSKGRASS2", "LEAFLITTER", "NEEDLEPATH", "SAND", "ROCK", "CLIFF",
              "SNOW", "WATER", "LAVA"},
             {0.5f, 0.36f, 0.46f}, {-0.85f, 0.35f, 0.1f}, {1.0f, 0.72f, 0.58f}, {0.0003f, 0.0001f},
             {PINE, OAK, TOADSTOOL}, "music\\mission3.s3m"),
    };
    return all;
}

// This is a linear, case-sensitive exact match. It returns a pointer into the static table, never
// a copy.
const Landscape* landscape_by_name(const std::string& name) {
    for (const Landscape& l : landscapes())
        if (l.name == name) return &l;
    return nullptr;
}

// The pictures are fetched again by name, so the texture lines always match what make read. Each
// animation writes every frame followed by the shared delay: frames A and B with delay 0.1 become
// "ANIMATED_TEXTURE X = A, 0.1, B, 0.1".
std::string landscape_def(const Landscape& l) {
    if (l.def_file.empty()) return {};
    const TextureSet pictures = landscape_pictures(l.name);
    std::string d;
    auto line = [&](const std::string& s) { d += s + "\r\n"; };
    line("// The " + l.title);
    line("// Loaded after DATA\\BASE.DEF: its ground textures and its sky.");
    for (const TexturePicture& t : pictures.textures)
        line("TEXTURE " + t.name + " = " + t.file);
    for (const Animation& a : pictures.animations) {
        std::string s = "ANIMATED_TEXTURE " + a.name + " =";
        for (size_t i = 0; i < a.frames.size(); i++)
            s += (i ? ", " : " ") + a.frames[i] + ", " + def_number(a.delay);
        line(s);
    }
    line("SKY_TEXTURE " + l.sky);
    // def_number trims trailing zeros, so the desert's drift comes out as 0.0002 and 0.0001.
    line("LNDVAR_SKY_SPEED_X " + def_number(l.sky_speed[0]));
    line("LNDVAR_SKY_SPEED_Z " + def_number(l.sky_speed[1]));
    return d;
}

std::string landscape_loads(const Landscape& l) {
    // BASE.DEF is listed first so that the landscape file's textures and sky are read after, and
    // on top of, the shared ones.
    std::string d = "LOAD DATA\\BASE.DEF\r\n";
    if (!l.def_file.empty()) d += "LOAD " + l.def_file + "\r\n";
    return d;
}

// Each vertex gets a normal from the heights of its left, right, upper and lower neighbours, with
// indices clamped at the border. ny is 2 * cell because those differences span two cells.
// Brightness is 0.42 plus 0.62 times the cosine between the normal and the sun, with backlit
// ground kept at 0.42. The result is scaled per channel by the landscape's light. m.light must
// already hold three floats per vertex, which MapData::resize provides.
void light_map(const Landscape& l, MapData& m) {
    const float sx = l.sun[0], sy = l.sun[1], sz = l.sun[2];
    const float sl = std::sqrt(sx * sx + sy * sy + sz * sz);
    for (int z = 0; z <= m.h; z++)
        for (int x = 0; x <= m.w; x++) {
            float hl = m.altitude(std::max(x - 1, 0), z), hr = m.altitude(std::min(x + 1, m.w), z);
            float hu = m.altitude(x, std::max(z - 1, 0)), hd = m.altitude(x, std::min(z + 1, m.h));
            float nx = hl - hr, ny = 2 * m.cell, nz = hu - hd;
            float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            float lit = (nx * sx + ny * sy + nz * sz) / (nl * sl);
            // Worked example: flat valley ground has normal (0, 40, 0), and the sun (-0.55, 0.7,
            // 0.45) has length about 0.9975. That gives lit about 0.702 and v = 0.42 + 0.62 *
            // 0.702, about 0.855.
            float v = std::clamp(0.42f + 0.62f * std::max(lit, 0.0f), 0.3f, 1.0f);
            size_t i = (static_cast<size_t>(z) * (m.w + 1) + x) * 3;
            for (int c = 0; c < 3; c++)
                m.light[i + c] = v * l.light[static_cast<size_t>(c)];
        }
}

// ------------------------------------------------------------------ showcase

namespace {

// Showcase coordinates are in cells: 48 by 48 cells, or 49 by 49 vertices. Positions are
// multiplied by kShowCell only when objects are placed.
constexpr int kShowSize = 48;
constexpr float kShowCell = 20;
constexpr float kGround = 10;
// Together with the z range 5 to 44 used in show_height and show_ground, these columns bound the
// path rectangle.
constexpr float kPathX0 = 22, kPathX1 = 26; // the path runs north along these columns

struct Pond {
    float cx, cz, r, floor;
    bool lava;
};
// The water pool sits at (12, 30) with radius 4 and floor 6. The lava pool sits at (36, 32) with
// radius 2.6 and floor 9.
const Pond kPonds[2] = {{12, 30, 4, kGround - 4, false}, {36, 32, 2.6f, kGround - 1, true}};

// This is a cubic smoothstep: 0 at or below e0, 1 at or above e1. For example, smooth(0, 3, 1.5) =
// 0.5.
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Terrain is built in layers: noise of about plus or minus 7 around kGround, three Gaussian hills,
// and a rim near the border. The path and the ponds are applied last so they override everything
// before them. The same seed always yields the same terrain.
float show_height(float x, float z, uint32_t seed) {
    float h = kGround + 7 * (2 * fractal(x / kShowSize, z / kShowSize, 4, 3, seed) - 1);
    auto bump = [&](float cx, float cz, float r, float height) {
        h += height * std::exp(-((x - cx) * (x - cx) + (z - cz) * (z - cz)) / (r * r));
    };
    bump(10, 12, 7, 60);
    bump(38, 14, 6, 40);
    bump(40, 42, 5, 25);
    float edge = std::min(std::min(x, z), std::min(kShowSize - x, kShowSize - z));
    // The rim grows with the square of the closeness to the border. At the border it adds 80, and
    // 3 cells in it adds 80 * 9 / 36 = 20.
    if (edge < 6) h += 80 * (6 - edge) * (6 - edge) / 36;
    // the path is level and blends into the land beside it
    float dx = std::max({kPathX0 - x, 0.0f, x - kPathX1});
    // dx and dz are zero inside the path rectangle, so the height there is exactly kGround. Full
    // relief returns 3 cells away, and 1.5 cells away keeps half of it.
    float dz = std::max({5 - z, 0.0f, z - 44});
    h = kGround + (h - kGround) * smooth(0, 3, std::hypot(dx, dz));
    for (const Pond& p : kPonds) {
        float d = std::hypot(x - p.cx, z - p.cz);
        // Within r + 0.75 of a pond centre the ground is flat at the pond floor. From there it
        // blends back to the surrounding height by r + 3.
        h = d <= p.r + 0.75f ? p.floor : p.floor + (h - p.floor) * smooth(p.r + 0.75f, p.r + 3, d);
    }
    return h;
}

// The tests run in priority order: pools, path, cliff, rock, snow, pond banks, then noise. Pools
// and path are judged at the cell centre. Slope is the height spread of the four corners divided
// by one cell, so a 25-unit spread over 20 gives 1.25, which is a cliff.
int show_ground(const MapData& m, int x, int z, uint32_t seed) {
    float cx = x + 0.5f, cz = z + 0.5f;
    for (const Pond& p : kPonds)
        if (std::hypot(cx - p.cx, cz - p.cz) <= p.r) return p.lava ? G_LAVA : G_WATER;
    float h[4] = {m.altitude(x, z), m.altitude(x, z + 1), m.altitude(x + 1, z + 1),
                  m.altitude(x + 1, z)};
    float lo = *std::min_element(h, h + 4), hi = *std::max_element(h, h + 4);
    float slope = (hi - lo) / m.cell;
    if (cx >= kPathX0 && cx <= kPathX1 && cz >= 5 && cz <= 44) return G_PATH;
    if (slope > 1.1f) return G_CLIFF;
    if (slope > 0.55f) return G_ROCK;
    // Snow needs even the lowest corner to be above 50.
    if (lo > kGround + 40) return G_SNOW;
    for (const Pond& p : kPonds) {
        float d = std::hypot(cx - p.cx, cz - p.cz);
        // Beside water the bank is sand; beside lava it is bare earth. The first pond whose band
        // contains the cell decides.
        if (!p.lava && d <= p.r + 1.5f) return G_SAND;
        if (p.lava && d <= p.r + 1.2f) return G_EARTH;
    }
    float n = fractal(cx / kShowSize, cz / kShowSize, 8, 2, seed + 101);
    if (n > 0.72f || slope > 0.38f) return G_EARTH;
    return n > 0.45f ? G_GRASS2 : G_GRASS1;
}

} // namespace

// The seed depends on the name's length and first character: "desert" gives 5000 + 6 * 31 + 100 =
// 5286. Heights must be filled before light_map and show_ground read them. The lava glow must come
// after light_map, which would otherwise overwrite it. Textures must exist before the scattering
// loop reads m.tex.
MapData landscape_showcase(const Landscape& l, const std::map<int, ObjectType>& types) {
    const uint32_t seed = 5000 + static_cast<uint32_t>(l.name.size()) * 31 +
                          static_cast<uint32_t>(l.name[0]);
    MapData m;
    m.cell = kShowCell;
    m.resize(kShowSize, kShowSize);
    // Texture index i is the landscape's texture for GroundKind i, so show_ground's G_ values
    // index texnames directly.
    m.texnames.assign(l.ground.begin(), l.ground.end());
    for (int z = 0; z <= kShowSize; z++)
        for (int x = 0; x <= kShowSize; x++)
            m.altitude(x, z) = show_height(static_cast<float>(x), static_cast<float>(z), seed);
    light_map(l, m);
    // Vertices within r + 0.5 of the lava centre are set to full white, replacing the light just
    // computed.
    for (const Pond& p : kPonds) // fire glows
        if (p.lava)
            for (int z = 0; z <= kShowSize; z++)
                for (int x = 0; x <= kShowSize; x++)
                    if (std::hypot(x - p.cx, z - p.cz) < p.r + 0.5f) {
                        size_t i = (static_cast<size_t>(z) * (kShowSize + 1) + x) * 3;
                        m.light[i] = m.light[i + 1] = m.light[i + 2] = 1.0f;
                    }
    for (int z = 0; z < kShowSize; z++)
        for (int x = 0; x < kShowSize; x++) {
            size_t c = static_cast<size_t>(z) * kShowSize + x;
            m.tex[c] = static_cast<int16_t>(show_ground(m, x, z, seed));
            float h0 = m.altitude(x, z), h1 = m.altitude(x, z + 1), h2 = m.altitude(x + 1, z + 1),
                  h3 = m.altitude(x + 1, z);
            // Bits 0 and 1 hold a hashed rotation from 0 to 3. Bit 2 is set when corners 1 and 3
            // differ less than corners 0 and 2, so the diagonal joins the closer pair. height_at
            // reads that bit.
            int rot = static_cast<int>(hash01(x, z, seed + 7) * 4) & 3;
            int diag = std::fabs(h0 - h2) <= std::fabs(h1 - h3) ? 0 : 1;
            m.flags[c] = static_cast<uint8_t>(rot | (diag << 2));
        }

    // Objects are set on the ground through height_at, using world units. The heading is stored as
    // the rotation about y.
    auto place = [&](int type, float cx, float cz, float heading = 0) {
        if (!types.count(type)) return;
        MapObject o;
        o.type = type;
        o.x = cx * kShowCell;
        o.z = cz * kShowCell;
        o.y = m.height_at(static_cast<float>(o.x), static_cast<float>(o.z));
        o.angle[1] = heading;
        m.objects.push_back(o);
    };
    // Type 1 is the start, placed near the path's south end with heading 0. Type 2 is the partner,
    // near its north end, turned by kPi to face it.
    place(1, 24, 42, 0);
    place(2, 24, 8, kPi);
    // a row of each kind of scenery on both sides of the path ahead of the start
    for (size_t k = 0; k < l.scenery.size(); k++) {
        // For k = 0 the pair stands at z 36 and 34; for k = 1 at z 31 and 29. The x values 19.5
        // and 28.5 sit just outside the path columns 22 to 26.
        const float z = 36 - 5.0f * static_cast<float>(k);
        place(l.scenery[k], 19.5f, z, 0.7f * static_cast<float>(k));
        place(l.scenery[k], 28.5f, z - 2, 2.0f + 0.7f * static_cast<float>(k));
    }
    // more of it over the land, off the path and out of the pools
    Rng r(seed);
    int placed = 0;
    // The loop makes at most 2000 tries and stops once 45 objects are placed. A try is rejected
    // within 3 cells of the path columns, within r + 2 of a pond, or on rock or cliff. Because cx
    // and cz lie in 7 to 41, the truncated cell index always falls inside the 48 by 48 grid.
    for (int tries = 0; tries < 2000 && placed < 45; tries++) {
        float cx = r.range(7, 41), cz = r.range(7, 41);
        if (cx > kPathX0 - 3 && cx < kPathX1 + 3) continue;
        bool wet = false;
        for (const Pond& p : kPonds)
            wet = wet || std::hypot(cx - p.cx, cz - p.cz) < p.r + 2;
        int g = m.tex[static_cast<size_t>(cz) * kShowSize + static_cast<size_t>(cx)];
        if (wet || g == G_CLIFF || g == G_ROCK) continue;
        place(l.scenery[static_cast<size_t>(r.below(static_cast<int>(l.scenery.size())))], cx, cz,
              r.range(0, 2 * kPi));
        placed++;
    }
    return m;
}

// The map size, cell size and fog colour follow the map and the landscape. View distance 20 and
// fog start 60 are fixed, unlike the 22 and 65 used by showcase_def.
std::string landscape_showcase_def(const Landscape& l, const MapData& m) {
    std::string d;
    auto line = [&](const std::string& s) { d += s + "\r\n"; };
    line("// Showcase of the " + l.title);
    d += landscape_loads(l);
    line("LNDVAR_MAP_WIDTH " + std::to_string(m.w));
    line("LNDVAR_MAP_HEIGHT " + std::to_string(m.h));
    line("LNDVAR_CELL_SIZE " + def_number(m.cell));
    line("LNDVAR_VIEW_DISTANCE 20");
    line("LNDVAR_FOG_START 60");
    line("LNDVAR_FOG_RED " + def_number(l.fog[0]));
    line("LNDVAR_FOG_GREEN " + def_number(l.fog[1]));
    line("LNDVAR_FOG_BLUE " + def_number(l.fog[2]));
    line("LNDVAR_MINIMUM_Z 2");
    return d;
}

} // namespace content
