// Platform layer: sound output on the SDL audio device. Owns the device, the
// stream ring buffer and its play position, and the effect buffers mixed in
// the device callback (see plat_audio.h).
#include "platform/plat_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Effect {
    int id = 0;
    std::vector<int16_t> samples; // interleaved, `channels` per frame
    int channels = 1;
    uint32_t frames = 0;
    uint32_t step = 0x10000; // source frames per output frame, 16.16
    uint64_t pos = 0;        // 16.16 source frame position
    int32_t gain = 0x10000;
    bool playing = false;
    bool loop = false;
    uint32_t mixed = 0; // output frames mixed since the last start
};

SDL_AudioDeviceID g_device = 0;
bool g_sdl_audio = false;
int g_rate = 0, g_channels = 0, g_bits = 0;
std::vector<uint8_t> g_stream;
uint32_t g_position = 0;
bool g_stream_playing = false;
std::vector<Effect*> g_effects;
int g_next_id = 1;
uint64_t g_delivered = 0;
std::vector<int32_t> g_mix;
int (*g_rate_filter)(int) = nullptr;

// Locks the audio device for the scope, so the callback cannot run meanwhile; with no device open
// it does nothing.
struct Hold {
    Hold() {
        if (g_device) SDL_LockAudioDevice(g_device);
    }
    ~Hold() {
        if (g_device) SDL_UnlockAudioDevice(g_device);
    }
};

Effect* find(int id) {
    for (Effect* e : g_effects)
        if (e->id == id) return e;
    return nullptr;
}

// Mono data ignores side, so a mono effect feeds the same sample to both output channels.
int16_t sample_of(const Effect& e, uint32_t frame, int side) {
    return e.samples[static_cast<size_t>(frame) * e.channels + (e.channels == 2 ? side : 0)];
}

// Adds one effect into the mix of `frames` output frames.
void mix_effect(Effect& e, int32_t* mix, int frames) {
    // e.playing is re-checked each frame because reaching the end of a one-shot effect clears it
    // mid-loop.
    for (int f = 0; f < frames && e.playing; f++) {
        uint32_t at = static_cast<uint32_t>(e.pos >> 16);
        if (at >= e.frames) {
            // A looping effect wraps by modulo, keeping the fractional part, so a step that
            // overshoots the end by 1.5 frames lands 1.5 frames into the start.
            if (e.loop && e.frames) {
                e.pos %= static_cast<uint64_t>(e.frames) << 16;
                at = static_cast<uint32_t>(e.pos >> 16);
            } else {
                e.playing = false;
                // A played-out effect rewinds to frame 0, so a later play starts from the
                // beginning.
                e.pos = 0;
                break;
            }
        }
        // The last frame interpolates toward frame 0 when looping, and toward itself otherwise.
        const uint32_t next = at + 1 < e.frames ? at + 1 : (e.loop ? 0 : at);
        // Linear interpolation: a = 100, b = 200 and frac = 0x8000 give 100 + (100 * 0x8000 >> 16)
        // = 150.
        const int32_t frac = static_cast<int32_t>(e.pos & 0xFFFF);
        for (int c = 0; c < g_channels; c++) {
            int32_t v;
            // Stereo data played on a mono device is averaged to one channel before interpolating.
            if (g_channels == 1 && e.channels == 2) {
                const int32_t a = (sample_of(e, at, 0) + sample_of(e, at, 1)) / 2;
                const int32_t b = (sample_of(e, next, 0) + sample_of(e, next, 1)) / 2;
                v = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * frac) >> 16);
            } else {
                const int32_t a = sample_of(e, at, c), b = sample_of(e, next, c);
                v = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * frac) >> 16);
            }
            // Gain is Q16: 0x10000 leaves the sample as it is, 0x8000 halves it.
            mix[f * g_channels + c] += static_cast<int32_t>((static_cast<int64_t>(v) * e.gain) >> 16);
        }
        e.pos += e.step;
        e.mixed++;
    }
}

