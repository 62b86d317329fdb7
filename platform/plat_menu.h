// Platform layer: menus and the window's menu bar.
//
// A menu is a list of items: a command (text, id, optional check mark and
// greyed state; a tab in the text starts the shortcut text shown at the
// right), a separator, or a submenu. A menu bar is a menu whose items are
// submenus. The window draws its menu bar itself (plat_menubar.cpp): a
// choice is posted to the window as WM_COMMAND, opening the bar sends
// WM_ENTERMENULOOP and closing it WM_EXITMENULOOP.
//
//     plat_hmenu bar = plat_menu_create();
//     plat_hmenu game = plat_menu_create();
//     plat_menu_append(game, MF_STRING, 40005, "Exit\tAlt+F4");
//     plat_menu_append(bar, MF_POPUP, game, "Game");
//     plat_window_set_menu(hwnd, bar);
#pragma once

#include "platform/plat_msg.h"

#include <cstdint>

using plat_hmenu = std::uintptr_t; // 0 is "no menu"

enum : unsigned {
    MF_STRING = 0x0000,
    MF_BYCOMMAND = 0x0000,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_SEPARATOR = 0x0800,
    MF_BYPOSITION = 0x0400,
};

// Creates an empty menu. Returns its handle (never reused), or 0.
plat_hmenu plat_menu_create();
// Destroys a menu and its submenus. Returns 1, 0 for an unknown handle.
int plat_menu_destroy(plat_hmenu menu);
int plat_menu_exists(plat_hmenu menu);

// Appends an item: a command (id), a separator (MF_SEPARATOR) or a submenu
// (MF_POPUP with the submenu's handle as id, which the menu then owns).
int plat_menu_append(plat_hmenu menu, unsigned flags, std::uintptr_t id, const char* text);

// Number of items (-1 for an unknown menu).
int plat_menu_count(plat_hmenu menu);

// The submenu at a position, or 0.
plat_hmenu plat_menu_sub(plat_hmenu menu, int pos);

// Deletes an item by position (MF_BYPOSITION) or by command id, searched in
// the submenus too; a deleted submenu is destroyed. Returns 1 or 0.
int plat_menu_delete(plat_hmenu menu, std::uint32_t item, unsigned by);

// Sets the check mark (MF_CHECKED / MF_UNCHECKED) or the greyed state
// (MF_GRAYED | MF_DISABLED / MF_ENABLED) of an item. Returns the previous
// state (MF_CHECKED or MF_GRAYED bits), or -1 when there is no such item.
int plat_menu_check(plat_hmenu menu, std::uint32_t item, unsigned flags);
int plat_menu_enable(plat_hmenu menu, std::uint32_t item, unsigned flags);

// Replaces an item's text and id (flags: MF_BYPOSITION or by command, plus
// the new check/grey state). Returns 1 or 0.
int plat_menu_modify(plat_hmenu menu, std::uint32_t item, unsigned flags, std::uint32_t new_id,
                     const char* text);

// An item's flags (MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR,
// MF_POPUP), or -1 when there is no such item.
int plat_menu_state(plat_hmenu menu, std::uint32_t item, unsigned by);
// An item's text ("" for a separator; null when there is no such item) and
// its command id (0 for separators and submenus, -1 when there is none).
const char* plat_menu_text(plat_hmenu menu, std::uint32_t item, unsigned by);
long plat_menu_id(plat_hmenu menu, int pos);

// The window's menu bar. Setting a new one does not destroy the old one.
// Returns 1, or 0 for an unknown window.
int plat_window_set_menu(plat_hwnd hwnd, plat_hmenu menu);
plat_hmenu plat_window_menu(plat_hwnd hwnd);
// Redraws the bar after its items changed (kept for the classic shape; the
// bar is drawn with every frame).
void plat_draw_menu_bar(plat_hwnd hwnd);
