// Languages (see wt_lng.h). Owns nothing between calls: the set belongs to
// its loader's caller (start-up keeps it in the window configuration).
#include "shell/wt_lng.h"

#include "platform/plat_menu.h"
#include "resources/res_menu.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kTextLimit = 256;

// Reads one key into a fixed buffer and returns a new string that the caller owns and that
// free_entry releases. A missing key gives a copy of the empty text, so only a null from
// wt_string_create makes read_entry fail.
char* read_text(const char* section, const char* key, const char* file) {
    char buf[kTextLimit];
    buf[0] = '\0';
    // A failed read resets the buffer, so the copy is always of the empty text, whatever the
    // reader left in it.
    if (!wt_io_get_string(section, key, buf, sizeof buf, file)) buf[0] = '\0';
    char* s = nullptr;
    wt_string_create(&s, buf, 0);
    return s;
}

// Null is accepted, and so is an entry whose strings were only partly made, so both a half-built
// entry and an empty slot can be passed here.
void free_entry(wt_lng_entry* e) {
    if (!e) return;
    for (char* s : {e->name, e->abbreviation, e->fullscreen_text, e->window_text})
        if (s) wt_string_destroy(s);
    wt_mem_free(e);
}

// Null when memory or any of the four strings cannot be had; wt_lng_load then discards the whole
// set.
wt_lng_entry* read_entry(const char* section, const char* file) {
    auto* e = static_cast<wt_lng_entry*>(wt_mem_alloc(sizeof(wt_lng_entry)));
    if (!e) return nullptr;
    *e = wt_lng_entry{};
    // The entry was zeroed just above, so free_entry can release it after any of these four reads.
    e->name = read_text(section, "Name", file);
    e->abbreviation = read_text(section, "Abbreviation", file);
    e->fullscreen_text = read_text(section, "Fullscreen", file);
    e->window_text = read_text(section, "Window", file);
    if (!e->name || !e->abbreviation || !e->fullscreen_text || !e->window_text) {
        free_entry(e);
        return nullptr;
    }
    // A missing Number reads as 0 and a missing Characters as 1.
    if (!wt_io_get_int(section, "Number", &e->number, file)) e->number = 0;
    if (!wt_io_get_int(section, "Characters", &e->characters, file)) e->characters = 1;
    return e;
}

// Builds a menu from a template; 0 when it is malformed.
plat_hmenu build_menu(const std::vector<res_menu_entry>& t) {
    // The stack holds the bar at the bottom and one menu for each open popup, and titles runs in
    // step with it. For ITEM, POPUP "File", ITEM, END: the first item goes on the bar, the second
    // on the new submenu, and END appends that submenu to the bar under "File".
    std::vector<plat_hmenu> stack{plat_menu_create()};
    std::vector<std::string> titles;
    for (const res_menu_entry& e : t) {
        switch (e.kind) {
        case RES_MENU_ITEM:
            plat_menu_append(stack.back(), MF_STRING, e.id, e.text.c_str());
            break;
        case RES_MENU_SEPARATOR:
            plat_menu_append(stack.back(), MF_SEPARATOR, 0, nullptr);
            break;
        case RES_MENU_POPUP:
            stack.push_back(plat_menu_create());
            titles.push_back(e.text);
            break;
        case RES_MENU_END:
            // An END with no open popup is ignored, so the bar itself is never popped.
            if (stack.size() < 2) break;
            {
                plat_hmenu sub = stack.back();
                stack.pop_back();
                plat_menu_append(stack.back(), MF_POPUP, sub, titles.back().c_str());
                titles.pop_back();
            }
            break;
        }
    }
    while (stack.size() > 1) { // an unclosed popup is dropped
        plat_menu_destroy(stack.back());
        stack.pop_back();
    }
    return stack.front();
}

} // namespace

