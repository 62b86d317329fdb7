// The program (see app_main.h). Owns the configuration records handed to
// the modules at start-up (window, input, players, sound, display, file
// layer), the names read from the Application section of the texts file,
// the main font, the languages, the start-up palette, the demo list, the
// timer, the steps of the last frame and the tests' seams.
#include "app/app_main.h"

#include "app/app_flags.h"
#include "app/demo.h"
#include "app/demo_list.h"
#include "app/demo_media.h"
#include "app/game.h"
#include "app/game_menus.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/key_feed.h"
#include "app/levels.h"
#include "app/messages.h"
#include "app/test_clock.h"
#include "app/trace.h"
#include "engine/gen_mem.h"
#include "gui2d/wt_font.h"
#include "gui2d/wt_menu.h"
#include "gui2d/wt_movie.h"
#include "gui2d/wt_pal.h"
#include "input/gen_keyboard.h"
#include "input/wt_controls.h"
#include "input/wt_inp.h"
#include "input/wt_play.h"
#include "platform/plat_input.h"
#include "platform/plat_menu.h"
#include "platform/plat_msg.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "resources/res_string.h"
#include "shell/wt_about.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "shell/wt_lng.h"
#include "shell/wt_splash.h"
#include "shell/wt_wnd.h"
#include "sound/wt_snd.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_paths.h"

#include <atomic>
#include <cstdio>
#include <cstring>

unsigned char player_actions[8] = {};

