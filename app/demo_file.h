// Demo files: saving a recording and loading a demo for playback. A demo
// file is little-endian: the level number, the count m of key-bit bytes and
// the count r of random values (three signed 32-bit fields), then the m key
// bytes, then the r random values (signed 32-bit each). Fields are read and
// written byte by byte, so the files are the same on every system.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int DEMO_FILE_HEADER = 12;

// Checks a demo image and, when it is sound, copies its key bytes and random
// values into the demo tables (which must exist). A sound image has counts
// within the tables (0..20000 key bytes, 0..40000 values) and exactly the
// size they announce. Returns 1 with *level, *steps and *values set, or 0
// with a reason in `why` (the tables are then untouched).
int demo_image_read(const uint8_t* data, size_t size, int* level, int* steps, int* values,
                    char* why, int why_size);

// Reads a demo file into the tables as demo_image_read does. A file that
// cannot be opened gives the reason "cant open file".
int demo_file_read(const char* path, int* level, int* steps, int* values, char* why, int why_size);

// Writes a demo file of `level` with the first `steps` key bytes and the
// first `values` random values of the tables. Returns 1, or 0 when the file
// cannot be written (a partial file is removed) or the counts are outside
// the tables.
int demo_file_write(const char* path, int level, int steps, int values);

// Ends the recording in progress (also one that stopped by itself when the
// key table filled) and writes it with the current level. Returns 1 when a
// file was written; 0 when nothing was being recorded or the file could not
// be created ("demo_saving_stop_and_save: cant create file %s").
int demo_saving_stop_and_save(const char* path);

// Ends any level, loads the demo file and starts its level in playback.
// Returns 1 when the level was started, 0 when the file cannot be opened, is
// damaged, or names a level that is not defined (each reported through the
// engine's error report) or whose level cannot be loaded; nothing is played
// then and current_level keeps its value.
int demo_load_and_start(const char* path);

// The credits shown over a demo: current credit (starts at -2), timer in
// seconds, duration of one credit; advanced once per game step.
extern int demo_credit_current;
extern double demo_credit_timer;
extern double demo_credit_duration;
void demo_credits_step();
