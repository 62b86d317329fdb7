// Text menus: loading and laying out a menu section, opening, navigation
// events and their codes, drawing with a font.
#include "gui2d/wt_menu.h"

#include "platform/plat_timer.h"
#include "shell/wt_dsp.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstdio>
#include <cstring>

namespace {

// Messages of the module "Menu", handed with the module name to wt_error_register, ending with a
// null entry.
const char* const kMessages[] = {
    "Invalid menu pointer",       "Couldn't find the menu file", "Invalid menu file format",
    "Not enough free memory to load the menu", "Invalid menu position", "Line not found",
    "Invalid menu size",          nullptr,
};

// Stays -1 until menu_module_start registers the module; while it is negative, report drops every
// message.
int g_module = -1;
const int* g_alerts = nullptr;
// The design size that to_pixels turns Position percentages into pixels against; menu_module_start
// replaces each value only with a positive one.
int g_design_w = 320, g_design_h = 240;
// When set through menu_set_clock, this replaces the platform tick count for every timing decision
// (Delay, Timeout, last_event).
uint32_t (*g_clock)() = nullptr;

uint32_t now() {
    return g_clock ? g_clock() : plat_tick_count();
}

void report(int code) {
    if (g_module >= 0) wt_error_report(g_module, code, g_alerts);
}

// Used only to decide whether allocations get a readable name for the memory diagnostics.
bool alerts_on() {
    return g_alerts && *g_alerts;
}

// Reads an integer key; false (and *out untouched) when it is missing.
bool get_int(const char* section, const char* key, int* out, const char* file) {
    // A result of zero or below from wt_io_get_int counts as missing, so callers can preset *out
    // with a default that survives.
    int v = 0;
    if (wt_io_get_int(section, key, &v, file) <= 0) return false;
    *out = v;
    return true;
}

void missing_key(const char* file, const char* section, const char* key, int code) {
    // Builds the error context as file, bracketed section and key with a trailing "=", for example
    // "menu.ini [Main] NbLines=".
    std::snprintf(wt_error_context, sizeof wt_error_context, "%s [%s] %s=", file, section, key);
    report(code);
}

int to_pixels(int p, int full) {
    // A positive value is a percentage of full; zero or a negative value is an absolute pixel
    // count with its sign dropped. With full 320: 25 gives 80, -40 gives 40, 0 gives 0. The
    // product is taken in long long so large inputs cannot overflow int.
    return p >= 1 ? static_cast<int>(static_cast<long long>(p) * full / 100) : -p;
}

int16_t clamp16(long long v) {
    // Saturates instead of wrapping, so 40000 becomes 32767 and -50000 becomes -32768.
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Accepts lines that make_options left half built: option_count is only set once both arrays exist
// and are zeroed, so unfilled text slots are null and are skipped.
void free_line(wt_menu_line* line) {
    if (!line) return;
    for (int o = 0; o < line->option_count; ++o) {
        if (line->texts && line->texts[o]) wt_mem_free(line->texts[o]);
        if (line->rects) wt_rect_unregister(&line->rects[o]);
    }
    if (line->texts) wt_mem_free(line->texts);
    if (line->rects) wt_mem_free(line->rects);
    wt_mem_free(line);
}

// Gives the line n options with empty texts; false when memory runs out.
bool make_options(wt_menu_line* line, int n) {
    // The arrays are zeroed before option_count is set, so a failure partway through the text
    // allocations leaves a state that free_line can free.
    line->texts = static_cast<char**>(wt_mem_alloc(sizeof(char*) * n));
    line->rects = static_cast<wt_rect*>(wt_mem_alloc(sizeof(wt_rect) * n));
    if (!line->texts || !line->rects) return false;
    std::memset(line->texts, 0, sizeof(char*) * n);
    std::memset(line->rects, 0, sizeof(wt_rect) * n);
    line->option_count = n;
    for (int o = 0; o < n; ++o) {
        line->texts[o] = static_cast<char*>(wt_mem_alloc(MENU_MAX_TEXT));
        if (!line->texts[o]) return false;
        line->texts[o][0] = '\0';
    }
    return true;
}

// Reads line n (from 1) into a new record; null when memory runs out.
wt_menu_line* load_line(const char* file, const char* section, const char* menu_name, int n) {
    // The caller treats only a null return as failure. A line with a missing Type key or an
    // unknown kind comes back with type 0 and no options, and layout and menu_draw both skip such
    // a line.
    auto* line = static_cast<wt_menu_line*>(wt_mem_alloc(sizeof(wt_menu_line)));
    if (!line) return nullptr;
    std::memset(line, 0, sizeof *line);
    // The name exists only for memory diagnostics, so it is set only while alerts are on.
    if (alerts_on()) {
        char name[300];
        std::snprintf(name, sizeof name, "Menu: %s, line: %d", menu_name, n);
        wt_mem_set_name(line, name);
    }
    char key[32];
    std::snprintf(key, sizeof key, "Type_%02d", n);
    if (!get_int(section, key, &line->type, file)) {
        missing_key(file, section, key, MENU_ERR_FORMAT);
        line->type = 0;
        return line; // left empty
    }
    // The low four bits give the kind; the bits above carry flags such as MENU_ONLY_FULLSCREEN,
    // which menu_line_hidden tests.
    const int kind = line->type & 15;
    int options = 1;
    if (kind == MENU_KIND_MULTI) {
        std::snprintf(key, sizeof key, "NbOptions_%02d", n);
        if (!get_int(section, key, &options, file)) {
            missing_key(file, section, key, MENU_ERR_FORMAT);
            options = 1;
        } else if (options < 1 || options > MENU_MAX_OPTIONS) {
            std::snprintf(wt_error_context, sizeof wt_error_context, "%s [%s] %s=%d", file,
                          section, key, options);
            report(MENU_ERR_FORMAT);
            options = 1;
        }
    } else if (kind != MENU_KIND_TEXT && kind != MENU_KIND_SHOWN && kind != MENU_KIND_ITEM) {
        // An unknown kind is reported with the raw type, and the line is returned empty with type
        // 0.
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s [%s] Type_%02d=%d", file,
                      section, n, line->type);
        report(MENU_ERR_FORMAT);
        line->type = 0;
        return line;
    }
    // Plain text lines carry no value or notification mask. For the other kinds, a missing Notif
    // also zeroes value, so the line never produces a code.
    if (kind != MENU_KIND_TEXT) {
        std::snprintf(key, sizeof key, "Value_%02d", n);
        if (!get_int(section, key, &line->value, file)) {
            missing_key(file, section, key, MENU_ERR_FORMAT);
            line->value = 0;
        }
        std::snprintf(key, sizeof key, "Notif_%02d", n);
        if (!get_int(section, key, &line->notif, file)) {
            missing_key(file, section, key, MENU_ERR_FORMAT);
            line->notif = 0;
            line->value = 0;
        }
    }
    std::snprintf(key, sizeof key, "Font_%02d", n);
    // Missing Font or Align keys are reported as line errors and default to 1, which is the
    // measuring style and the centred alignment that layout uses.
    if (!get_int(section, key, &line->font_style, file)) {
        missing_key(file, section, key, MENU_ERR_LINE);
        line->font_style = 1;
    }
    std::snprintf(key, sizeof key, "Align_%02d", n);
    if (!get_int(section, key, &line->align, file)) {
        missing_key(file, section, key, MENU_ERR_LINE);
        line->align = 1;
    }
    // On allocation failure the partly built line is freed here, and null tells menu_load to give
    // up.
    if (!make_options(line, options)) {
        free_line(line);
        return nullptr;
    }
    for (int o = 0; o < options; ++o) {
        // A single option reads "Line_03"; option 2 of a multi line reads "Line_03_02".
        if (options == 1)
            std::snprintf(key, sizeof key, "Line_%02d", n);
        else
            std::snprintf(key, sizeof key, "Line_%02d_%02d", n, o + 1);
        // A missing text is reported but keeps its slot as an empty string, so option indexes stay
        // aligned with NbOptions.
        if (wt_io_get_string(section, key, line->texts[o], MENU_MAX_TEXT, file) <= 0) {
            std::snprintf(wt_error_context, sizeof wt_error_context, "%s [%s] %s", file, section,
                          key);
            report(MENU_ERR_LINE);
            line->texts[o][0] = '\0';
        }
    }
    return line;
}

int text_width(const wt_font* font, const char* text, int style) {
    int w = 0;
    // Style 1 measures with options 24, which include FONT_PROPORTIONAL; every other style
    // measures with no options, at fixed pitch. Only the width is asked for.
    font_text_size(font, text, style == 1 ? 24 : 0, &w, nullptr);
    return w;
}

// Two passes are needed because each option's width is its text width scaled against the widest
// text in the menu. With a box 200 wide and a widest text of 100, a 50-wide text gets 100. Row
// height is the box height minus the gaps, shared out: a height of 120, 3 lines and Space 10 give
// (120-20)/3 = 33.
void layout(wt_menu* menu, const wt_font* font) {
    const int lines = menu->line_count;
    int w_max = 0;
    for (int i = 0; i < lines; ++i) {
        const wt_menu_line* l = menu->lines[i];
        for (int o = 0; l && o < l->option_count; ++o) {
            const int w = text_width(font, l->texts[o], l->font_style);
            if (w > w_max) w_max = w;
        }
    }
    long long h = 0;
    if (lines > 0)
        h = (static_cast<long long>(menu->box.height) -
             static_cast<long long>(menu->space) * (lines - 1)) /
            lines;
    // A height below one pixel is reported and the rows collapse to zero height, so they are
    // separated only by Space.
    if (lines > 0 && h < 1) {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s", menu->name);
        report(MENU_ERR_SIZE);
        h = 0;
    }
    const wt_rect& b = menu->box;
    for (int i = 0; i < lines; ++i) {
        wt_menu_line* l = menu->lines[i];
        for (int o = 0; l && o < l->option_count; ++o) {
            wt_rect& r = l->rects[o];
            const int tw = text_width(font, l->texts[o], l->font_style);
            // All texts empty (or no font): no width to share out.
            const long long width = w_max > 0 ? static_cast<long long>(b.width) * tw / w_max : 0;
            // Row i starts at i*(h+space) below the box top; in the example above, rows start at
            // offsets 0, 43 and 86.
            r.y = clamp16(b.y + static_cast<long long>(i) * (h + menu->space));
            r.height = clamp16(h);
            // Align 1 centres the option, 2 puts it at the left edge, 3 at the right edge, and 4
            // gives it the full box width. Any other value leaves x and width at the zeros that
            // make_options wrote, and only y and height are set.
            switch (l->align) {
            case 1:
                r.width = clamp16(width);
                r.x = clamp16(b.x + (b.width - width) / 2);
                break;
            case 2:
                r.width = clamp16(width);
                r.x = b.x;
                break;
            case 3:
                r.width = clamp16(width);
                r.x = clamp16(b.x + b.width - width);
                break;
            case 4:
                r.width = b.width;
                r.x = b.x;
                break;
            default:
                break;
            }
            // Each registration here is matched by the unregistration in free_line; the box is
            // unregistered by menu_free.
            wt_rect_register(&r);
        }
    }
    wt_rect_register(&menu->box);
}

int text_options(const wt_menu_line* line) {
    // Style 1 draws with FONT_STRETCH|FONT_PROPORTIONAL (12); other styles draw with FONT_STRETCH
    // (4) only.
    return line->font_style == 1 ? 12 : 4;
}

} // namespace

