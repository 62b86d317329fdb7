// Platform layer: menus (see plat_menu.h). Owns the table of menus; each
// menu owns its submenus. Main thread only.
#include "platform/plat_menu.h"
#include "platform/plat_window.h"
#include "platform/plat_window_internal.h"

#include <map>
#include <string>
#include <vector>

namespace {

struct item {
    unsigned flags = 0;
    std::uintptr_t id = 0; // command id, or the submenu's handle for MF_POPUP
    std::string text;
};

// Each menu handle maps to its own item list. A submenu is a separate entry in this map, and its
// parent's item holds the submenu's handle in id.
std::map<plat_hmenu, std::vector<item>> g_menus;
// Handles start at 1 and only count up, so 0 stays "no menu" and a destroyed handle is not handed
// out again.
plat_hmenu g_next = 1;

std::vector<item>* menu_of(plat_hmenu m) {
    auto it = g_menus.find(m);
    return it == g_menus.end() ? nullptr : &it->second;
}

// The item by position, or by command id in the menu and its submenus.
item* find(plat_hmenu m, std::uint32_t key, unsigned by, std::vector<item>** owner = nullptr,
           size_t* index = nullptr) {
    // By position, only the given menu is searched. By command, the search goes depth first
    // through submenus in item order and returns the first match. Separators and submenu rows
    // never match a command id. owner and index point at the list that actually holds the item.
    std::vector<item>* v = menu_of(m);
    if (!v) return nullptr;
    if (by & MF_BYPOSITION) {
        if (key >= v->size()) return nullptr;
        if (owner) *owner = v;
        if (index) *index = key;
        return &(*v)[key];
    }
    for (size_t i = 0; i < v->size(); ++i) {
        item& it = (*v)[i];
        if (it.flags & MF_POPUP) {
            if (item* r = find(it.id, key, by, owner, index)) return r;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == key) {
            if (owner) *owner = v;
            if (index) *index = i;
            return &it;
        }
    }
    return nullptr;
}

} // namespace

plat_hmenu plat_menu_create() {
    plat_hmenu h = g_next++;
    g_menus[h];
    return h;
}

int plat_menu_destroy(plat_hmenu menu) {
    std::vector<item>* v = menu_of(menu);
    if (!v) return 0;
    // The items are moved out before erase because erase frees the list v points to. The submenus
    // are then destroyed from the local copy.
    std::vector<item> items = std::move(*v);
    g_menus.erase(menu);
    for (const item& it : items)
        if (it.flags & MF_POPUP) plat_menu_destroy(it.id);
    return 1;
}

int plat_menu_exists(plat_hmenu menu) {
    return menu_of(menu) ? 1 : 0;
}

int plat_menu_append(plat_hmenu menu, unsigned flags, std::uintptr_t id, const char* text) {
    std::vector<item>* v = menu_of(menu);
    if (!v) return 0;
    // A submenu row needs a live submenu handle other than the menu itself; otherwise nothing is
    // appended.
    if ((flags & MF_POPUP) && (!menu_of(id) || id == menu)) return 0;
    item it;
    // Only the five state bits are stored. MF_BYPOSITION or any other bit passed in is dropped.
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    it.id = (flags & MF_SEPARATOR) ? 0 : id;
    it.text = (text && !(flags & MF_SEPARATOR)) ? text : "";
    v->push_back(it);
    return 1;
}

int plat_menu_count(plat_hmenu menu) {
    std::vector<item>* v = menu_of(menu);
    return v ? static_cast<int>(v->size()) : -1;
}

plat_hmenu plat_menu_sub(plat_hmenu menu, int pos) {
    if (pos < 0) return 0;
    item* it = find(menu, static_cast<std::uint32_t>(pos), MF_BYPOSITION);
    return (it && (it->flags & MF_POPUP)) ? it->id : 0;
}

