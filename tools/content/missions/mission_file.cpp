// The mission files: one TOML file per mission, read into a Mission and
// checked so that a mistake stops the build with the file, the line and the
// reason, before the game could meet it. toml++ runs without exceptions here:
// a parse failure comes back as a value and becomes the reader's message.
#include "tools/content/missions/missions.h"

#include "tools/content/core/palette.h"
#include "tools/content/text/game_texts.h"
#include "tools/content/text/texts.h"
#include "tools/content/world/landscapes.h"

// Must be defined before the include so that toml::parse returns a parse_result that read() tests
// with `!parsed`, instead of throwing.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

namespace content {

namespace {

namespace fs = std::filesystem;

// Headings a designer may write as words; 0 looks towards -z.
constexpr float kNorth = 0, kEast = 1.5707963f, kSouth = 3.14159265f, kWest = -1.5707963f;

// Object types with a meaning for the checks.
constexpr int kStart = 1, kPartner = 2, kKey = 299;
// Types 70 to 79 are counted together in check_pieces, which requires at least one of them.
constexpr int kBarrierFirst = 70, kBarrierLast = 79;
// Both the "waypoint_type" check and the path walk of check_paths treat every type in this
// inclusive range as a waypoint.
constexpr int kWaypointFirst = 190, kWaypointLast = 199;
// Compared with movement(), the whole part of the absolute value of a type's skill[1].
constexpr int kPathFollower = 20;      // movement skill of objects that follow waypoints
constexpr int kPathMax = 20;           // waypoints the game keeps per path
// Compared in check_paths by straight-line distance between map positions, strictly less than, so
// a waypoint exactly 150 away is not found.
constexpr double kWaypointReach = 150; // a path's next waypoint lies closer than this
// check_pieces adds every moving placed object and every member of a moving herd, plus the
// launched objects, and compares the sum with this.
constexpr int kEnemySlots = 120;       // objects that may act at once
// Added to the count of acting objects only when level_type is not 0.
constexpr int kLaunchedObjects = 30;   // the game adds these on a level with a fixed heading
// The inclusive range that read() accepts for "level".
constexpr int kLevelFirst = 1, kLevelLast = 29;
// The largest number of goal lines per language that read_texts accepts; an empty list is refused
// too.
constexpr size_t kGoalLinesMax = 20;

// A ramp's number is its index here, as returned by ramp_number, so reordering these names changes
// the numbers stored in a briefing.
const char* const kRampNames[] = {"grey", "grass", "foliage", "earth", "rock", "sand",
                                  "snow", "water", "lava",    "skin",  "red",  "blue",
                                  "gold", "sky",   "purple",  "wood"};

// The briefing picture's palette ramps when the file names none: sky, hills
// and ground in the colours of the landscape.
struct BriefingColours {
    // Matched against the landscape's name in read_briefing; a landscape missing from the table
    // takes the first entry's colours.
    const char* landscape;
    const char* sky;
    const char* hills;
    const char* ground;
};
// Each colour named here goes through ramp_number, so it must be one of kRampNames or the briefing
// gets -1.
const BriefingColours kBriefingColours[] = {
    {"valley", "sky", "grass", "earth"},      {"desert", "sky", "rock", "sand"},
    {"snowfield", "sky", "rock", "snow"},     {"marsh", "grey", "foliage", "earth"},
    {"volcano", "red", "rock", "lava"},       {"dusk", "purple", "foliage", "earth"},
};

// Linear search; -1 for a name not in kRampNames, which ramp() turns into an error listing the
// known names.
int ramp_number(const std::string& name) {
    for (int r = 0; r < static_cast<int>(std::size(kRampNames)); r++)
        if (name == kRampNames[r]) return r;
    return -1;
}

// The sign of skill[1] is ignored and the value truncated: -20.7 gives 20, so it counts as a path
// follower.
int movement(const ObjectType& t) {
    return static_cast<int>(std::fabs(t.skill[1]));
}

// Reads one file: every accessor records the first mistake with its line
// and answers false, so a caller stops at the first `false`.
class Reader {
  public:
    // Keeps references to the types and songs, so both must outlive the Reader.
    Reader(std::string path, const std::map<int, ObjectType>& types,
           const std::vector<std::string>& songs)
        : path_(std::move(path)), types_(types), songs_(songs) {}

    // 1 when the file read and passed every check; 0 with error() holding "path:line: reason".
    int read(Mission& m);
    const std::string& error() const { return error_; }

  private:
    // Where an object came from in the file, for messages about it later.
    struct Origin {
        int line;
        std::string what;
        std::vector<size_t> waypoints; // indices in plan.objects of the waypoints it lists
    };

