// The edit commands on the TOML tree of a mission, their text form, and the
// history of whole-tree states that undo and redo walk. A mission file is a
// few kilobytes, so a copy of the tree per step costs less than keeping an
// inverse for every kind of edit, and cannot undo anything wrongly.
#include "tools/edit/commands.h"

#include <cmath>
#include <sstream>

namespace edit {

namespace {

// A number as the files write it: whole numbers without a point.
void put_number(toml::table& t, const char* key, double v) {
    // Whole numbers below 1e9 are stored as integers, so 12.0 is written 12 while 12.5 stays a
    // float; NaN and infinities fail the test and stay floats.
    if (v == std::floor(v) && std::fabs(v) < 1e9)
        t.insert_or_assign(key, static_cast<int64_t>(v));
    else
        t.insert_or_assign(key, v);
}

// Null when [placement] or its objects list is missing or of another TOML type.
toml::array* objects_of(MissionDoc& doc) {
    toml::table* placement = doc.root["placement"].as_table();
    return placement ? (*placement)["objects"].as_array() : nullptr;
}

// Null with the reason both for an index out of range and for an entry that is not a table.
toml::table* object_of(MissionDoc& doc, int index, std::string& error) {
    toml::array* objects = objects_of(doc);
    if (objects == nullptr || index < 0 || static_cast<size_t>(index) >= objects->size()) {
        error = "there is no object " + std::to_string(index);
        return nullptr;
    }
    toml::table* t = objects->get(static_cast<size_t>(index))->as_table();
    if (t == nullptr) error = "object " + std::to_string(index) + " is not a table";
    return t;
}

toml::array* waypoints_of(toml::table& object, int point, std::string& error) {
    toml::array* w = object["waypoints"].as_array();
    if (w == nullptr || point < 0 || static_cast<size_t>(point) >= w->size()) {
        error = "the object has no waypoint " + std::to_string(point);
        return nullptr;
    }
    return w;
}

// Each coordinate follows the whole-number rule of put_number: (4.0, 2.5) becomes [4, 2.5].
toml::array point_of(double x, double z) {
    toml::array p;
    for (double v : {x, z}) {
        if (v == std::floor(v) && std::fabs(v) < 1e9)
            p.push_back(static_cast<int64_t>(v));
        else
            p.push_back(v);
    }
    return p;
}

// Empty pieces between separators are kept ("a..b" gives a, "", b); an empty string gives no
// pieces, and a trailing separator adds no empty last piece.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        out.push_back(part);
    return out;
}

// Walks the dotted path table by table, creating each missing table when setting; an unset of a
// path that does not exist succeeds without change. Tables created before a later failure are
// undone by apply_command's copy of the tree.
int set_value(MissionDoc& doc, const std::string& path, const std::string& value,
              std::string& error) {
    const std::vector<std::string> keys = split(path, '.');
    if (keys.empty() || path.empty()) {
        error = "no key to set";
        return 0;
    }
    toml::table* t = &doc.root;
    for (size_t i = 0; i + 1 < keys.size(); i++) {
        toml::node* n = t->get(keys[i]);
        if (n == nullptr) {
            if (value.empty()) return 1;
            n = t->insert_or_assign(keys[i], toml::table{}).first->second.as_table();
        }
        t = n->as_table();
        if (t == nullptr) {
            error = "\"" + keys[i] + "\" is not a table";
            return 0;
        }
    }
    if (value.empty()) {
        t->erase(keys.back());
        return 1;
    }
    // The value is read by parsing it as the right side of a one-key document, so "[1, 2]" becomes
    // an array and "\"text\"" a string; text that does not parse as one value is refused.
    toml::parse_result parsed = toml::parse("v = " + value);
    if (!parsed || parsed.table().get("v") == nullptr) {
        error = "\"" + value + "\" is not a TOML value";
        return 0;
    }
    toml::node& v = *parsed.table().get("v");
    // A table value is written as its own section rather than inline.
    if (toml::table* vt = v.as_table()) vt->is_inline(false);
    t->insert_or_assign(keys.back(), std::move(v));
    return 1;
}

// Checks the brush name, a radius above 0 and a [landscape] table, then appends one inline edit:
// paint records its kind, every other brush its strength, and flatten also its level.
int stroke(MissionDoc& doc, const Command& c, std::string& error) {
    static const char* const brushes[] = {"raise", "lower", "flatten", "smooth", "paint"};
    bool known = false;
    for (const char* b : brushes)
        known = known || c.name == b;
    if (!known) {
        error = "no brush is called \"" + c.name + "\"";
        return 0;
    }
    if (c.radius <= 0) {
        error = "a brush's radius must be above 0";
        return 0;
    }
    toml::table* landscape = doc.root["landscape"].as_table();
    if (landscape == nullptr) {
        error = "the mission has no [landscape]";
        return 0;
    }
    // An "edits" key of another type is left alone and refused just below.
    if (landscape->get("edits") == nullptr) landscape->insert("edits", toml::array{});
    toml::array* edits = (*landscape)["edits"].as_array();
    if (edits == nullptr) {
        error = "\"edits\" is not a list";
        return 0;
    }
    toml::table e;
    e.insert("brush", c.name);
    put_number(e, "x", c.x);
    put_number(e, "z", c.z);
    put_number(e, "radius", c.radius);
    if (c.name == "paint") {
        e.insert("kind", c.kind);
    } else {
        put_number(e, "strength", c.strength);
        if (c.name == "flatten") put_number(e, "level", c.level);
    }
    e.is_inline(true);
    edits->push_back(std::move(e));
    return 1;
}

} // namespace

