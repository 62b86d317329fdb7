// Sound output: the sound device, the music stream the music engine renders
// into, the music and effect switches, volumes and music quality with their
// menu checks and preferences keys, and sound effects loaded from WAV files.
//
// Start-up fills a wt_snd_config with pointers to the cells the game's menus
// read, calls wt_snd_start (after the window exists), loads and starts music
// with wt_snd_music_load / wt_snd_music_start, and calls wt_snd_music_refill
// every 10 ms from the timer thread. A device that cannot be opened leaves
// every call harmless and both volume cells at -1.
//
// Threads: wt_snd_music_refill runs on the timer thread; everything else on
// the main thread. One stream lock guards the refill against the music start,
// stop, free, volume and quality changes; the order of locks is stream lock,
// then the music engine's lock, then the device lock.
#pragma once

#include "platform/plat_msg.h"

#include <atomic>
#include <cstdint>

struct mus_song;

struct wt_snd_config {
    int alerts;               // the module's alerts switch
    // The two cells the game's timer thread reads as well are atomic.
    std::atomic<int>* active_cell; // 1 while the window is active
    std::atomic<int>* music_cell;  // digital music on
    int* effects_cell;        // sound effects on
    int* music_volume_cell;   // 0..100; -2 music off; -1 no device
    int* effects_volume_cell; // 0..100; -2 effects off; -1 no device
    int* quality_cell;        // music interpolation 0, 4 or 8
    int sound_menu;           // index of the Sound menu (0: no menu handling)
    int quality_pos;          // position of the Music quality submenu (0: none)
};

// The format of a sound effect as read from its WAV file.
struct wt_wave_format {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_sec;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t cb_size;
};

// Description of an effect's static buffer.
struct wt_snd_buffer_desc {
    uint32_t size;  // 20
    uint32_t flags; // static, pan and volume control: 0xC2
    uint32_t bytes; // the sample data size
    uint32_t reserved;
    wt_wave_format* format;
};

struct wt_snd_effect {
    char name[128];
    wt_snd_buffer_desc desc;
    int buffer; // platform effect id, 0 none
    wt_wave_format format;
    uint8_t* data;
    uint32_t size;
};

// Message codes of the module "Sound".
enum {
    WT_SND_ERR_NULL_SOUND = 3,
    WT_SND_ERR_SET_POSITION = 4,
    WT_SND_ERR_PLAY = 5,
    WT_SND_ERR_STOP = 6,
    WT_SND_ERR_NO_BUFFER = 7,
    WT_SND_ERR_RELEASE_BUFFER = 8,
    WT_SND_ERR_ALLOCATE = 10,
    WT_SND_ERR_LOAD_WAVE = 11,
    WT_SND_ERR_UNLOCK = 12,
    WT_SND_ERR_LOCK = 13,
    WT_SND_ERR_SECONDARY = 14,
    WT_SND_ERR_WAV_OPEN = 19,
    WT_SND_ERR_WAV_RIFF = 20,
    WT_SND_ERR_WAV_WAVE = 21,
    WT_SND_ERR_WAV_PCM = 22,
    WT_SND_ERR_WAV_DATA = 23,
};

// Menu commands of the Sound menu.
enum {
    WT_SND_CMD_MUSIC = 51001,
    WT_SND_CMD_EFFECTS = 51002,
    WT_SND_CMD_QUALITY_LOW = 51003,
    WT_SND_CMD_QUALITY_MEDIUM = 51004,
    WT_SND_CMD_QUALITY_HIGH = 51005,
};

// The menu interface the window layer offers: check or uncheck a command's
// item, and gray or enable a top-level menu by position. Null functions (the
// default) do nothing.
struct wt_snd_menu_ops {
    void (*check)(int command, int checked);
    void (*enable)(int menu_position, int enabled);
};
void wt_snd_set_menu_ops(const wt_snd_menu_ops* ops);

int wt_snd_start(wt_snd_config* config);
void wt_snd_stop();
// 1 while the device is open.
int wt_snd_started();

int wt_snd_toggle_music();
int wt_snd_toggle_effects();
void wt_snd_music_volume(int volume);
void wt_snd_effects_volume(int volume);
void wt_snd_quality(int quality);

mus_song* wt_snd_music_load(const char* path);
void wt_snd_music_free(mus_song* song);
void wt_snd_music_start(mus_song* song);
void wt_snd_music_stop(mus_song* song);
int wt_snd_music_refill(mus_song* song);
// 1 while music plays.
int wt_snd_music_playing();

wt_snd_effect* wt_snd_effect_new(const char* name);
int wt_snd_effect_play(wt_snd_effect* effect, int loop);
int wt_snd_effect_stop(wt_snd_effect* effect);
int wt_snd_effect_free(wt_snd_effect* effect);

// Volume of an effect buffer in hundredths of a decibel for a volume 0..100.
int wt_snd_effect_centibels(int volume);

plat_lresult wt_snd_proc(plat_hwnd window, std::uint32_t message, plat_wparam wparam,
                         plat_lparam lparam);

// Output format chosen at start: bits, channels, rate_max; the next part of
// the stream to refill and the part size in bytes (tests).
int wt_snd_bits();
int wt_snd_channels();
int wt_snd_rate_max();
int wt_snd_next_part();
uint32_t wt_snd_part_bytes();

// The id of the error module "Sound" (registered on first use).
int wt_snd_module();
