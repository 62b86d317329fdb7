// Sound output module "Sound": owns the open state of the sound device, the
// output format, the one-second music stream refilled in ten parts, the music
// pool and the loaded song, the music and effect switches, volumes and music
// quality with their menu checks and preferences keys, and the sound effect
// objects' device buffers.
#include "sound/wt_snd.h"

#include "music/mus_engine.h"
#include "platform/plat_audio.h"
#include "sound/wt_wav.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Message texts of the module "Sound", indexed by message code, so each WT_SND_ERR_ value names
// its entry (3 is "Null sound", 11 is "Unable to load wave"); the null entry ends the table, and
// the address of the first text identifies the module in wt_snd_module.
const char* const kMessages[] = {
    "Could not create DirectSound Object",
    "Could not set cooperate level",
    "Could not release DirectSound Object",
    "Null sound",
    "Unable to set current position",
    "Play error",
    "Stop error",
    "No sound buffer",
    "Could not release sound buffer",
    "Could not set volume",
    "Unable to allocate sound",
    "Unable to load wave",
    "Could not unlock sound buffer",
    "Sound not lock sound buffer",
    "Could not create secondary buffer",
    "Could not create stream buffer",
    "Null pointer to DirectSoundObj",
    "Sound stack overflow",
    "Sound stack underflow",
    "Could not open wave file",
    "This file is not in RIFF format",
    "This file is not on WAVE format",
    "This file is not in MicroSoft PCM format",
    "This file contains an invalid data chunk",
    nullptr,
};

// The stream buffer holds one second of output and is refilled in this many equal parts, so at
// 44100 Hz stereo 16-bit each part is 176400 / 10 = 17640 bytes.
constexpr int kParts = 10;

// Kept from wt_snd_start until wt_snd_stop; every cell, menu and alert lookup checks it for null
// first.
wt_snd_config* g_cfg = nullptr;
// Atomic like g_music_playing because wt_snd_music_refill on the timer thread reads it.
std::atomic<int> g_started{0};
std::atomic<int> g_music_playing{0};
int g_music_on = 0, g_effects_on = 0;
int g_music_volume = 75, g_effects_volume = 75;
// Music interpolation: only 0, 4 or 8; it is added into the engine's format code.
int g_quality = 4;
// The rate bounds start reversed, as sentinels for the minimum and maximum search in wt_snd_start.
int g_bits = 16, g_channels = 2, g_rate_min = 100000, g_rate_max = 100;
int g_window_active = 1;
mus_pool* g_pool = nullptr;
mus_song* g_song = nullptr;
uint8_t* g_out = nullptr;
uint32_t g_out_bytes = 0, g_part_bytes = 0;
int g_next_part = 0;
const wt_snd_menu_ops* g_menu = nullptr;
// Seed of the xorshift generator handed to the music engine.
uint32_t g_random = 0x2545F491u; // touched only under the engine lock

// Guards the refill against start, stop, free, volume and quality changes.
std::mutex g_stream_lock;

// The alerts switch comes from the configuration; before start or after stop a null switch is
// passed.
void report(int code) {
    wt_error_report(wt_snd_module(), code, g_cfg ? &g_cfg->alerts : nullptr);
}

// Every cell in the configuration is optional: a null cell is skipped.
void set_cell(int* cell, int value) {
    if (cell) *cell = value;
}
void set_cell(std::atomic<int>* cell, int value) {
    if (cell) *cell = value;
}

void menu_check(int command, int on) {
    if (g_menu && g_menu->check) g_menu->check(command, on);
}

// Nothing is checked without a Sound menu, and the quality items only when the quality submenu
// exists; exactly one quality item is checked for 0, 4 or 8.
void update_checks() {
    if (!g_cfg || !g_cfg->sound_menu) return;
    menu_check(WT_SND_CMD_MUSIC, g_music_on);
    menu_check(WT_SND_CMD_EFFECTS, g_effects_on);
    if (!g_cfg->quality_pos) return;
    menu_check(WT_SND_CMD_QUALITY_LOW, g_quality == 0);
    menu_check(WT_SND_CMD_QUALITY_MEDIUM, g_quality == 4);
    menu_check(WT_SND_CMD_QUALITY_HIGH, g_quality == 8);
}