void SDLCALL callback(void*, Uint8* out, int len) {
    // frames rounds down, so any bytes of a partial frame at the end of out are filled with
    // silence at the end of the callback.
    const int frame_bytes = g_channels * g_bits / 8;
    const int frames = len / frame_bytes;
    const uint32_t size = static_cast<uint32_t>(g_stream.size());
    // Grows the scratch mix when the device asks for more than the frames reserved in
    // plat_audio_open.
    if (g_mix.size() < static_cast<size_t>(frames * g_channels))
        g_mix.resize(static_cast<size_t>(frames * g_channels));
    int32_t* mix = g_mix.data();
    // The stream, as 16-bit values.
    if (g_stream_playing && size) {
        // The stream advances one sample at a time and wraps at its end, so a period that crosses
        // the end of the ring continues from byte 0.
        for (int i = 0; i < frames * g_channels; i++) {
            if (g_bits == 16) {
                int16_t v;
                std::memcpy(&v, &g_stream[g_position], 2);
                mix[i] = v;
                g_position += 2;
            } else {
                // 8-bit unsigned data is centred on 128 and scaled to 16 bits: 200 becomes 72 << 8
                // = 18432.
                mix[i] = (static_cast<int32_t>(g_stream[g_position]) - 128) << 8;
                g_position += 1;
            }
            if (g_position >= size) g_position = 0;
        }
    } else {
        std::fill(mix, mix + frames * g_channels, 0);
    }
    for (Effect* e : g_effects)
        if (e->playing) mix_effect(*e, mix, frames);
    for (int i = 0; i < frames * g_channels; i++) {
        // Saturates the summed stream and effects to the 16-bit range before converting to the
        // device format.
        const int32_t v = std::clamp(mix[i], -32768, 32767);
        if (g_bits == 16) {
            const int16_t s = static_cast<int16_t>(v);
            std::memcpy(out + 2 * i, &s, 2);
        } else {
            // Back to unsigned 8 bits: -32768 becomes 0 and 32767 becomes 255.
            out[i] = static_cast<Uint8>((v >> 8) + 128);
        }
    }
    std::memset(out + frames * frame_bytes, g_bits == 16 ? 0 : 128,
                static_cast<size_t>(len - frames * frame_bytes));
    g_delivered += static_cast<uint64_t>(frames);
}

} // namespace

int32_t plat_audio_gain_q16(int centibels) {
    // The level is clamped to -10000..0 and converted to a Q16 factor: -2000 gives 10^-1 * 65536,
    // rounded to 6554, and 0 gives 65536.
    centibels = std::clamp(centibels, -10000, 0);
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, centibels / 2000.0)));
}

int plat_audio_open(int rate, int channels, int bits, uint32_t stream_bytes) {
    // Only one device at a time; a second open fails without touching the first.
    if (g_device) return 0;
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 100 ||
        rate > 192000)
        return 0;
    const uint32_t frame = static_cast<uint32_t>(channels * bits / 8);
    // The stream must hold at least one frame: 4 bytes for 16-bit stereo.
    if (stream_bytes < frame) return 0;
    if (!g_sdl_audio) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
        g_sdl_audio = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = bits == 16 ? AUDIO_S16SYS : AUDIO_U8;
    want.channels = static_cast<Uint8>(channels);
    // About 12 ms per callback: effects start within one period.
    int samples = 512;
    // Halves the period until it is at most rate / 80 frames: 44100 Hz keeps 512, and 22050 Hz
    // gets 256 (about 11.6 ms).
    while (samples > 1 && samples * 80 > rate)
        samples /= 2;
    want.samples = static_cast<Uint16>(samples);
    want.callback = callback;
    g_rate = rate;
    g_channels = channels;
    g_bits = bits;
    // The stream is rounded down to whole frames (1002 bytes of 16-bit stereo become 1000) and
    // filled with the format's silence value.
    g_stream.assign(stream_bytes - stream_bytes % frame, bits == 16 ? 0 : 128);
    g_position = 0;
    g_stream_playing = false;
    g_delivered = 0;
    // Reserves 4096 frames of mix so common periods need no growth in the callback.
    g_mix.assign(static_cast<size_t>(4096) * channels, 0);
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_device) {
        g_stream.clear();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_sdl_audio = false;
        return 0;
    }
    // The device starts unpaused only after all the globals the callback reads are set.
    SDL_PauseAudioDevice(g_device, 0);
    return 1;
}

void plat_audio_close() {
    if (g_device) {
        // The device is paused and closed before the effects are deleted, so the callback can no
        // longer be mixing them.
        SDL_PauseAudioDevice(g_device, 1);
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
    }
    for (Effect* e : g_effects)
        delete e;
    g_effects.clear();
    g_stream.clear();
    g_stream.shrink_to_fit();
    g_position = 0;
    g_stream_playing = false;
    if (g_sdl_audio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_sdl_audio = false;
    }
}

int plat_audio_is_open() {
    return g_device ? 1 : 0;
}

int plat_audio_rate_accepted(int rate) {
    // A set filter replaces the default 1000..192000 range.
    if (g_rate_filter) return g_rate_filter(rate) ? 1 : 0;
    return rate >= 1000 && rate <= 192000 ? 1 : 0;
}

void plat_audio_set_rate_filter(int (*accept)(int rate)) {
    g_rate_filter = accept;
}

void plat_audio_lock() {
    if (g_device) SDL_LockAudioDevice(g_device);
}

void plat_audio_unlock() {
    if (g_device) SDL_UnlockAudioDevice(g_device);
}

