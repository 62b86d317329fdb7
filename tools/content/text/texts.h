// DATA\TEXTS.TXT, the game's main configuration file, assembled from the
// sections each part of the builder contributes. Sections of the same name are
// merged (a string file only ever searches the first header that matches), so
// several parts can add keys to `Application`.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace content {

struct TextSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys; // in file order
};

// The languages the game offers, in slot order of the language file. Texts are
// Windows-1252; every language-specific name is built from the abbreviation.
struct LanguageInfo {
    const char* name;         // menu text, in the language itself
    const char* abbreviation; // suffix of language-specific sections and files
    int number;               // language number (menu bar copy, stored choice)
};
const std::vector<LanguageInfo>& languages();

// Appends `more` to `into`, merging sections with the same name (keys of a
// later contribution follow the earlier ones; a repeated key is an error the
// builder reports, since a string file would only ever see the first).
int merge_sections(std::vector<TextSection>& into, const std::vector<TextSection>& more,
                   std::string& error);

// Serialises sections as a string file with CR LF line ends.
std::string sections_text(const std::vector<TextSection>& sections);

} // namespace content
