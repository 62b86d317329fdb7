// Music engine interface: configuration, song slots, playback control,
// parameters, rendering to the sound device's output formats and host voices.
//
// Threads. Every function below takes the engine lock, so any of them may be
// called from any thread: typically mus_render runs on the sound refill
// thread while the main thread starts, stops, changes parameters and frees
// songs. A render in progress finishes before a stop or free proceeds, and a
// render that starts after a stop sees the engine stopped. The lock is
// recursive and is never held while calling out, except for the random
// callback, which must not call back into the engine. mus_load_file and
// mus_load_s3m only touch the pool they are given; a song must be loaded
// into a pool that no other thread uses at the same time.
#pragma once

#include "music/mus_load.h"
#include "music/mus_pool.h"

#include <cstddef>
#include <cstdint>

using mus_alloc_fn = void* (*)(size_t);
using mus_release_fn = void (*)(void*);
using mus_random_fn = uint32_t (*)();

// Output format bits.
enum : uint8_t {
    MUS_FMT_16BIT = 1,
    MUS_FMT_STEREO = 2,
    MUS_FMT_INTERP_LINEAR = 4,
    MUS_FMT_INTERP_QUADRATIC = 8,
    MUS_FMT_SIGNED = 16,
    MUS_FMT_BYTESWAP = 32,
    MUS_FMT_SWAP_STEREO = 64,
};

// Play flags.
enum : uint8_t {
    MUS_PLAY = 1,
    MUS_REPEAT = 2,
    MUS_LOOPED = 4,
};

constexpr int MUS_SONG_SLOTS = 4;

// Registers the host's memory and random callbacks (the random callback
// drives the random waveforms of the sequencer; null gives 0) and four host
// values kept for the host. Creates the engine's internal pool on the first
// call. Returns 0 on success, 1 when the internal pool cannot be made.
int mus_set_callbacks(mus_alloc_fn alloc, mus_release_fn release, mus_random_fn random, intptr_t a,
                      intptr_t b, intptr_t c, intptr_t d);

// Configures the engine (after mus_set_callbacks); stops any song first.
//   voices   number of mixer voices, 1..256 (the game uses 16);
//   outputs  number of output streams (kept; the game uses 1);
//   unused, zero1, zero2  ignored (the game passes 1, 0, 0);
//   frame_ms length of one timing frame in milliseconds, 1..1000: the
//            sequencer's sub-ticks are run between frames (the game: 8);
//   chunk    most frames mixed in one pass, 1..65536 (the game: 360).
// Resets the parameters to volume 0x20000, 44100 Hz, 16-bit signed stereo,
// not playing, pan width 256, balance 128. Returns 1, or 0 for a value out of
// range, a missing internal pool or no memory.
int mus_init(int voices, int outputs, int unused, int zero1, int zero2, int frame_ms, int chunk);

// Stops, frees the voices and tables and destroys the internal pool.
// Returns 1, or 0 when the internal pool still had blocks in use.
int mus_shutdown();

// Song slots 0..MUS_SONG_SLOTS-1. mus_set_song stores a loaded song in a slot
// (no copy; out-of-range slots are ignored). mus_free_song stops the song if
// it is the one playing, releases its blocks into `pool` (the pool it was
// loaded into) and empties the slot.
void mus_free_song(int slot, mus_pool* pool);
void mus_set_song(int slot, mus_song* song);

// Stops, then makes the song of `slot` the current one, positioned at its
// start. Returns 0 on success, 1 when the slot is out of range or empty, 2
// when the engine is not configured or has no memory for the song's tables.
int mus_select_song(int slot);

// Restarts the current song from its beginning (nothing without one). Sound
// is produced once the play flag is set with mus_set_params.
void mus_start();

// Silences every voice, forgets the current song and clears the play flag.
void mus_stop();

// Changes the playback parameters; a value of -1 (0xFFFF for the 16-bit
// ones, 0xFF for the byte ones) keeps the current one.
//   volume     master volume 0..0x20000 (clamped; 0x20000 is full);
//   rate       output rate in Hz (0 also keeps it);
//   format     MUS_FMT_ bits: 16-bit, stereo, interpolation (0 none,
//              4 linear, 8 quadratic), signed, byte-swapped, sides swapped;
//   play_flags MUS_PLAY plays, MUS_REPEAT loops at the song's end (without
//              it the song stops there); MUS_LOOPED is set by the engine when
//              the song has ended or looped;
//   order, row jump to that order (row 0 when only the order is given);
//   pan_width  stereo separation, 256 full; balance 0..256, 128 centred.
void mus_set_params(int32_t volume, uint16_t rate, uint8_t format, uint8_t play_flags,
                    uint16_t order, uint16_t row, uint16_t pan_width, uint16_t balance);
// Reads the parameters; any pointer may be null. Order and row are the
// sequencer's position (0 without a song).
void mus_get_params(int32_t* volume, uint16_t* rate, uint8_t* format, uint8_t* play_flags,
                    uint16_t* order, uint16_t* row, uint16_t* pan_width, uint16_t* balance);

// Renders `bytes` of output in the current format into one interleaved
// buffer, or into two buffers of `bytes` each (left and right, or the same
// mono signal twice). Silence while nothing plays; bytes past the last whole
// frame are silence.
void mus_render(void* out, size_t bytes);
void mus_render_split(void* first, void* second, size_t bytes);

// Starts a host voice outside the sequencer on sample data that ends at loop
// end; frequency in Hz, volume 0..128, pan 0..128; flags: bits 0 and 1 the
// sample format (only 0, signed 8-bit forward, is heard), bit 4 (0x10) loops
// between loop start and loop end. Returns 1 and the voice number, else 0.
int mus_play_sample(const int8_t* data, uint32_t frequency, int volume, int pan, int flags,
                    uint32_t loop_start, uint32_t loop_end, int* voice_number);
