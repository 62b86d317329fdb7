// Reading a mission file into its tree and comments, and the canonical
// writer. toml++ keeps tables sorted by key, so the writer puts the keys in
// the order mission files use; a key it does not know follows the known ones
// in alphabetical order.
#include "tools/edit/mission_doc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace edit {

namespace {

// Key order of each table, by its path ("" the top, "[]" a list's entries).
const std::vector<std::string>& order_of(const std::string& path) {
    // Each entry maps a table path to its key order. "text.*" covers every language table under
    // text. "[]" serves every list entry and inline table, wherever it sits.
    static const std::map<std::string, std::vector<std::string>> orders = {
        {"",
         {"level", "title", "definition_file", "map_file", "level_type", "music", "colours",
          "briefing", "attract", "landscape", "placement", "text"}},
        {"colours", {"fog", "background"}},
        {"briefing", {"scene", "sky", "hills", "ground", "seed"}},
        {"attract", {"demo_time", "picture_after", "picture_time"}},
        {"landscape",
         {"name", "cover", "size", "cell", "ground", "roughness", "rim", "seed", "hills",
          "valleys", "ridges", "paths", "pools", "edits"}},
        {"placement", {"objects", "herds"}},
        {"text", {"ENG", "FRA", "DEU", "ESP", "ITA", "POR"}},
        {"text.*", {"name", "goals"}},
        {"[]",
         {"type", "brush", "count", "x", "z", "radius", "width", "height", "depth", "fill",
          "amount", "strength", "level", "kind", "heading", "above_ground", "waypoint_type",
          "waypoints", "points"}},
    };
    // Unknown paths get this empty order. It is static because it is returned by reference. With
    // it, every key ties on rank and the keys come out alphabetically.
    static const std::vector<std::string> none;
    std::string key = path;
    // Only paths with the "text." prefix share the "text.*" order. For example, "text.ENG" and
    // "text.FRA" both order name before goals. "text" itself keeps its own entry.
    if (path.rfind("text.", 0) == 0) key = "text.*";
    auto it = orders.find(key);
    return it == orders.end() ? none : it->second;
}

// The keys of a table in writing order.
std::vector<const toml::key*> ordered_keys(const toml::table& t, const std::string& path) {
    const std::vector<std::string>& order = order_of(path);
    // A key missing from the order ranks order.size(), so all unknown keys tie after the known
    // ones and the name comparison below sorts them. For "colours" with keys background, zzz, fog,
    // the ranks are 1, 2, 0, giving fog, background, zzz.
    auto rank = [&](const toml::key& k) {
        auto it = std::find(order.begin(), order.end(), k.str());
        return static_cast<size_t>(it - order.begin());
    };
    std::vector<const toml::key*> keys;
    for (auto&& [k, v] : t) {
        (void)v;
        // These pointers point into `t` and stay valid only while that table is unchanged.
        keys.push_back(&k);
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const toml::key* a, const toml::key* b) {
        const size_t ra = rank(*a), rb = rank(*b);
        if (ra != rb) return ra < rb;
        return a->str() < b->str();
    });
    return keys;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04X", c);
                out += b;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string key_text(std::string_view k) {
    // A key is bare only when it is non-empty and every character is a letter, digit, '_' or '-'.
    // So "goals" stays bare, while "my key" and the empty key are quoted.
    bool bare = !k.empty();
    for (char c : k)
        bare = bare && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
    return bare ? std::string(k) : quoted(k);
}

// Non-inline tables become their own [header] blocks. Inline tables are written as values.
bool is_section(const toml::node& n) {
    const toml::table* t = n.as_table();
    return t != nullptr && !t->is_inline();
}

// A list is written one entry per line when it holds tables or texts.
bool multiline(const toml::array& a) {
    for (const toml::node& e : a)
        if (e.is_table() || e.is_string()) return true;
    return false;
}

class Writer {
  public:
    explicit Writer(const MissionDoc& doc) : doc_(doc) {}

    std::string run() {
        for (const std::string& l : doc_.head)
            out_ += l + "\n";
        // One blank line separates the head from the first key.
        if (!doc_.head.empty()) out_ += "\n";
        table(doc_.root, "");
        return out_;
    }

  private:
    void notes(const toml::source_region& where, const std::string& indent) {
        const int line = static_cast<int>(where.begin.line);
        if (line <= 0) return;
        auto it = doc_.notes.find(line);
        if (it == doc_.notes.end()) return;
        for (const std::string& l : it->second)
            out_ += indent + l + "\n";
    }