// Grays or enables the whole Sound menu by its position: grayed during start-up, enabled once the
// device is open.
void menu_enable(int on) {
    if (g_cfg && g_cfg->sound_menu && g_menu && g_menu->enable) g_menu->enable(g_cfg->sound_menu, on);
}

// Sums the channel, bit and quality terms; for example, stereo 16-bit medium quality gives 2 + 17
// + 4 = 23.
uint8_t format_code() {
    return static_cast<uint8_t>((g_channels == 2 ? 2 : 0) + (g_bits == 16 ? 17 : 0) + g_quality);
}

// Scales 0..100 to the engine's range: 75 gives 75 * 131072 / 100 = 98304, and 100 gives 0x20000.
int32_t engine_volume(int volume) {
    return volume * 0x20000 / 100;
}

uint8_t silence_byte() {
    return g_bits == 16 ? 0 : 128;
}

void* engine_alloc(size_t n) {
    return std::malloc(n);
}
void engine_release(void* p) {
    std::free(p);
}
// Xorshift32 with shifts 13, 17 and 5; its state is not guarded by this file's lock.
uint32_t engine_random() {
    g_random ^= g_random << 13;
    g_random ^= g_random >> 17;
    g_random ^= g_random << 5;
    return g_random;
}

// A key missing from the Sound section of the ini file yields the fallback, which comes from the
// matching cell.
int read_pref(const char* key, int fallback) {
    int v = fallback;
    if (!wt_io_get_int("Sound", key, &v, wt_io_ini_path())) v = fallback;
    return v;
}

// Stream start and stop with the stream lock held.
void start_locked(mus_song* song) {
    // A second start while music plays does nothing, and so does a start without a song, output
    // buffer, open device or music switch.
    if (!g_started || !g_music_on || !song || g_music_playing || !g_out) return;
    mus_select_song(0);
    mus_start();
    mus_set_params(engine_volume(g_music_volume), static_cast<uint16_t>(g_rate_max), format_code(),
                   MUS_PLAY | MUS_REPEAT, 0, 0, 256, 128);
    // The whole second is rendered and written before playback resumes from position 0, so the
    // first refill finds part 0 already filled and next_part at 0.
    mus_render(g_out, g_out_bytes);
    plat_audio_stream_play(0);
    plat_audio_stream_write(0, g_out, g_out_bytes);
    g_next_part = 0;
    plat_audio_stream_set_position(0);
    plat_audio_stream_play(1);
    // Republishes the window's active state so the timer thread sees it once music runs.
    if (g_cfg) set_cell(g_cfg->active_cell, g_window_active);
    g_music_playing = 1;
}

void stop_locked() {
    if (!g_music_playing) return;
    g_music_playing = 0;
    plat_audio_stream_play(0);
    // The looping stream is overwritten with silence so that stopping does not keep repeating the
    // last rendered second.
    std::memset(g_out, silence_byte(), g_out_bytes);
    plat_audio_stream_write(0, g_out, g_out_bytes);
    g_next_part = 0;
    plat_audio_stream_set_position(0);
    plat_audio_stream_play(1);
    mus_stop();
}

} // namespace

// Returns the id of an already registered module whose first message is this very table entry;
// otherwise it registers the table once.
int wt_snd_module() {
    for (int i = 0; i < wt_error_module_count(); i++)
        if (wt_error_message(i, 0) == kMessages[0]) return i;
    return wt_error_register("Sound", kMessages);
}

void wt_snd_set_menu_ops(const wt_snd_menu_ops* ops) {
    g_menu = ops;
}

// Maps 0..100 to -5000..0 hundredths of a decibel: 75 gives (50 - 37) * -100 = -1300, and 100
// gives 0.
int wt_snd_effect_centibels(int volume) {
    return (50 - volume / 2) * -10000 / 100;
}

