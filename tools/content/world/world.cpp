// Object types, definition files and the showcase landscape: terrain shaped
// from noise and a few placed features (hills, a valley meadow, a lake, a lava
// pit, a cliff-edged plateau and a mountain rim), textured by altitude and
// slope, lit by a sun, and furnished with one of every object type.
#include "tools/content/world/world.h"

#include "tools/content/core/util.h"
#include "tools/content/models/models_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace content {

// Magnitudes under 5e-7 become "0", so no "-0.000000" appears. Otherwise the value gets six
// decimals, then trailing zeros and any bare dot are removed: 0.35 becomes "0.35" and 20 becomes
// "20".
std::string def_number(double v) {
    if (std::fabs(v) < 5e-7) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

namespace {

// Skill indices as the game reads them.
enum { SK_SHAPE, SK_MOVE, SK_RADIUS, SK_PLATFORM, SK_HEIGHT, SK_TURN, SK_ANIM, SK_SHADOW };
// The values of these enums are stored directly as float skills by model_type.
enum Shape { CYLINDER = 0, WALL = 1, BOX = 2 };
enum Move {
    STILL = 0,
    WANDER = 1,
    WANDER_ROUND = 5,
    STRIKER = 10,
    KNOCKER = 11,
    SINKING = 13,
    PATH = 20,
    BOUNCER = 30,
    LAUNCHER = 40,
    LAUNCHED = 45,
    SPINNER = 95,
    PARTNER = 99
};
enum Shadow {
    NO_SHADOW = -1,
    SHADOW_PLAYER = 5,
    SHADOW_SMALL = 6,
    SHADOW_MEDIUM = 7,
    SHADOW_LARGE = 8
};

// A model type has category 0 and uniform scale. Its skills are filled in SK_ order. The shadow is
// stored as a float, so NO_SHADOW (-1) is nonzero and base_def writes it, while 0 is left out.
ObjectType model_type(int n, const char* mdl, const char* comment, float scale, int shape, int move,
                      float radius, float platform, float height, float turn, float anim,
                      int shadow) {
    ObjectType t;
    t.number = n;
    t.category = 0;
    t.resource = mdl;
    t.comment = comment;
    t.scale[0] = t.scale[1] = t.scale[2] = scale;
    float s[8] = {
        static_cast<float>(shape), static_cast<float>(move), radius, platform, height, turn, anim,
        static_cast<float>(shadow)};
    for (int i = 0; i < 8; i++)
        t.skill[i] = s[i];
    return t;
}

// Category 9 lies flat through an initial angle of about π/2 about x. Other categories keep the
// default zero angles.
ObjectType sprite_type(int n, int category, const char* tex, const char* comment, float sx,
                       float sy, float alpha) {
    ObjectType t;
    t.number = n;
    t.category = category;
    t.resource = tex;
    t.comment = comment;
    t.scale[0] = sx;
    t.scale[1] = sy;
    t.scale[2] = 1;
    t.rgba[3] = alpha;
    if (category == 9) t.angle[0] = 1.5708f; // the quad lies flat on the ground
    return t;
}

} // namespace

// Types are keyed by number, and a repeated number replaces the earlier entry. These numbers must
// match the scenery enum in landscapes.cpp and the types placed by both showcases.
std::map<int, ObjectType> make_object_types() {
    std::map<int, ObjectType> m;
    auto add = [&](const char* name, ObjectType t) {
        t.name = name;
        m[t.number] = t;
    };
    // The characters are built three times larger and drawn at 0.35: the game
    // takes the player's height (60 x scale) and radius from that scale.
    add("start", model_type(1, "BOY", "boy: player start, or the partner when the girl plays",
                            0.35f, CYLINDER, PARTNER, 10, 0, 21, 0, 0, SHADOW_PLAYER));
    // The partner's values are identical to the start's, so either figure can take the player's
    // role.
    add("partner", model_type(2, "GIRL", "girl: the partner, or the player when she is chosen",
                              0.35f, CYLINDER, PARTNER, 10, 0, 21, 0, 0, SHADOW_PLAYER));
    add("player_shadow", sprite_type(5, 9, "SHADOW", "shadow of the player", 13, 13, 0.55f));
    add("small_shadow", sprite_type(6, 9, "SHADOW", "small shadow", 10, 10, 0.5f));
    add("medium_shadow", sprite_type(7, 9, "SHADOW", "medium shadow", 20, 20, 0.5f));
    add("large_shadow", sprite_type(8, 9, "SHADOW", "large shadow", 32, 32, 0.5f));
    add("dust", sprite_type(15, 1, "DUST", "dust of a hard landing", 7, 7, 0.9f));
    add("sparkle", sprite_type(16, 1, "SPARKLE", "sparkle of an energy item", 6, 6, 0.7f));
    add("key_sparkle", sprite_type(17, 1, "KEYSPARK", "sparkle of a key", 6, 6, 0.7f));
    add("star", sprite_type(18, 2, "STAR", "celebration star", 6, 6, 0.8f));
    add("hud_heart", model_type(52, "HUDHEART", "energy icon of the head-up display", 0.12f,
                                CYLINDER, STILL, 0, 0, 0, 0, 0, 0));
    // The barriers stand higher than the player's jump (about 34 above the
    // take-off), so nobody jumps over a gate or a wall.
    add("gate", model_type(70, "GATE", "barrier: wooden gate", 1, WALL, STILL, 40, 0, 44, 0, 0, 0));
    add("wall", model_type(71, "WALL", "barrier: stone wall", 1, BOX, STILL, 40, 10, 44, 0, 0, 0));
    add("pine", model_type(80, "PINE", "pine tree", 1, CYLINDER, STILL, 5, 0, 58, 0, 0, 0));
    add("oak", model_type(81, "OAK", "round tree", 1, CYLINDER, STILL, 5, 0, 48, 0, 0, 0));
    add("boulder",
        model_type(82, "ROCK", "boulder to climb on", 1, CYLINDER, STILL, 14, 9, 13, 0, 0, 0));
    add("fence", model_type(83, "FENCE", "fence section", 1, WALL, STILL, 40, 0, 20, 0, 0, 0));
    add("crate", model_type(84, "CRATE", "crate to climb on", 1, BOX, STILL, 24, 24, 20, 0, 0, 0));
    // Scenery of the other landscapes (85 to 94). Reeds and dry bushes have
    // no radius: the player walks through them.
    add("tall_cactus", model_type(85, "TALLCACTUS", "tall cactus of the desert", 1, CYLINDER,
                                  STILL, 5, 0, 40, 0, 0, 0));
    add("snow_pine",
        model_type(86, "SNOWPINE", "pine under snow", 1, CYLINDER, STILL, 5, 0, 58, 0, 0, 0));
    add("reeds",
        model_type(87, "REEDS", "reeds of the marsh", 1, CYLINDER, STILL, 0, 0, 0, 0, 0, 0));
    add("dead_tree",
        model_type(88, "DEADTREE", "dead tree", 1, CYLINDER, STILL, 4, 0, 40, 0, 0, 0));
    {
        // Sandstone reuses the ROCK model with a colour tint. base_def writes RED, GREEN and BLUE
        // only because these differ from 1.
        ObjectType t = model_type(89, "ROCK", "sandstone boulder to climb on", 1, CYLINDER, STILL,
                                  14, 9, 13, 0, 0, 0);
        t.rgba[0] = 1.0f, t.rgba[1] = 0.8f, t.rgba[2] = 0.58f;
        add("sandstone", t);
    }
    add("snow_rock", model_type(90, "SNOWROCK", "snow-capped boulder to climb on", 1, CYLINDER,
                                STILL, 14, 9, 13, 0, 0, 0));
    {
        ObjectType t = model_type(91, "ROCK", "basalt boulder to climb on", 1, CYLINDER, STILL, 14,
                                  9, 13, 0, 0, 0);
        t.rgba[0] = 0.42f, t.rgba[1] = 0.36f, t.rgba[2] = 0.36f;
        add("basalt", t);
    }
    add("toadstool",
        model_type(92, "TOADSTOOL", "giant toadstool", 1, CYLINDER, STILL, 4, 0, 21, 0, 0, 0));
    add("dry_bush", model_type(93, "DRYBUSH", "dry bush", 1, CYLINDER, STILL, 0, 0, 0, 0, 0, 0));
    add("crystal", model_type(95, "CRYSTAL", "spinning crystal", 1, CYLINDER, SPINNER, 7, 0, 30, 0,
                              0.02f, SHADOW_SMALL));
    add("stonepad", model_type(100, "STONEPAD", "sinking stepping stone", 1, CYLINDER, SINKING, 16,
                               15, 16, 0, 0, NO_SHADOW));
    // The raft's radius is one more than its platform radius.
    add("raft", model_type(101, "RAFT", "raft that carries the player along its waypoints", 1,
                           CYLINDER, PATH, RAFT_REACH + 1, RAFT_REACH, 6.5f, 0, 0, NO_SHADOW));
    add("raft_flag",
        model_type(190, "FLAG", "waypoint of the raft", 1, CYLINDER, STILL, 0, 0, 0, 0, 0, 0));
    add("hedgehog_flag",
        model_type(191, "FLAG", "waypoint of the hedgehog", 1, CYLINDER, STILL, 0, 0, 0, 0, 0, 0));
    add("wolf",
        model_type(200, "WOLF", "wolf", 1, CYLINDER, WANDER, 9, 0, 14, 0, 0.012f, SHADOW_MEDIUM));
    add("boar", model_type(201, "BOAR", "boar", 1, CYLINDER, WANDER_ROUND, 9, 0, 12, 0, 0.014f,
                           SHADOW_MEDIUM));
    add("bee",
        model_type(220, "BEE", "bee", 1, CYLINDER, WANDER_ROUND, 6, 0, 10, 0, 0.05f, SHADOW_SMALL));
    add("ant",
        model_type(225, "ANT", "giant ant", 1, CYLINDER, WANDER, 7, 0, 8, 0, 0.03f, SHADOW_SMALL));
    add("hedgehog", model_type(230, "HEDGEHOG", "hedgehog on its path", 1, CYLINDER, PATH, 8, 0, 10,
                               0, 0.02f, SHADOW_SMALL));
    add("plant", model_type(240, "PLANT", "snapping plant", 1, CYLINDER, STRIKER, 8, 0, 28, 0, 0,
                            SHADOW_SMALL));
    add("cactus", model_type(241, "CACTUS", "knocking cactus", 1, CYLINDER, KNOCKER, 7, 0, 33, 0, 0,
                             SHADOW_SMALL));
    add("bear",
        model_type(250, "BEAR", "bear", 1, CYLINDER, WANDER, 13, 0, 20, 0, 0.01f, SHADOW_LARGE));
    // The launcher rolls boulders and logs: cooldown skill 5 plus up to skill 6 steps.
    add("cannon",
        model_type(264, "CANNON", "launcher", 1, CYLINDER, LAUNCHER, 0, 0, 0, 200, 150, NO_SHADOW));
    // Rolling objects turn about their centre: skill 4 lifts the centre above the
    // ground, skill 5 is the roll per step for 2 units of travel.
    add("rolling_boulder", model_type(265, "BOULDER", "rolling boulder", 1, CYLINDER, LAUNCHED, 9,
                                      0, 8, 0.25f, 0, SHADOW_MEDIUM));
    add("rolling_log", model_type(266, "LOG", "rolling log", 1, CYLINDER, LAUNCHED, 12, 0, 5, 0.4f,
                                  0, SHADOW_MEDIUM));
    add("jelly", model_type(270, "JELLY", "bouncing jelly", 1, CYLINDER, BOUNCER, 8, 0, 14, 0.02f,
                            0, SHADOW_MEDIUM));
    // Pick-ups are taken where the figure's drawn shape touches theirs.
    add("heart", model_type(297, "HEART", "energy: one more life", 1, CYLINDER, SPINNER,
                            FIGURE_REACH + HEART_REACH, 0, 16, 0, 0.03f, SHADOW_SMALL));
    add("flask", model_type(298, "FLASK", "full energy", 1, CYLINDER, SPINNER,
                            FIGURE_REACH + FLASK_REACH, 0, 16, 0, 0.03f, SHADOW_SMALL));
    add("key", model_type(299, "KEY", "key", 1, CYLINDER, SPINNER, FIGURE_REACH + KEY_REACH, 0,
                          16, 0, 0.03f, SHADOW_SMALL));
    return m;
}

namespace {

// Def collects text with CR LF after every line, the same as the line lambdas in landscapes.cpp.
struct Def {
    std::string s;
    void line(const std::string& l) { s += l + "\r\n"; }
};

} // namespace

// The output is a header, textures and animations, sky settings, models, then object types in
// ascending number order, because std::map is ordered. Only fields that differ from their defaults
// are written. The gate, for example, gets SKILL 0 = 1, SKILL 2 = 40 and SKILL 4 = 44.
std::string base_def(const TextureSet& tex, const std::vector<ModelFile>& models,
                     const std::map<int, ObjectType>& types) {
    Def d;
    d.line("// Shared definitions of every landscape: textures, sky, models, object types.");
    d.line("// Skills: 0 shape, 1 movement, 2 radius, 3 platform radius or width, 4 height,");
    d.line("// 5 turn rate, 6 animation speed, 7 shadow type.");
    d.line("");
    d.line("// Palette index 255 is transparent in sprites and skins.");
    d.line("TEXTURE_PALETTE_TRANSPARENT_COLOR 255");
    for (const auto& t : tex.textures) {
        std::string l = "TEXTURE " + t.name + " = " + t.file;
        if (!t.alpha_file.empty()) l += " ALPHA_MAP = " + t.alpha_file;
        d.line(l);
    }
    for (const auto& a : tex.animations) {
        std::string l = "ANIMATED_TEXTURE " + a.name + " =";
        for (size_t i = 0; i < a.frames.size(); i++)
            l += (i ? ", " : " ") + a.frames[i] + ", " + def_number(a.delay);
        d.line(l);
    }
    d.line("");
    d.line("SKY_TEXTURE " + tex.sky);
    // The drift values equal the valley's sky_speed in the landscapes table.
    d.line("LNDVAR_SKY_SPEED_X 0.0004");
    d.line("LNDVAR_SKY_SPEED_Z 0.00025");
    d.line("LNDVAR_SKY_TEXTURE_PROPORTION 3");
    d.line("LNDVAR_SKY_DEPTH 600");
    d.line("LNDVAR_SKY_ALTITUDE 120");
    d.line("LNDVAR_SKY_FOG_START 40");
    d.line("LNDVAR_SKY_INCLINATION 1.2");
    d.line("");
    d.line("MDL_LOAD_PALETTE GFX\\PALETTE.PCX");
    d.line("MDL_PALETTE_TRANSPARENT_COLOR 255");
    for (const auto& m : models)
        d.line("MDL " + m.name + " = " + m.file);
    for (const auto& [n, t] : types) {
        d.line("");
        d.line("// " + t.comment);
        d.line("OBJECT_TYPE " + std::to_string(n));
        d.line("CATEGORY " + std::to_string(t.category));
        d.line("VAR " + t.resource);
        d.line("SCALE_X " + def_number(t.scale[0]));
        d.line("SCALE_Y " + def_number(t.scale[1]));
        d.line("SCALE_Z " + def_number(t.scale[2]));
        if (t.rotation_order) d.line("ROTATION_ORDER " + std::to_string(t.rotation_order));
        const char* ang[3] = {"INITIAL_ANGLE_X ", "INITIAL_ANGLE_Y ", "INITIAL_ANGLE_Z "};
        for (int k = 0; k < 3; k++)
            if (t.angle[k] != 0) d.line(ang[k] + def_number(t.angle[k]));
        const char* col[4] = {"RED ", "GREEN ", "BLUE ", "ALPHA "};
        for (int k = 0; k < 4; k++)
            if (t.rgba[k] != 1) d.line(col[k] + def_number(t.rgba[k]));
        for (int k = 0; k < 8; k++)
            if (t.skill[k] != 0)
                d.line("SKILL " + std::to_string(k) + " = " + def_number(t.skill[k]));
    }
    return d.s;
}

// The fog colour here equals the valley's fog in the landscapes table.
std::string showcase_def(const MapData& map) {
    Def d;
    d.line("// Showcase landscape: one of every object type.");
    d.line("LOAD DATA\\BASE.DEF");
    d.line("LNDVAR_MAP_WIDTH " + std::to_string(map.w));
    d.line("LNDVAR_MAP_HEIGHT " + std::to_string(map.h));
    d.line("LNDVAR_CELL_SIZE " + def_number(map.cell));
    d.line("LNDVAR_VIEW_DISTANCE 22");
    d.line("LNDVAR_FOG_START 65");
    d.line("LNDVAR_FOG_RED 0.62");
    d.line("LNDVAR_FOG_GREEN 0.76");
    d.line("LNDVAR_FOG_BLUE 0.93");
    d.line("LNDVAR_MINIMUM_Z 2");
    return d.s;
}

// ------------------------------------------------------------------ showcase

namespace {

constexpr int kSize = 128;
constexpr float kCell = 20;
// kWater is the lake's surface height. Cells whose corners all lie at it are textured as water.
constexpr float kWater = -8;

struct Feature {
    float x, z; // cell coordinates
    float r;
};
// All feature positions and radii are in cells, not world units.
const Feature kLake{45, 62, 10};
const Feature kLava{85, 78, 5};
const Feature kPlateau{106, 24, 13};
const Feature kMeadow{64, 80, 16};

float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float dist(float x, float z, const Feature& f) {
    return std::hypot(x - f.x, z - f.z);
}
float gauss(float x, float z, float cx, float cz, float r) {
    float d2 = ((x - cx) * (x - cx) + (z - cz) * (z - cz)) / (r * r);
    return std::exp(-d2);
}

// The layers are applied in this order: noise from -8 to 22, four hills, the meadow, the valley,
// the plateau, the lake, the lava pit and the border mountains. Each later step reshapes the
// result of the earlier ones. At the meadow centre the weight m is 1, so the height becomes
// exactly 10 before the later steps.
float terrain_height(float x, float z) {
    float h = 30.0f * fractal(x / 128.0f, z / 128.0f, 4, 4, 7001) - 8.0f;
    h += 150 * gauss(x, z, 24, 100, 16) + 120 * gauss(x, z, 18, 34, 13) +
         70 * gauss(x, z, 104, 106, 15) + 45 * gauss(x, z, 84, 46, 9);
    // the meadow in the valley where the player starts
    float m = gauss(x, z, kMeadow.x, kMeadow.z, kMeadow.r);
    h = h * (1 - m) + 10.0f * m;
    // the path of the valley northward
    float valley = gauss(x, 0, 64, 0, 8) * smooth(10, 30, z) * (1 - smooth(70, 90, z));
    h = h * (1 - 0.7f * valley) + 6.0f * 0.7f * valley;
    // the plateau behind a cliff
    float p = smooth(kPlateau.r + 1.5f, kPlateau.r - 0.5f, dist(x, z, kPlateau));
    h = h * (1 - p) + (78.0f + 0.3f * h) * p;
    // the lake: flat water inside, sandy banks around
    float dl = dist(x, z, kLake);
    if (dl < kLake.r + 5) {
        // The bank factor rises from 0 at 9 cells to 1 at 15 cells. Everything within 9 cells is
        // set exactly to kWater, so the hi <= kWater + 0.01 test marks those cells as water.
        float bank = smooth(kLake.r - 1, kLake.r + 5, dl);
        h = kWater + (h - kWater) * bank;
        if (dl <= kLake.r - 1) h = kWater;
    }
    // the lava pit: a rim and a sunken floor
    float dv = dist(x, z, kLava);
    h += 8 * gauss(x, z, kLava.x, kLava.z, kLava.r + 2);
    // The rim is a Gaussian of height 8 with radius 7. Inside radius 5 the floor is capped at 6 -
    // 10 * smooth(5, 3, dv): 6 at the edge, falling to -4 from 3 cells inward.
    if (dv < kLava.r) h = std::min(h, 6.0f - 10.0f * smooth(kLava.r, kLava.r - 2, dv));
    // mountains close the map
    float edge = std::min(std::min(x, z), std::min(kSize - x, kSize - z));
    // Within 12 cells of the border the height gains 1.3 * (12 - edge)², which is 187.2 at the
    // border itself.
    if (edge < 12) h += (12 - edge) * (12 - edge) * 1.3f;
    return h;
}

// A winding path from the meadow to the barrier and on to the partner.
float path_distance(float x, float z) {
    // Returning 99 outside z 36 to 84 keeps the 1.3 threshold from ever marking path there.
    // Inside, the path's centre snakes 4 cells either side of x = 64.
    if (z < 36 || z > 84) return 99;
    float cx = 64 + 4.0f * std::sin(z * 0.16f);
    return std::fabs(x - cx);
}

} // namespace

// Heights come first, then light, which reads heights, then textures, which read heights, then
// objects, which read textures and height_at. All randomness is seeded with constants, so every
// run gives the same map.
MapData make_showcase(const std::map<int, ObjectType>& types) {
    MapData m;
    m.cell = kCell;
    m.resize(kSize, kSize);
    m.texnames = {"GRASS1", "GRASS2", "EARTH", "PATH",  "SAND",
                  "ROCK",   "CLIFF",  "SNOW",  "WATER", "LAVA"};
    enum { T_GRASS1, T_GRASS2, T_EARTH, T_PATH, T_SAND, T_ROCK, T_CLIFF, T_SNOW, T_WATER, T_LAVA };

    for (int z = 0; z <= kSize; z++)
        for (int x = 0; x <= kSize; x++)
            m.altitude(x, z) = terrain_height(static_cast<float>(x), static_cast<float>(z));

    // Vertex light: a low afternoon sun from the south-west plus sky light.
    const float sx = -0.55f, sy = 0.7f, sz = 0.45f;
    const float sl = std::sqrt(sx * sx + sy * sy + sz * sz);
    for (int z = 0; z <= kSize; z++)
        for (int x = 0; x <= kSize; x++) {
            float hl = m.altitude(std::max(x - 1, 0), z),
                  hr = m.altitude(std::min(x + 1, kSize), z);
            float hu = m.altitude(x, std::max(z - 1, 0)),
                  hd = m.altitude(x, std::min(z + 1, kSize));
            float nx = hl - hr, ny = 2 * kCell, nz = hu - hd;
            float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            float lit = (nx * sx + ny * sy + nz * sz) / (nl * sl);
            float v = std::clamp(0.42f + 0.62f * std::max(lit, 0.0f), 0.3f, 1.0f);
            size_t i = (static_cast<size_t>(z) * (kSize + 1) + x) * 3;
            m.light[i] = v;
            m.light[i + 1] = v * 0.98f;
            m.light[i + 2] = v * 0.9f;
            if (dist(static_cast<float>(x), static_cast<float>(z), kLava) < kLava.r + 0.5f)
                m.light[i] = m.light[i + 1] = m.light[i + 2] = 1.0f; // lava glows
        }

    for (int z = 0; z < kSize; z++)
        for (int x = 0; x < kSize; x++) {
            float h0 = m.altitude(x, z), h1 = m.altitude(x, z + 1), h2 = m.altitude(x + 1, z + 1),
                  h3 = m.altitude(x + 1, z);
            float lo = std::min({h0, h1, h2, h3}), hi = std::max({h0, h1, h2, h3});
            float avg = (h0 + h1 + h2 + h3) / 4, slope = (hi - lo) / kCell;
            float cx = x + 0.5f, cz = z + 0.5f;
            float n = fractal(cx / 128.0f, cz / 128.0f, 8, 2, 7101);
            int t;
            // The first matching test wins. Lava covers cells within 3.8 of the pit centre. Snow
            // needs an average above 112, or above 95 where the noise exceeds 0.45. Sand needs the
            // lowest corner below -3.
            if (hi <= kWater + 0.01f)
                t = T_WATER;
            else if (dist(cx, cz, kLava) < kLava.r - 1.2f)
                t = T_LAVA;
            else if (slope > 1.1f)
                t = T_CLIFF;
            else if (slope > 0.55f)
                t = T_ROCK;
            else if (avg > 112)
                t = T_SNOW;
            else if (avg > 95 && n > 0.45f)
                t = T_SNOW;
            else if (lo < kWater + 5)
                t = T_SAND;
            else if (path_distance(cx, cz) < 1.3f)
                t = T_PATH;
            else if (dist(cx, cz, kLava) < kLava.r + 1.5f)
                t = T_EARTH;
            else if (n > 0.74f || slope > 0.38f)
                t = T_EARTH;
            else
                t = n > 0.45f ? T_GRASS2 : T_GRASS1;
            size_t c = static_cast<size_t>(z) * kSize + x;
            m.tex[c] = static_cast<int16_t>(t);
            // Rotations vary the look of repeated tiles; the diagonal joins the
            // two corners whose heights are closest, so the surface follows the ground.
            int rot = static_cast<int>(hash01(x, z, 7201) * 4) & 3;
            int type = std::fabs(h0 - h2) <= std::fabs(h1 - h3) ? 0 : 1;
            m.flags[c] = static_cast<uint8_t>(rot | (type << 2));
        }

    // Converts cell coordinates to world units before reading the ground height.
    auto ground = [&](float cx, float cz) { return m.height_at(cx * kCell, cz * kCell); };
    // Only defined types are placed: a map object of an unknown type would be refused.
    auto place = [&](int type, float cx, float cz, float heading = 0, float lift = 0) {
        if (!types.count(type)) return;
        MapObject o;
        o.type = type;
        o.x = cx * kCell;
        o.z = cz * kCell;
        o.y = ground(cx, cz) + lift;
        o.angle[1] = heading;
        m.objects.push_back(o);
    };

    // The player starts in the meadow looking north along the valley.
    place(1, 64, 88, 0);
    place(2, 66, 40, kPi);
    // pick-ups in front of the start, the barrier across the path, the spinner as a landmark
    place(299, 60, 80);
    place(299, 73, 66);
    place(297, 68, 82);
    place(298, 58, 70);
    place(52, 62.5f, 90);
    place(70, 64.6f, 56, 0);
    place(71, 70.6f, 56, 0);
    place(83, 58.6f, 56, 0);
    place(83, 76.6f, 56, 0);
    place(95, 64, 66);
    // animals around the meadow
    place(200, 55, 72, 0.8f);
    place(201, 75, 74, -1.0f);
    place(250, 48, 86, 1.6f);
    // The bee is lifted 10 units above the ground.
    place(220, 60, 74, 0, 10);
    place(225, 70, 92, 2.5f);
    place(240, 56, 80, 0);
    place(241, 40, 74, 0);
    place(270, 76, 62);
    // hedgehog on its loop of waypoints (type 191, 120 units apart)
    place(230, 79, 89, 0);
    const float hx[4] = {79, 85, 85, 79}, hz[4] = {88, 88, 94, 94};
    for (int i = 0; i < 4; i++)
        place(191, hx[i], hz[i]);
    // raft crossing the lake on waypoints of type 190
    {
        // The raft and its three waypoints are added directly, bypassing place. They sit at fixed
        // heights near the water surface, with the raft at -9.5, rather than on the ground. The
        // waypoints lie at x 40, 45.5 and 51 cells.
        MapObject o;
        o.type = 101;
        o.x = 39 * kCell;
        o.z = 62 * kCell;
        o.y = kWater - 1.5f;
        m.objects.push_back(o);
        for (int i = 0; i < 3; i++) {
            MapObject w;
            w.type = 190;
            w.x = (40 + 5.5f * i) * kCell;
            w.z = 62 * kCell;
            w.y = kWater;
            m.objects.push_back(w);
        }
    }
    // sinking stepping stone in the lava pit
    place(100, kLava.x, kLava.z);
    // the launcher north of the barrier rolls boulders and logs down the valley
    place(264, 64, 30);
    place(265, 60, 31);
    place(265, 62, 29);
    place(266, 67, 29.5f);
    place(266, 69, 31);
    // climbable things near the start
    place(82, 70, 86);
    place(84, 58, 91, 0.3f);
    // trees on the hills and around the meadow, rocks on the slopes
    Rng r(7301);
    int trees = 0;
    // The loop makes at most 4000 tries and stops after 70 objects, boulders included. A try is
    // rejected within 3 cells of the lake, the lava or the plateau, and inside the valley
    // corridor. It is also rejected on any ground but grass, earth or snow. Pines go above 55 or
    // on snow. Otherwise a boulder is placed when r.below(3) is 0, and an oak otherwise.
    for (int tries = 0; tries < 4000 && trees < 70; tries++) {
        float cx = r.range(14, 114), cz = r.range(14, 114);
        if (dist(cx, cz, kLake) < kLake.r + 3 || dist(cx, cz, kLava) < kLava.r + 3) continue;
        if (dist(cx, cz, kPlateau) < kPlateau.r + 3) continue;
        if (std::fabs(cx - 64) < 18 && cz > 24 && cz < 100) continue; // keep the valley open
        int c = static_cast<int>(cx), z = static_cast<int>(cz);
        int t = m.tex[static_cast<size_t>(z) * kSize + c];
        if (t != T_GRASS1 && t != T_GRASS2 && t != T_EARTH && t != T_SNOW) continue;
        float h = ground(cx, cz);
        int type = h > 55 || t == T_SNOW ? 80 : (r.below(3) == 0 ? 82 : 81);
        place(type, cx, cz, r.range(0, 2 * kPi));
        trees++;
    }
    // a few trees on the plateau and pines flanking the valley
    place(80, 104, 22);
    place(80, 109, 28, 1.0f);
    place(81, 100, 27, 2.0f);
    place(80, 47, 50);
    place(81, 80, 50, 1.2f);
    place(80, 52, 96);
    place(81, 82, 100, 0.4f);
    return m;
}

} // namespace content