// Settings are optional. alerts is kept as a pointer, so later changes to the switch take effect.
// The result is 1 only when the module is registered.
int menu_module_start(const menu_settings* settings) {
    if (settings) {
        g_alerts = settings->alerts;
        if (settings->design_width > 0) g_design_w = settings->design_width;
        if (settings->design_height > 0) g_design_h = settings->design_height;
    }
    // The registry may have been restarted since the last call.
    const char* known = g_module >= 0 ? wt_error_module_name(g_module) : nullptr;
    // The module is registered again when its stored id no longer resolves to "Menu", which avoids
    // a duplicate registration on repeated starts.
    if (!known || std::strcmp(known, "Menu") != 0) g_module = wt_error_register("Menu", kMessages);
    return g_module >= 0 ? 1 : 0;
}

uint32_t menu_clock() {
    return now();
}

void menu_set_clock(uint32_t (*clock)()) {
    g_clock = clock;
}

int menu_line_hidden(const wt_menu* menu, int i) {
    // An index out of range or a null line counts as hidden, which keeps callers from
    // dereferencing it.
    if (!menu || i < 0 || i >= menu->line_count || !menu->lines[i]) return 1;
    const int type = menu->lines[i]->type;
    const int full = wt_dsp_fullscreen();
    if ((type & MENU_ONLY_FULLSCREEN) && !full) return 1;
    if ((type & MENU_ONLY_WINDOWED) && full) return 1;
    return 0;
}

