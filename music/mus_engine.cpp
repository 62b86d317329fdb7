// Music engine interface: owns the engine record (callbacks, internal pool,
// voices, channels, mix buffer, parameters, song slots and render timing),
// runs the sequencer and the mixer from the render calls and converts the
// 32-bit mix into the 32 output formats, for one buffer or two.
//
// One engine lock serialises every public call: a render on the sound
// thread never sees a song, voice or table half changed or freed by a call
// on the main thread. The lock is recursive because some calls are built
// from others (selecting a song stops the current one).
#include "music/mus_engine.h"

#include "music/mus_internal.h"

#include <algorithm>
#include <array>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <utility>
#include <cstring>

namespace {

// The single engine record. The public calls below take g_lock before using it; mus_engine and
// mus_convert take no lock.
MusEngine g_engine;
std::recursive_mutex g_lock;

// Output conversion of one chunk. The format index holds bits 0 (16-bit),
// 1 (stereo), 4 (signed), 5 (byte-swapped) and 6 (stereo swapped).
template <int Fmt> struct Conv {
    // The format bits as compile-time flags, so each of the 32 instantiations keeps only its own
    // branches.
    static constexpr bool k16 = Fmt & MUS_FMT_16BIT;
    static constexpr bool kStereo = Fmt & MUS_FMT_STEREO;
    static constexpr bool kSigned = Fmt & MUS_FMT_SIGNED;
    static constexpr bool kSwapBytes = Fmt & MUS_FMT_BYTESWAP;
    static constexpr bool kSwapSides = Fmt & MUS_FMT_SWAP_STEREO;

    // Mixes both sides into one 16-bit sample: the sum shifted by 9 is the average shifted by 8,
    // so l = r = 0x400000 gives 0x4000. The 64-bit sum cannot overflow.
    static int32_t mono16(int32_t l, int32_t r) {
        int64_t m = (static_cast<int64_t>(l) + r) >> 9;
        return static_cast<int32_t>(std::clamp<int64_t>(m, -32768, 32767));
    }
    // Clips a side to ±0x800000, then drops 8 bits: 0x123456 gives 0x1234.
    static int32_t side16(int32_t s) { return std::clamp(s, -0x800000, 0x7FFFFF) >> 8; }
    // Keeps the top byte of the 24-bit range: 0x123456 gives 0x12. Values of 0x800000 and above
    // give 127, and values below -0x800000 give -128.
    static int32_t side8(int32_t s) { return s >= 0x800000 ? 127 : std::max(s >> 16, -128); }

    // Unsigned formats add 0x8000, so -32768 becomes 0 and 0 becomes 0x8000. The low byte goes
    // first, or the high byte first when kSwapBytes is set.
    static uint8_t* put16(uint8_t* o, int32_t v) {
        uint16_t u = static_cast<uint16_t>(kSigned ? v : v + 0x8000);
        if (kSwapBytes) {
            o[0] = static_cast<uint8_t>(u >> 8);
            o[1] = static_cast<uint8_t>(u);
        } else {
            o[0] = static_cast<uint8_t>(u);
            o[1] = static_cast<uint8_t>(u >> 8);
        }
        return o + 2;
    }
    // Unsigned 8-bit adds 128, which puts silence at 128.
    static uint8_t* put8(uint8_t* o, int32_t v) {
        *o = static_cast<uint8_t>(kSigned ? v : v + 128);
        return o + 1;
    }
    static uint8_t* put(uint8_t* o, int32_t v) { return k16 ? put16(o, v) : put8(o, v); }

    static int32_t value_mono(int32_t l, int32_t r) {
        int32_t m = mono16(l, r);
        // 8-bit mono takes the top byte of the 16-bit mono value.
        return k16 ? m : (m >> 8);
    }
    static int32_t value_side(int32_t s) { return k16 ? side16(s) : side8(s); }

    // Stores sample i of an output run.
    static void put_at(uint8_t* o, int i, int32_t v) {
        // Unlike put16, copies the 16-bit value in host byte order, reversed when kSwapBytes is
        // set.
        if constexpr (k16) {
            uint16_t u = static_cast<uint16_t>(kSigned ? v : v + 0x8000);
            if constexpr (kSwapBytes) u = static_cast<uint16_t>((u >> 8) | (u << 8));
            std::memcpy(o + 2 * i, &u, 2);
        } else {
            o[i] = static_cast<uint8_t>(kSigned ? v : v + 128);
        }
    }

    // Converts frames of interleaved int32 pairs (left, right) into one interleaved output buffer.
    static void one(const int32_t* mix, uint8_t* o, int frames) {
        // Unswapped stereo maps sample for sample, so the pairs are walked as one run of 2 *
        // frames values.
        if constexpr (kStereo && !kSwapSides) {
            int i = 0;
#ifdef __SSE2__
            // Only signed, unswapped 16-bit output takes the vector path, eight samples (four
            // frames) a step; the scalar loop below finishes what is left.
            if constexpr (k16 && kSigned && !kSwapBytes) {
                // Clipping to ±0x800000 then >> 8 is a saturating pack of side >> 8.
                for (; i + 8 <= 2 * frames; i += 8) {
                    __m128i a = _mm_srai_epi32(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i)), 8);
                    __m128i b = _mm_srai_epi32(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4)), 8);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * i), _mm_packs_epi32(a, b));
                }
            }
