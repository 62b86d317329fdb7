// Music engine song loader: reads an S3M module and
// compiles it into a song record held in a music pool: settings, channel map,
// signed 8-bit instruments, the order list and per-channel event streams.
#pragma once

#include <cstddef>
#include <cstdint>

struct mus_pool;

// Event kinds of the compiled channel streams.
enum : uint8_t {
    MUS_EV_NOTE = 1,   // a = engine note 0..127, b = instrument (1-based, 0 none)
    MUS_EV_PORTA = 2,  // note as portamento target; a = note, b = instrument
    MUS_EV_INSTR = 3,  // instrument without note; b = instrument
    MUS_EV_CUT = 4,    // note cut
    MUS_EV_VOLUME = 5, // a = volume 0..128
    MUS_EV_EFFECT = 6, // a = effect letter 1..26 (A..Z), b = parameter
};

struct mus_event {
    uint8_t rows; // rows since the previous event of the stream (from row 0 for the first)
    uint8_t type;
    uint8_t a;
    uint8_t b;
};

struct mus_instrument {
    uint8_t type;
    char file_name[12];
    char name[28];
    const int8_t* data; // null when silent; followed by padding bytes
    uint32_t length;
    uint32_t loop_start;
    uint32_t loop_end;
    uint8_t looped;
    uint8_t volume; // 0..128
    uint32_t c4speed;
};

struct mus_pattern {
    const mus_event* stream[32]; // null for a channel without events
    uint16_t count[32];
    void* block; // the one block holding every stream of the pattern
};

// Effect memory table: the group each letter reads (0 none) and the groups it
// writes (bit g-1 for group g).
struct mus_memory_table {
    uint8_t read[26];
    uint16_t write[26];
};

struct mus_song {
    char* name; // 28 bytes: the start of the file
    uint16_t version;
    uint16_t flags;
    uint8_t behaviour; // 1, 2 or 3
    uint8_t load_mode;
    uint8_t master_volume; // 0..127
    uint8_t stereo;
    uint8_t global_volume; // 0..128
    uint8_t fast_slides;
    uint8_t amiga_limits;
    uint8_t deep_vibrato;
    uint8_t initial_tempo;
    uint32_t speed;       // initial speed × 6 (sub-ticks per row)
    uint32_t tick_length; // 600000000 / tempo, in 1/240 µs
    uint32_t pitch_min;   // Hz × 256
    uint32_t pitch_max;
    int channel_count; // 32
    uint8_t chan_volume[32];
    uint8_t chan_pan[32];
    uint8_t chan_off[32];
    int order_count;
    int16_t* orders; // pattern number, -2 marker, -1 end
    mus_memory_table memory;
    int instrument_count;
    mus_instrument* instruments;
    int pattern_count;
    mus_pattern* patterns;
    void* terminator;
};

// Padding bytes after each sample block, so interpolating loops may read one
// sample past the end.
constexpr int MUS_SAMPLE_PAD = 16;

mus_song* mus_load_s3m(const void* image, size_t size, int load_mode, mus_pool* pool);
mus_song* mus_load_file(const char* file_name, int load_mode, mus_pool* pool);
// Frees every block of a song (not through the slot table; see mus_free_song).
void mus_release_song(mus_song* song, mus_pool* pool);