int menu_line_selectable(const wt_menu* menu, int i) {
    if (menu_line_hidden(menu, i)) return 0;
    const int kind = menu->lines[i]->type & 15;
    // Only item and multi lines can take the selection; text and shown lines are skipped by
    // navigation.
    return kind == MENU_KIND_ITEM || kind == MENU_KIND_MULTI;
}

void menu_free(wt_menu* menu) {
    // Returns the menu to an empty state with current -1. It is also used by menu_load to drop a
    // menu that failed partway through loading.
    if (!menu) return;
    if (menu->lines) {
        for (int i = 0; i < menu->line_count; ++i)
            free_line(menu->lines[i]);
        wt_mem_free(menu->lines);
    }
    wt_rect_unregister(&menu->box);
    if (menu->name) wt_string_destroy(menu->name);
    *menu = wt_menu{};
    menu->current = -1;
}

int menu_load(wt_menu* menu, const char* file, const char* section, menu_display_hook display,
              menu_notify_hook notify, const wt_font* font) {
    if (!menu || !file || !section) {
        report(MENU_ERR_POINTER);
        return 0;
    }
    *menu = wt_menu{};
    menu->current = -1;
    menu->default_line = -1;
    if (!wt_io_exists(file, 3)) {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s", file);
        report(MENU_ERR_NO_FILE);
        return 0;
    }
    if (!wt_string_create(&menu->name, section, 0) || !menu->name) {
        menu->name = nullptr;
        report(MENU_ERR_MEMORY);
        return 0;
    }
    menu->display = display;
    menu->notify = notify;
    // NbLines is required; without it, or with a count outside 0..MENU_MAX_LINES, the whole menu
    // is dropped.
    int lines = 0;
    if (!get_int(section, "NbLines", &lines, file)) {
        missing_key(file, section, "NbLines", MENU_ERR_LINE);
        menu_free(menu);
        return 0;
    }
    if (lines < 0 || lines > MENU_MAX_LINES) {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s [%s] NbLines=%d", file,
                      section, lines);
        report(MENU_ERR_FORMAT);
        menu_free(menu);
        return 0;
    }
    char text[256];
    // When Position is missing or unreadable, the box defaults to 25,25,50,50 as percentages; with
    // a 320x240 design this is x 80, y 60, 160 wide, 120 tall.
    int p[4] = {25, 25, 50, 50};
    if (wt_io_get_string(section, "Position", text, sizeof text, file) <= 0 ||
        std::sscanf(text, "%d,%d,%d,%d", &p[0], &p[1], &p[2], &p[3]) != 4) {
        missing_key(file, section, "Position", MENU_ERR_POSITION);
        p[0] = p[1] = 25;
        p[2] = p[3] = 50;
    }
    // position keeps the values as written in the file, while box holds them converted to design
    // pixels.
    menu->position = wt_rect{clamp16(p[0]), clamp16(p[1]), clamp16(p[2]), clamp16(p[3])};
    menu->box = wt_rect{clamp16(to_pixels(p[0], g_design_w)), clamp16(to_pixels(p[1], g_design_h)),
                        clamp16(to_pixels(p[2], g_design_w)), clamp16(to_pixels(p[3], g_design_h))};
    menu->timeout = 10000;
    menu->delay = 500;
    menu->transparency = 50;
    menu->escape_code = 1;
    menu->space = 10000;
    // Each optional key overwrites its default only when present, because get_int leaves the
    // target untouched otherwise.
    get_int(section, "Timeout", &menu->timeout, file);
    get_int(section, "Delay", &menu->delay, file);
    get_int(section, "Transparency", &menu->transparency, file);
    get_int(section, "Space", &menu->space, file);
    get_int(section, "Escape", &menu->escape_code, file);
    int def = 0;
    // Default counts from 1; a value outside 1..NbLines is ignored and default_line stays -1.
    if (get_int(section, "Default", &def, file) && def >= 1 && def <= lines)
        menu->default_line = def - 1;

    if (lines > 0) {
        menu->lines = static_cast<wt_menu_line**>(wt_mem_alloc(sizeof(wt_menu_line*) * lines));
        if (!menu->lines) {
            report(MENU_ERR_MEMORY);
            menu_free(menu);
            return 0;
        }
        std::memset(menu->lines, 0, sizeof(wt_menu_line*) * lines);
    }
    // line_count is set before the loop, so menu_free on a failure frees the lines already loaded
    // and passes nulls to free_line, which ignores them.
    menu->line_count = lines;
    for (int i = 0; i < lines; ++i) {
        menu->lines[i] = load_line(file, section, menu->name, i + 1);
        if (!menu->lines[i]) {
            report(MENU_ERR_MEMORY);
            menu_free(menu);
            return 0;
        }
    }
    menu->current = menu->default_line;
    // Layout runs only after every line is loaded, because the widths depend on the widest text in
    // the menu.
    layout(menu, font);
    return 1;
}

