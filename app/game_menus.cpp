// The game's menus and messages by language, and the display hook.
#include "app/game_menus.h"

#include "app/levels.h"
#include "app/records.h"
#include "toolkit/wt_io.h"

#include <cstdio>
#include <cstring>

namespace {

// Section names handed to menu_load; the index is the menu's number, so this order fixes it, and
// character_name relies on index 10 being Characters.
const char* const kSections[GAME_MENU_COUNT] = {
    "Main Menu", "Game Setup", "Options", "Quit", "High-Scores", "Quit Game",
    "Enter High-Score", "Restart", "Missions", "Help", "Characters"};

wt_menu g_menus[GAME_MENU_COUNT];
// Stays -1 until game_open_menu first succeeds, which lets language_changed skip reopening a menu.
int g_current = -1;
message_set* g_messages = nullptr;
language_links g_links{};
// Filled in by other modules through game_menu_state and read only by the display hook.
menu_display_state g_state{};

// An option outside the line's range falls back to 0; for example, volume_option's 3 on a line
// with three options shows option 0.
void set_option(wt_menu_line* line, int option) {
    line->option = option >= 0 && option < line->option_count ? option : 0;
}

// The k-th mission defined (from 1), -1 when there are fewer. The help
// page's level is no mission.
int nth_mission(int k) {
    // The count drops only on defined levels, so with levels 1, 2 and 4 defined, k = 3 gives 4;
    // the loop stops before the last level.
    for (int level = 1; level < LEVELS_MAX - 1; ++level)
        if (level_defined(level) && --k == 0) return level;
    return -1;
}

// The name of character 0 or 1 as the Characters menu shows it.
const char* character_name(int character) {
    // Looks for the Characters line whose value is 14003 plus the character and gives its first
    // text, or "" when there is no such line.
    const wt_menu& m = g_menus[10];
    for (int i = 0; i < m.line_count; ++i) {
        const wt_menu_line* l = m.lines[i];
        if (l != nullptr && l->value == 14003 + character && l->option_count > 0) return l->texts[0];
    }
    return "";
}

// Blanks added to a text up to `chars` characters, within the buffer.
void pad_to(char* text, int size, int chars) {
    // Padding stops at size - 1 so the terminator fits; a text already `chars` long or longer is
    // left unchanged.
    int n = static_cast<int>(std::strlen(text));
    while (n < chars && n < size - 1) text[n++] = ' ';
    text[n] = '\0';
}

// A centred proportional line whose text the display hook sets keeps the
// font's proportions: its rectangle is made as wide as the text at the
// line's height, centred on the menu.
void keep_natural_width(const wt_menu* menu, wt_menu_line* line) {
    // Only lines with rectangles whose align and font_style are both 1 are resized.
    if (!menu || !line->rects || line->align != 1 || line->font_style != 1) return;
    wt_rect& r = line->rects[0];
    // The band spans the menu's full width at the line's row, so the natural-width box comes back
    // centred on the menu.
    const wt_rect across{menu->box.x, r.y, menu->box.width, r.height};
    r = font_natural_box(g_links.font, line->texts[0], across);
}

// A positive volume gives option 0 (the slider), 0 gives 1, -1 gives 3, and any other negative
// value, such as -2, gives 2.
int volume_option(int volume) {
    if (volume > 0) return 0;
    if (volume == 0) return 1;
    if (volume == -1) return 3;
    return 2;
}

} // namespace

const char* game_menu_section(int n) {
    return n >= 0 && n < GAME_MENU_COUNT ? kSections[n] : nullptr;
}

wt_menu* game_menu(int n) {
    return n >= 0 && n < GAME_MENU_COUNT ? &g_menus[n] : nullptr;
}

int game_current_menu() {
    return g_current;
}

void game_open_menu(int n, int show) {
    if (!game_menu(n)) return;
    menu_open(&g_menus[n], show);
    g_current = n;
}

int game_menus_load(const char* file, const wt_font* font, menu_notify_hook notify) {
    int ok = 1;
    for (int n = 0; n < GAME_MENU_COUNT; ++n)
        ok &= menu_load(&g_menus[n], file, kSections[n], game_menu_display, notify, font);
    return ok;
}

void game_menus_free() {
    for (wt_menu& m : g_menus)
        menu_free(&m);
}

message_set* game_messages() {
    return g_messages;
}

void game_messages_free() {
    messages_free(g_messages);
    g_messages = nullptr;
}

void language_set_links(const language_links& links) {
    g_links = links;
}