    void value(const toml::node& n, const std::string& path, const std::string& indent) {
        switch (n.type()) {
        case toml::node_type::string: out_ += quoted(n.as_string()->get()); break;
        case toml::node_type::integer: out_ += std::to_string(n.as_integer()->get()); break;
        // Floats go through doc_float so that they read back as the same value.
        case toml::node_type::floating_point: out_ += doc_float(n.as_floating_point()->get()); break;
        case toml::node_type::boolean: out_ += n.as_boolean()->get() ? "true" : "false"; break;
        case toml::node_type::array: array(*n.as_array(), path, indent); break;
        case toml::node_type::table: inline_table(*n.as_table()); break;
        default:
            // Dates and times: toml++'s own form.
            n.visit([&](auto&& v) {
                std::ostringstream s;
                s << v;
                out_ += s.str();
            });
        }
    }

    void array(const toml::array& a, const std::string& path, const std::string& indent) {
        if (a.empty()) {
            out_ += "[]";
            return;
        }
        // A list with no table or text stays on one line, like [1, 2]. Otherwise each entry gets
        // its own line, two spaces deeper, with its notes above it and a comma after every entry,
        // the last included.
        if (!multiline(a)) {
            out_ += "[";
            for (size_t i = 0; i < a.size(); i++) {
                if (i) out_ += ", ";
                value(*a.get(i), path, indent);
            }
            out_ += "]";
            return;
        }
        out_ += "[\n";
        const std::string inner = indent + "  ";
        for (const toml::node& e : a) {
            notes(e.source(), inner);
            out_ += inner;
            // Entries of a multi-line list always use the list-entry key order.
            value(e, "[]", inner);
            out_ += ",\n";
        }
        out_ += indent + "]";
    }

    void inline_table(const toml::table& t) {
        if (t.empty()) {
            out_ += "{}";
            return;
        }
        out_ += "{ ";
        bool first = true;
        // An inline table writes all its keys on one line in the list-entry order, so nested
        // values carry no indent.
        for (const toml::key* k : ordered_keys(t, "[]")) {
            if (!first) out_ += ", ";
            first = false;
            out_ += key_text(k->str()) + " = ";
            value(*t.get(k->str()), "[]", "");
        }
        out_ += " }";
    }

    void table(const toml::table& t, const std::string& path) {
        const std::vector<const toml::key*> keys = ordered_keys(t, path);
        // Plain values are written before any sub-table. In TOML every key after a header belongs
        // to that header's table, so a value written later would move into the sub-table.
        for (const toml::key* k : keys) {
            const toml::node& v = *t.get(k->str());
            if (is_section(v)) continue;
            notes(k->source(), "");
            out_ += key_text(k->str()) + " = ";
            value(v, path, "");
            out_ += "\n";
        }
        for (const toml::key* k : keys) {
            const toml::node& v = *t.get(k->str());
            if (!is_section(v)) continue;
            const std::string sub = path.empty() ? std::string(k->str())
                                                 : path + "." + std::string(k->str());
            const toml::table& st = *v.as_table();
            // A header is written only when the sub-table is empty or holds a value of its own. A
            // table made only of sub-tables gets no header line, so a text table holding just ENG
            // and FRA produces [text.ENG] and [text.FRA] with no [text].
            bool own_values = st.empty();
            for (auto&& [sk, sv] : st) {
                (void)sk;
                own_values = own_values || !is_section(sv);
            }
            if (own_values) {
                // Every header except one at the very start is preceded by a blank line.
                if (!out_.empty()) out_ += "\n";
                notes(st.source(), "");
                std::string header;
                // The dotted path is split at each '.' and each part is passed through key_text,
                // so "text.ENG" becomes [text.ENG].
                for (size_t p = 0, q = 0; q != std::string::npos; p = q + 1) {
                    q = sub.find('.', p);
                    if (!header.empty()) header += ".";
                    header += key_text(sub.substr(p, q == std::string::npos ? q : q - p));
                }
                out_ += "[" + header + "]\n";
            }
            table(st, sub);
        }
    }

    const MissionDoc& doc_;
    std::string out_;
};

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) a++;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) b--;
    return s.substr(a, b - a);
}