void menu_open(wt_menu* menu, int show) {
    if (!menu) return;
    // A current line that is still valid is kept. Otherwise the default line is tried, then the
    // lowest selectable line on screen, scanning upward from the end. With none found, current
    // stays -1.
    if (menu->current < 0 || menu->current >= menu->line_count) {
        menu->current = -1;
        if (menu_line_selectable(menu, menu->default_line)) {
            menu->current = menu->default_line;
        } else {
            for (int i = menu->line_count - 1; i >= 0; --i)
                if (menu_line_selectable(menu, i)) {
                    menu->current = i;
                    break;
                }
        }
    }
    menu->shown = show & 1;
    // Resetting the event time makes both Delay and Timeout count from the moment of opening.
    menu->last_event = now();
}

int menu_event(wt_menu* menu, int event) {
    if (!menu) return 0;
    const uint32_t t = now();
    // Events arriving within Delay of the last handled one are dropped. Unsigned subtraction keeps
    // this correct across tick wraparound: last_event 0xFFFFFF00 and t 0x100 give 0x200.
    if (t - menu->last_event < static_cast<uint32_t>(menu->delay < 0 ? 0 : menu->delay)) return 0;
    // A hidden menu reacts only to escape. Any other event becomes idle, and idle returns 0 while
    // the menu is not shown.
    if (!menu->shown && event != MENU_ESCAPE) event = MENU_IDLE;
    int code = 0;
    const bool has_current = menu->current >= 0 && menu->current < menu->line_count &&
                             menu->lines[menu->current];
    switch (event) {
    case MENU_IDLE:
        // Idle produces the escape code once Timeout has passed without a handled event, which
        // hides the menu when that code is 1.
        if (!menu->shown ||
            t - menu->last_event < static_cast<uint32_t>(menu->timeout < 0 ? 0 : menu->timeout))
            return 0;
        code = menu->escape_code;
        break;
    case MENU_ESCAPE:
        code = menu->escape_code;
        break;
    case MENU_SELECT:
    case MENU_LEFT:
    case MENU_RIGHT:
    case MENU_UP:
    case MENU_DOWN: {
        // notif is a mask tested against the event value, so a line answers only the events whose
        // bits it sets, and produces its value as the code.
        if (has_current && (menu->lines[menu->current]->notif & event))
            code = menu->lines[menu->current]->value;
        if ((event == MENU_UP || event == MENU_DOWN) && has_current) {
            // One lap at most: a menu whose only selectable line is the
            // current one keeps it.
            const int step = event == MENU_UP ? -1 : 1;
            const int n = menu->line_count;
            int i = menu->current;
            for (int k = 1; k < n; ++k) {
                i = ((i + step) % n + n) % n;
                if (menu_line_selectable(menu, i)) {
                    menu->current = i;
                    break;
                }
            }
        }
        break;
    }
    default:
        return 0;
    }
    menu->last_event = t;
    // Code 1 toggles visibility. Codes from 1000 upward go to the notify hook with the event and
    // the current line after any move. Any other code is only recorded, and the event still counts
    // as handled.
    if (code == 1) {
        menu->shown = !menu->shown;
    } else if (code >= 1000 && menu->notify) {
        menu->notify(code, event, menu->current);
    }
    return 1;
}