namespace {

const char* const kTexts = "DATA\\TEXTS.TXT";

// Keyboard-vector entries (PC scan codes).
constexpr int KEY_ENTRY_UP = 72, KEY_ENTRY_LEFT = 75, KEY_ENTRY_RIGHT = 77, KEY_ENTRY_DOWN = 80;
constexpr int KEY_ENTRY_SPACE = 57, KEY_ENTRY_CONTROL = 29;

// Positions in the menu bar: the Sound menu and its Music quality submenu.
constexpr int SOUND_MENU = 2, QUALITY_POS = 3;

// Alert switches, all off in the shipped program. The memory's switch is
// turned on at the very end of a traced run to count the blocks left.
const int alerts_off = 0;
int memory_alerts = 0;

// Names from the Application section (sizes include the terminator).
char resource_name[50];
char font_file[50];
char splash_name[30];
char ini_file[50];
char lng_file[50];
char title[30];
char class_name[30];
char help_file[50];
char pal_file[50];
char dmo_file[50];

WT_IO_CONFIG io_config{0, nullptr, nullptr};
wt_font main_font{};
wt_language_set* languages = nullptr;
wt_wnd_config window_config{};
wt_inp_config input_config{0, 0};
wt_play_config player_config{0};
wt_snd_config sound_config{};
int music_quality = 8;
wt_dsp_config display_config{};
wt_dsp_mode mode_copy{};
wt_bitmap view_copy{};
int fullscreen_cell = 0, low_cell = 0, high_cell = 0;
unsigned char* start_palette = nullptr;
demo_list* demos = nullptr;
int timer_id = 0;

int steps_last = 0;                     // s: steps of the last stepping frame
std::atomic<std::uint32_t> last_tick{0}; // when the timer last counted a tick
bool first_frame_seen = false;
trace_state exit_state{};
int blocks_left = 0;

app_hooks hooks{};
app_mode run_mode{};

void observe(const char* what) {
    if (hooks.observe) hooks.observe(what);
}

// The heap checks of shutdown: the tracked memory's byte total goes below
// zero only when more was freed than was ever allocated.
int default_heap_ok() {
    return wt_mem_total() >= 0;
}

void check_heap() {
    const int ok = hooks.heap_ok ? hooks.heap_ok() : default_heap_ok();
    if (!ok) wt_alert("BADHEAP");
}

// Reads a key of the Application section; "" when it is missing.
int read_app(const char* key, char* out, int size) {
    out[0] = '\0';
    return wt_io_get_string("Application", key, out, size, kTexts) > 0 ? 1 : 0;
}

const char* language_abbreviation() {
    const wt_lng_entry* e = wt_lng_current(languages);
    return e && e->abbreviation ? e->abbreviation : "";
}

void reload_levels(const char* file) {
    free_levels_information();
    init_levels_information(file);
}

// Demo list seams that belong to the program.
void show_loading() {
    if (!wt_gl_active()) return;
    const level_record* level = level_info(current_level);
    const message_args args{current_level, 0, level && level->name ? level->name : ""};
    // On black: the back buffer may still hold a menu, which the message
    // would be drawn over.
    game_clear_frame();
    message_draw(game_messages(), 1, &main_font, wt_dsp_view(), 0, args);
    wt_gl_swap();
}

// Set when a playback used up its key steps; the trace line is written once
// the frame's steps and the work after them are done, so that it shows the
// playback's final state (the hook runs inside the last step).
bool demo_over_pending = false;

void demo_over() {
    demo_over_pending = true;
    demo_list_entry_over(demos);
    tick_count = 0;
}

int device_key(int dik) {
    return wt_inp_device_key(dik);
}

// The Sound menu's check marks and grey state, on the window's menu bar.
std::uintptr_t menu_bar() {
    const plat_hmenu bar = plat_window_menu(wt_wnd_window());
    return bar ? bar : wt_wnd_saved_menu();
}
void sound_menu_check(int command, int checked) {
    plat_menu_check(menu_bar(), static_cast<std::uint32_t>(command),
                    MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}
void sound_menu_enable(int position, int enabled) {
    plat_menu_enable(menu_bar(), static_cast<std::uint32_t>(position),
                     MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}
const wt_snd_menu_ops sound_menu_ops{sound_menu_check, sound_menu_enable};

// At the end of a traced run the memory's unfreed blocks are counted from
// its own exit report instead of being shown; other boxes go to the box
// that was installed before, which is put back once the memory has stopped.
wt_message_box_fn box_before_counting = nullptr;
int counting_box(const char* text, const char* caption, unsigned type) {
    if (text && std::strncmp(text, "Pointer not freed", 17) == 0) {
        ++blocks_left;
        return WT_IDOK;
    }
    if (text && std::strncmp(text, "Memory not all freed", 20) == 0) return WT_IDOK;
    if (text && std::strncmp(text, "More memory freed", 17) == 0) return WT_IDOK;
    return box_before_counting ? box_before_counting(text, caption, type)
                               : plat_message_box(wt_wnd_box_owner(), text, caption, type);
}

void game_frame_call() {
    if (hooks.frame)
        hooks.frame();
    else
        game_frame();
}
void game_after_steps_call() {
    if (hooks.after_steps)
        hooks.after_steps();
    else
        game_after_steps();
}

// Milliseconds to wait for a message when no frame can run: until the next
// tick while ticks are being counted, else a tenth of a second (messages
// end the wait at once).
int wait_time() {
    if (!(app_active && display_ready && app_initialised && app_running)) return 100;
    const std::uint32_t since = plat_tick_count() - last_tick.load();
    return since >= 10 ? 1 : static_cast<int>(10 - since);
}

// The timer runs while it has something to do; an inactive window leaves
// the processor alone.
void pace_timer() {
    if (!app_running || !app_initialised) return;
    const int needed = app_timer_needed();
    if (needed && !timer_id) {
        timer_id = plat_timer_start(10, timer_callback, nullptr);
    } else if (!needed && timer_id) {
        plat_timer_stop(timer_id);
        timer_id = 0;
    }
}

// start_up's result when every module started but the game did not: the
// modules are stopped again and the program fails.
constexpr int kGameFailed = 2;

int start_up(const char* installed_data_dir, int all_display_modes) {
    // Opened before the working folder may change, so that a relative name
    // means the folder the program was started in. Its times count from the
    // start of the process.
    trace_open(0);
    if (!wt_paths_setup(installed_data_dir)) return -1;
    if (all_display_modes) wt_dsp_keep_all_modes(1);
    wt_wnd_set_links(wt_inp_proc, wt_snd_proc);
    wt_wnd_set_shutdown(app_shutdown);

    observe("probe");
    if (!wt_dsp_probe()) return 0;

    observe("toolkit");
    wt_error_init(&alerts_off);
    wt_list_init(&alerts_off);
    wt_mem_init(&memory_alerts);
    wt_string_init(&alerts_off);

    observe("resource string");
    const int have = hooks.load_string ? hooks.load_string(101, resource_name, sizeof resource_name)
                                       : res_string_load(101, resource_name, sizeof resource_name);
    if (have <= 0) {
        wt_alert("Couldn't load the resource strings");
        return 0;
    }

    observe("file layer");
    // A data folder may hold its files loose, without the archive (the disk
    // is looked at where the file layer reads: here, then the data folder).
    io_config = WT_IO_CONFIG{0, wt_io_exists(resource_name, 2) ? resource_name : nullptr, nullptr};
    wt_io_file_init(&io_config);
    font_module_start(&alerts_off);

    observe("main font");
    if (read_app("FNTFile", font_file, sizeof font_file)) font_load(&main_font, font_file, 3);

    observe("menus");
    static const menu_settings menus{&alerts_off, 320, 240};
    menu_module_start(&menus);

    observe("languages");
    // A second copy ends here, before it shows its splash; the running one
    // is brought to the front (the window's start makes the same check).
    read_app("Class", class_name, sizeof class_name);
    if (plat_instance_acquire(class_name) == 0) return 0;
    read_app("StartSplash", splash_name, sizeof splash_name);
    read_app("INIFile", ini_file, sizeof ini_file);
    io_config.ini_file = ini_file;
    read_app("LNGFile", lng_file, sizeof lng_file);
    languages = wt_lng_load(lng_file);
    char splash_section[64];
    std::snprintf(splash_section, sizeof splash_section, "%s_%s", splash_name,
                  language_abbreviation());
    wt_wnd_default_config(&window_config);
    wt_splash_open(kTexts, splash_section, &window_config);
    if (run_mode.settings) run_mode.settings();

    observe("window");
    read_app("Title", title, sizeof title);
    read_app("HLPFile", help_file, sizeof help_file);
    std::snprintf(window_config.class_name, sizeof window_config.class_name, "%s", class_name);
    std::snprintf(window_config.title, sizeof window_config.title, "%s", title);
    window_config.menu_name = "KWENDO";
    window_config.icon_name = "KWENDO";
    window_config.game_menu = 0;
    window_config.language_pos = 0;
    window_config.languages = languages;
    window_config.language_hook = language_changed;
    window_config.active_cell = &app_active;
    window_config.ready_cell = &display_ready;
    window_config.fullscreen_cell = &fullscreen_cell;
    window_config.low_cell = &low_cell;
    window_config.high_cell = &high_cell;
    wt_about_set_texts(kTexts);
    language_set_links(language_links{kTexts, language_abbreviation, &main_font,
                                      game_menu_command, reload_levels});
    if (!wt_wnd_open(&window_config)) return 0;

    observe("input");
    wt_inp_init(&input_config);
    wt_play_init(&player_config);

    observe("sound");
    sound_config = wt_snd_config{};
    sound_config.active_cell = &sound_active;
    sound_config.music_cell = &music_on;
    sound_config.effects_cell = &effects_on;
    sound_config.music_volume_cell = &music_volume;
    sound_config.effects_volume_cell = &effects_volume;
    sound_config.quality_cell = &music_quality;
    sound_config.sound_menu = SOUND_MENU;
    sound_config.quality_pos = QUALITY_POS;
    wt_snd_set_menu_ops(&sound_menu_ops);
    wt_snd_start(&sound_config);
    wt_play_add(player_actions);
    wt_inp_check_joystick();

    observe("display");
    display_config = wt_dsp_config{0, &mode_copy, &view_copy, display_changed, 1};
    if (!wt_dsp_open(&display_config)) return 0;

    observe("palette");
    start_palette = read_app("PALFile", pal_file, sizeof pal_file) ? wt_pal_load(pal_file) : nullptr;
    if (!start_palette) return 0;

    observe("demo list");
    demos = read_app("DMOFile", dmo_file, sizeof dmo_file) ? demo_list_load(dmo_file, "Demos")
                                                            : nullptr;
    demo_list_hooks list_hooks{};
    demo_media_fill_hooks(&list_hooks, demos);
    list_hooks.show_loading = show_loading;
    list_hooks.music_start = level_music_start;
    list_hooks.music_stop = level_music_stop;
    // Tests may speed the clocks up (null keeps the real clock).
    list_hooks.now = test_clock_init() > 1 ? test_clock_ms : nullptr;
    wt_movie_set_clock(list_hooks.now);
    // Tests may have the missions played from key scripts.
    key_feed_init();
    demo_list_set_hooks(&list_hooks);
    demo_set_over_hook(demo_over);
    demo_set_device_key_hook(device_key);

    observe("timer");
    timer_id = plat_timer_start(10, timer_callback, nullptr);
    if (!timer_id) {
        wt_wnd_fatal("Timer Init failed. You should restart Windows and try again");
        return 0;
    }
    if (display_change_pending) display_changed();
    game_random_seed(plat_tick_count() & 0xFFFFu);
    app_initialised = 1;

    observe("splash close");
    wt_splash_close();
    wt_pal_set(start_palette);
    wt_controls_start(player_actions, wt_io_ini_path());

    observe("game");
    game_links links{};
    links.main_font = &main_font;
    links.demos = demos;
    links.texts_file = kTexts;
    links.ini_file = ini_file;
    links.player_actions = player_actions;
    game_set_links(links);
    if (!game_init(wt_dsp_view())) {
        gen_error("game_init: the game could not be started (small font, keyboard vector or demo "
                  "tables)");
        return kGameFailed;
    }
    return 1;
}

// The other run mode in place of the main loop; the timer is not needed: the
// mode drives the frames and steps itself.
int run_other_mode() {
    if (timer_id) plat_timer_stop(timer_id);
    timer_id = 0;
    tick_count = 0;
    const int code = run_mode.run();
    trace_close();
    plat_shutdown();
    return code;
}

} // namespace

int action_strength(unsigned char action, int steps_last_frame) {
    if (action & 0x80) return steps_last_frame ? 4 * steps_last_frame + 12 : 32;
    return action;
}

void actions_to_keyboard(unsigned char* vector, const unsigned char* actions, int steps_last_frame) {
    if (!vector || !actions) return;
    auto strength = [&](int a) {
        const int v = action_strength(actions[a], steps_last_frame);
        return static_cast<unsigned char>(v > 255 ? 255 : v);
    };
    if (actions[2])
        vector[KEY_ENTRY_LEFT] = strength(2);
    else if (actions[3])
        vector[KEY_ENTRY_RIGHT] = strength(3);
    if (actions[0])
        vector[KEY_ENTRY_UP] = strength(0);
    else if (actions[1])
        vector[KEY_ENTRY_DOWN] = strength(1);
    if (actions[6]) vector[KEY_ENTRY_SPACE] = 1;
    if (actions[7] || actions[4]) vector[KEY_ENTRY_CONTROL] = 1;
}

void arrow_decay(unsigned char* vector) {
    if (!vector) return;
    for (int entry : {KEY_ENTRY_RIGHT, KEY_ENTRY_LEFT, KEY_ENTRY_UP, KEY_ENTRY_DOWN})
        vector[entry] = vector[entry] >= 4 ? static_cast<unsigned char>(vector[entry] - 4) : 0;
}

int run_steps(void (*step)(), unsigned char* vector) {
    // On the tests' clock a tick counts for several steps: a frame catches
    // up as many ticks as without it.
    const int most = APP_MAX_STEPS * test_clock_factor();
    int pending = tick_count.load();
    while (pending > most && !tick_count.compare_exchange_weak(pending, most)) {
    }
    // Only the ticks counted now are stepped: while steps take longer than a
    // tick, the timer keeps adding ticks, and those wait for the next frame
    // (otherwise the loop would never return to draw or take messages).
    const int due = pending < most ? pending : most;
    int steps = 0;
    // A step may have dropped the pending ticks (end of a demo): the frame
    // ends there.
    while (steps < due && tick_count.load() > 0) {
        if (step) step();
        arrow_decay(vector);
        // Never count below zero, or the next tick would be lost.
        int now = tick_count.load();
        while (now > 0 && !tick_count.compare_exchange_weak(now, now - 1)) {
        }
        ++steps;
    }
    return steps;
}

int app_frame_allowed() {
    return app_active && display_ready && tick_count.load() != 0 && app_initialised && app_running;
}

int app_steps_last() {
    return steps_last;
}

void app_set_steps_last(int steps) {
    steps_last = steps;
}

void app_frame() {
    wt_inp_poll();
    wt_play_update();
    actions_to_keyboard(gen_keyboard_vector, player_actions, steps_last);
    game_frame_call();
    trace_count_frame();
    if (!first_frame_seen) {
        first_frame_seen = true;
        if (trace_enabled())
            std::fprintf(stderr, "kwendo: first frame %u ms after start\n",
                         static_cast<unsigned>(plat_tick_count()));
    }
    // Without an OpenGL context there is nothing to present: the frame was
    // only the menus' input.
    // A full-screen movie holds the game: its ticks pace the movie's frames
    // and are used up without steps (left pending they would let frames run
    // back to back, and be caught up all at once after the movie).
    if (!movie_playing)
        steps_last = run_steps(hooks.step ? hooks.step : game_step, gen_keyboard_vector);
    else
        tick_count -= tick_count.load();
    game_after_steps_call();
    if (demo_over_pending) {
        demo_over_pending = false;
        trace_write(plat_tick_count(), "demo_over");
    }
}

void timer_callback(void*) {
    if (app_active && display_ready) {
        tick_count += test_clock_factor();
        last_tick = plat_tick_count();
    }
    if (music_on && sound_active && music_loaded) wt_snd_music_refill(game_music_song());
}

int app_timer_needed() {
    return app_active || (music_on && sound_active && music_loaded) ? 1 : 0;
}

void display_changed() {
    if (!app_initialised)
        display_change_pending = 1;
    else
        display_change_pending = 0;
}

void app_shutdown() {
    // A second close request finds everything stopped already.
    if (!app_running) return;
    app_running = 0;
    if (trace_enabled()) exit_state = trace_sample();
    observe("heap check");
    check_heap();

    observe("timer stop");
    if (timer_id) plat_timer_stop(timer_id);
    timer_id = 0;
    tick_count = 0;

    observe("music, menus, demo list free");
    wt_snd_music_stop(game_music_song());
    game_menus_free();
    demo_list_free(demos);
    demos = nullptr;
    demo_picture_close();
    demo_movie_close();

    observe("main font free");
    font_free(&main_font);
    main_font = wt_font{};

    observe("game deinit");
    game_deinit();

    observe("sound stop");
    if (music_loaded) level_music_stop();
    wt_snd_stop();
    wt_pal_free(start_palette);
    start_palette = nullptr;

    observe("display, languages, input stop");
    wt_dsp_close();
    wt_lng_free(languages);
    languages = nullptr;
    window_config.languages = nullptr;
    wt_play_deinit();
    wt_inp_deinit();

    observe("toolkit stop");
    const int files_open = wt_io_open_count();
    wt_io_file_deinit();
    wt_string_deinit();
    if (trace_enabled()) {
        blocks_left = 0;
        memory_alerts = 1;
        box_before_counting = wt_message_box_hook();
        wt_set_message_box_hook(counting_box);
    }
    wt_mem_deinit();
    memory_alerts = 0;
    if (box_before_counting) {
        wt_set_message_box_hook(box_before_counting);
        box_before_counting = nullptr;
    }
    wt_list_deinit();
    wt_error_deinit();

    observe("heap checks");
    check_heap();
    wt_help_close();
    check_heap();

    char extra[64];
    std::snprintf(extra, sizeof extra, "mem_blocks=%d files_open=%d", blocks_left, files_open);
    trace_write(plat_tick_count(), "exit", &exit_state, extra);
}

int kwendo_main(const char* installed_data_dir, int all_display_modes) {
    app_flags_reset();
    steps_last = 0;
    first_frame_seen = false;
    gen_mem_reset_run();
    const int started = start_up(installed_data_dir ? installed_data_dir : "", all_display_modes);
    if (started < 0) {
        trace_close();
        return 1;
    }
    if (started == 0) {
        trace_close();
        return 0;
    }
    if (started == kGameFailed) {
        app_shutdown();
        trace_close();
        plat_shutdown();
        return 1;
    }
    trace_write(plat_tick_count(), "start");
    if (run_mode.run) return run_other_mode();

    int code = 0;
    for (;;) {
        plat_msg m;
        const int got = plat_msg_peek(&m, PM_REMOVE | PM_NOYIELD);
        if (got) {
            if (m.message == WM_QUIT) {
                code = static_cast<int>(m.wparam);
                break;
            }
            plat_msg_translate(&m);
            plat_msg_dispatch(&m);
        }
        if (app_frame_allowed()) {
            app_frame();
            trace_turn(plat_tick_count());
            continue;
        }
        if (app_running) trace_turn(plat_tick_count());
        pace_timer();
        if (!got) plat_msg_wait(wait_time());
    }
    trace_close();
    plat_shutdown();
    // A run that an engine or data error ended (its report is in error.txt)
    // fails, whatever the close carried.
    return gen_error_reported() ? 1 : code;
}

demo_list* app_demos() {
    return demos;
}

void app_set_mode(const app_mode* mode) {
    run_mode = mode ? *mode : app_mode{};
}

void app_set_hooks(const app_hooks* h) {
    hooks = h ? *h : app_hooks{};
}
