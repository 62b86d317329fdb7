// Platform layer: sound output.
//
// Owns the one audio device, a looping stream buffer (a ring the device
// callback plays from, at a play position the program can read and set), and
// static effect buffers that the callback mixes on top of the stream, each at
// its own volume in hundredths of a decibel. Effects and the stream are summed
// with saturation at 16 bits.
//
// Threads: the device callback runs on the audio thread. Every function here
// takes the device lock for what it changes, so they may be called from any
// thread; plat_audio_lock / plat_audio_unlock hold the same lock across several
// calls (for example reading the play position and writing behind it). The
// lock is the device's own: it must not be held while waiting for another
// lock that the audio thread could need.
//
// The output format (rate, channels, 8 or 16 bits) is the program's choice;
// the platform converts to what the hardware wants.
#pragma once

#include <cstdint>

// Opens the default output device at the given format with a stream buffer of
// stream_bytes (whole frames; zeroed, i.e. silence, position 0, stopped) and
// starts the callback. Returns 1, or 0 when there is no audio device or the
// format is refused (channels 1 or 2, bits 8 or 16, rate 100..192000).
int plat_audio_open(int rate, int channels, int bits, uint32_t stream_bytes);

// Stops the callback, frees every effect and the stream buffer, closes the
// device. Harmless when not open.
void plat_audio_close();

int plat_audio_is_open();

// Whether the device accepts an output rate. The platform converts between
// rates, so every rate in 1000..192000 Hz is accepted, unless a test narrowed
// the set with plat_audio_set_rate_filter (null restores the default).
int plat_audio_rate_accepted(int rate);
void plat_audio_set_rate_filter(int (*accept)(int rate));

void plat_audio_lock();
void plat_audio_unlock();

// The stream buffer. The position is the byte offset the callback reads
// next; it advances only while the stream plays and wraps at the end.
uint32_t plat_audio_stream_size();
uint32_t plat_audio_stream_position();
int plat_audio_stream_set_position(uint32_t offset);
// Copies bytes into the stream buffer at offset, wrapping at its end (the two
// regions of a classic buffer lock). Returns 1, or 0 when not open or the
// range is longer than the buffer.
int plat_audio_stream_write(uint32_t offset, const void* data, uint32_t bytes);
// Plays (looping) or stops the stream; stopped, the stream adds silence and
// keeps its position.
int plat_audio_stream_play(int playing);
int plat_audio_stream_playing();

// Static effect buffers. Creates one from PCM sample data (8-bit unsigned or
// 16-bit signed little-endian, 1 or 2 channels interleaved, rate in Hz); the
// data is copied. Returns the effect's id (> 0), or 0 when not open or the
// format is not one of these.
int plat_audio_effect_create(const void* data, uint32_t bytes, int channels, int rate, int bits);
int plat_audio_effect_free(int id);
// Plays from the current position, once or looping; a played-out effect stops
// and goes back to position 0.
int plat_audio_effect_play(int id, int loop);
int plat_audio_effect_stop(int id);
int plat_audio_effect_set_position(int id, uint32_t frame);
// Volume in hundredths of a decibel, -10000 (silent) .. 0 (as recorded): the
// gain is 10^(centibels / 2000).
int plat_audio_effect_set_volume(int id, int centibels);
int plat_audio_effect_playing(int id);
// Frames of the effect mixed into the output since it was last started
// (tests and latency measurement).
uint32_t plat_audio_effect_frames_mixed(int id);

// Gain factor of a volume in hundredths of a decibel, scaled by 65536.
int32_t plat_audio_gain_q16(int centibels);

// Frames delivered to the device by the callback since the device opened.
uint64_t plat_audio_frames_delivered();