#endif
            for (; i < 2 * frames; i++)
                put_at(o, i, value_side(mix[i]));
        } else if constexpr (kStereo) {
            // Swapped stereo writes the right side first in each output frame.
            for (int i = 0; i < frames; i++) {
                put_at(o, 2 * i, value_side(mix[2 * i + 1]));
                put_at(o, 2 * i + 1, value_side(mix[2 * i]));
            }
        } else {
            // Mono writes one sample per frame, made from both sides.
            for (int i = 0; i < frames; i++)
                put_at(o, i, value_mono(mix[2 * i], mix[2 * i + 1]));
        }
    }
    // Split output: buffer a takes the left side and b the right (exchanged when kSwapSides is
    // set). In mono both buffers take the same value, and each pointer moves by one sample a
    // frame.
    static void two(const int32_t* mix, uint8_t* a, uint8_t* b, int frames) {
        for (int i = 0; i < frames; i++, mix += 2) {
            if constexpr (kStereo) {
                int32_t l = value_side(mix[0]), r = value_side(mix[1]);
                if (kSwapSides) std::swap(l, r);
                a = put(a, l);
                b = put(b, r);
            } else {
                int32_t m = value_mono(mix[0], mix[1]);
                a = put(a, m);
                b = put(b, m);
            }
        }
    }
};

using OneFn = void (*)(const int32_t*, uint8_t*, int);
using TwoFn = void (*)(const int32_t*, uint8_t*, uint8_t*, int);

// Maps a table index 0..31 to format bits: index bits 0 and 1 stay, and bits 2..4 move up to 4..6.
// For example, 7 gives 0x13 (16-bit, stereo, signed).
constexpr int fmt_of(int index) {
    return (index & 1) | (index & 2) | ((index & 4) << 2) | ((index & 8) << 2) |
           ((index & 16) << 2);
}

template <int... Is> constexpr auto one_table(std::integer_sequence<int, Is...>) {
    return std::array<OneFn, sizeof...(Is)>{&Conv<fmt_of(Is)>::one...};
}
template <int... Is> constexpr auto two_table(std::integer_sequence<int, Is...>) {
    return std::array<TwoFn, sizeof...(Is)>{&Conv<fmt_of(Is)>::two...};
}

// 32 converters, one for each combination of the five format bits, built once and picked by
// format_index.
const auto kOne = one_table(std::make_integer_sequence<int, 32>{});
const auto kTwo = two_table(std::make_integer_sequence<int, 32>{});

int format_index(uint8_t f) {
    // The inverse of fmt_of: format 0x13 gives index 7. Format bits 2, 3 and 7 are dropped, so the
    // index is always 0..31.
    return (f & 1) | (f & 2) | ((f >> 2) & 4) | ((f >> 2) & 8) | ((f >> 2) & 16);
}

int sample_bytes(uint8_t f) {
    return (f & MUS_FMT_16BIT) ? 2 : 1;
}
int frame_bytes(uint8_t f) {
    // Bytes of one output frame: 1, 2 or 4.
    return sample_bytes(f) * ((f & MUS_FMT_STEREO) ? 2 : 1);
}