void menu_draw(wt_menu* menu, const wt_font* font, wt_bitmap* target, int colour, int options) {
    if (!menu || !menu->shown) return;
    // With option 64 the fade level is set to the menu's Transparency; selectable lines other than
    // the current one are then drawn with FONT_FADED.
    const bool fade = (options & 64) != 0;
    if (fade) wt_bit_set_fade(menu->transparency);
    for (int i = 0; i < menu->line_count; ++i) {
        wt_menu_line* l = menu->lines[i];
        if (!l || l->option_count < 1 || menu_line_hidden(menu, i)) continue;
        // The display hook runs before drawing for lines whose type shares bits with
        // MENU_KIND_SHOWN or MENU_KIND_MULTI, so it can adjust the line's state before it is
        // drawn.
        if ((l->type & (MENU_KIND_SHOWN | MENU_KIND_MULTI)) && menu->display) menu->display(menu, l);
        // An option index out of range is reset to 0 before it is used to index texts and rects.
        if (l->option < 0 || l->option >= l->option_count) l->option = 0;
        int text_opts = text_options(l);
        const int kind = l->type & 15;
        if (fade) {
            if (i != menu->current && kind != MENU_KIND_TEXT && kind != MENU_KIND_SHOWN)
                text_opts |= 256;
        } else if ((options & 0xFF) == 2 && i == menu->current && target && target->pixels &&
                   target->depth == 8) {
            // The selection's frame: the option rectangle enlarged by one pixel.
            const wt_rect& r = l->rects[l->option];
            // For an option rectangle at 10,20 that is 50 by 8, the frame spans x 9..60 and y
            // 19..28, drawn as four one-pixel fills.
            const int16_t x = static_cast<int16_t>(r.x - 1), y = static_cast<int16_t>(r.y - 1);
            const int16_t w = static_cast<int16_t>(r.width + 2),
                          h = static_cast<int16_t>(r.height + 2);
            const wt_rect edges[4] = {{x, y, w, 1},
                                      {x, static_cast<int16_t>(y + h - 1), w, 1},
                                      {x, y, 1, h},
                                      {static_cast<int16_t>(x + w - 1), y, 1, h}};
            for (const wt_rect& e : edges)
                wt_bit_fill(target, &e, colour);
        }
        // Only the chosen option's text is drawn, stretched into that option's own rectangle.
        font_draw_text(font, l->texts[l->option], target, &l->rects[l->option], text_opts);
    }
}