// 0 when [placement] or its objects list is missing.
int object_count(const MissionDoc& doc) {
    const toml::table* placement = doc.root["placement"].as_table();
    const toml::array* objects = placement ? (*placement)["objects"].as_array() : nullptr;
    return objects ? static_cast<int>(objects->size()) : 0;
}

const toml::table* object_at(const MissionDoc& doc, int index) {
    const toml::table* placement = doc.root["placement"].as_table();
    const toml::array* objects = placement ? (*placement)["objects"].as_array() : nullptr;
    if (objects == nullptr || index < 0 || static_cast<size_t>(index) >= objects->size())
        return nullptr;
    return objects->get(static_cast<size_t>(index))->as_table();
}

// Linear search in list order; an entry without a string type compares as "".
int find_object(const MissionDoc& doc, const std::string& type) {
    for (int i = 0; i < object_count(doc); i++) {
        const toml::table* t = object_at(doc, i);
        if (t && (*t)["type"].value_or(std::string()) == type) return i;
    }
    return -1;
}

int apply_command(MissionDoc& doc, const Command& c, std::string& error) {
    // A copy of the whole tree, restored when the command fails, so changes made before the
    // failure vanish too: a waypoint_type inserted before "waypoints" turns out not to be a list
    // is removed again.
    toml::table before = doc.root;
    int ok = 0;
    switch (c.op) {
    case Op::stroke: ok = stroke(doc, c, error); break;
    case Op::place: {
        toml::table* placement = doc.root["placement"].as_table();
        // Placing creates [placement] and its objects list when they are missing.
        if (placement == nullptr)
            placement = doc.root.insert_or_assign("placement", toml::table{}).first->second.as_table();
        if (placement->get("objects") == nullptr) placement->insert("objects", toml::array{});
        toml::array* objects = (*placement)["objects"].as_array();
        if (objects == nullptr || c.name.empty()) {
            error = objects ? "no type to place" : "\"objects\" is not a list";
            break;
        }
        toml::table o;
        o.insert("type", c.name);
        put_number(o, "x", c.x);
        put_number(o, "z", c.z);
        // A heading of 0 is left out of the file.
        if (c.heading != 0) put_number(o, "heading", c.heading);
        o.is_inline(true);
        objects->push_back(std::move(o));
        ok = 1;
        break;
    }
    case Op::move:
        if (toml::table* o = object_of(doc, c.object, error)) {
            put_number(*o, "x", c.x);
            put_number(*o, "z", c.z);
            ok = 1;
        }
        break;
    case Op::turn:
        if (toml::table* o = object_of(doc, c.object, error)) {
            put_number(*o, "heading", c.heading);
            ok = 1;
        }
        break;
    case Op::remove:
        if (object_of(doc, c.object, error)) {
            toml::array* objects = objects_of(doc);
            // Later objects move down one index, so indices above c.object name other objects
            // afterwards.
            objects->erase(objects->begin() + c.object);
            ok = 1;
        }
        break;
    case Op::waypoint_add:
        if (toml::table* o = object_of(doc, c.object, error)) {
            // The type name is only needed, and only used, for an object's first waypoint type.
            if (o->get("waypoint_type") == nullptr) {
                if (c.name.empty()) {
                    error = "the object has no waypoint type: name one";
                    break;
                }
                o->insert("waypoint_type", c.name);
            }
            if (o->get("waypoints") == nullptr) o->insert("waypoints", toml::array{});
            toml::array* w = (*o)["waypoints"].as_array();
            if (w == nullptr) {
                error = "\"waypoints\" is not a list";
                break;
            }
            w->push_back(point_of(c.x, c.z));
            ok = 1;
        }
        break;
    case Op::waypoint_move:
        if (toml::table* o = object_of(doc, c.object, error))
            if (toml::array* w = waypoints_of(*o, c.point, error)) {
                w->replace(w->begin() + c.point, point_of(c.x, c.z));
                ok = 1;
            }
        break;
    case Op::waypoint_remove:
        if (toml::table* o = object_of(doc, c.object, error))
            if (toml::array* w = waypoints_of(*o, c.point, error)) {
                w->erase(w->begin() + c.point);
                // Removing the last waypoint also drops the waypoint type, leaving a plain object.
                if (w->empty()) {
                    o->erase("waypoints");
                    o->erase("waypoint_type");
                }
                ok = 1;
            }
        break;
    case Op::set: ok = set_value(doc, c.name, c.value, error); break;
    }
    if (!ok) doc.root = std::move(before);
    return ok;
}

