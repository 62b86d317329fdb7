// A mission file as the editor holds it: the TOML tree, the comments the
// file carries, and the one way the editor writes it back. The written form
// is canonical: fixed key order, fixed layout, numbers in their shortest
// exact form, so that reading and writing a canonical file gives the same
// bytes and every edit changes only the lines it touches.
#pragma once

#ifndef TOML_EXCEPTIONS
#define TOML_EXCEPTIONS 0
#endif
#include <toml++/toml.h>

#include <map>
#include <string>
#include <vector>

namespace edit {

struct MissionDoc {
    toml::table root;
    // Comment lines (with their '#') at the top of the file, before the
    // first key; kept as written, blank lines between them included.
    std::vector<std::string> head;
    // Comment lines written directly above a key, a table header or an
    // element of a list, by the line of that thing in the file read.
    std::map<int, std::vector<std::string>> notes;
    // Comments that could not be tied to anything (after the last line, or
    // at the end of a line) and are lost on saving.
    int lost_comments = 0;
};

// Reads the text of a mission file. Returns 1, or 0 with "NAME:LINE: reason"
// in `error` when the text is not TOML.
int doc_parse(const std::string& text, const std::string& name, MissionDoc& out,
              std::string& error);

// Reads a file; 0 with the reason when it cannot be read or parsed.
int doc_load(const std::string& path, MissionDoc& out, std::string& error);

// The canonical text of the document (LF line ends, UTF-8).
std::string doc_write(const MissionDoc& doc);

// Writes the canonical text to `path`; 0 with the reason on failure.
int doc_save(const MissionDoc& doc, const std::string& path, std::string& error);

// The shortest text that reads back as exactly `v` ("32.0" for a whole float).
std::string doc_float(double v);

} // namespace edit
