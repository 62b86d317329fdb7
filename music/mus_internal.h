// Music engine internals shared by the sequencer, the mixer and the engine
// interface: voices, song channels, playback state and the engine record.
#pragma once

#include "music/mus_load.h"

#include <cstdint>

struct mus_pool;

enum : uint16_t {
    MUS_VOICE_LOOP = 0x10,
    MUS_VOICE_FREE = 0x40,
    MUS_VOICE_ENDED = 0x80,
    MUS_VOICE_HOST = 0x200,
    MUS_VOICE_FORMAT = 0x3, // sample format bits: 0 is signed 8-bit forward
};

enum : uint8_t {
    MUS_MOD_FREQ_ADD = 1,
    MUS_MOD_PERIOD_ADD = 2,
    MUS_MOD_FREQ_RATIO = 3,
    MUS_MOD_VOLUME_ADD = 4,
    MUS_MOD_GAIN = 5,
};

constexpr int MUS_MAX_MODULATORS = 8;
constexpr int MUS_CHANNELS = 32;

struct MusModulator {
    uint8_t kind;
    int32_t value;
};

struct MusVoice {
    uint16_t flags;
    uint8_t channel;
    const int8_t* data;
    uint32_t pos;  // sample index
    uint32_t frac; // 16-bit fraction
    uint32_t end;  // loop end when looping, else the data length
    uint32_t loop_len;
    uint32_t base_freq; // Hz × 256
    uint32_t period;    // 0xDA760000 / base_freq, kept for slides
    uint32_t step;      // 16.16
    uint8_t inst_gain;
    uint8_t note_volume;
    uint8_t voice_volume;
    uint8_t pan;
    uint8_t note;
    const mus_instrument* instrument;
    MusModulator mods[MUS_MAX_MODULATORS];
    int mod_count;
    int32_t gain_l, gain_r;
    int32_t target_l, target_r;
    int32_t inc_l, inc_r;
    uint8_t has_gains; // gains set at least once (ramp state exists)
    uint8_t ramping;
    int32_t last_l, last_r;
    int32_t s0, s1, s2;
    int8_t loop_kind; // -1 before the first mix
    uint8_t fresh;    // carries until s0..s2 equal the data before the position
};

struct MusChannel {
    // Event stream of the current pattern.
    const mus_event* ev;
    int ev_left;
    int next_row; // 64: no further event
    // Row events waiting for a note delay.
    const mus_event* delayed;
    int delayed_count;
    int note_delay; // tick of the delayed events, -1 none
    int cut_tick;   // -1 none
    int instrument; // 1-based, 0 none
    int note;
    int target_note;
    uint32_t target_period; // 0: no target
    int last_volume;
    int chan_volume;
    int pan;
    int off;
    MusVoice* voice;
    uint8_t memory[16];
    int effect; // letter 1..26 of the row, 0 none
    int param;  // after memory
    int first_tick_done;
    int vib_pos, vib_wave;
    int trem_pos, trem_wave;
    int panb_pos, panb_wave, panb_rand_left, panb_value;
    int tremor_left, tremor_on, tremor_muted;
    int retrig_left;
    int glissando;
    int high_offset;
    int loop_row, loop_count;
    int trem_offset; // volume offset read by the mixer
    int panb_offset; // pan offset read by the mixer
};

struct MusSequencer {
    int order;
    int pattern;
    int row;
    int speed; // ticks per row
    int tempo;
    uint32_t tick_length;
    int ticks_left;
    int row_extra; // ticks added to the current row (S6x)
    int row_tick;
    int sub_tick;
    int repeat_row; // the row is repeated by a pattern delay
    int break_row;  // -1 none
    int jump_order; // -1 none
    int pattern_delay;
    int global_volume;
    int pending_global; // -1 none
    int song_volume;
    int master_volume;
    int loop_row; // classes 1 and 2: song-wide pattern loop
    int loop_count;
    int loop_row_set;
    int loop_jump;     // row to move to at the end of the row, -1 none
    int valid;         // the song has an order naming a pattern
    uint64_t subticks; // sub-ticks run since the start
};

struct MusEngine {
    void* (*alloc_cb)(size_t);
    void (*release_cb)(void*);
    uint32_t (*random_cb)();
    intptr_t extra[4];
    mus_pool* internal;
    int configured;

    int voice_count;
    MusVoice* voices;
    int outputs;
    int frame_ms;
    int chunk;
    int32_t* mix;
    MusChannel* channels;

    // Parameters.
    int32_t volume;
    uint16_t rate;
    uint8_t format;
    uint8_t play_flags;
    uint16_t pan_width;
    uint16_t balance;

    // Songs.
    mus_song* slots[4];
    mus_song* song;       // current song, null none
    uint8_t* read_group;  // per letter, built by mus_select_song
    uint16_t* write_mask; // per letter
    uint64_t* visited;    // per order entry, one bit per row
    int channels_played;

    MusSequencer seq;

    // Render timing (16.16).
    int64_t frames_left;
    int64_t frames_per;
    int64_t tick_rate;
    int64_t tick_acc;
};

MusEngine& mus_engine();

// Note table: F[n] = round(2048 × 2^(n/12)).
extern const uint32_t mus_note_table[128];
uint32_t mus_note_frequency(uint32_t c4speed, int note);

// Mixer.
MusVoice* mus_voice_alloc();
MusVoice* mus_voice_start(int channel, const mus_instrument* ins, int note, int note_volume,
                          int pan);
void mus_voice_end(MusVoice* v);
void mus_voice_free(MusVoice* v);
void mus_voice_add_mod(MusVoice* v, uint8_t kind, int32_t value);
// Mixes frames (at most the chunk size) into the mix buffer; returns 1 when
// any voice wrote, else 0 (the buffer is then cleared).
int mus_mix_pass(int frames, int song_voices);
// Switches the wide (AVX2) mixing loops on or off where the processor has
// them; returns the previous setting (0 when there are none).
int mus_mix_use_wide_loops(int on);
void mus_voice_set_volume(MusVoice* v, int note_volume);

// Output conversion of frames of the mix buffer into the format.
void mus_convert(const int32_t* mix, void* out, int frames, uint8_t format);

// Sequencer.
void mus_seq_reset();
void mus_seq_subtick();
void mus_seq_jump(int order, int row);