    // Keeps only the first message, so failures reported while callers unwind cannot replace it; a
    // line of 0 or less is reported as 1. Always false, so callers write `return fail(...)` or
    // `!required || fail(...)`.
    bool fail(int line, const std::string& why) {
        if (error_.empty()) error_ = path_ + ":" + std::to_string(line > 0 ? line : 1) + ": " + why;
        return false;
    }
    // toml++ lines start at 1; fail() maps a non-positive line to 1.
    static int line_of(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

    bool only_keys(const toml::table& t, std::initializer_list<const char*> allowed,
                   const std::string& where);
    // Records a message and returns null when the key is absent; the caller must still test the
    // result.
    const toml::node* need(const toml::table& t, const char* key, const std::string& where);
    // An absent optional table answers true with `out` null, which is how callers tell "absent"
    // from "present".
    bool table(const toml::table& t, const char* key, const toml::table*& out, bool required);
    // The range is inclusive; a floating-point value such as 3.0 is refused, since only integer
    // nodes are accepted.
    bool integer(const toml::table& t, const char* key, long long& out, long long lo, long long hi,
                 bool required);
    bool number(const toml::table& t, const char* key, double& out, bool required);
    bool text(const toml::table& t, const char* key, std::string& out, bool required);
    bool number_of(const toml::node& n, double& out, const std::string& what);
    bool numbers(const toml::table& t, const char* key, size_t count, std::vector<double>& out);
    bool range(const toml::table& t, const char* key, float& lo, float& hi);
    // The two ends of a line along one axis, in either order.
    bool ends(const toml::table& t, const char* key, float& a, float& b);
    // Takes coordinates in cells and checks them against size_, so it must run after
    // read_landscape has set the map size.
    bool on_map(int line, const std::string& what, double x, double z);
    bool cell_on_map(const toml::table& t, const std::string& what, float& x, float& z);
    bool object_type(const toml::table& t, int& type);
    bool type_of(const toml::node* n, int& type);
    bool ramp(const toml::table& t, const char* key, int& out);
    bool read_setting(const toml::table& l, MissionPlan& p);

    bool read_colours(const toml::table& root, Mission& m);
    bool read_briefing(const toml::table& root, Mission& m);
    bool read_attract(const toml::table& root, Mission& m);
    bool read_landscape(const toml::table& root, MissionPlan& p);
    bool ground_edit(const toml::table& t, MissionPlan& p);
    bool read_objects(const toml::table& root, MissionPlan& p);
    bool read_texts(const toml::table& root, Mission& m);
    bool check_pieces(const MissionPlan& p);
    bool check_paths(const MissionPlan& p);

    std::string path_;
    const std::map<int, ObjectType>& types_;
    const std::vector<std::string>& songs_;
    std::string error_;
    // Stays 64 until read_landscape sets it; every feature and object is checked after that,
    // against the real size.
    int size_ = 64; // cells per side, known once the landscape is read
    // read_colours, read_briefing, the music default in read() and ground paint all come after
    // read_landscape, which sets this; before that it is null.
    const Landscape* landscape_ = nullptr; // known once the landscape is read
    // Line of the [placement] table, used by check_pieces because a missing start or key belongs
    // to no single object.
    int placement_line_ = 1;
    // Index-aligned: entry i belongs to plan.objects[i], waypoints included; after all objects
    // comes one entry per herd. check_paths relies on this order to report a line.
    std::vector<Origin> origins_; // one per entry of plan.objects, then one per herd
};

// Checks each key of the table against the allowed names; at the first unknown key it builds "a,
// b, c" from the allowed list for the message.
bool Reader::only_keys(const toml::table& t, std::initializer_list<const char*> allowed,
                       const std::string& where) {
    for (auto&& [key, node] : t) {
        bool known = false;
        for (const char* a : allowed)
            known = known || key.str() == a;
        if (!known) {
            std::string list;
            for (const char* a : allowed)
                list += std::string(list.empty() ? "" : ", ") + a;
            return fail(line_of(node), "unknown field \"" + std::string(key.str()) + "\" in " +
                                           where + " (known: " + list + ")");
        }
    }
    return true;
}

// `where` names the table in the message, e.g. "[placement] lacks \"objects\"".
const toml::node* Reader::need(const toml::table& t, const char* key, const std::string& where) {
    const toml::node* n = t.get(key);
    if (n == nullptr) fail(line_of(t), where + " lacks \"" + key + "\"");
    return n;
}

// `out` is cleared first, so on any failure it is null.
bool Reader::table(const toml::table& t, const char* key, const toml::table*& out, bool required) {
    out = nullptr;
    const toml::node* n = t.get(key);
    if (n == nullptr) return !required || fail(line_of(t), std::string("no [") + key + "] table");
    out = n->as_table();
    return out != nullptr || fail(line_of(*n), std::string("\"") + key + "\" must be a table");
}

// Example: "size" = 300 with the range 16 to 256 fails with "\"size\" must be 16 to 256, not 300";
// an absent optional key leaves `out` unchanged.
bool Reader::integer(const toml::table& t, const char* key, long long& out, long long lo,
                     long long hi, bool required) {
    const toml::node* n = t.get(key);
    if (n == nullptr)
        return !required || fail(line_of(t), std::string("\"") + key + "\" is missing");
    const auto* i = n->as_integer();
    if (i == nullptr)
        return fail(line_of(*n), std::string("\"") + key + "\" must be a whole number");
    if (i->get() < lo || i->get() > hi)
        return fail(line_of(*n), std::string("\"") + key + "\" must be " + std::to_string(lo) +
                                     " to " + std::to_string(hi) + ", not " +
                                     std::to_string(i->get()));
    out = i->get();
    return true;
}

// Accepts an integer (converted to double) or a finite float; inf and nan skip the early return
// and fail like a text would.
bool Reader::number_of(const toml::node& n, double& out, const std::string& what) {
    if (const auto* f = n.as_floating_point()) {
        out = f->get();
        if (std::isfinite(out)) return true;
    } else if (const auto* i = n.as_integer()) {
        out = static_cast<double>(i->get());
        return true;
    }
    return fail(line_of(n), what + " must be a number");
}

// An absent optional key leaves `out` unchanged, which is how defaults survive in read_landscape
// and read_colours.
bool Reader::number(const toml::table& t, const char* key, double& out, bool required) {
    const toml::node* n = t.get(key);
    if (n == nullptr)
        return !required || fail(line_of(t), std::string("\"") + key + "\" is missing");
    return number_of(*n, out, std::string("\"") + key + "\"");
}

// An empty string is refused like a non-string, so an optional text present as "" is an error
// rather than a default.
bool Reader::text(const toml::table& t, const char* key, std::string& out, bool required) {
    const toml::node* n = t.get(key);
    if (n == nullptr)
        return !required || fail(line_of(t), std::string("\"") + key + "\" is missing");
    const auto* s = n->as_string();
    if (s == nullptr || s->get().empty())
        return fail(line_of(*n), std::string("\"") + key + "\" must be a text in quotes");
    out = s->get();
    return true;
}

// Requires an array of exactly `count` numbers: fog = [0.5, 0.5] fails when 3 are needed. `out` is
// cleared first, so after a failure it holds only the numbers read before it.
bool Reader::numbers(const toml::table& t, const char* key, size_t count,
                     std::vector<double>& out) {
    const toml::node* n = need(t, key, "this table");
    if (n == nullptr) return false;
    const auto* a = n->as_array();
    if (a == nullptr || a->size() != count)
        return fail(line_of(*n), std::string("\"") + key + "\" must be a list of " +
                                     std::to_string(count) + " numbers");
    out.clear();
    for (const toml::node& e : *a) {
        double v = 0;
        if (!number_of(e, v, std::string("each number of \"") + key + "\"")) return false;
        out.push_back(v);
    }
    return true;
}

// Equal ends such as [5, 5] pass; [9, 3] fails, because the first number must be the smaller.
bool Reader::range(const toml::table& t, const char* key, float& lo, float& hi) {
    std::vector<double> v;
    if (!numbers(t, key, 2, v)) return false;
    if (v[0] > v[1])
        return fail(line_of(*t.get(key)), std::string("\"") + key +
                                              "\" must go from the smaller "
                                              "to the larger number");
    lo = static_cast<float>(v[0]);
    hi = static_cast<float>(v[1]);
    return true;
}

// Unlike range(), keeps the order as written, so a ridge may run from larger to smaller x.
bool Reader::ends(const toml::table& t, const char* key, float& a, float& b) {
    std::vector<double> v;
    if (!numbers(t, key, 2, v)) return false;
    a = static_cast<float>(v[0]);
    b = static_cast<float>(v[1]);
    return true;
}

// Inclusive bounds: on a 64-cell map x = 1 and x = 63 pass, while 0.5 and 63.5 fail.
bool Reader::on_map(int line, const std::string& what, double x, double z) {
    // The outermost cells are the mountain rim; everything stands inside it.
    if (x >= 1 && x <= size_ - 1 && z >= 1 && z <= size_ - 1) return true;
    std::ostringstream s;
    s << what << " at x " << x << ", z " << z << " lies off the " << size_ << " x " << size_
      << " map (x and z must be 1 to " << size_ - 1 << ")";
    return fail(line, s.str());
}

// Both "x" and "z" are required; the coordinates are stored as floats before the map check, so the
// check sees the stored values.
bool Reader::cell_on_map(const toml::table& t, const std::string& what, float& x, float& z) {
    double dx = 0, dz = 0;
    if (!number(t, "x", dx, true) || !number(t, "z", dz, true)) return false;
    x = static_cast<float>(dx);
    z = static_cast<float>(dz);
    return on_map(line_of(t), what, x, z);
}

bool Reader::object_type(const toml::table& t, int& type) {
    const toml::node* n = need(t, "type", "the object");
    return n != nullptr && type_of(n, type);
}

// A string is matched against each type's name in ascending type number, the first match winning;
// an integer must be a key of types_ and must keep its value when narrowed to int.
bool Reader::type_of(const toml::node* n, int& type) {
    if (const auto* s = n->as_string()) {
        for (const auto& [number, ot] : types_)
            if (ot.name == s->get()) {
                type = number;
                return true;
            }
        return fail(line_of(*n), "unknown object type \"" + s->get() + "\"");
    }
    if (const auto* i = n->as_integer()) {
        if (types_.count(static_cast<int>(i->get())) && i->get() == static_cast<int>(i->get())) {
            type = static_cast<int>(i->get());
            return true;
        }
        return fail(line_of(*n), "unknown object type " + std::to_string(i->get()));
    }
    return fail(line_of(*n), "\"type\" must be a type's name in quotes or its number");
}

// A palette ramp by name; `out` keeps its value when the key is absent.
bool Reader::ramp(const toml::table& t, const char* key, int& out) {
    std::string name;
    if (t.get(key) == nullptr) return true;
    if (!text(t, key, name, true)) return false;
    if (ramp_number(name) >= 0) {
        out = ramp_number(name);
        return true;
    }
    std::string list;
    for (const char* r : kRampNames)
        list += std::string(list.empty() ? "" : ", ") + r;
    return fail(line_of(*t.get(key)), "unknown colour \"" + name + "\" (known: " + list + ")");
}

// The fog and the solid background are the landscape's unless [colours] gives them.
bool Reader::read_colours(const toml::table& root, Mission& m) {
    // The landscape's colours are copied first, so an absent [colours] table or an absent key
    // keeps them.
    m.plan.fog = landscape_->fog;
    m.background = landscape_->solid;
    const toml::table* c = nullptr;
    if (!table(root, "colours", c, false)) return false;
    if (c == nullptr) return true;
    if (!only_keys(*c, {"fog", "background"}, "[colours]")) return false;
    std::vector<double> fog, bg;
    // Both lists start from the current values, so when only "fog" is given the background still
    // passes the range checks below unchanged.
    for (int i = 0; i < 3; i++) {
        fog.push_back(m.plan.fog[i]);
        bg.push_back(m.background[i]);
    }
    if ((c->get("fog") && !numbers(*c, "fog", 3, fog)) ||
        (c->get("background") && !numbers(*c, "background", 3, bg)))
        return false;
    // Example: fog 1.2 fails, and background 50.5 fails as not whole; 50 is kept as 50 percent.
    for (int i = 0; i < 3; i++) {
        if (fog[i] < 0 || fog[i] > 1)
            return fail(line_of(*c->get("fog")), "each part of \"fog\" must be 0 to 1");
        // The game reads the solid colour in percent of full strength.
        if (bg[i] < 0 || bg[i] > 100 || bg[i] != std::floor(bg[i]))
            return fail(line_of(*c->get("background")),
                        "each part of \"background\" must be a whole number 0 to 100 (percent)");
        m.plan.fog[i] = static_cast<float>(fog[i]);
        m.background[i] = static_cast<int>(bg[i]);
    }
    return true;
}

// The briefing picture: its colours default to the landscape's and its seed
// to the ground's, so a mission without a [briefing] table still gets a
// picture of its own.
bool Reader::read_briefing(const toml::table& root, Mission& m) {
    // The landscape's index in landscapes(), by pointer difference; this relies on landscape_
    // pointing into that same vector.
    m.briefing.landscape = static_cast<int>(landscape_ - landscapes().data());
    m.briefing.seed = m.plan.seed;
    // Starts from the first entry, so a landscape missing from kBriefingColours falls back to that
    // entry's colours.
    const BriefingColours* colours = &kBriefingColours[0];
    for (const BriefingColours& c : kBriefingColours)
        if (landscape_->name == c.landscape) colours = &c;
    m.briefing.sky = ramp_number(colours->sky);
    m.briefing.hills = ramp_number(colours->hills);
    m.briefing.ground = ramp_number(colours->ground);
    const toml::table* b = nullptr;
    if (!table(root, "briefing", b, false)) return false;
    if (b == nullptr) return true;
    if (!only_keys(*b, {"scene", "sky", "hills", "ground", "seed"}, "[briefing]")) return false;
    std::string scene = "landscape";
    if (!text(*b, "scene", scene, false)) return false;
    // A keys page is not a landscape picture: the table may hold "scene" alone, which is what a
    // size of 1 means.
    if (scene == "keys") {
        m.briefing.keys_page = true;
        if (b->size() == 1) return true;
        return fail(line_of(*b), "the keys page takes no colours or seed");
    }
    if (scene != "landscape")
        return fail(line_of(*b->get("scene")),
                    "\"scene\" must be \"landscape\" or \"keys\", not \"" + scene + "\"");
    // The seed defaults to the ground's seed; the range 0 to 0xFFFFFFFF fits the unsigned cast
    // below.
    long long seed = m.briefing.seed;
    if (!ramp(*b, "sky", m.briefing.sky) || !ramp(*b, "hills", m.briefing.hills) ||
        !ramp(*b, "ground", m.briefing.ground) ||
        !integer(*b, "seed", seed, 0, 0xFFFFFFFFLL, false))
        return false;
    m.briefing.seed = static_cast<unsigned>(seed);
    return true;
}

bool Reader::read_attract(const toml::table& root, Mission& m) {
    const toml::table* a = nullptr;
    if (!table(root, "attract", a, false)) return false;
    if (a == nullptr) return true;
    long long demo = 0, picture = 0;
    // "demo_time" is always required; "picture_time" is required exactly when "picture_after" is
    // given, and refused below when it is given without it.
    if (!only_keys(*a, {"demo_time", "picture_after", "picture_time"}, "[attract]") ||
        !integer(*a, "demo_time", demo, 1000, 600000, true) ||
        !text(*a, "picture_after", m.attract_picture, false) ||
        !integer(*a, "picture_time", picture, 1000, 600000, !m.attract_picture.empty()))
        return false;
    if (m.attract_picture.empty() && a->get("picture_time"))
        return fail(line_of(*a->get("picture_time")), "\"picture_time\" without \"picture_after\"");
    m.attract_time = static_cast<int>(demo);
    m.attract_picture_time = static_cast<int>(picture);
    return true;
}

// Which landscape the mission is set in (its textures, sky, light, fog and
// song) and what covers its open ground.
bool Reader::read_setting(const toml::table& l, MissionPlan& p) {
    // "name" is optional, so when it is absent p.landscape keeps the plan's default value.
    if (!text(l, "name", p.landscape, false)) return false;
    landscape_ = landscape_by_name(p.landscape);
    if (landscape_ == nullptr) {
        std::string list;
        for (const Landscape& k : landscapes())
            list += (list.empty() ? "" : ", ") + k.name;
        return fail(line_of(*l.get("name")),
                    "unknown landscape \"" + p.landscape + "\" (known: " + list + ")");
    }
    // Cover defaults to grass when "cover" is absent.
    std::string cover = "grass";
    if (!text(l, "cover", cover, false)) return false;
    if (cover == "grass")
        p.cover = Cover::grass;
    else if (cover == "sand")
        p.cover = Cover::sand;
    else if (cover == "snow")
        p.cover = Cover::snow;
    else
        return fail(line_of(*l.get("cover")),
                    "\"cover\" must be \"grass\", \"sand\" or \"snow\", not \"" + cover + "\"");
    return true;
}

bool Reader::read_landscape(const toml::table& root, MissionPlan& p) {
    const toml::table* l = nullptr;
    // The table is required; its setting is read first so that size_ and landscape_ reach the
    // checks that follow.
    if (!table(root, "landscape", l, true) ||
        !only_keys(*l,
                   {"name", "cover", "size", "cell", "ground", "roughness", "rim", "seed", "hills",
                    "valleys", "ridges", "paths", "pools", "edits"},
                   "[landscape]") ||
        !read_setting(*l, p))
        return false;
    // Defaults come from the plan's own fields, so absent keys keep them; only "seed" is required.
    long long size = p.size, seed = 0;
    double cell = p.cell, ground = p.ground, roughness = p.roughness, rim = p.rim;
    if (!integer(*l, "size", size, 16, 256, false) ||
        !integer(*l, "seed", seed, 0, 0xFFFFFFFFLL, true) || !number(*l, "cell", cell, false) ||
        !number(*l, "ground", ground, false) || !number(*l, "roughness", roughness, false) ||
        !number(*l, "rim", rim, false))
        return false;
    if (cell <= 0) return fail(line_of(*l->get("cell")), "\"cell\" must be above 0");
    // From here on, on_map checks against the size given in the file.
    p.size = size_ = static_cast<int>(size);
    p.seed = static_cast<unsigned>(seed);
    p.cell = static_cast<float>(cell);
    p.ground = static_cast<float>(ground);
    p.roughness = static_cast<float>(roughness);
    p.rim = static_cast<float>(rim);

    // Each feature list: an array of inline tables.
    auto each = [&](const char* key, auto&& one) {
        const toml::node* n = l->get(key);
        if (n == nullptr) return true;
        const auto* a = n->as_array();
        if (a == nullptr) return fail(line_of(*n), std::string("\"") + key + "\" must be a list");
        for (const toml::node& e : *a) {
            const auto* t = e.as_table();
            if (t == nullptr)
                return fail(line_of(e),
                            std::string("each entry of \"") + key + "\" must be a table in braces");
            if (!one(*t)) return false;
        }
        return true;
    };
    // Valleys reuse the hill code with sign -1, so a valley with depth 3 is stored as a hill of
    // height -3.
    auto hill = [&](const toml::table& t, const char* what, const char* amount, float sign) {
        Hill h{};
        double radius = 0, height = 0;
        if (!only_keys(t, {"x", "z", "radius", amount}, what) ||
            !cell_on_map(t, what, h.cx, h.cz) || !number(t, "radius", radius, true) ||
            !number(t, amount, height, true))
            return false;
        if (radius <= 0)
            return fail(line_of(t), std::string(what) + ": \"radius\" must be above 0");
        h.radius = static_cast<float>(radius);
        h.height = sign * static_cast<float>(height);
        p.hills.push_back(h);
        return true;
    };
    // The && chain reads hills, valleys, ridges, paths, pools and then edits, and stops at the
    // first list that fails.
    return each("hills", [&](const toml::table& t) { return hill(t, "a hill", "height", 1); }) &&
           each("valleys",
                [&](const toml::table& t) { return hill(t, "a valley", "depth", -1); }) &&
           each("ridges",
                [&](const toml::table& t) {
                    Ridge r{};
                    double width = 0, height = 0;
                    // "x" and "z" each give two ends, in either order; (x0, z0) and (x1, z1) are
                    // the ridge's end points, and both must lie on the map.
                    if (!only_keys(t, {"x", "z", "width", "height"}, "a ridge") ||
                        !ends(t, "x", r.x0, r.x1) || !ends(t, "z", r.z0, r.z1) ||
                        !on_map(line_of(t), "a ridge", r.x0, r.z0) ||
                        !on_map(line_of(t), "a ridge", r.x1, r.z1) ||
                        !number(t, "width", width, true) || !number(t, "height", height, true))
                        return false;
                    if (width <= 0) return fail(line_of(t), "a ridge: \"width\" must be above 0");
                    r.width = static_cast<float>(width);
                    r.height = static_cast<float>(height);
                    p.ridges.push_back(r);
                    return true;
                }) &&
           each("paths",
                [&](const toml::table& t) {
                    // A path is a rectangle: range() requires each axis in ascending order, and
                    // the two opposite corners are checked on the map.
                    Flat f{};
                    if (!only_keys(t, {"x", "z"}, "a path") || !range(t, "x", f.x0, f.x1) ||
                        !range(t, "z", f.z0, f.z1) || !on_map(line_of(t), "a path", f.x0, f.z0) ||
                        !on_map(line_of(t), "a path", f.x1, f.z1))
                        return false;
                    p.flats.push_back(f);
                    return true;
                }) &&
           each("pools", [&](const toml::table& t) {
               Pool pool{};
               double radius = 0;
               std::string fill;
               if (!only_keys(t, {"x", "z", "radius", "fill"}, "a pool") ||
                   !cell_on_map(t, "a pool", pool.cx, pool.cz) ||
                   !number(t, "radius", radius, true) || !text(t, "fill", fill, true))
                   return false;
               if (radius <= 0) return fail(line_of(t), "a pool: \"radius\" must be above 0");
               if (fill != "lava" && fill != "water")
                   return fail(line_of(*t.get("fill")),
                               "\"fill\" must be \"lava\" or \"water\", not \"" + fill + "\"");
               pool.radius = static_cast<float>(radius);
               pool.lava = fill == "lava";
               p.pools.push_back(pool);
               return true;
           }) &&
           each("edits", [&](const toml::table& t) { return ground_edit(t, p); });
}

// One stroke of the ground brush: { brush = "raise", x, z, radius, strength },
// flatten with a `level`, paint with a ground `kind` and no strength.
bool Reader::ground_edit(const toml::table& t, MissionPlan& p) {
    // The position in this list is cast to GroundEdit::Brush, so the cast assumes the enum's
    // values follow this order.
    static const char* const brushes[] = {"raise", "lower", "flatten", "smooth", "paint"};
    GroundEdit e{};
    std::string brush;
    double radius = 0, strength = 0, level = 0;
    if (!only_keys(t, {"brush", "x", "z", "radius", "strength", "level", "kind"}, "a ground edit") ||
        !text(t, "brush", brush, true))
        return false;
    int b = 0;
    // Linear search; b ends at 5 when the name matches no brush.
    while (b < 5 && brush != brushes[b])
        b++;
    if (b == 5)
        return fail(line_of(*t.get("brush")), "\"brush\" must be raise, lower, flatten, smooth "
                                              "or paint, not \"" + brush + "\"");
    e.brush = static_cast<GroundEdit::Brush>(b);
    const bool paint = e.brush == GroundEdit::paint, flatten = e.brush == GroundEdit::flatten;
    // "strength" is required except for a paint, and "level" only for a flatten; the checks below
    // refuse them where they do not belong.
    if (!cell_on_map(t, "a ground edit", e.cx, e.cz) || !number(t, "radius", radius, true) ||
        !number(t, "strength", strength, !paint) || !number(t, "level", level, flatten))
        return false;
    if (radius <= 0) return fail(line_of(t), "a ground edit: \"radius\" must be above 0");
    if (!flatten && t.get("level"))
        return fail(line_of(*t.get("level")), "only a flatten takes a \"level\"");
    if (paint && t.get("strength"))
        return fail(line_of(*t.get("strength")), "a paint takes no \"strength\"");
    if (paint) {
        std::string kind;
        if (!text(t, "kind", kind, true)) return false;
        const auto& kinds = ground_kinds();
        const auto it = std::find(kinds.begin(), kinds.end(), kind);
        if (it == kinds.end()) {
            std::string list;
            for (const std::string& k : kinds)
                list += (list.empty() ? "" : ", ") + k;
            return fail(line_of(*t.get("kind")),
                        "unknown ground kind \"" + kind + "\" (known: " + list + ")");
        }
        // The stored kind is the name's position in ground_kinds().
        e.kind = static_cast<int>(it - kinds.begin());
    } else if (t.get("kind")) {
        return fail(line_of(*t.get("kind")), "only a paint takes a \"kind\"");
    }
    // Fields a brush does not use stay 0: strength for a paint, level for everything but a
    // flatten.
    e.radius = static_cast<float>(radius);
    e.strength = static_cast<float>(strength);
    e.level = static_cast<float>(level);
    p.edits.push_back(e);
    return true;
}

bool Reader::read_objects(const toml::table& root, MissionPlan& p) {
    const toml::table* pl = nullptr;
    if (!table(root, "placement", pl, true) || !only_keys(*pl, {"objects", "herds"}, "[placement]"))
        return false;
    // Kept for check_pieces, whose messages about whole-mission counts point at the [placement]
    // table.
    placement_line_ = line_of(*pl);
    const toml::node* objects = need(*pl, "objects", "[placement]");
    if (objects == nullptr) return false;
    auto list = [&](const toml::node& n, const char* key) -> const toml::array* {
        const auto* a = n.as_array();
        if (a == nullptr) fail(line_of(n), std::string("\"") + key + "\" must be a list");
        return a;
    };
    const toml::array* a = list(*objects, "objects");
    if (a == nullptr) return false;
    for (const toml::node& e : *a) {
        const auto* t = e.as_table();
        if (t == nullptr) return fail(line_of(e), "each object must be a table in braces");
        if (!only_keys(*t,
                       {"type", "x", "z", "heading", "above_ground", "waypoint_type", "waypoints"},
                       "an object"))
            return false;
        Placement o{};
        if (!object_type(*t, o.type)) return false;
        // types_.at cannot throw here, because object_type has just confirmed that the type is a
        // key of types_.
        const std::string what = "the " + types_.at(o.type).name;
        if (!cell_on_map(*t, what, o.cx, o.cz)) return false;
        // Heading is optional; the four words map to the constants above, and any other number is
        // taken as radians, unchecked.
        if (const toml::node* h = t->get("heading")) {
            if (const auto* s = h->as_string()) {
                const std::string& d = s->get();
                if (d == "north")
                    o.heading = kNorth;
                else if (d == "east")
                    o.heading = kEast;
                else if (d == "south")
                    o.heading = kSouth;
                else if (d == "west")
                    o.heading = kWest;
                else
                    return fail(line_of(*h), "\"heading\" must be north, east, south, west or "
                                             "radians, not \"" +
                                                 d + "\"");
            } else {
                double v = 0;
                if (!number_of(*h, v, "\"heading\"")) return false;
                o.heading = static_cast<float>(v);
            }
        }
        double lift = 0;
        if (!number(*t, "above_ground", lift, false)) return false;
        o.lift = static_cast<float>(lift);
        p.objects.push_back(o);
        // Pushed in step with p.objects, keeping origins_ index-aligned with the objects.
        origins_.push_back({line_of(*t), what, {}});

        // Waypoints the object follows, placed right after it, in their order.
        const toml::node* wt = t->get("waypoint_type");
        const toml::node* wl = t->get("waypoints");
        // An object with neither key gets no listed path; check_paths still walks it if it is a
        // path follower.
        if (wt == nullptr && wl == nullptr) continue;
        if (movement(types_.at(o.type)) != kPathFollower)
            return fail(line_of(*t), what + " follows no path: only path followers take waypoints");
        if (wt == nullptr || wl == nullptr)
            return fail(line_of(*t), "waypoints need both \"waypoint_type\" and \"waypoints\"");
        int flag = 0;
        if (!type_of(wt, flag)) return false;
        if (flag < kWaypointFirst || flag > kWaypointLast)
            return fail(line_of(*wt), "\"waypoint_type\" must be a waypoint type (190 to 199)");
        const toml::array* points = list(*wl, "waypoints");
        if (points == nullptr) return false;
        // The follower's own origin index, taken before any of its waypoints are appended.
        const size_t follower = origins_.size() - 1;
        for (const toml::node& pt : *points) {
            const auto* xz = pt.as_array();
            double x = 0, z = 0;
            if (xz == nullptr || xz->size() != 2)
                return fail(line_of(pt), "each waypoint must be [x, z]");
            if (!number_of(*xz->get(0), x, "a waypoint's x") ||
                !number_of(*xz->get(1), z, "a waypoint's z") ||
                !on_map(line_of(pt), "a waypoint", x, z))
                return false;
            // Records the index in p.objects that this waypoint is about to take; check_paths
            // compares its walk with this list.
            origins_[follower].waypoints.push_back(p.objects.size());
            // The waypoint is a placement of the waypoint type at (x, z); heading and lift keep
            // their defaults.
            p.objects.push_back({flag, static_cast<float>(x), static_cast<float>(z)});
            origins_.push_back({line_of(pt), "a waypoint", {}});
        }
    }

    // Herds are optional; each one adds a single origin, not one per member.
    const toml::node* herds = pl->get("herds");
    if (herds == nullptr) return true;
    const toml::array* h = list(*herds, "herds");
    if (h == nullptr) return false;
    for (const toml::node& e : *h) {
        const auto* t = e.as_table();
        if (t == nullptr) return fail(line_of(e), "each herd must be a table in braces");
        Herd herd{};
        long long count = 0;
        double lift = 0;
        if (!only_keys(*t, {"type", "count", "x", "z", "above_ground"}, "a herd") ||
            !object_type(*t, herd.type) || !integer(*t, "count", count, 1, 1000, true) ||
            !range(*t, "x", herd.x0, herd.x1) || !range(*t, "z", herd.z0, herd.z1) ||
            !on_map(line_of(*t), "a herd", herd.x0, herd.z0) ||
            !on_map(line_of(*t), "a herd", herd.x1, herd.z1) ||
            !number(*t, "above_ground", lift, false))
            return false;
        herd.count = static_cast<int>(count);
        herd.lift = static_cast<float>(lift);
        p.herds.push_back(herd);
        origins_.push_back({line_of(*t), "the herd of " + types_.at(herd.type).name, {}});
    }
    return true;
}

// The pieces every mission needs, and room for everything that acts.
bool Reader::check_pieces(const MissionPlan& p) {
    std::map<int, int> count;
    // With a fixed-heading level the 30 launched objects already occupy slots, e.g. 95 moving
    // objects then give 125 and fail against 120.
    int acting = p.level_type != 0 ? kLaunchedObjects : 0;
    auto add = [&](int type, int n) {
        count[type] += n;
        // A herd adds its whole count: a herd of 12 moving animals uses 12 slots.
        if (movement(types_.at(type)) != 0) acting += n;
    };
    for (const Placement& o : p.objects)
        add(o.type, 1);
    for (const Herd& h : p.herds)
        add(h.type, h.count);
    int barriers = 0;
    // operator[] inserts zero counts for absent barrier types, so every type in 70 to 79 can be
    // summed.
    for (int t = kBarrierFirst; t <= kBarrierLast; t++)
        barriers += count[t];
    const int at = placement_line_;
    // Exactly one start and one partner, at least one key, and at least one barrier are required,
    // in that order of checking.
    if (count[kStart] != 1)
        return fail(at, "a mission needs exactly one start (an object of type \"start\"), not " +
                            std::to_string(count[kStart]));
    if (count[kPartner] != 1)
        return fail(at,
                    "a mission needs exactly one partner, not " + std::to_string(count[kPartner]));
    if (count[kKey] == 0) return fail(at, "a mission needs at least one key");
    if (barriers == 0)
        return fail(at,
                    "a mission needs a barrier (a gate or a wall) that falls with the last key");
    if (acting > kEnemySlots)
        return fail(at, std::to_string(acting) + " objects act" +
                            (p.level_type != 0 ? " (with the 30 rolling things)" : "") +
                            ", but the game moves at most " + std::to_string(kEnemySlots));
    return true;
}

// Walks every path follower's waypoints as the game will when the level
// loads: from the follower, the nearest waypoint closer than 150 not yet
// taken, of the type of the first one taken. A follower must find one, and
// one that lists its waypoints must visit exactly those, in their order.
bool Reader::check_paths(const MissionPlan& p) {
    // The map is built as the game will load it; its positions are divided by p.cell below to
    // print cells, as the file writes them.
    const MapData map = mission_map(p);
    // The map holds the objects in their order, then every herd's.
    std::vector<size_t> origin;
    // origin maps each map object to its entry in origins_: objects one to one, every herd member
    // to its herd. Example: 3 objects and one herd of 2 give [0, 1, 2, 3, 3].
    for (size_t i = 0; i < p.objects.size(); i++)
        origin.push_back(i);
    for (size_t h = 0; h < p.herds.size(); h++)
        origin.insert(origin.end(), static_cast<size_t>(p.herds[h].count), p.objects.size() + h);
    for (size_t i = 0; i < map.objects.size(); i++) {
        if (movement(types_.at(map.objects[i].type)) != kPathFollower) continue;
        const MapObject& f = map.objects[i];
        double lx = f.x, ly = f.y, lz = f.z;
        int flag = -1;
        std::vector<size_t> path;
        // Greedy walk: from the last position, take the nearest waypoint still free, repeating
        // until none lies within reach.
        for (;;) {
            size_t best = map.objects.size();
            double best_d = kWaypointReach;
            for (size_t n = 0; n < map.objects.size(); n++) {
                const MapObject& w = map.objects[n];
                if (w.type < kWaypointFirst || w.type > kWaypointLast) continue;
                // The first waypoint taken fixes the type; later steps skip other waypoint types
                // and waypoints already on this path.
                if ((flag != -1 && w.type != flag) ||
                    std::find(path.begin(), path.end(), n) != path.end())
                    continue;
                // The distance includes height, so two waypoints 140 apart on the ground may be
                // out of reach across a slope.
                const double d = std::sqrt((w.x - lx) * (w.x - lx) + (w.y - ly) * (w.y - ly) +
                                           (w.z - lz) * (w.z - lz));
                if (d < best_d) {
                    best_d = d;
                    best = n;
                }
            }
            if (best == map.objects.size()) break;
            flag = map.objects[best].type;
            path.push_back(best);
            lx = map.objects[best].x;
            ly = map.objects[best].y;
            lz = map.objects[best].z;
        }
        const Origin& o = origins_[origin[i]];
        // Every path follower, listed waypoints or not, must find at least one waypoint and at
        // most kPathMax.
        if (path.empty())
            return fail(o.line, o.what + " finds no waypoint closer than 150 (7.5 cells)");
        if (static_cast<int>(path.size()) > kPathMax)
            return fail(o.line, o.what + " would follow " + std::to_string(path.size()) +
                                    " waypoints, the game keeps " + std::to_string(kPathMax));
        // Only a follower that listed waypoints is compared; the indices are comparable because
        // map.objects begins with p.objects in their order.
        if (!o.waypoints.empty() && path != o.waypoints) {
            std::ostringstream s;
            s << o.what << " would visit its waypoints as";
            for (size_t n : path)
                s << " [" << map.objects[n].x / p.cell << ", " << map.objects[n].z / p.cell << "]";
            s << ": list them in that order, each closer than 150 (7.5 cells) to the one before";
            return fail(o.line, s.str());
        }
    }
    return true;
}

bool Reader::read_texts(const toml::table& root, Mission& m) {
    const toml::table* all = nullptr;
    if (!table(root, "text", all, true)) return false;
    // Every key of [text] must be a known language before any language is read; each language is
    // then required below.
    for (auto&& [key, node] : *all) {
        bool known = false;
        for (const LanguageInfo& l : languages())
            known = known || key.str() == l.abbreviation;
        if (!known)
            return fail(line_of(node), "unknown language \"" + std::string(key.str()) + "\"");
    }
    // Converts to the game's code page and compares the count of '?' before and after; a higher
    // count after conversion is taken as a letter the code page lacks.
    auto cp1252 = [&](const toml::node& n, const std::string& utf8, std::string& out) {
        out = utf8_to_cp1252(utf8);
        if (std::count(out.begin(), out.end(), '?') == std::count(utf8.begin(), utf8.end(), '?'))
            return true;
        return fail(line_of(n), "\"" + utf8 + "\" has a letter outside the game's code page");
    };
    for (const LanguageInfo& l : languages()) {
        const std::string where = std::string("[text.") + l.abbreviation + "]";
        const toml::node* n = all->get(l.abbreviation);
        if (n == nullptr) return fail(line_of(*all), "no text in " + where);
        const auto* t = n->as_table();
        if (t == nullptr) return fail(line_of(*n), where + " must be a table");
        std::string name;
        if (!only_keys(*t, {"name", "goals"}, where) || !text(*t, "name", name, true)) return false;
        // Created on first access, so a failure further on may leave a partly filled entry behind
        // the error.
        MissionText& out = m.texts[l.abbreviation];
        if (!cp1252(*t->get("name"), name, out.name)) return false;
        // Measured after conversion: "É" is 2 bytes in UTF-8 but 1 here, so accented names are not
        // penalised.
        if (out.name.size() > kMissionNameMax)
            return fail(line_of(*t->get("name")), "the name \"" + name + "\" is " +
                                                      std::to_string(out.name.size()) +
                                                      " letters long; the briefing shows at most " +
                                                      std::to_string(kMissionNameMax));
        const toml::node* g = need(*t, "goals", where);
        if (g == nullptr) return false;
        const auto* goals = g->as_array();
        if (goals == nullptr || goals->empty() || goals->size() > kGoalLinesMax)
            return fail(line_of(*g), "\"goals\" must be a list of 1 to " +
                                         std::to_string(kGoalLinesMax) + " lines");
        for (const toml::node& e : *goals) {
            const auto* s = e.as_string();
            if (s == nullptr) return fail(line_of(e), "each goal must be a text in quotes");
            std::string line, why;
            if (!cp1252(e, s->get(), line)) return false;
            // Each goal line is also measured after conversion, by goal_line_fits.
            if (!goal_line_fits(line, why)) return fail(line_of(e), "\"" + s->get() + "\" " + why);
            out.goals.push_back(line);
        }
    }
    return true;
}

int Reader::read(Mission& m) {
    // Resets the Mission, so values from an earlier read into the same object never leak into this
    // one.
    m = Mission{};
    m.source = path_;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return fail(0, "cannot read the file");
    std::ostringstream content;
    content << in.rdbuf();
    const std::string bytes = content.str();
    // The path is given as the source name, so parse errors carry their own line number into
    // fail().
    toml::parse_result parsed = toml::parse(bytes, path_);
    if (!parsed)
        return fail(static_cast<int>(parsed.error().source().begin.line),
                    std::string(parsed.error().description()));
    const toml::table& root = parsed.table();
    MissionPlan& p = m.plan;
    long long level = 0, level_type = 0;
    // Required at the top level: level, title, definition_file and map_file; level_type defaults
    // to 0 and music to the landscape's song.
    if (!only_keys(root,
                   {"level", "title", "definition_file", "map_file", "level_type", "music",
                    "colours", "briefing", "attract", "landscape", "placement", "text"},
                   "the mission") ||
        !integer(root, "level", level, kLevelFirst, kLevelLast, true) ||
        !text(root, "title", p.title, true) || !text(root, "definition_file", p.def_file, true) ||
        !text(root, "map_file", p.map_file, true) ||
        !integer(root, "level_type", level_type, 0, 1, false) ||
        !text(root, "music", m.music, false))
        return 0;
    p.level = static_cast<int>(level);
    m.level_line = line_of(*root.get("level"));
    p.level_type = static_cast<int>(level_type);
    // Must come before the music default and every later stage, which use landscape_ and size_.
    if (!read_landscape(root, p)) return 0;
    if (m.music.empty()) m.music = landscape_->music;
    // The music, given or defaulted, must be one of the songs passed in.
    if (std::find(songs_.begin(), songs_.end(), m.music) == songs_.end())
        return fail(line_of(root.get("music") ? *root.get("music") : root),
                    "no song is called \"" + m.music + "\"");
    // Order matters: read_objects fills origins_ and placement_line_, which check_pieces and
    // check_paths use; the texts come last.
    return read_colours(root, m) && read_briefing(root, m) && read_attract(root, m) &&
           read_objects(root, p) && check_pieces(p) && check_paths(p) && read_texts(root, m);
}

} // namespace

// Measures bytes, so callers pass lines already converted to the code page.
bool goal_line_fits(const std::string& line, std::string& why) {
    if (line.size() <= kGoalLineMax) return true;
    why = "is " + std::to_string(line.size()) + " letters long; a goal line holds at most " +
          std::to_string(kGoalLineMax);
    return false;
}

std::string default_missions_dir() {
    // An installed program takes the missions shipped with it:
    // <folder>/../share/games/kwendo-tools/missions for a program in a folder
    // named games, else <folder>/../share/kwendo-tools/missions; a program of
    // the build, the source tree's.
    std::error_code ec;
    // /proc/self/exe gives the program's real path on Linux; on failure the compiled-in source
    // tree folder is used.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = exe.parent_path();
        std::vector<fs::path> shipped;
        // Example: a program at /usr/games/kwendo-content tries
        // /usr/games/../share/games/kwendo-tools/missions, then
        // /usr/games/../share/kwendo-tools/missions.
        if (dir.filename() == "games")
            shipped.push_back(dir / "../share/games/kwendo-tools/missions");
        shipped.push_back(dir / "../share/kwendo-tools/missions");
        for (const fs::path& p : shipped)
            if (fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec).string();
    }
    return KWENDO_MISSIONS_DIR;
}

int read_mission(const std::string& path, const std::map<int, ObjectType>& types,
                 const std::vector<std::string>& songs, Mission& out, std::string& error) {
    Reader r(path, types, songs);
    // On failure the Reader's first recorded message becomes `error`; `out` may hold a partly read
    // mission.
    if (r.read(out)) return 1;
    error = r.error();
    return 0;
}

int load_missions(const std::string& dir, const std::map<int, ObjectType>& types,
                  const std::vector<std::string>& songs, std::vector<Mission>& out,
                  std::string& error) {
    std::error_code ec;
    std::vector<fs::path> files;
    // With an error code the iterator simply ends; ec is checked right after, so a missing folder
    // gives the listing error.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".toml") files.push_back(e.path());
    if (ec) {
        error = dir + ": cannot list the mission files";
        return 0;
    }
    if (files.empty()) {
        error = dir + ": no mission files (*.toml)";
        return 0;
    }
    // Sorted by path so that the build is deterministic and "already used by" always names the
    // earlier file.
    std::sort(files.begin(), files.end());
    out.clear();
    for (const fs::path& f : files) {
        Mission m;
        if (!read_mission(f.string(), types, songs, m, error)) return 0;
        // Each new mission is compared with those already read: level, definition file and map
        // file must each be unique.
        for (const Mission& o : out) {
            auto twice = [&](const std::string& what) {
                error = m.source + ":" + std::to_string(m.level_line) + ": " + what +
                        " is already used by " + o.source;
                return 0;
            };
            if (o.plan.level == m.plan.level) return twice("level " + std::to_string(m.plan.level));
            if (o.plan.def_file == m.plan.def_file) return twice(m.plan.def_file);
            if (o.plan.map_file == m.plan.map_file) return twice(m.plan.map_file);
        }
        // The build records scripts/attract<level>.keys into the demo that
        // the attract list plays: both or neither.
        const fs::path script =
            fs::path(dir) / "scripts" / ("attract" + std::to_string(m.plan.level) + ".keys");
        // is_regular_file answers false on error, so an unreadable script counts as absent.
        const bool recorded = fs::is_regular_file(script, ec);
        // An [attract] table needs its key script, and a key script needs an [attract] table: both
        // or neither.
        if (m.attract_time > 0 && !recorded) {
            error = m.source + ":1: the attract demo needs the key script " + script.string();
            return 0;
        }
        if (m.attract_time == 0 && recorded) {
            error = m.source + ":1: " + script.string() +
                    " records a demo that no [attract] table plays";
            return 0;
        }
        out.push_back(std::move(m));
    }
    // The final order is by level, whatever the file names.
    std::stable_sort(out.begin(), out.end(), [](const Mission& a, const Mission& b) {
        return a.plan.level < b.plan.level;
    });
    return 1;
}

} // namespace content