// Whether a line of content carries a comment after it ('#' outside quotes).
bool trailing_comment(const std::string& line) {
    char quote = 0;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        // Inside double quotes a backslash skips the next character. Single-quoted strings have no
        // escapes. So `name = "a#b"` gives false and `x = 1 # c` gives true.
        if (quote) {
            if (c == '\\' && quote == '"') i++;
            else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            return true;
        }
    }
    return false;
}

// Lines where the writer can put a note: keys, table headers, list entries.
void anchors(const toml::node& n, std::set<int>& out) {
    if (const toml::table* t = n.as_table()) {
        // Keys of inline tables are not anchors, because the writer puts such a table on one line
        // and never emits notes inside it. Likewise, only multi-line lists give anchors to their
        // entries.
        if (!t->is_inline()) out.insert(static_cast<int>(t->source().begin.line));
        for (auto&& [k, v] : *t) {
            if (!t->is_inline()) out.insert(static_cast<int>(k.source().begin.line));
            anchors(v, out);
        }
    } else if (const toml::array* a = n.as_array()) {
        if (multiline(*a))
            for (const toml::node& e : *a) {
                out.insert(static_cast<int>(e.source().begin.line));
                anchors(e, out);
            }
    }
}

} // namespace

std::string doc_float(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char b[64];
    // to_chars with no format gives the shortest text that reads back exactly. ".0" is added when
    // there is neither a point nor an exponent, so 32 gives "32.0" and the value stays a float.
    // NaN and infinities use the TOML spellings.
    auto r = std::to_chars(b, b + sizeof b, v);
    std::string s(b, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

int doc_parse(const std::string& text, const std::string& name, MissionDoc& out,
              std::string& error) {
    // The output is reset first, so a failed parse leaves an empty document.
    out = MissionDoc{};
    toml::parse_result parsed = toml::parse(text, name);
    if (!parsed) {
        error = name + ":" + std::to_string(parsed.error().source().begin.line) + ": " +
                std::string(parsed.error().description());
        return 0;
    }
    out.root = std::move(parsed.table());

    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string l;
        // getline keeps a '\r', which trim later removes.
        while (std::getline(in, l))
            lines.push_back(l);
    }
    size_t i = 0;
    // The head: comments and blank lines before the first key.
    size_t last_comment = 0;
    // The head ends at the first line that is neither blank nor a comment. last_comment is one
    // past the last comment line, so blank lines at the end of the head are dropped and blank
    // lines between comments are kept. For the lines "# a", "", "# b", "", "level = 1", the head
    // is "# a", "", "# b".
    for (; i < lines.size(); i++) {
        const std::string t = trim(lines[i]);
        if (!t.empty() && t[0] != '#') break;
        if (!t.empty()) last_comment = i + 1;
    }
    for (size_t h = 0; h < last_comment; h++) {
        std::string l = lines[h];
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\t')) l.pop_back();
        out.head.push_back(l);
    }
    std::vector<std::string> pending;
    // Comment lines pile up, and blank lines do not break a group. The next content line takes
    // them under its 1-based number i + 1, the same numbering as the parser's source lines.
    for (; i < lines.size(); i++) {
        const std::string t = trim(lines[i]);
        if (t.empty()) continue;
        if (t[0] == '#') {
            pending.push_back(t);
            continue;
        }
        if (trailing_comment(t)) out.lost_comments++;
        if (!pending.empty()) out.notes[static_cast<int>(i + 1)] = std::move(pending);
        pending.clear();
    }
    // Comments after the last content line have nothing to sit above.
    out.lost_comments += static_cast<int>(pending.size());
    std::set<int> at;
    anchors(out.root, at);
    // Notes above a line the writer never asks about, such as the second line of a one-line list
    // or a key in an inline table, are counted as lost and dropped.
    for (auto it = out.notes.begin(); it != out.notes.end();) {
        if (at.count(it->first)) {
            ++it;
        } else {
            out.lost_comments += static_cast<int>(it->second.size());
            it = out.notes.erase(it);
        }
    }
    return 1;
}

int doc_load(const std::string& path, MissionDoc& out, std::string& error) {
    // Binary mode reads the bytes unchanged, '\r' included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the file";
        return 0;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return doc_parse(s.str(), path, out, error);
}

std::string doc_write(const MissionDoc& doc) {
    return Writer(doc).run();
}

int doc_save(const MissionDoc& doc, const std::string& path, std::string& error) {
    const std::string text = doc_write(doc);
    // One message covers a failure to open, to write or to flush.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
        error = path + ": cannot write the file";
        return 0;
    }
    return 1;
}

} // namespace edit