// Must run after the window exists; on any failure it returns 0 with g_started left 0, so every
// later call returns early.
int wt_snd_start(wt_snd_config* config) {
    wt_snd_module();
    g_cfg = config;
    if (!config) return 0;
    // An active cell that holds 0 is left as it is.
    if (config->active_cell && *config->active_cell) *config->active_cell = g_window_active;

    // The setters act only while started; the preferences are applied through them.
    g_started = 1;
    // g_started is 1 only while the preferences are applied, because the volume and toggle setters
    // act only while started.
    g_music_on = read_pref("DigitalMusic", config->music_cell ? config->music_cell->load() : 1) ? 1 : 0;
    g_effects_on = read_pref("SoundEffects", config->effects_cell ? *config->effects_cell : 1) ? 1 : 0;
    set_cell(config->music_cell, g_music_on);
    set_cell(config->effects_cell, g_effects_on);
    const int mv = read_pref("MusicVolume", config->music_volume_cell ? *config->music_volume_cell : 75);
    // With music off, the volume is kept clamped but not applied, and the cell shows -2; calling
    // the setter would switch music back on.
    if (g_music_on) {
        wt_snd_music_volume(mv);
    } else {
        g_music_volume = std::clamp(mv, 0, 100);
        set_cell(config->music_volume_cell, -2);
    }
    const int ev = read_pref("SoundVolume", config->effects_volume_cell ? *config->effects_volume_cell : 75);
    if (g_effects_on) {
        wt_snd_effects_volume(ev);
    } else {
        g_effects_volume = std::clamp(ev, 0, 100);
        set_cell(config->effects_volume_cell, -2);
    }
    wt_snd_quality(read_pref("Interpolation", config->quality_cell ? *config->quality_cell : 4));
    // Cleared again so that nothing acts before the device below is open.
    g_started = 0;

    update_checks();
    menu_enable(0);

    // The platform converts to whatever the hardware plays, so the output is
    // 16-bit stereo; the accepted rates decide the stream's rate.
    g_bits = 16;
    g_channels = 2;
    g_rate_min = 100000;
    g_rate_max = 100;
    // Tries 44100, 22050 and 11025 Hz; the highest accepted rate becomes the stream rate.
    for (int rate = 44100; rate >= 11025; rate /= 2) {
        if (!plat_audio_rate_accepted(rate)) continue;
        g_rate_min = std::min(g_rate_min, rate);
        g_rate_max = std::max(g_rate_max, rate);
    }
    // One second of output: 44100 * 2 * 16 / 8 = 176400 bytes.
    g_out_bytes = static_cast<uint32_t>(g_rate_max * g_channels * g_bits / 8);
    if (!plat_audio_open(g_rate_max, g_channels, g_bits, g_out_bytes)) {
        // Volume cells of -1 tell the menus there is no device.
        wt_message_box("DirectSoundCreate failed", "Terminating", WT_MB_OK);
        set_cell(config->music_volume_cell, -1);
        set_cell(config->effects_volume_cell, -1);
        return 0;
    }
    // The stream starts paused when the window is inactive.
    plat_audio_stream_play(g_window_active ? 1 : 0);

    g_pool = mus_pool_create();
    mus_set_callbacks(engine_alloc, engine_release, engine_random, 0, 0, 0, 0);
    mus_init(16, 1, 1, 0, 0, 8, 360);

    // If this allocation fails, start_locked refuses to play, and the refill never runs because
    // music never starts.
    g_out = static_cast<uint8_t*>(wt_mem_alloc(g_out_bytes));
    if (g_out) {
        if (config->alerts) wt_mem_set_name(g_out, "DAM output buffer");
        std::memset(g_out, silence_byte(), g_out_bytes);
    }
    // The remainder of the division is never refilled; with 176400 bytes there is none.
    g_part_bytes = g_out_bytes / kParts;
    g_next_part = 0;
    g_started = 1;
    menu_enable(1);
    return 1;
}

