// On-screen messages: loading a messages file, checking and applying the
// formats, and drawing a message into its box.
#include "app/messages.h"

#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstdio>
#include <cstring>

namespace {

// A value of 1 or more is a percent of `full`; anything else is minus a pixel count: 50 of 320
// gives 160, -12 gives 12, 0 gives 0.
int to_pixels(int p, int full) {
    return p >= 1 ? static_cast<int>(static_cast<long long>(p) * full / 100) : -p;
}

// Saturates to the int16_t range so a large percent or pixel count cannot wrap in the rectangle.
int16_t clamp16(long long v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// "%d,%d,%d,%d" in percent or -pixels; anything else gives (10, 50, 300, 40).
wt_rect parse_rect(const char* text) {
    int v[4];
    char tail = 0;
    // The %c catches trailing text: "10,20,30,40x" converts five fields and falls back to the
    // default. Fields 1 and 3 scale with 320, fields 2 and 4 with 240: "50,10,-100,25" gives 160,
    // 24, 100, 60.
    if (text && std::sscanf(text, "%d,%d,%d,%d%c", &v[0], &v[1], &v[2], &v[3], &tail) == 4)
        return wt_rect{clamp16(to_pixels(v[0], 320)), clamp16(to_pixels(v[1], 240)),
                       clamp16(to_pixels(v[2], 320)), clamp16(to_pixels(v[3], 240))};
    return wt_rect{10, 50, 300, 40};
}

void free_record(message_record* r) {
    if (!r) return;
    // The box was registered by load_record, so it is unregistered before its memory goes.
    wt_rect_unregister(&r->box);
    if (r->format) wt_string_destroy(r->format);
    wt_mem_free(r);
}

message_record* load_record(const char* section, const char* file) {
    auto* r = static_cast<message_record*>(wt_mem_alloc(sizeof(message_record)));
    if (!r) return nullptr;
    // Zeroing leaves an empty text and a null format when the keys are missing.
    std::memset(r, 0, sizeof *r);
    wt_io_get_string(section, "Text", r->text, sizeof r->text, file);
    char format[MESSAGE_TEXT_SIZE];
    // A Format of a single blank counts as no format; a failed string creation also leaves none.
    if (wt_io_get_string(section, "Format", format, sizeof format, file) > 0 &&
        std::strcmp(format, " ") != 0) {
        if (!wt_string_create(&r->format, format, 0)) r->format = nullptr;
    }
    char rect[64] = "";
    const int have_rect = wt_io_get_string(section, "Rect", rect, sizeof rect, file) > 0;
    r->box = parse_rect(have_rect ? rect : nullptr);
    wt_rect_register(&r->box);
    int font = 1, transparency = 0;
    if (wt_io_get_int(section, "Font", &font, file) <= 0) font = 1;
    if (wt_io_get_int(section, "Transparency", &transparency, file) <= 0) transparency = 0;
    r->transparency = transparency;
    // Font 1 gives options 12, any other font 4; a positive transparency adds 256: font 2 with
    // transparency 3 gives 260.
    r->text_options = (font == 1 ? 12 : 4) | (transparency > 0 ? 256 : 0);
    return r;
}

} // namespace

message_set* messages_load(const char* file) {
    if (!file || !wt_io_exists(file, 3)) return nullptr;
    int count = 0;
    if (wt_io_get_int("Messages", "NbMessages", &count, file) <= 0) return nullptr;
    // Zero messages give a set with null records.
    if (count < 0 || count > MESSAGE_MAX_COUNT) return nullptr;
    auto* set = static_cast<message_set*>(wt_mem_alloc(sizeof(message_set)));
    if (!set) return nullptr;
    set->count = count;
    set->records = nullptr;
    if (count > 0) {
        set->records = static_cast<message_record**>(wt_mem_alloc(sizeof(message_record*) * count));
        if (!set->records) {
            wt_mem_free(set);
            return nullptr;
        }
        std::memset(set->records, 0, sizeof(message_record*) * count);
    }
    // Message n is found through the key Message_NN of the Messages section, which names its own
    // section; a missing key is alerted and leaves slot n - 1 null, as does a failed record
    // allocation.
    for (int n = 1; n <= count; ++n) {
        char key[24], section[MESSAGE_TEXT_SIZE];
        std::snprintf(key, sizeof key, "Message_%02d", n);
        if (wt_io_get_string("Messages", key, section, sizeof section, file) <= 0) {
            char text[400];
            std::snprintf(text, sizeof text, "Sorry, I can't find Message %s in %s", key, file);
            wt_alert(text);
            continue;
        }
        set->records[n - 1] = load_record(section, file);
    }
    return set;
}

void messages_free(message_set* set) {
    if (!set) return;
    // free_record accepts the null slots.
    for (int i = 0; i < set->count; ++i)
        free_record(set->records[i]);
    if (set->records) wt_mem_free(set->records);
    wt_mem_free(set);
}

char message_argument_kind(int n) {
    return n == 6 || n == 7 ? 'd' : n == 10 ? 's' : 0;
}

// At each '%', "%%" is skipped, then flags, width and precision, and the conversion letter must
// match the kind; a length modifier such as %ld or a second conversion fails: "Level %3d %%" is
// valid for 'd', "%s %d" is not.
int message_format_valid(const char* format, char kind) {
    if (!format || !kind) return 0;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        const bool ok = kind == 'd' ? (*p == 'd' || *p == 'i') : *p == 's';
        if (!ok || ++conversions > 1) return 0;
    }
    return conversions == 1 ? 1 : 0;
}

int message_apply_format(message_record* r, int n, const message_args& args) {
    const char kind = message_argument_kind(n);
    // The format is checked on every call, so only one with exactly one matching conversion
    // reaches snprintf.
    if (!r || !r->format || !message_format_valid(r->format, kind)) return 0;
    char out[MESSAGE_TEXT_SIZE];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Message 6 takes the level number, 7 the keys left, 10 the level's name, or "" when it is
    // null.
    if (kind == 'd')
        std::snprintf(out, sizeof out, r->format, n == 6 ? args.level : args.keys_left);
    else
        std::snprintf(out, sizeof out, r->format, args.level_name ? args.level_name : "");
#pragma GCC diagnostic pop
    // The formatted text, cut at 255 characters, replaces the Text read from the file; each draw
    // formats again from the kept format, so the text follows the latest arguments.
    std::memcpy(r->text, out, sizeof out);
    return 1;
}

void message_draw(message_set* set, int n, const wt_font* font, wt_bitmap* target, int menu_shown,
                  const message_args& args) {
    if (menu_shown && n != 1) return;
    if (!set || n < 1 || n > set->count || !set->records[n - 1]) return;
    message_record* r = set->records[n - 1];
    // An empty Text is never drawn, even when the message has a format.
    if (!r->text[0]) return;
    message_apply_format(r, n, args);
    if (r->transparency) wt_bit_set_fade(r->transparency);
    // A proportional text is drawn at its own proportions, centred in its box:
    // a filled-in format (a number, a level's name) is seldom as long as the
    // text the box was made for.
    const int stretched = FONT_STRETCH | FONT_PROPORTIONAL;
    const wt_rect box = (r->text_options & stretched) == stretched
                            ? font_natural_box(font, r->text, r->box)
                            : r->box;
    font_draw_text(font, r->text, target, &box, r->text_options);
}