// Where converted chunks go: one interleaved buffer, or two.
struct Sink {
    // Next write position in the first buffer, or in the only one.
    uint8_t* a;
    // Next write position in the second buffer, used only when split is set.
    uint8_t* b;
    bool split;
};

// Mixes in pieces of at most E.chunk frames, because E.mix holds 2 * chunk values (see mus_init).
// Each piece is converted at once and the sink pointers move past it, so the next piece continues
// where it stopped.
void mix_frames(Sink& s, int frames, int song_voices) {
    MusEngine& E = g_engine;
    const int fi = format_index(E.format);
    while (frames > 0) {
        const int n = std::min(frames, E.chunk);
        mus_mix_pass(n, song_voices);
        if (s.split) {
            kTwo[fi](E.mix, s.a, s.b, n);
            s.a += n * sample_bytes(E.format);
            s.b += n * sample_bytes(E.format);
        } else {
            kOne[fi](E.mix, s.a, n);
            s.a += n * frame_bytes(E.format);
        }
        frames -= n;
    }
}

// Writes the silent value of a format: 0 for signed, 128 for unsigned 8-bit, and 0x8000 for
// unsigned 16-bit. In the last case 4 bytes give 00 80 00 80, or 80 00 80 00 when byte-swapped.
void fill_silence(uint8_t* p, size_t bytes, uint8_t format) {
    if (format & MUS_FMT_SIGNED) {
        std::memset(p, 0, bytes);
    } else if (format & MUS_FMT_16BIT) {
        for (size_t i = 0; i < bytes; i++)
            p[i] = ((i & 1) == ((format & MUS_FMT_BYTESWAP) ? 0u : 1u)) ? 0x80 : 0;
    } else {
        std::memset(p, 128, bytes);
    }
}

// frames_left counts, in 16.16, the frames until the next timing frame. The song is mixed up to
// that boundary, the sequencer steps there, and this repeats until the request is filled.
void render(Sink s, int frames) {
    MusEngine& E = g_engine;
    if (!E.configured || !E.voices) return;
    while (frames > 0) {
        // Without a playing song, the rest is mixed with song_voices 0 and the sequencer does not
        // step.
        if (!(E.play_flags & MUS_PLAY) || !E.song) {
            mix_frames(s, frames, 0);
            return;
        }
        // Once less than one whole frame is left, a timing frame of frames_per is added and
        // tick_rate is taken from tick_acc. Each time tick_acc goes below zero, one subtick runs
        // and 0x10000 is added back, so a timing frame averages tick_rate / 0x10000 subticks.
        while (E.frames_left < 0x10000) {
            E.frames_left += E.frames_per;
            E.tick_acc -= E.tick_rate;
            while (E.tick_acc < 0) {
                mus_seq_subtick();
                E.tick_acc += 0x10000;
            }
        }
        const int64_t whole = E.frames_left >> 16;
        // A request that reaches the boundary mixes the whole frames and keeps the fraction. At
        // 44100 Hz and 8 ms, 352 frames are mixed and 0.8 frame is carried, so the next timing
        // frame has 353.
        if (whole <= frames) {
            mix_frames(s, static_cast<int>(whole), 1);
            frames -= static_cast<int>(whole);
            E.frames_left &= 0xFFFF;
        } else {
            mix_frames(s, frames, 1);
            // A shorter request only takes its frames off the count; the boundary stays where it
            // was.
            E.frames_left -= static_cast<int64_t>(frames) << 16;
            frames = 0;
        }
    }
}

void update_frames_per() {
    MusEngine& E = g_engine;
    const int64_t old = E.frames_per;
    // Rounded to the nearest: 352.8 frames per 8 ms at 44100 Hz must not run
    // short, or a timing frame would start one frame early every 125.
    E.frames_per = ((static_cast<int64_t>(E.rate) * E.frame_ms << 16) + 500) / 1000;
    // At least one, so the refill loop in render always ends.
    if (E.frames_per < 1) E.frames_per = 1;
    // Rescales the part of the current timing frame still to go, keeping its share: half a timing
    // frame left stays half. mus_init zeroes frames_per first, so nothing is scaled there.
    if (old > 0) E.frames_left = E.frames_left * E.frames_per / old;
}

