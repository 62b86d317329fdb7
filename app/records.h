// Mission records: the best win time of each mission, in game steps, with
// the name and the character of the player who set it; the last name
// entered; and the name being typed for a new record. They are kept in the
// records file, a string file in the user's folder beside the settings
// file, rewritten key by key as safely as the settings are.
//
// Records file:
//     [Records]            Last_Name=<the last name entered>
//     [Mission NN]         Steps=<win time in game steps>  Name=...  Character=0|1
#pragma once

constexpr int RECORD_NAME_SIZE = 13; // a name of at most 12 characters and its end

struct mission_record {
    int steps; // 0: no record
    char name[RECORD_NAME_SIZE];
    int character; // 0 or 1, as the preference Gender
};

// Forgets every record and the last name.
void records_clear();
// Reads the records of missions 1..29 and the last name; a missing file or
// key leaves the mission without a record. Steps not above 0 count as none.
void records_read(const char* file);
// Writes the record of `level` (nothing when it has none) and the last name.
// 1 when every key was written.
int records_write(const char* file, int level);

// The record of `level` (1..29), null outside.
const mission_record* record_of(int level);
// 1 when a win of `steps` (above 0) on `level` beats its record or the
// level has none.
int record_beaten(int level, int steps);
// Sets the record of `level` and makes `name` (cut to the size) the last name.
void record_set(int level, int steps, const char* name, int character);
// The last name entered, "" when none.
const char* records_last_name();

// Win time as minutes, seconds and hundredths: "m:ss.hh" (a step is 10 ms).
void record_time_text(int steps, char* out, int size);

// The name typed for a new record: starts from `initial`, cut to the size.
void name_entry_start(const char* initial);
// One character delivered by the window (Windows-1252): a printable one is
// added while the name has room; 8 (Backspace) takes the last one off; any
// other is ignored. 1 when the name changed.
int name_entry_char(int c);
const char* name_entry_text();
