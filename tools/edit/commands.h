// The editor's edits of a mission document. Every change the editor makes is
// a Command applied through a History, which keeps the document as it was
// before each command, so that undo and redo cover every edit alike. A
// command also has a one-line text form (parse_command), which scripts and
// tests use.
#pragma once

#include "tools/edit/mission_doc.h"

#include <string>
#include <vector>

namespace edit {

enum class Op {
    stroke,          // a stroke of the ground brush: `name` raise, lower, flatten, smooth, paint
    place,           // a new object of type `name` at (x, z), turned to `heading`
    move,            // object `object` to (x, z)
    turn,            // object `object` to `heading`
    remove,          // object `object`
    waypoint_add,    // a waypoint (x, z) after the last of object `object`; `name` gives
                     // the waypoint type when the object has none yet
    waypoint_move,   // waypoint `point` of object `object` to (x, z)
    waypoint_remove, // waypoint `point` of object `object`
    set,             // the value at the dotted `name` ("colours.fog", "text.ENG.goals")
                     // to `value`, written in TOML; an empty value removes the key
};

struct Command {
    Op op = Op::set;
    std::string name;
    std::string kind;  // stroke: the ground kind a paint lays
    std::string value; // set: the new value in TOML ("0.5", "[1, 2, 3]", "\"text\"")
    int object = -1;   // index in [placement] objects
    int point = -1;    // index in the object's waypoints
    double x = 0, z = 0;
    double radius = 0, strength = 0, level = 0; // stroke
    double heading = 0;                         // place, turn (radians)
};

// Changes the document; 0 with the reason when the command does not fit it
// (then the document is unchanged).
int apply_command(MissionDoc& doc, const Command& c, std::string& error);

// Reads a command's text form, one of
//   raise|lower|smooth X Z RADIUS STRENGTH      flatten X Z RADIUS STRENGTH LEVEL
//   paint KIND X Z RADIUS                       place TYPE X Z [HEADING]
//   move N X Z    turn N HEADING    delete N
//   waypoint N X Z [WAYPOINT_TYPE]    waypoint-move N K X Z    waypoint-delete N K
//   set PATH VALUE    unset PATH
// Returns 1, or 0 with the reason.
int parse_command(const std::string& line, Command& out, std::string& error);

// The objects of [placement] (count, and the entry itself; null when out of range).
int object_count(const MissionDoc& doc);
const toml::table* object_at(const MissionDoc& doc, int index);

// The first object of a type name ("start", "partner"), -1 when there is none.
int find_object(const MissionDoc& doc, const std::string& type);

class History {
  public:
    // Applies the command; with `join` it belongs to the same undo step as
    // the command before (the samples of one brush drag, say).
    int apply(MissionDoc& doc, const Command& c, std::string& error, bool join = false);
    int undo(MissionDoc& doc);
    int redo(MissionDoc& doc);
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    size_t steps() const { return undo_.size(); }

  private:
    std::vector<toml::table> undo_, redo_;
};

} // namespace edit
