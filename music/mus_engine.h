// Music engine interface: configuration, song slots, playback control,
// parameters, rendering to the sound device's output formats and host voices.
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

int mus_set_callbacks(mus_alloc_fn alloc, mus_release_fn release, mus_random_fn random, intptr_t a,
                      intptr_t b, intptr_t c, intptr_t d);
int mus_init(int voices, int outputs, int unused, int zero1, int zero2, int frame_ms, int chunk);
int mus_shutdown();

void mus_free_song(int slot, mus_pool* pool);
void mus_set_song(int slot, mus_song* song);
int mus_select_song(int slot);
void mus_start();
void mus_stop();

void mus_set_params(int32_t volume, uint16_t rate, uint8_t format, uint8_t play_flags,
                    uint16_t order, uint16_t row, uint16_t pan_width, uint16_t balance);
void mus_get_params(int32_t* volume, uint16_t* rate, uint8_t* format, uint8_t* play_flags,
                    uint16_t* order, uint16_t* row, uint16_t* pan_width, uint16_t* balance);

void mus_render(void* out, size_t bytes);
void mus_render_split(void* first, void* second, size_t bytes);

// Starts a host voice outside the sequencer on sample data that ends at loop
// end; frequency in Hz, volume 0..128, pan 0..128; flags: bits 0 and 1 the
// sample format (only 0, signed 8-bit forward, is heard), bit 4 (0x10) loops
// between loop start and loop end. Returns 1 and the voice number, else 0.
int mus_play_sample(const int8_t* data, uint32_t frequency, int volume, int pan, int flags,
                    uint32_t loop_start, uint32_t loop_end, int* voice_number);