// Playing is cleared under the lock first, so a refill already waiting returns 0 before the engine
// and the buffer are torn down.
void wt_snd_stop() {
    {
        std::lock_guard<std::mutex> hold(g_stream_lock);
        g_music_playing = 0;
    }
    // The preferences are written even when the device never opened, so a failed start still keeps
    // the user's switches.
    if (g_cfg) {
        const char* ini = wt_io_ini_path();
        wt_io_put_int("Sound", "DigitalMusic", g_music_on, ini);
        wt_io_put_int("Sound", "SoundEffects", g_effects_on, ini);
        wt_io_put_int("Sound", "MusicVolume", g_music_volume, ini);
        wt_io_put_int("Sound", "SoundVolume", g_effects_volume, ini);
        wt_io_put_int("Sound", "Interpolation", g_quality, ini);
    }
    if (g_started) {
        std::lock_guard<std::mutex> hold(g_stream_lock);
        g_started = 0;
        // The engine, buffer, pool and device are released under the stream lock so no refill can
        // run in between.
        if (g_song) mus_free_song(0, g_pool);
        g_song = nullptr;
        mus_shutdown();
        if (g_out) wt_mem_free(g_out);
        g_out = nullptr;
        if (g_pool && !mus_pool_destroy(g_pool)) wt_message_box("Not all memory was freed.", "ERROR", WT_MB_OK);
        g_pool = nullptr;
        plat_audio_close();
    }
    g_cfg = nullptr;
}

int wt_snd_started() {
    return g_started;
}

// When music is switched on it starts only if a song is loaded; the volume call then replaces the
// -2 in the volume cell with the kept volume.
int wt_snd_toggle_music() {
    if (!g_started) return 0;
    g_music_on = !g_music_on;
    if (g_cfg) set_cell(g_cfg->music_cell, g_music_on);
    if (!g_music_on) {
        wt_snd_music_stop(g_song);
        if (g_cfg) set_cell(g_cfg->music_volume_cell, -2);
    } else {
        wt_snd_music_start(g_song);
        wt_snd_music_volume(g_music_volume);
    }
    update_checks();
    return g_music_on;
}

int wt_snd_toggle_effects() {
    if (!g_started) return 0;
    g_effects_on = !g_effects_on;
    if (g_cfg) set_cell(g_cfg->effects_cell, g_effects_on);
    if (!g_effects_on) {
        if (g_cfg) set_cell(g_cfg->effects_volume_cell, -2);
    } else {
        wt_snd_effects_volume(g_effects_volume);
    }
    update_checks();
    return g_effects_on;
}

// Setting a volume while music is off switches music on first; before start the cell becomes -1.
void wt_snd_music_volume(int volume) {
    if (!g_started) {
        if (g_cfg) set_cell(g_cfg->music_volume_cell, -1);
        return;
    }
    if (!g_music_on) wt_snd_toggle_music();
    g_music_volume = std::clamp(volume, 0, 100);
    if (g_cfg) set_cell(g_cfg->music_volume_cell, g_music_volume);
    // New engine parameters are sent only while music plays; otherwise start_locked applies the
    // kept volume.
    std::lock_guard<std::mutex> hold(g_stream_lock);
    if (g_music_playing)
        mus_set_params(engine_volume(g_music_volume), 0xFFFF, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFFFF,
                       0xFFFF);
}

void wt_snd_effects_volume(int volume) {
    if (!g_started) {
        if (g_cfg) set_cell(g_cfg->effects_volume_cell, -1);
        return;
    }
    if (!g_effects_on) wt_snd_toggle_effects();
    g_effects_volume = std::clamp(volume, 0, 100);
    if (g_cfg) set_cell(g_cfg->effects_volume_cell, g_effects_volume);
}