wt_language_set* wt_lng_load(const char* path) {
    // An empty path, a missing file or a missing or out-of-range NbLanguages gives null, and
    // nothing is allocated.
    if (!path || !*path || !wt_io_exists(path, 3)) return nullptr;
    int n = 0;
    if (!wt_io_get_int("Languages", "NbLanguages", &n, path)) return nullptr;
    if (n < 0 || n > 999) return nullptr; // slot keys have room for two digits and more
    auto* set = static_cast<wt_language_set*>(wt_mem_alloc(sizeof(wt_language_set)));
    if (!set) return nullptr;
    *set = wt_language_set{};
    // With zero slots no array is made; entries stays null, and wt_lng_free checks for that.
    if (n > 0) {
        set->entries = static_cast<wt_lng_entry**>(wt_mem_alloc(sizeof(wt_lng_entry*) * n));
        if (!set->entries) {
            wt_mem_free(set);
            return nullptr;
        }
        // Slots start null, so a slot that is not included reads as empty and a failed load can
        // free a partial set.
        for (int i = 0; i < n; ++i)
            set->entries[i] = nullptr;
    }
    set->count = n;
    if (!wt_io_get_int("Languages", "MultiLanguages", &set->multi, path)) set->multi = 0;
    // Keys are 1-based and padded to two digits: slot 3 reads Included_03 and Language_03, and its
    // entry goes to index 2.
    for (int i = 1; i <= n; ++i) {
        char key[32];
        int included = 0;
        std::snprintf(key, sizeof key, "Included_%02d", i);
        // Only Included exactly 1 fills a slot; a missing key or any other value leaves the slot
        // null.
        if (!wt_io_get_int("Languages", key, &included, path) || included != 1) continue;
        std::snprintf(key, sizeof key, "Language_%02d", i);
        char section[kTextLimit];
        // A missing section name is reported and its slot stays empty, but loading goes on with
        // the next slot.
        if (!wt_io_get_string("Languages", key, section, sizeof section, path)) {
            char text[600];
            std::snprintf(text, sizeof text, "Sorry, I can't find language %s in %s", key, path);
            wt_message_box(text, nullptr, 0);
            continue;
        }
        set->entries[i - 1] = read_entry(section, path);
        // One failed entry discards the whole set, together with the entries already read.
        if (!set->entries[i - 1]) {
            wt_lng_free(set);
            return nullptr;
        }
    }
    int d = 0;
    // Default is 1-based. For Default=2 when slot 2 is not included, the first filled slot becomes
    // current. Without the key, current stays 0 even if slot 1 is empty, and wt_lng_current then
    // returns null.
    if (wt_io_get_int("Languages", "Default", &d, path)) {
        if (d >= 1 && d <= n && set->entries[d - 1]) {
            set->current = d - 1;
        } else {
            set->current = 0;
            for (int i = 0; i < n; ++i)
                if (set->entries[i]) {
                    set->current = i;
                    break;
                }
        }
    }
    // When the user may choose, the stored number overrides the default; a number that no entry
    // has leaves the default in place.
    int stored = 0;
    if (set->multi && wt_io_get_int("Application", "Language", &stored, wt_io_ini_path()))
        wt_lng_select(set, stored);
    return set;
}

// Matching is by each entry's Number, not by slot; the first slot with that number wins.
int wt_lng_select(wt_language_set* set, int number) {
    if (!set) return 0;
    for (int i = 0; i < set->count; ++i)
        if (set->entries[i] && set->entries[i]->number == number) {
            set->current = i;
            return 1;
        }
    return 0;
}

void wt_lng_save(const wt_language_set* set) {
    const wt_lng_entry* e = wt_lng_current(set);
    // wt_lng_current already returns null for a null set, so calling it before this check does not
    // touch a null set.
    if (!set || !set->multi || !e) return;
    wt_io_put_int("Application", "Language", e->number, wt_io_ini_path());
}

// Each slot goes through free_entry, which skips null ones; then the array, if one was made, and
// the set are freed.
void wt_lng_free(wt_language_set* set) {
    if (!set) return;
    for (int i = 0; i < set->count; ++i)
        free_entry(set->entries[i]);
    if (set->entries) wt_mem_free(set->entries);
    wt_mem_free(set);
}

// Null for a null set, an index outside the slots, or an empty current slot.
const wt_lng_entry* wt_lng_current(const wt_language_set* set) {
    if (!set || set->current < 0 || set->current >= set->count) return nullptr;
    return set->entries[set->current];
}

