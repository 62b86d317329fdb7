// Levels information: owns the levels table, the credits, the default
// briefing picture and the layout integers read from the levels file.
#include "app/levels.h"

#include "engine/gen_mem.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"

#include <climits>
#include <cstdio>
#include <cstring>

// Layout integers set by the RADAR_ and MISSION_GOAL_ commands; they stay 0 until given and are
// reset neither by a reload nor by free_levels_information, so a file that omits one keeps the
// earlier value.
int RADAR_X = 0, RADAR_Y = 0;
int MISSION_GOAL_WIDTH = 0, MISSION_GOAL_HEIGHT = 0, MISSION_GOAL_FIRST_Y = 0, MISSION_GOAL_SEPARATION_Y = 0;

namespace {

// Size of each of the three work buffers (line, command, word); a line holds at most
// LEVELS_LINE_MAX characters plus its terminator, and words and commands are cut at kWorkBuffer -
// 1 characters.
constexpr int kWorkBuffer = 20000;

// Table of LEVELS_MAX records, allocated by the first load and freed by free_levels_information.
level_record* g_levels = nullptr;
int g_loaded = 0;
// The level that NAME, MESSAGE and the other level commands write to; -1 until a LEVEL line, and
// it keeps an out-of-range number too, so that level's commands are dropped (see current_record).
int g_current = -1;
// Credit texts, upper-cased, with g_credit_lines[c] of them used in credit c; all owned here and
// freed by free_credits.
char* g_credits[CREDITS_MAX][CREDIT_LINES_MAX] = {};
int g_credit_lines[CREDITS_MAX] = {};
int g_credit_count = 0;
char* g_default_bitmap = nullptr;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Copies `length` bytes and terminates them; null when the allocation fails, and callers then
// leave the field null.
char* copy_text(const char* text, size_t length, const char* name) {
    char* out = static_cast<char*>(gen_mem_alloc(length + 1, name));
    if (out == nullptr) return nullptr;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return out;
}

// The previous text is freed first, so a repeated NAME or BITMAP in one level keeps only the last
// one.
void replace_text(char** field, const char* text) {
    if (*field != nullptr) gen_mem_free(*field);
    *field = copy_text(text, std::strlen(text), "level message");
}

// The decimal integer at the start of `text`, as atoi reads it (saturated).
int leading_int(const char* text) {
    // Blanks, one sign, then digits; v is pinned at INT_MAX + 1 while reading so it cannot
    // overflow and a negative value can reach INT_MIN: "-99999999999" gives -2147483648,
    // "99999999999" gives 2147483647, "" or "x" gives 0.
    const char* p = text;
    while (*p == ' ') p++;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > INT_MAX) v = (long long)INT_MAX + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return int(v);
}

// A word: blanks skipped, up to the next blank, upper case.
void read_word(const char* rest, char* out) {
    while (*rest == ' ') rest++;
    int n = 0;
    while (rest[n] != '\0' && rest[n] != ' ' && n < kWorkBuffer - 1) {
        out[n] = upper(rest[n]);
        n++;
    }
    out[n] = '\0';
}

// Reads the next word and reports it when it holds anything but digits, '-' or '.'; the value is
// still its leading integer, so "12AB" yields 12 after the report and "3.7" yields 3.
int read_number(const char* command, const char* rest, char* word) {
    read_word(rest, word);
    for (const char* p = word; *p != '\0'; p++) {
        const bool ok = (*p >= '0' && *p <= '9') || *p == ' ' || *p == '-' || *p == '.';
        if (!ok) gen_error("%s can only contain numbers, not this -> %s", command, word);
    }
    return leading_int(word);
}

// Text commands take the rest of the line with its inner blanks; only leading blanks are skipped.
const char* read_text(const char* rest) {
    while (*rest == ' ') rest++;
    return rest;
}

// The level record that level commands write to, or null (after the report
// for a missing LEVEL line).
level_record* current_record(const char* command) {
    // Level commands before any LEVEL line are reported here, once per command, as are those after
    // a negative LEVEL; a number above the table was already reported by LEVEL, so its commands
    // are dropped without a report.
    if (g_current < 0) {
        gen_error("there isnt any level inited to process command %s", command);
        return nullptr;
    }
    if (g_current >= LEVELS_MAX) return nullptr;
    return &g_levels[g_current];
}

// One CREDITS line is one credit; '#' separates its lines and blanks or '#' at the start of each
// are skipped, so "CREDITS #Code by#Me" gives "CODE BY" and "ME". A trailing '#' adds an empty
// line.
void command_credits(const char* rest) {
    if (g_credit_count >= CREDITS_MAX) {
        gen_error("Too many credits");
        return;
    }
    const int credit = g_credit_count++;
    g_credit_lines[credit] = 0;
    const char* p = rest;
    int index = 0;
    while (*p != '\0') {
        while (*p == ' ' || *p == '#') p++;
        const char* start = p;
        while (*p != '\0' && *p != '#') p++;
        // Lines past CREDIT_LINES_MAX are reported one by one, since index keeps counting, and
        // dropped; the credit keeps its first eight.
        if (index >= CREDIT_LINES_MAX) {
            gen_error("Too many lines in a credit -> %i", index);
        } else {
            char* line = copy_text(start, size_t(p - start), "Credits");
            if (line != nullptr) {
                for (char* c = line; *c != '\0'; c++) *c = upper(*c);
                g_credits[credit][g_credit_lines[credit]++] = line;
            }
        }
        index++;
    }
}