// Frees the per-song tables that mus_select_song allocates; the pointers are cleared even without
// a pool.
void free_tables() {
    MusEngine& E = g_engine;
    if (E.internal) {
        mus_pool_free(E.internal, E.read_group);
        mus_pool_free(E.internal, E.write_mask);
        mus_pool_free(E.internal, E.visited);
    }
    E.read_group = nullptr;
    E.write_mask = nullptr;
    E.visited = nullptr;
}

// Every voice of the array, whatever its owner, goes through mus_voice_free.
void free_all_voices() {
    MusEngine& E = g_engine;
    for (int i = 0; i < E.voice_count; i++)
        mus_voice_free(&E.voices[i]);
}

void free_arrays() {
    MusEngine& E = g_engine;
    if (E.internal) {
        mus_pool_free(E.internal, E.voices);
        mus_pool_free(E.internal, E.channels);
        mus_pool_free(E.internal, E.mix);
    }
    E.voices = nullptr;
    E.channels = nullptr;
    E.mix = nullptr;
    E.voice_count = 0;
    // Clearing configured makes render and mus_play_sample return early until mus_init succeeds
    // again.
    E.configured = 0;
}

} // namespace

// Returns the engine record itself; no lock is taken.
MusEngine& mus_engine() {
    return g_engine;
}

// Converts one run of interleaved mix frames into format, without taking the lock.
void mus_convert(const int32_t* mix, void* out, int frames, uint8_t format) {
    kOne[format_index(format)](mix, static_cast<uint8_t*>(out), frames);
}

// Stores the callbacks and the four extra values. The internal pool is created on the first call
// only and kept by later calls. Returns 0 when a pool exists, 1 when it could not be created.
int mus_set_callbacks(mus_alloc_fn alloc, mus_release_fn release, mus_random_fn random, intptr_t a,
                      intptr_t b, intptr_t c, intptr_t d) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    E.alloc_cb = alloc;
    E.release_cb = release;
    E.random_cb = random;
    E.extra[0] = a;
    E.extra[1] = b;
    E.extra[2] = c;
    E.extra[3] = d;
    if (!E.internal) E.internal = mus_pool_create();
    return E.internal ? 0 : 1;
}

// Needs the pool from mus_set_callbacks. Checks voices 1..256, chunk 1..65536 and frame_ms
// 1..1000, and returns 0 on any failure, leaving the engine unconfigured. unused, zero1 and zero2
// are ignored.
int mus_init(int voices, int outputs, int unused, int zero1, int zero2, int frame_ms, int chunk) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    (void)unused;
    (void)zero1;
    (void)zero2;
    MusEngine& E = g_engine;
    if (!E.internal || voices < 1 || voices > 256 || chunk < 1 || chunk > 65536 || frame_ms < 1 ||
        frame_ms > 1000)
        return 0;
    // Stopping and freeing first lets mus_init run again on a configured engine.
    mus_stop();
    free_arrays();
    E.voices = static_cast<MusVoice*>(mus_pool_alloc(E.internal, sizeof(MusVoice) * voices, 16, 0));
    E.channels = static_cast<MusChannel*>(
        mus_pool_alloc(E.internal, sizeof(MusChannel) * MUS_CHANNELS, 16, 0));
    E.mix = static_cast<int32_t*>(mus_pool_alloc(E.internal, sizeof(int32_t) * 2 * chunk, 16, 0));
    if (!E.voices || !E.channels || !E.mix) {
        free_arrays();
        return 0;
    }
    std::memset(E.voices, 0, sizeof(MusVoice) * voices);
    std::memset(E.channels, 0, sizeof(MusChannel) * MUS_CHANNELS);
    E.voice_count = voices;
    // Every voice starts free, with loop_kind -1.
    for (int i = 0; i < voices; i++) {
        E.voices[i].flags = MUS_VOICE_FREE;
        E.voices[i].loop_kind = -1;
    }
    E.outputs = outputs;
    E.frame_ms = frame_ms;
    E.chunk = chunk;
    // Volume starts at 0x20000, the maximum mus_set_params allows, and balance at 128, the middle
    // of its 0..256 range.
    E.volume = 0x20000;
    E.rate = 44100;
    E.format = MUS_FMT_16BIT | MUS_FMT_STEREO | MUS_FMT_SIGNED;
    E.play_flags = 0;
    E.pan_width = 256;
    E.balance = 128;
    E.frames_per = 0;
    E.frames_left = 0;
    // frames_per was just set to 0, so update_frames_per does not rescale frames_left.
    update_frames_per();
    E.configured = 1;
    return 1;
}