uint32_t plat_audio_stream_size() {
    Hold h;
    return static_cast<uint32_t>(g_stream.size());
}

uint32_t plat_audio_stream_position() {
    Hold h;
    return g_position;
}

int plat_audio_stream_set_position(uint32_t offset) {
    Hold h;
    if (!g_device || offset >= g_stream.size()) return 0;
    const uint32_t frame = static_cast<uint32_t>(g_channels * g_bits / 8);
    // Rounds down to a frame boundary: offset 10 of 16-bit stereo becomes 8.
    g_position = offset - offset % frame;
    return 1;
}

int plat_audio_stream_write(uint32_t offset, const void* data, uint32_t bytes) {
    Hold h;
    const uint32_t size = static_cast<uint32_t>(g_stream.size());
    if (!g_device || !data || bytes > size || offset >= size) return 0;
    // Splits a write that passes the end: size 1000, offset 900 and 300 bytes put 100 bytes at 900
    // and 200 at 0.
    const uint32_t first = std::min(bytes, size - offset);
    std::memcpy(&g_stream[offset], data, first);
    if (bytes > first) std::memcpy(&g_stream[0], static_cast<const uint8_t*>(data) + first, bytes - first);
    return 1;
}

int plat_audio_stream_play(int playing) {
    Hold h;
    if (!g_device) return 0;
    g_stream_playing = playing != 0;
    return 1;
}

int plat_audio_stream_playing() {
    Hold h;
    return g_stream_playing ? 1 : 0;
}

int plat_audio_effect_create(const void* data, uint32_t bytes, int channels, int rate, int bits) {
    if (!g_device || (!data && bytes) || (channels != 1 && channels != 2) ||
        (bits != 8 && bits != 16) || rate < 100 || rate > 192000)
        return 0;
    auto* e = new Effect;
    const uint32_t frame = static_cast<uint32_t>(channels * bits / 8);
    e->channels = channels;
    e->frames = bytes / frame;
    // Trailing bytes of a partial frame are dropped; zero bytes make an effect of no frames, which
    // stops at once when played.
    e->samples.resize(static_cast<size_t>(e->frames) * channels);
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < e->samples.size(); i++) {
        if (bits == 16)
            e->samples[i] = static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        else
            e->samples[i] = static_cast<int16_t>((p[i] - 128) << 8);
    }
    // Source frames per output frame in 16.16: a 22050 Hz effect on a 44100 Hz device steps
    // 0x8000.
    e->step = static_cast<uint32_t>((static_cast<uint64_t>(rate) << 16) / static_cast<uint64_t>(g_rate));
    // Conversion runs unlocked; the lock covers only the id and the list insertion.
    Hold h;
    // Ids start at 1 and only grow, so 0 always means failure.
    e->id = g_next_id++;
    g_effects.push_back(e);
    return e->id;
}

int plat_audio_effect_free(int id) {
    Effect* e = nullptr;
    {
        Hold h;
        e = find(id);
        if (!e) return 0;
        // The effect leaves the list under the lock and is deleted after it, when the callback can
        // no longer reach it.
        g_effects.erase(std::find(g_effects.begin(), g_effects.end(), e));
    }
    delete e;
    return 1;
}

int plat_audio_effect_play(int id, int loop) {
    Hold h;
    Effect* e = find(id);
    if (!e) return 0;
    e->loop = loop != 0;
    e->playing = true;
    // Restarts the mixed count but not the position, so play after stop resumes where it was.
    e->mixed = 0;
    return 1;
}

int plat_audio_effect_stop(int id) {
    Hold h;
    Effect* e = find(id);
    if (!e) return 0;
    e->playing = false;
    return 1;
}

int plat_audio_effect_set_position(int id, uint32_t frame) {
    Hold h;
    Effect* e = find(id);
    if (!e) return 0;
    // Positions past the end clamp to the frame count; playing from there ends a one-shot effect
    // (and wraps a looping one to 0) on the first frame.
    e->pos = static_cast<uint64_t>(std::min(frame, e->frames)) << 16;
    return 1;
}

int plat_audio_effect_set_volume(int id, int centibels) {
    // The gain is computed before taking the lock, keeping the pow call out of the locked section.
    const int32_t gain = plat_audio_gain_q16(centibels);
    Hold h;
    Effect* e = find(id);
    if (!e) return 0;
    e->gain = gain;
    return 1;
}

int plat_audio_effect_playing(int id) {
    Hold h;
    Effect* e = find(id);
    return e && e->playing ? 1 : 0;
}

uint32_t plat_audio_effect_frames_mixed(int id) {
    Hold h;
    Effect* e = find(id);
    return e ? e->mixed : 0;
}

uint64_t plat_audio_frames_delivered() {
    Hold h;
    return g_delivered;
}