void wt_lng_load_menu() {
    wt_wnd_config* c = wt_wnd_get_config();
    if (!c || !c->window) return;
    // A program without languages (a viewer, a tool) has no menu bar.
    if (c->languages) {
        const wt_lng_entry* e = wt_lng_current(c->languages);
        int n = e ? e->number : 0;
        // The menu resource is looked up by the number packed both above bit 10 and in the low
        // bits: number 1 gives 1025, number 2 gives 2050, and no current entry gives 0.
        int id = (n << 10) | n;
        const char* name = c->menu_name ? c->menu_name : "KWENDO";
        std::vector<res_menu_entry> t;
        bool found = false;
        // Only an exact match among the menu's listed languages is used. Otherwise the alert is
        // shown, the old bar stays, and the language hook is not called.
        for (int lang : res_menu_languages(name))
            if (lang == id) {
                found = res_menu_find(name, lang, &t);
                break;
            }
        if (!found) {
            wt_message_box("Menu not found in the resource", nullptr, 0);
            return;
        }
        // The new bar is built before anything is destroyed. The attached bar and the saved one
        // are then both destroyed, the saved one only when it is a different handle, so no menu is
        // destroyed twice.
        plat_hmenu old = plat_window_menu(c->window);
        plat_hmenu saved = wt_wnd_saved_menu();
        plat_hmenu bar = build_menu(t);
        if (old) plat_menu_destroy(old);
        if (saved && saved != old) plat_menu_destroy(saved);
        // Cleared so that the saved handle never names a destroyed menu while the new bar is being
        // filled.
        wt_wnd_set_saved_menu(0);
        plat_window_set_menu(c->window, bar);
        wt_dsp_build_menus();
        // wt_lng_build_menu finds the Game submenu through the bar attached just above.
        wt_lng_build_menu();
        // The saved handle refers to the new bar; in full screen it stays detached.
        if (wt_gl_active()) {
            wt_wnd_set_saved_menu(bar);
            if (wt_dsp_fullscreen()) plat_window_set_menu(c->window, 0);
        }
    }
    // The hook also runs for a program without a language set.
    if (c->language_hook) c->language_hook();
}

void wt_lng_build_menu() {
    wt_wnd_config* c = wt_wnd_get_config();
    if (!c || !c->languages) return;
    plat_hmenu bar = plat_window_menu(c->window);
    // In full screen the bar is detached, so the saved handle is used instead.
    if (!bar) bar = wt_wnd_saved_menu();
    plat_hmenu game = plat_menu_sub(bar, c->game_menu);
    if (!game) return;
    const wt_language_set* set = c->languages;
    // A set the user may not choose from loses the Language item itself, which is found by its
    // position in the Game submenu.
    if (!set->multi) {
        plat_menu_delete(game, static_cast<std::uint32_t>(c->language_pos), MF_BYPOSITION);
        return;
    }
    plat_hmenu sub = plat_menu_sub(game, c->language_pos);
    if (!sub) return;
    // Command 59999 is removed first. Each filled slot then gets command 50300 plus its index, the
    // command wt_lng_choose receives, so slot index 2 is 50302 and empty slots leave gaps.
    plat_menu_delete(sub, 59999, MF_BYCOMMAND);
    const wt_lng_entry* cur = wt_lng_current(set);
    for (int i = 0; i < set->count; ++i) {
        const wt_lng_entry* e = set->entries[i];
        if (!e) continue;
        // The check goes by Number, so every entry that shares the current number is checked.
        unsigned flags = MF_STRING | ((cur && e->number == cur->number) ? MF_CHECKED : 0u);
        plat_menu_append(sub, flags, static_cast<std::uintptr_t>(50300 + i), e->name);
    }
}

int wt_lng_choose(int index) {
    wt_wnd_config* c = wt_wnd_get_config();
    if (!c || !c->languages) return 0;
    wt_language_set* set = c->languages;
    const wt_lng_entry* cur = wt_lng_current(set);
    // Nothing changes when choosing is off, the index is outside the set or names an empty slot,
    // or the chosen entry has the current Number; the choice is stored only by wt_lng_save.
    if (!set->multi || index < 0 || index >= set->count || !set->entries[index]) return 0;
    if (cur && set->entries[index]->number == cur->number) return 0;
    set->current = index;
    wt_lng_load_menu();
    return 1;
}