// Returns 1 when no pool exists, otherwise the pool's own result. The pointer is kept when
// destroying fails, so a later call can try again.
int mus_shutdown() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    mus_stop();
    free_arrays();
    E.alloc_cb = nullptr;
    E.release_cb = nullptr;
    E.random_cb = nullptr;
    std::memset(E.extra, 0, sizeof E.extra);
    if (!E.internal) return 1;
    int r = mus_pool_destroy(E.internal);
    if (r) E.internal = nullptr;
    return r;
}

// Only stores the pointer; an out-of-range slot is ignored.
void mus_set_song(int slot, mus_song* song) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (slot < 0 || slot >= MUS_SONG_SLOTS) return;
    g_engine.slots[slot] = song;
}

void mus_free_song(int slot, mus_pool* pool) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    if (slot < 0 || slot >= MUS_SONG_SLOTS || !E.slots[slot]) return;
    // A song in play is stopped first, so render never reaches a released song.
    if (E.song == E.slots[slot]) mus_stop();
    mus_release_song(E.slots[slot], pool);
    E.slots[slot] = nullptr;
}

// Returns 0 on success, 1 for an empty or out-of-range slot, and 2 when the engine is not
// configured or a table cannot be allocated. The current song is stopped in every case, and
// MUS_PLAY stays cleared, so the song is heard only after mus_set_params sets that flag.
int mus_select_song(int slot) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    mus_stop();
    if (slot < 0 || slot >= MUS_SONG_SLOTS || !E.slots[slot]) return 1;
    if (!E.configured) return 2;
    mus_song* s = E.slots[slot];
    E.read_group = static_cast<uint8_t*>(mus_pool_alloc(E.internal, 26, 1, 0));
    E.write_mask = static_cast<uint16_t*>(mus_pool_alloc(E.internal, 26 * sizeof(uint16_t), 2, 0));
    // One visited entry per order, with at least one entry for a song that has no orders.
    E.visited = static_cast<uint64_t*>(mus_pool_alloc(
        E.internal, sizeof(uint64_t) * static_cast<size_t>(std::max(1, s->order_count)), 8, 0));
    if (!E.read_group || !E.write_mask || !E.visited) {
        free_tables();
        return 2;
    }
    std::memcpy(E.read_group, s->memory.read, 26);
    std::memcpy(E.write_mask, s->memory.write, 26 * sizeof(uint16_t));
    E.channels_played = 0;
    // channels_played is one past the highest channel holding a stream in any pattern: streams
    // only in channels 0 and 5 give 6.
    for (int p = 0; p < s->pattern_count; p++)
        for (int c = 0; c < MUS_CHANNELS; c++)
            if (s->patterns[p].stream[c]) E.channels_played = std::max(E.channels_played, c + 1);
    E.song = s;
    mus_seq_reset();
    return 0;
}

// Restarts the selected song from its beginning with all voices freed. Without a song it does
// nothing, and the play flags are left as they are.
void mus_start() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    if (!E.song) return;
    free_all_voices();
    mus_seq_reset();
}

// Only the selection and its tables go; the song slots keep their songs.
void mus_stop() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    free_all_voices();
    free_tables();
    E.song = nullptr;
    E.play_flags &= static_cast<uint8_t>(~MUS_PLAY);
}

// Each argument at its sentinel leaves its field unchanged: volume -1, rate 0 or 0xFFFF, format
// and play_flags 0xFF, and 0xFFFF for the others.
void mus_set_params(int32_t volume, uint16_t rate, uint8_t format, uint8_t play_flags,
                    uint16_t order, uint16_t row, uint16_t pan_width, uint16_t balance) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    if (volume != -1) E.volume = std::clamp<int32_t>(volume, 0, 0x20000);
    if (rate != 0xFFFF && rate != 0 && rate != E.rate) {
        E.rate = rate;
        update_frames_per();
    }
    if (format != 0xFF) E.format = format;
    if (play_flags != 0xFF) E.play_flags = play_flags;
    // Jumps only while a song is selected. A row alone jumps within the current order; an order
    // alone goes to its row 0.
    if (E.song && (order != 0xFFFF || row != 0xFFFF))
        mus_seq_jump(order != 0xFFFF ? order : E.seq.order, row != 0xFFFF ? row : 0);
    if (pan_width != 0xFFFF) E.pan_width = pan_width;
    if (balance != 0xFFFF) E.balance = std::min<uint16_t>(balance, 256);
}