void language_changed() {
    // Without an abbreviation or a texts file, nothing is reloaded.
    const char* abbr = g_links.abbreviation ? g_links.abbreviation() : nullptr;
    if (!abbr || !g_links.texts_file) return;
    char key[64], file[260];
    std::snprintf(key, sizeof key, "Messages_%s", abbr);
    if (wt_io_get_string("Messages", key, file, sizeof file, g_links.texts_file) > 0) {
        // The old set is freed only when the texts file names a new one.
        game_messages_free();
        g_messages = messages_load(file);
    }
    std::snprintf(key, sizeof key, "Menu_%s", abbr);
    if (wt_io_get_string("Menus", key, file, sizeof file, g_links.texts_file) > 0) {
        // Before the first menu is opened there is no current menu to reopen.
        const int current = g_current;
        // Read before the menus are freed, so that the reloaded menu can reopen with the same
        // shown flag.
        const int shown = game_menu(current) ? g_menus[current].shown : 0;
        game_menus_free();
        game_menus_load(file, g_links.font, g_links.notify);
        if (game_menu(current)) game_open_menu(current, shown);
    }
    // Runs even when neither key was found; abbreviation "xx" gives "data\levels.xx".
    if (g_links.reload_levels) {
        char levels[64];
        std::snprintf(levels, sizeof levels, "data\\levels.%s", abbr);
        g_links.reload_levels(levels);
    }
}

menu_display_state& game_menu_state() {
    return g_state;
}

void menu_slider(char* text, int volume) {
    if (!text) return;
    const size_t n = std::strlen(text);
    size_t start = 0;
    // The track starts after the last blank or full stop, so "Vol **---" has start 4 and track 5.
    for (size_t i = 0; i < n; ++i)
        if (text[i] == ' ' || text[i] == '.') start = i + 1;
    const size_t track = n - start;
    // Returns when the text ends in a blank or a full stop.
    if (track == 0) return;
    for (size_t i = start; i < n; ++i)
        if (text[i] == '*') text[i] = '-';
    // Volume 55 gives place 4, 10 gives 0, and 200 on a 5-character track gives 19, clamped to 4.
    long place = volume < 11 ? 0 : volume / 10 - 1;
    if (place >= static_cast<long>(track)) place = static_cast<long>(track) - 1;
    text[start + static_cast<size_t>(place)] = '*';
}

void record_line_text(int level, char* out, int size) {
    if (out == nullptr || size <= 0) return;
    const mission_record* r = record_of(level);
    char time[32] = "-:--.--";
    // A record with zero steps counts as none and keeps the placeholder time.
    if (r != nullptr && r->steps > 0) record_time_text(r->steps, time, sizeof time);
    if (r != nullptr && r->steps > 0)
        std::snprintf(out, static_cast<size_t>(size), "%2d. %7s %-*s %s", level, time, RECORD_NAME_SIZE - 1, r->name,
                      character_name(r->character));
    else
        std::snprintf(out, static_cast<size_t>(size), "%2d. %7s", level, time);
    pad_to(out, size, RECORD_LINE_CHARS);
}

// Lines without options are left alone; other values keep their loaded texts and options.
void game_menu_display(wt_menu* menu, wt_menu_line* line) {
    if (!line || line->option_count < 1) return;
    const menu_display_state& s = g_state;
    switch (line->value) {
    case 1001:
        set_option(line, s.game_running ? 1 : 0);
        break;
    case 2001:
        set_option(line, s.sky ? 1 : 0);
        break;
    case 2002:
        set_option(line, s.fog ? 1 : 0);
        break;
    case 3001:
    case 3002: {
        const int volume = line->value == 3001 ? s.music_volume : s.effects_volume;
        set_option(line, volume_option(volume));
        if (line->option == 0 && volume > 0) menu_slider(line->texts[0], volume);
        break;
    }
    case 3003:
        // Fullscreen shows option 0 and windowed shows option 1.
        set_option(line, s.fullscreen ? 0 : 1);
        break;
    case 6001: {
        set_option(line, 0);
        // No record being entered: nothing to show.
        const level_record* r = s.entry_level > 0 ? level_info(s.entry_level) : nullptr;
        if (r == nullptr) {
            line->texts[0][0] = '\0';
            break;
        }
        char time[32];
        record_time_text(s.entry_steps, time, sizeof time);
        std::snprintf(line->texts[0], MENU_MAX_TEXT, "%s %s", r->name ? r->name : "", time);
        keep_natural_width(menu, line);
        break;
    }
    case 6002:
        set_option(line, 0);
        // The trailing underscore marks where the next typed character goes.
        std::snprintf(line->texts[0], MENU_MAX_TEXT, "%s_", s.entry_name ? s.entry_name : "");
        keep_natural_width(menu, line);
        break;
    case 12004:
        set_option(line, 0);
        // Without a mission name, the line keeps its previous text.
        if (s.mission_name) {
            std::snprintf(line->texts[0], MENU_MAX_TEXT, "%s", s.mission_name);
            keep_natural_width(menu, line);
        }
        break;
    default:
        // Value 4100 + k shows the k-th defined mission; past the number defined, the line shows a
        // single blank.
        if (line->value > 4100 && line->value < 4100 + LEVELS_MAX) {
            set_option(line, 0);
            const int level = nth_mission(line->value - 4100);
            if (level > 0)
                record_line_text(level, line->texts[0], MENU_MAX_TEXT);
            else
                std::snprintf(line->texts[0], MENU_MAX_TEXT, " ");
        }
        break;
    }
}