// `command` and `word` are shared work buffers; the command is the first word, cut at a blank or
// '=' and upper-cased, so commands ignore case while text arguments keep theirs.
void execute_line(const char* line, char* command, char* word) {
    const char* p = line;
    while (*p == ' ') p++;
    int n = 0;
    while (p[n] != '\0' && p[n] != ' ' && p[n] != '=' && n < kWorkBuffer - 1) {
        command[n] = upper(p[n]);
        n++;
    }
    command[n] = '\0';
    // Empty lines and lines starting with // are skipped as comments.
    if (n == 0 || (command[0] == '/' && command[1] == '/')) return;
    const char* rest = p + n;

    auto is = [&](const char* name) { return std::strcmp(command, name) == 0; };

    // A repeated LEVEL number is reported but still taken: its briefing lines start over, while
    // its other fields keep their old values until replaced.
    if (is("LEVEL")) {
        const int level = read_number(command, rest, word);
        g_current = level;
        if (level < 0 || level >= LEVELS_MAX) {
            gen_error("level number is out of range %i ( minimum 0 maximun %i )", level, LEVELS_MAX - 1);
            return;
        }
        level_record& r = g_levels[level];
        if (r.defined) gen_error("level number %i is already defined", level);
        r.defined = 1;
        for (int i = 0; i < r.message_count; i++) {
            gen_mem_free(r.messages[i]);
            r.messages[i] = nullptr;
        }
        r.message_count = 0;
    } else if (is("NAME") || is("AREA_DEF") || is("AREA_MAP") || is("BITMAP") || is("MUSIC")) {
        level_record* r = current_record(command);
        if (r == nullptr) return;
        // One branch serves the five text commands; the field is picked by the command's name.
        char** field = is("NAME") ? &r->name
                       : is("AREA_DEF") ? &r->area_def
                       : is("AREA_MAP") ? &r->area_map
                       : is("BITMAP") ? &r->bitmap
                                      : &r->music;
        replace_text(field, read_text(rest));
    } else if (is("MESSAGE")) {
        level_record* r = current_record(command);
        if (r == nullptr) return;
        if (r->message_count >= LEVEL_MESSAGES_MAX) {
            gen_error("Too many messages for level %i", g_current);
            return;
        }
        const char* text = read_text(rest);
        char* copy = copy_text(text, std::strlen(text), "level message");
        if (copy != nullptr) r->messages[r->message_count++] = copy;
    } else if (is("SOLID_RED") || is("SOLID_GREEN") || is("SOLID_BLUE") || is("LEVEL_TYPE")) {
        level_record* r = current_record(command);
        if (r == nullptr) return;
        const int v = read_number(command, rest, word);
        if (is("SOLID_RED")) r->solid_red = v;
        else if (is("SOLID_GREEN")) r->solid_green = v;
        else if (is("SOLID_BLUE")) r->solid_blue = v;
        else r->level_type = static_cast<unsigned char>(v & 0xFF);
    } else if (is("CREDITS")) {
        command_credits(rest);
    } else if (is("DEFAULT_BITMAP")) {
        // DEFAULT_BITMAP takes only the first word, upper-cased, unlike BITMAP, which keeps the
        // whole rest of the line and its case.
        read_word(rest, word);
        if (g_default_bitmap != nullptr) gen_mem_free(g_default_bitmap);
        g_default_bitmap = copy_text(word, std::strlen(word), "default_bitmap");
    } else if (is("RADAR_X")) {
        RADAR_X = read_number(command, rest, word);
    } else if (is("RADAR_Y")) {
        RADAR_Y = read_number(command, rest, word);
    } else if (is("MISSION_GOAL_WIDTH")) {
        MISSION_GOAL_WIDTH = read_number(command, rest, word);
    } else if (is("MISSION_GOAL_HEIGHT")) {
        MISSION_GOAL_HEIGHT = read_number(command, rest, word);
    } else if (is("MISSION_GOAL_FIRST_Y")) {
        MISSION_GOAL_FIRST_Y = read_number(command, rest, word);
    } else if (is("MISSION_GOAL_SEPARATION_Y")) {
        MISSION_GOAL_SEPARATION_Y = read_number(command, rest, word);
    } else {
        gen_error("unknown command while loading levels information : %s", command);
    }
}