// Null pointers are skipped; order and row read 0 without a song.
void mus_get_params(int32_t* volume, uint16_t* rate, uint8_t* format, uint8_t* play_flags,
                    uint16_t* order, uint16_t* row, uint16_t* pan_width, uint16_t* balance) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    const MusEngine& E = g_engine;
    if (volume) *volume = E.volume;
    if (rate) *rate = E.rate;
    if (format) *format = E.format;
    if (play_flags) *play_flags = E.play_flags;
    if (order) *order = static_cast<uint16_t>(E.song ? E.seq.order : 0);
    if (row) *row = static_cast<uint16_t>(E.song ? E.seq.row : 0);
    if (pan_width) *pan_width = E.pan_width;
    if (balance) *balance = E.balance;
}

// Fills whole frames and writes silence into a trailing partial frame: with 4-byte frames, 4098
// bytes give 1024 frames and 2 silent bytes. An unconfigured engine gives all silence.
void mus_render(void* out, size_t bytes) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    if (!out) return;
    auto* o = static_cast<uint8_t*>(out);
    const size_t fb = static_cast<size_t>(frame_bytes(E.format));
    size_t frames = E.configured ? bytes / fb : 0;
    // The cap keeps the frame count within the int that render takes.
    if (frames > 0x40000000) frames = 0x40000000;
    fill_silence(o + frames * fb, bytes - frames * fb, E.format);
    render(Sink{o, nullptr, false}, static_cast<int>(frames));
}

// bytes is the size of each buffer, and each buffer gets one sample a frame, so frames is bytes
// divided by the sample size.
void mus_render_split(void* first, void* second, size_t bytes) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    if (!first || !second) return;
    auto* a = static_cast<uint8_t*>(first);
    auto* b = static_cast<uint8_t*>(second);
    const size_t sb = static_cast<size_t>(sample_bytes(E.format));
    size_t frames = E.configured ? bytes / sb : 0;
    if (frames > 0x40000000) frames = 0x40000000;
    fill_silence(a + frames * sb, bytes - frames * sb, E.format);
    fill_silence(b + frames * sb, bytes - frames * sb, E.format);
    render(Sink{a, b, true}, static_cast<int>(frames));
}

// Plays data as a host voice on no channel (0xFF). Returns 0 when the engine is unconfigured, data
// is null, loop_end is 0 or no voice is free. Otherwise returns 1 and writes the voice's index to
// *voice_number when given.
int mus_play_sample(const int8_t* data, uint32_t frequency, int volume, int pan, int flags,
                    uint32_t loop_start, uint32_t loop_end, int* voice_number) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    MusEngine& E = g_engine;
    if (!E.configured || !data || loop_end == 0) return 0;
    MusVoice* v = mus_voice_alloc();
    if (!v) return 0;
    // A loop needs MUS_VOICE_LOOP and loop_start below loop_end; otherwise the sample plays once
    // up to loop_end.
    const bool loop = (flags & MUS_VOICE_LOOP) && loop_start < loop_end;
    v->flags = static_cast<uint16_t>(MUS_VOICE_HOST | (loop ? MUS_VOICE_LOOP : 0) |
                                     (flags & MUS_VOICE_FORMAT));
    v->channel = 0xFF;
    v->data = data;
    v->instrument = nullptr;
    v->pos = 0;
    v->frac = 0;
    v->end = loop_end;
    v->loop_len = loop ? loop_end - loop_start : 0;
    // frequency times 256, saturated at 32 bits: 22050 gives 5644800.
    v->base_freq = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(frequency) * 256, 0xFFFFFFFFu));
    v->period = 0;
    v->inst_gain = 128;
    // Volume and pan are clamped to 0..128.
    v->note_volume = v->voice_volume = static_cast<uint8_t>(std::clamp(volume, 0, 128));
    v->pan = static_cast<uint8_t>(std::clamp(pan, 0, 128));
    if (voice_number) *voice_number = static_cast<int>(v - E.voices);
    return 1;
}
