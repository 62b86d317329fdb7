// Assembly of string files from sections, and the language table.
#include "tools/content/text/texts.h"

namespace content {

const std::vector<LanguageInfo>& languages() {
    // Built once on first call; the literals are split so that a hex escape does not swallow the
    // letters after it that are also hex digits.
    static const std::vector<LanguageInfo> table = {
        {"English", "ENG", 1},  {"Fran\xE7" "ais", "FRA", 2}, {"Deutsch", "DEU", 3},
        {"Espa\xF1ol", "ESP", 4}, {"Italiano", "ITA", 5},      {"Portugu\xEAs", "POR", 6},
    };
    return table;
}

int merge_sections(std::vector<TextSection>& into, const std::vector<TextSection>& more,
                   std::string& error) {
    for (const TextSection& s : more) {
        TextSection* target = nullptr;
        for (TextSection& t : into)
            if (t.name == s.name) target = &t;
        // A name not yet in `into` gets a new empty section at the end, so new sections keep the
        // order in which they are first contributed.
        if (!target) {
            into.push_back(TextSection{s.name, {}});
            target = &into.back();
        }
        for (const auto& kv : s.keys) {
            // Each key is checked against all keys already in the target, including those added
            // earlier in this call; on failure the keys merged so far stay in `into`.
            for (const auto& old : target->keys)
                if (old.first == kv.first) {
                    error = "key " + kv.first + " given twice in section " + s.name;
                    return 0;
                }
            target->keys.push_back(kv);
        }
    }
    return 1;
}

std::string sections_text(const std::vector<TextSection>& sections) {
    std::string out;
    for (const TextSection& s : sections) {
        // A blank line separates sections but none leads, so sections A{k=v} and B{} give
        // "[A]\r\nk=v\r\n\r\n[B]\r\n".
        if (!out.empty()) out += "\r\n";
        out += "[" + s.name + "]\r\n";
        for (const auto& kv : s.keys) out += kv.first + "=" + kv.second + "\r\n";
    }
    return out;
}

} // namespace content