// The first word picks the command; `out` is reset so no field of an earlier command survives.
// Numbers are read in order and reading stops at the first that fails. Only "place" checks what
// follows its last field: "place rock 3 4" gives heading 0, while "place rock 3 4 x" fails because
// the stream is not at its end.
int parse_command(const std::string& line, Command& out, std::string& error) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    out = Command{};
    auto numbers = [&](std::initializer_list<double*> into) {
        for (double* d : into)
            if (!(in >> *d)) return false;
        return true;
    };
    auto index = [&](int& into) { return static_cast<bool>(in >> into); };
    bool ok = false;
    if (word == "raise" || word == "lower" || word == "smooth" || word == "flatten") {
        out.op = Op::stroke;
        out.name = word;
        ok = numbers({&out.x, &out.z, &out.radius, &out.strength}) &&
             (word != "flatten" || numbers({&out.level}));
    } else if (word == "paint") {
        out.op = Op::stroke;
        out.name = word;
        ok = static_cast<bool>(in >> out.kind) && numbers({&out.x, &out.z, &out.radius});
    } else if (word == "place") {
        out.op = Op::place;
        ok = static_cast<bool>(in >> out.name) && numbers({&out.x, &out.z});
        if (ok && !(in >> out.heading)) out.heading = 0, ok = in.eof();
    } else if (word == "move") {
        out.op = Op::move;
        ok = index(out.object) && numbers({&out.x, &out.z});
    } else if (word == "turn") {
        out.op = Op::turn;
        ok = index(out.object) && numbers({&out.heading});
    } else if (word == "delete") {
        out.op = Op::remove;
        ok = index(out.object);
    } else if (word == "waypoint") {
        out.op = Op::waypoint_add;
        ok = index(out.object) && numbers({&out.x, &out.z});
        // The waypoint type is optional; a failed read leaves the name empty.
        if (ok) in >> out.name;
    } else if (word == "waypoint-move") {
        out.op = Op::waypoint_move;
        ok = index(out.object) && index(out.point) && numbers({&out.x, &out.z});
    } else if (word == "waypoint-delete") {
        out.op = Op::waypoint_remove;
        ok = index(out.object) && index(out.point);
    } else if (word == "set" || word == "unset") {
        out.op = Op::set;
        ok = static_cast<bool>(in >> out.name);
        if (ok && word == "set") {
            // The value is the rest of the line after the spaces, so it may hold spaces itself (a
            // quoted sentence); "unset" leaves it empty, which set_value takes as removal.
            std::getline(in >> std::ws, out.value);
            ok = !out.value.empty();
        }
    } else {
        error = "unknown command \"" + word + "\"";
        return 0;
    }
    if (!ok) error = "cannot read the command \"" + line + "\"";
    return ok ? 1 : 0;
}

// The tree is copied before applying; a failed command leaves both stacks as they were. With
// `join`, no new entry is pushed, so the one already on top (the tree before the first joined
// command) undoes the whole run; a join with nothing to undo still pushes. Every successful
// command clears redo.
int History::apply(MissionDoc& doc, const Command& c, std::string& error, bool join) {
    toml::table before = doc.root;
    if (!apply_command(doc, c, error)) return 0;
    if (!join || undo_.empty()) undo_.push_back(std::move(before));
    redo_.clear();
    return 1;
}

// The current tree moves onto redo and the last saved tree is restored, so undo followed by redo
// returns to the same tree.
int History::undo(MissionDoc& doc) {
    if (undo_.empty()) return 0;
    redo_.push_back(std::move(doc.root));
    doc.root = std::move(undo_.back());
    undo_.pop_back();
    return 1;
}

int History::redo(MissionDoc& doc) {
    if (redo_.empty()) return 0;
    undo_.push_back(std::move(doc.root));
    doc.root = std::move(redo_.back());
    redo_.pop_back();
    return 1;
}

} // namespace edit