// One line into `line`: 1 for a line, 0 at the end of the file, -1 when the
// line is too long (after the fatal report).
int read_line(WT_FILE* file, char* line) {
    // CR ends a line and the byte after it, the LF of a CR LF pair, is dropped unread; other
    // control bytes, a lone LF and tabs included, are skipped, so lines end only at CR or at the
    // end of the file.
    int n = 0;
    for (;;) {
        const int c = wt_io_fgetc(file);
        if (c < 0) {
            line[n] = '\0';
            // At the end of the file a last line without CR still counts; an empty one ends the
            // reading.
            return n > 0 ? 1 : 0;
        }
        if (c == 13) {
            wt_io_fgetc(file);
            line[n] = '\0';
            return 1;
        }
        if (c < 32) continue;
        // Past LEVELS_LINE_MAX characters the run is ended after the report; -1 also stops the
        // reading loop.
        if (n >= LEVELS_LINE_MAX) {
            char text[64];
            std::snprintf(text, sizeof text, "Line is too long! -> %i", n + 1);
            gen_error("%s", text);
            wt_runtime_exit(0, text);
            return -1;
        }
        line[n++] = static_cast<char>(c);
    }
}

// Frees and nulls the five texts and every briefing line of a record.
void free_level_texts(level_record& r) {
    char** fields[] = {&r.name, &r.area_def, &r.area_map, &r.bitmap, &r.music};
    for (char** f : fields) {
        if (*f != nullptr) gen_mem_free(*f);
        *f = nullptr;
    }
    for (char*& m : r.messages) {
        if (m != nullptr) gen_mem_free(m);
        m = nullptr;
    }
    r.message_count = 0;
}

void free_credits() {
    for (int c = 0; c < CREDITS_MAX; c++) {
        for (char*& line : g_credits[c]) {
            if (line != nullptr) gen_mem_free(line);
            line = nullptr;
        }
        g_credit_lines[c] = 0;
    }
    g_credit_count = 0;
}

} // namespace

void init_levels_information(const char* path) {
    // A second load is refused until free_levels_information clears g_loaded.
    if (g_loaded) {
        gen_error("init_levels_information: already inited");
        return;
    }
    if (g_levels == nullptr) {
        g_levels = static_cast<level_record*>(gen_mem_alloc(sizeof(level_record) * LEVELS_MAX, "levels information"));
        if (g_levels == nullptr) {
            gen_error("not enough memory to allocate levels information");
            return;
        }
    }
    // Every load starts from a zeroed table: no level defined, every text null.
    std::memset(g_levels, 0, sizeof(level_record) * LEVELS_MAX);
    WT_FILE* file = wt_io_fopen(path, "rb");
    // Without the file the table is released and g_loaded stays 0, so a later call may try again.
    if (file == nullptr) {
        gen_error("init_levels_information: cant open file %s", path);
        gen_mem_free(g_levels);
        g_levels = nullptr;
        return;
    }
    char* buffers[3] = {};
    for (char*& b : buffers) b = static_cast<char*>(gen_mem_alloc(kWorkBuffer, "init_levels_information_aux_buffer in lnd_load_def"));
    // Without the work buffers nothing is read, yet the table is marked loaded with no level
    // defined.
    if (buffers[0] == nullptr || buffers[1] == nullptr || buffers[2] == nullptr) {
        gen_error("not enough memory for init_levels_aux_buffer in init_levels_information");
    } else {
        // Credits and the default picture of an earlier file are dropped, and level commands need
        // a fresh LEVEL line.
        free_credits();
        if (g_default_bitmap != nullptr) gen_mem_free(g_default_bitmap);
        g_default_bitmap = nullptr;
        g_current = -1;
        for (;;) {
            const int got = read_line(file, buffers[0]);
            if (got <= 0) break;
            execute_line(buffers[0], buffers[1], buffers[2]);
        }
    }
    wt_io_fclose(file);
    for (char* b : buffers)
        if (b != nullptr) gen_mem_free(b);
    g_loaded = 1;
}

void free_levels_information() {
    if (g_levels != nullptr) {
        for (int i = 0; i < LEVELS_MAX; i++) free_level_texts(g_levels[i]);
        gen_mem_free(g_levels);
        g_levels = nullptr;
    }
    free_credits();
    if (g_default_bitmap != nullptr) gen_mem_free(g_default_bitmap);
    g_default_bitmap = nullptr;
    g_loaded = 0;
}

int levels_information_loaded() { return g_loaded; }

// Records of undefined levels are zeroed, so all their texts are null.
const level_record* level_info(int level) {
    if (g_levels == nullptr || level < 0 || level >= LEVELS_MAX) return nullptr;
    return &g_levels[level];
}

int level_defined(int level) {
    const level_record* r = level_info(level);
    return r != nullptr && r->defined ? 1 : 0;
}

int credits_count() { return g_credit_count; }

int credit_line_count(int credit) {
    return credit >= 0 && credit < g_credit_count ? g_credit_lines[credit] : 0;
}

const char* credit_line(int credit, int line) {
    // credit_line_count checks the credit and gives 0 outside it, so any bad pair yields null.
    if (line < 0 || line >= credit_line_count(credit)) return nullptr;
    return g_credits[credit][line];
}

const char* levels_default_bitmap() { return g_default_bitmap; }