// Any value other than 0, 4 or 8 becomes 0: 5 selects low quality. It works before start as well,
// which wt_snd_start relies on.
void wt_snd_quality(int quality) {
    if (quality != 0 && quality != 4 && quality != 8) quality = 0;
    g_quality = quality;
    if (g_cfg) set_cell(g_cfg->quality_cell, quality);
    {
        std::lock_guard<std::mutex> hold(g_stream_lock);
        if (g_music_playing)
            mus_set_params(-1, 0xFFFF, format_code(), 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    }
    update_checks();
}

mus_song* wt_snd_music_load(const char* path) {
    if (!g_started || !path) return nullptr;
    char text[300];
    // The file is opened only to give a specific alert for a missing file before the engine loads
    // it.
    WT_FILE* f = wt_io_fopen(path, "rb");
    if (!f) {
        std::snprintf(text, sizeof text, "Could not open file %s", path);
        wt_alert(text);
        return nullptr;
    }
    wt_io_fclose(f);
    mus_song* song = mus_load_file(path, 2, g_pool);
    if (!song) {
        std::snprintf(text, sizeof text, "Could not load %s", path);
        wt_alert(text);
        return nullptr;
    }
    // The song is installed under the lock so a refill never renders while the engine's song slot
    // changes.
    std::lock_guard<std::mutex> hold(g_stream_lock);
    mus_set_song(0, song);
    g_song = song;
    return song;
}

// The argument is ignored: the song in slot 0 is the one freed, after the stream is stopped.
void wt_snd_music_free(mus_song* song) {
    (void)song;
    if (!g_started) return;
    std::lock_guard<std::mutex> hold(g_stream_lock);
    stop_locked();
    g_song = nullptr;
    mus_free_song(0, g_pool);
}

void wt_snd_music_start(mus_song* song) {
    std::lock_guard<std::mutex> hold(g_stream_lock);
    start_locked(song);
}

void wt_snd_music_stop(mus_song* song) {
    (void)song;
    std::lock_guard<std::mutex> hold(g_stream_lock);
    stop_locked();
}

int wt_snd_music_playing() {
    return g_music_playing;
}

// Renders only the parts behind the play cursor. For example, with 17640-byte parts, position
// 60000 is in part 3; with next_part 0 it renders 3 parts (52920 bytes) at 0. At the wrap, with
// next_part 8 and the cursor in part 1, the count becomes 10 - 8 = 2 and next_part returns to 0.
int wt_snd_music_refill(mus_song* song) {
    std::lock_guard<std::mutex> hold(g_stream_lock);
    if (!g_started || !song || !g_music_playing || !g_part_bytes) return 0;
    const uint32_t part = plat_audio_stream_position() / g_part_bytes;
    // Returns 0 while the cursor is still in the next part to fill, so nothing is rewritten while
    // it plays.
    if (static_cast<int>(part) == g_next_part) return 0;
    int count = static_cast<int>(part) - g_next_part;
    if (count < 0) count = kParts - g_next_part;
    const uint32_t at = static_cast<uint32_t>(g_next_part) * g_part_bytes;
    const uint32_t bytes = static_cast<uint32_t>(count) * g_part_bytes;
    mus_render(g_out + at, bytes);
    plat_audio_stream_write(at, g_out + at, bytes);
    g_next_part += count;
    if (g_next_part > kParts - 1) g_next_part = 0;
    return 1;
}

// On success the effect owns its sample data and a platform buffer; wt_snd_effect_free releases
// both along with the effect itself.
wt_snd_effect* wt_snd_effect_new(const char* name) {
    if (!g_started || !name) return nullptr;
    auto* e = static_cast<wt_snd_effect*>(wt_mem_alloc(sizeof(wt_snd_effect)));
    if (!e) {
        report(WT_SND_ERR_ALLOCATE);
        return nullptr;
    }
    std::memset(e, 0, sizeof *e);
    std::snprintf(e->name, sizeof e->name, "%s", name);
    // Every failure after allocation sets the error context to the effect's name, reports, and
    // frees both the data and the effect.
    auto fail = [&](int code) -> wt_snd_effect* {
        std::snprintf(wt_error_context, sizeof wt_error_context, "%s", e->name);
        report(code);
        if (e->data) wt_mem_free(e->data);
        wt_mem_free(e);
        return nullptr;
    };
    if (!wt_wav_read(e)) return fail(WT_SND_ERR_LOAD_WAVE);
    e->desc.size = 20;
    e->desc.flags = 0xC2;
    e->desc.bytes = e->size;
    e->desc.format = &e->format;
    e->buffer = plat_audio_effect_create(e->data, e->size, e->format.channels,
                                         static_cast<int>(e->format.samples_per_sec),
                                         e->format.bits_per_sample);
    if (!e->buffer) return fail(WT_SND_ERR_SECONDARY);
    // The current effects volume is applied at creation and again at each play.
    plat_audio_effect_set_volume(e->buffer, wt_snd_effect_centibels(g_effects_volume));
    return e;
}

// Returns 0 without a report while effects are off, so callers may play without checking the
// switch.
int wt_snd_effect_play(wt_snd_effect* effect, int loop) {
    if (!g_started || !g_effects_on) return 0;
    if (!effect) {
        report(WT_SND_ERR_NULL_SOUND);
        return 0;
    }
    if (!effect->buffer) {
        report(WT_SND_ERR_NO_BUFFER);
        return 0;
    }
    // Each play rewinds to the start, so replaying a sound that is still playing restarts it.
    if (!plat_audio_effect_set_position(effect->buffer, 0)) {
        report(WT_SND_ERR_SET_POSITION);
        return 0;
    }
    plat_audio_effect_set_volume(effect->buffer, wt_snd_effect_centibels(g_effects_volume));
    if (!plat_audio_effect_play(effect->buffer, loop)) {
        report(WT_SND_ERR_PLAY);
        return 0;
    }
    return 1;
}

int wt_snd_effect_stop(wt_snd_effect* effect) {
    if (!effect) {
        report(WT_SND_ERR_NULL_SOUND);
        return 0;
    }
    if (!effect->buffer) {
        report(WT_SND_ERR_NO_BUFFER);
        return 0;
    }
    if (!plat_audio_effect_stop(effect->buffer)) {
        report(WT_SND_ERR_STOP);
        return 0;
    }
    return 1;
}

// The effect is freed even when its buffer is missing or cannot be released; the return value then
// is 0, and the pointer is invalid either way.
int wt_snd_effect_free(wt_snd_effect* effect) {
    if (!effect) {
        report(WT_SND_ERR_NULL_SOUND);
        return 0;
    }
    if (effect->data) wt_mem_free(effect->data);
    effect->data = nullptr;
    int ok = 1;
    if (!effect->buffer) {
        report(WT_SND_ERR_NO_BUFFER);
        ok = 0;
    } else if (!plat_audio_effect_free(effect->buffer)) {
        report(WT_SND_ERR_RELEASE_BUFFER);
        ok = 0;
    }
    wt_mem_free(effect);
    return ok;
}

plat_lresult wt_snd_proc(plat_hwnd window, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam) {
    (void)window;
    (void)lparam;
    switch (message) {
    case WM_ACTIVATE:
        // The raw activation code is stored, so any code but WA_INACTIVE counts as active, and the
        // stream pauses and resumes with the window.
        g_window_active = static_cast<int>(wparam);
        if (g_cfg) set_cell(g_cfg->active_cell, g_window_active);
        if (g_started) plat_audio_stream_play(wparam != WA_INACTIVE ? 1 : 0);
        break;
    // F2 and F3 toggle music and effects only while the device is open.
    case WM_KEYDOWN:
        if (!g_started) break;
        if (wparam == VK_F2) wt_snd_toggle_music();
        if (wparam == VK_F3) wt_snd_toggle_effects();
        break;
    case WM_COMMAND:
        switch (plat_lo_word(wparam)) {
        case WT_SND_CMD_MUSIC: wt_snd_toggle_music(); break;
        case WT_SND_CMD_EFFECTS: wt_snd_toggle_effects(); break;
        case WT_SND_CMD_QUALITY_LOW: wt_snd_quality(0); break;
        case WT_SND_CMD_QUALITY_MEDIUM: wt_snd_quality(4); break;
        case WT_SND_CMD_QUALITY_HIGH: wt_snd_quality(8); break;
        default: break;
        }
        break;
    default: break;
    }
    // The window chain ignores this result.
    return 1;
}

int wt_snd_bits() {
    return g_bits;
}
int wt_snd_channels() {
    return g_channels;
}
int wt_snd_rate_max() {
    return g_rate_max;
}
// Read under the lock because the timer thread's refill changes it.
int wt_snd_next_part() {
    std::lock_guard<std::mutex> hold(g_stream_lock);
    return g_next_part;
}
uint32_t wt_snd_part_bytes() {
    return g_part_bytes;
}
