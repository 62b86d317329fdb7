// The program's menu bar resources: one copy of the menu bar "KWENDO" per
// language, stored under the language identifier (n << 10) | n for language
// numbers 1 to 6. The copies differ only in their texts: every language has
// the Help menu, since every language has a manual.
//
// A menu template is a flat list: a popup entry opens a submenu whose
// entries follow until the matching end entry.
#pragma once

#include <string>
#include <vector>

enum res_menu_kind { RES_MENU_ITEM, RES_MENU_SEPARATOR, RES_MENU_POPUP, RES_MENU_END };

struct res_menu_entry {
    res_menu_kind kind;
    unsigned id;      // command id of an item
    std::string text; // Windows-1252; a tab starts the shortcut text
};

// The language identifiers under which the menu `name` exists (ascending).
std::vector<int> res_menu_languages(const char* name);

// The template of menu `name` in a language identifier; false when there is
// none.
bool res_menu_find(const char* name, int language_id, std::vector<res_menu_entry>* out);
