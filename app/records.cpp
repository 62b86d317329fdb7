// Mission records: owns the record of each mission, the last name entered
// and the name being typed; reads and writes them in the records file.
#include "app/records.h"

#include "app/levels.h"
#include "toolkit/wt_strfile.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by level number; mission_level rejects 0, so slot 0 never holds a record.
mission_record g_records[LEVELS_MAX];
// Set by record_set and records_read, emptied by records_clear; g_entry is separate and changes
// only through the name_entry functions.
char g_last_name[RECORD_NAME_SIZE] = "";
char g_entry[RECORD_NAME_SIZE] = "";

const char* const kHead = "Records";

// Levels run from 1 to LEVELS_MAX - 1, so every level that passes can index g_records.
bool mission_level(int level) { return level >= 1 && level < LEVELS_MAX; }

// Zero-padded to two digits: level 7 gives the section "Mission 07".
void section_of(int level, char* out, int size) { std::snprintf(out, static_cast<size_t>(size), "Mission %02d", level); }

// A name cut to RECORD_NAME_SIZE - 1 characters.
void copy_name(char* out, const char* name) {
    int n = 0;
    // Stops at the name's end, at a null name (giving ""), or after 12 characters: a 20-character
    // name keeps only its first 12.
    for (; name != nullptr && name[n] != '\0' && n < RECORD_NAME_SIZE - 1; ++n) out[n] = name[n];
    out[n] = '\0';
}

} // namespace

void records_clear() {
    for (mission_record& r : g_records) r = mission_record{};
    g_last_name[0] = '\0';
}

void records_read(const char* file) {
    // Clearing first means a mission absent from the file ends up with no record instead of one
    // left from an earlier read; a null file leaves everything cleared.
    records_clear();
    if (file == nullptr) return;
    char text[256];
    if (wt_io_get_string(kHead, "Last_Name", text, sizeof text, file) > 0) copy_name(g_last_name, text);
    for (int level = 1; level < LEVELS_MAX; level++) {
        char section[32];
        section_of(level, section, sizeof section);
        mission_record& r = g_records[level];
        int steps = 0, character = 0;
        // A missing Steps, or one of 0 or less, skips the mission entirely, so its Name and
        // Character are not read either.
        if (wt_io_get_int(section, "Steps", &steps, file) <= 0 || steps <= 0) continue;
        r.steps = steps;
        if (wt_io_get_string(section, "Name", text, sizeof text, file) > 0) copy_name(r.name, text);
        // Any Character other than 1 is kept as 0.
        if (wt_io_get_int(section, "Character", &character, file) > 0) r.character = character == 1 ? 1 : 0;
    }
}

int records_write(const char* file, int level) {
    if (file == nullptr) return 0;
    int ok = 1;
    const mission_record* r = record_of(level);
    // An out-of-range level or a level without a record writes only Last_Name.
    if (r != nullptr && r->steps > 0) {
        char section[32];
        section_of(level, section, sizeof section);
        ok &= wt_io_put_int(section, "Steps", r->steps, file) ? 1 : 0;
        ok &= wt_io_put_string(section, "Name", r->name, file) ? 1 : 0;
        ok &= wt_io_put_int(section, "Character", r->character, file) ? 1 : 0;
    }
    ok &= wt_io_put_string(kHead, "Last_Name", g_last_name, file) ? 1 : 0;
    return ok;
}

const mission_record* record_of(int level) { return mission_level(level) ? &g_records[level] : nullptr; }

int record_beaten(int level, int steps) {
    const mission_record* r = record_of(level);
    // With a record of 500, a win of 499 beats it and 500 does not; with no record (steps 0), any
    // positive win does.
    return r != nullptr && steps > 0 && (r->steps <= 0 || steps < r->steps) ? 1 : 0;
}

void record_set(int level, int steps, const char* name, int character) {
    if (!mission_level(level)) return;
    mission_record& r = g_records[level];
    r.steps = steps;
    copy_name(r.name, name);
    r.character = character == 1 ? 1 : 0;
    copy_name(g_last_name, name);
}

const char* records_last_name() { return g_last_name; }

void record_time_text(int steps, char* out, int size) {
    if (out == nullptr || size <= 0) return;
    if (steps < 0) steps = 0;
    // Steps are hundredths of a second: 12345 gives 12345/6000 = 2 minutes, 123 % 60 = 3 seconds,
    // 45 hundredths, so "2:03.45".
    std::snprintf(out, static_cast<size_t>(size), "%d:%02d.%02d", steps / 6000, steps / 100 % 60, steps % 100);
}

void name_entry_start(const char* initial) { copy_name(g_entry, initial); }

int name_entry_char(int c) {
    const size_t n = std::strlen(g_entry);
    // Backspace removes the last character; on an empty name nothing changes and 0 is returned.
    if (c == 8) {
        if (n == 0) return 0;
        g_entry[n - 1] = '\0';
        return 1;
    }
    // Control characters (and DEL) are not part of a name.
    if (c < 0x20 || c == 0x7F || c > 0xFF || n + 1 >= RECORD_NAME_SIZE) return 0;
    // Reached only with n at most 11, so the character and its end both fit the 13-byte buffer;
    // values 0x80..0xFF are accepted.
    g_entry[n] = static_cast<char>(c);
    g_entry[n + 1] = '\0';
    return 1;
}

const char* name_entry_text() { return g_entry; }