int plat_menu_delete(plat_hmenu menu, std::uint32_t key, unsigned by) {
    std::vector<item>* owner = nullptr;
    size_t index = 0;
    item* it = find(menu, key, by, &owner, &index);
    if (!it) return 0;
    // The item is copied first, because erasing it from owner invalidates it.
    item gone = *it;
    owner->erase(owner->begin() + static_cast<long>(index));
    if (gone.flags & MF_POPUP) plat_menu_destroy(gone.id);
    return 1;
}

int plat_menu_check(plat_hmenu menu, std::uint32_t key, unsigned flags) {
    item* it = find(menu, key, flags & MF_BYPOSITION);
    if (!it) return -1;
    // The result is the bit itself: 8 when the item was checked, 0 when it was not.
    int old = static_cast<int>(it->flags & MF_CHECKED);
    // MF_CHECKED is cleared, then set again only if the new flags carry it. For example, flags 0
    // unchecks the item, and flags MF_CHECKED|MF_BYPOSITION checks it.
    it->flags = (it->flags & ~static_cast<unsigned>(MF_CHECKED)) | (flags & MF_CHECKED);
    return old;
}

int plat_menu_enable(plat_hmenu menu, std::uint32_t key, unsigned flags) {
    item* it = find(menu, key, flags & MF_BYPOSITION);
    if (!it) return -1;
    int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
    it->flags = (it->flags & ~static_cast<unsigned>(MF_GRAYED | MF_DISABLED)) |
                (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

int plat_menu_modify(plat_hmenu menu, std::uint32_t key, unsigned flags, std::uint32_t new_id,
                     const char* text) {
    item* it = find(menu, key, flags & MF_BYPOSITION);
    // Submenu rows are refused, so a modify cannot drop MF_POPUP and orphan the submenu it owns.
    if (!it || (it->flags & MF_POPUP)) return 0;
    it->flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    it->id = (flags & MF_SEPARATOR) ? 0 : new_id;
    it->text = (text && !(flags & MF_SEPARATOR)) ? text : "";
    return 1;
}

int plat_menu_state(plat_hmenu menu, std::uint32_t key, unsigned by) {
    item* it = find(menu, key, by);
    return it ? static_cast<int>(it->flags) : -1;
}

const char* plat_menu_text(plat_hmenu menu, std::uint32_t key, unsigned by) {
    item* it = find(menu, key, by);
    // The pointer stays valid only until this item's text is changed or the item is deleted.
    return it ? it->text.c_str() : nullptr;
}

long plat_menu_id(plat_hmenu menu, int pos) {
    if (pos < 0) return -1;
    item* it = find(menu, static_cast<std::uint32_t>(pos), MF_BYPOSITION);
    if (!it) return -1;
    // Submenu and separator rows report 0 rather than their stored id.
    return (it->flags & (MF_POPUP | MF_SEPARATOR)) ? 0 : static_cast<long>(it->id);
}

int plat_window_set_menu(plat_hwnd hwnd, plat_hmenu menu) {
    plat_window_rec* r = plat_window_rec_of(hwnd);
    if (!r) return 0;
    // The client area keeps its size and place when the strip comes or goes.
    int x, y, w, h;
    // The client rectangle is read before the menu changes, so it can be restored afterwards.
    plat_window_client_rect(hwnd, &x, &y, &w, &h);
    int before = plat_window_strip_of(r);
    r->menu = menu;
    // had_menu is only ever set here, never cleared, so it stays true after the bar is removed.
    if (menu) r->had_menu = true;
    // The client rectangle is reapplied only when the strip height changes, for example going from
    // no menu to a bar.
    if (plat_window_strip_of(r) != before) plat_window_set_client_rect(hwnd, x, y, w, h);
    return 1;
}

plat_hmenu plat_window_menu(plat_hwnd hwnd) {
    plat_window_rec* r = plat_window_rec_of(hwnd);
    return r ? r->menu : 0;
}

// Nothing to do here.
void plat_draw_menu_bar(plat_hwnd) {}
