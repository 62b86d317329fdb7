// The game's side of the main loop. Owns the small font, the seventeen sound
// effect slots, the loaded level music, the help page flag, the mission
// record waiting for its name, the presses the menus and the briefing take
// (each press acts once, on the screen where it was made), and the wiring of
// the rules' seams (effects, level hooks, step hooks) to the menus, the demo
// list and the drawing. Which menu is current lives in app/game_menus; the
// rules read whether it is shown from menu_shown (app/game_state), which this
// module keeps in step with the menu's own flag.
#include "app/game.h"

#include "app/app_flags.h"
#include "app/briefing.h"
#include "app/demo.h"
#include "app/demo_file.h"
#include "app/demo_list.h"
#include "app/game_menus.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/level.h"
#include "app/levels.h"
#include "app/messages.h"
#include "app/player.h"
#include "app/prefs.h"
#include "app/records.h"
#include "app/view_camera.h"
#include "engine/gen_object.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_font.h"
#include "engine/lnd_render.h"
#include "input/gen_keyboard.h"
#include "input/wt_controls.h"
#include "input/wt_inp.h"
#include "input/wt_play.h"
#include "platform/plat_input.h"
#include "shell/wt_ctlwnd.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "sound/wt_snd.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_paths.h"
#include "toolkit/wt_strfile.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

int help_shown = 0;

namespace {

// Device keys (scan codes).
constexpr int kDikEscape = 1;
constexpr int kDikLeftAlt = 56;
constexpr int kDikRightAlt = 184;
constexpr int kSpace = 57; // keyboard-vector entry of the space bar

constexpr int kMenuMain = 0, kMenuRecords = 4, kMenuQuitGame = 5, kMenuEnterRecord = 6, kMenuRestart = 7,
              kMenuMissions = 8, kMenuHelp = 9, kMenuCharacters = 10;
// In the user's folder, beside the settings file.
const char* const kRecordsFile = "RECORDS.INI";

// The records lie beside the settings (their own folder outside a data folder).
std::string records_path() {
    return wt_paths_settings_file(kRecordsFile);
}
constexpr int kHelpLevel = 29;

const char* const kEffectFiles[] = {
    "snd\\menuentr.wav", "snd\\menumove.wav", "snd\\menuesc.wav", "snd\\gamestar.wav", "snd\\p_suffer.wav",
    "snd\\p_die.wav",    "snd\\p_jump.wav",   "snd\\m_scream.wav", "snd\\m_fight.wav",  "snd\\bee.wav",
    "snd\\get_key.wav",  "snd\\help.wav",     "snd\\plant.wav",    "snd\\cactus.wav",   "snd\\lev_done.wav",
    "snd\\get_all.wav",  "snd\\get_ener.wav"};
static_assert(sizeof kEffectFiles / sizeof kEffectFiles[0] == GAME_EFFECT_SLOTS - 1);

game_links g_links{};
wt_bitmap* g_view = nullptr;
wt_font g_small_font{};
bool g_small_loaded = false;
wt_snd_effect* g_effects[GAME_EFFECT_SLOTS + 1] = {}; // index = slot number
std::atomic<mus_song*> g_song{nullptr};               // read by the timer thread
// A won mission that beat its record, kept while its name is typed
// (level 0: none).
struct pending_record {
    int level, steps, character;
};
pending_record g_pending{};

// The value of menu_shown as this module last set or saw it: a different
// value means the rules changed it since (start_level, back_to_menus, death).
int g_published_shown = 0;

// Actions the menus and the briefing read: jump (the space bar) and select
// (Return in the menus); 0..3 are up, down, left and right.
constexpr int kActionJump = 6, kActionSelect = 7;
// A direction held in a menu repeats after this long (at the menu's pace);
// a press the menu refused is offered again for this long.
constexpr uint32_t kMenuRepeatMs = 400, kMenuRetryMs = 500;

// This frame's presses (read_presses), and what they are told from: the
// action bytes, keys and space bar of the frame before.
struct frame_presses {
    bool action[8];
    bool escape, any, space;
};
frame_presses g_press{};
unsigned char g_actions_before[8];
unsigned char g_keys_before[256];
unsigned char g_space_before = 0;
// The menu's direction held (MENU_IDLE: none) since when, and the press the
// menu refused and when.
int g_repeat = MENU_IDLE, g_retry = MENU_IDLE;
uint32_t g_repeat_from = 0, g_retry_at = 0;
int g_screen = -1; // the menu (number * 2 + shown) the last menu input saw
// Whether the controls were last given for a shown menu (-1: not yet).
int g_controls_shown = -1;

wt_menu* current_menu() { return game_menu(game_current_menu()); }

int current_shown() {
    const wt_menu* m = current_menu();
    return m != nullptr && m->shown ? 1 : 0;
}

// Opens menu n with `show` and publishes its state to the rules.
void open_menu(int n, int show) {
    game_open_menu(n, show);
    menu_shown = current_shown();
    g_published_shown = menu_shown;
}

// Brings menu_shown and the current menu's flag together: a change made by
// the rules wins, otherwise the menu's flag (events, time-outs) is taken.
void sync_shown() {
    wt_menu* m = current_menu();
    if (m == nullptr) return;
    if (menu_shown != g_published_shown)
        m->shown = menu_shown ? 1 : 0;
    else
        menu_shown = m->shown ? 1 : 0;
    g_published_shown = menu_shown;
}

// The rules keep their copies of the preferences in game_state; the
// preferences module owns the record that is read and written.
void preferences_to_rules() {
    const preferences& p = prefs();
    pref_sky = p.sky;
    pref_fog = p.fog;
    pref_gender = p.gender;
    pref_last_available_mission = p.last_available;
    pref_demo_save_activated = p.demo_save;
}

void rules_to_preferences() {
    preferences& p = prefs();
    p.sky = pref_sky;
    p.fog = pref_fog;
    p.gender = pref_gender;
    p.last_available = pref_last_available_mission;
    p.demo_save = pref_demo_save_activated;
}

void write_preferences() {
    rules_to_preferences();
    if (g_links.ini_file != nullptr) preferences_write(g_links.ini_file);
}

void update_menu_state() {
    menu_display_state& s = game_menu_state();
    s.game_running = game_running && !demo_playback ? 1 : 0;
    s.sky = pref_sky;
    s.fog = pref_fog;
    s.music_volume = music_volume;
    s.effects_volume = effects_volume;
    s.fullscreen = wt_dsp_fullscreen();
    const level_record* r = level_info(prefs().mission_level);
    s.mission_name = r != nullptr && r->defined ? r->name : nullptr;
    s.entry_level = g_pending.level;
    s.entry_steps = g_pending.steps;
    s.entry_name = name_entry_text();
}

bool entering_name() { return g_pending.level != 0 && game_current_menu() == kMenuEnterRecord && current_shown(); }

// A won mission beat its record: the game waits on the Enter High-Score menu
// for the name. A demo playback never enters a record.
void mission_won(int level, int steps) {
    if (demo_playback || !record_beaten(level, steps)) return;
    g_pending = pending_record{level, steps, pref_gender};
    char name[RECORD_NAME_SIZE] = "";
    if (records_last_name()[0] != '\0')
        std::snprintf(name, sizeof name, "%s", records_last_name());
    else
        wt_user_name(name, sizeof name);
    name_entry_start(name);
    wt_inp_chars_clear(); // what was typed before is not part of the name
    open_menu(kMenuEnterRecord, 1);
    controls_for_menu();
}

// Keeps the pending record under the name typed (the last name when none
// was), and lets the won mission go on.
void keep_record() {
    if (g_pending.level == 0) return;
    const char* name = name_entry_text()[0] != '\0' ? name_entry_text() : records_last_name();
    record_set(g_pending.level, g_pending.steps, name, g_pending.character);
    records_write(records_path().c_str(), g_pending.level);
    g_pending = pending_record{};
}

// Characters typed into the window go to the name while it is typed; others
// are dropped.
void typed_characters() {
    const bool typing = entering_name();
    for (int c = wt_inp_char(); c != 0; c = wt_inp_char())
        if (typing) name_entry_char(c);
}

bool can_draw() { return g_view != nullptr && wt_gl_active(); }

// Starts a frame on black over the whole window: in full screen the view is
// smaller than the screen, and what lies around it stays black whatever the
// frame then draws into the view (landscape, briefing, pictures, movies).
void clear_frame() {
    glClearColor(0, 0, 0, 0);
    glClearDepth(500);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

message_args current_args() {
    const level_record* r = level_info(current_level);
    return message_args{current_level, player.keys_left, r != nullptr ? r->name : nullptr};
}

void draw_message(int n) {
    message_draw(game_messages(), n, g_links.main_font, g_view, current_shown(), current_args());
}

void draw_briefing_of(int level, int playback) {
    const level_record* r = level_info(level);
    briefing_params p{};
    p.picture = levels_default_bitmap();
    p.level_picture = r != nullptr ? r->bitmap : nullptr;
    p.current_level = level;
    p.demo_playback = playback;
    p.level_name = r != nullptr ? r->name : nullptr;
    p.goals = r != nullptr ? r->messages : nullptr;
    p.goal_count = r != nullptr ? r->message_count : 0;
    p.goal_first_y = MISSION_GOAL_FIRST_Y;
    p.goal_width = MISSION_GOAL_WIDTH;
    p.goal_height = MISSION_GOAL_HEIGHT;
    p.messages = game_messages();
    p.main_font = g_links.main_font;
    p.small_font = &g_small_font;
    p.target = g_view;
    draw_briefing_screen(p);
}

// The level's briefing with on-screen message n, presented at once.
void briefing_frame(int message) {
    if (!can_draw()) return;
    clear_frame();
    draw_briefing_of(current_level, demo_playback);
    draw_message(message);
    wt_gl_swap();
}

void demo_list_stop() {
    if (g_links.demos != nullptr) demo_list_set(g_links.demos, 0);
    controls_for_menu();
}

void demo_list_resume() {
    if (g_links.demos != nullptr) demo_list_set(g_links.demos, 1);
    controls_for_menu();
}

// Opened as the rules want it: hidden when a level starts, shown when the
// game goes back to the menus.
void open_main_menu() { open_menu(kMenuMain, menu_shown); }
void open_restart_menu() {
    open_menu(kMenuRestart, 1);
    controls_for_menu(); // Return chooses here as in every menu
}

// A solid colour component of the levels file, given in percent, as a fog
// colour component. A file that gives 0..255 components instead must not
// take the engine variable out of its range: the colour is clamped.
double solid_component(int percent) { return std::clamp(percent * 0.01, 0.0, 1.0); }

// The fog colour of this frame: the level's own with the sky, its solid
// colour without; left alone while the death sequence darkens it.
void scene_switches() {
    if (pref_fog)
        gen_enable(2);
    else
        gen_disable(2);
    const bool keep = player_in_death_sequence() || player.dead ||
                      (game_current_menu() == kMenuRestart && current_shown());
    if (pref_sky) {
        gen_enable(1);
        if (!keep)
            for (int i = 0; i < 3; i++) gen_global_var_set(LNDVAR_FOG_RED + i, level_fog_colour[i]);
    } else {
        gen_disable(1);
        const level_record* r = level_info(current_level);
        if (!keep && r != nullptr) {
            gen_global_var_set(LNDVAR_FOG_RED, solid_component(r->solid_red));
            gen_global_var_set(LNDVAR_FOG_GREEN, solid_component(r->solid_green));
            gen_global_var_set(LNDVAR_FOG_BLUE, solid_component(r->solid_blue));
        }
    }
}

void draw_energy_icons() {
    for (int i = 0; i < player.player_energy; i++) {
        gen_object o{};
        gen_obj_asign_type_to_object(52, &o);
        if (player.energy_hud_timer < 50) {
            const float grow = player.energy_hud_timer * 0.01f + 0.5f;
            o.scale_x *= grow;
            o.scale_y *= grow;
            o.scale_z *= grow;
        }
        o.x = i * o.scale_x - 0.9;
        o.y = 0.9;
        o.z = 0;
        const float pulse = static_cast<float>(std::sin(game_time) * 0.25 + 0.75);
        o.scale_x *= pulse;
        o.scale_y *= pulse;
        o.scale_z *= pulse;
        o.angle_x = o.angle_y = o.angle_z = 0;
        o.red = o.blue = o.alpha = 1;
        o.green_multiplier = o.alpha_multiplier = 1;
        gen_obj_draw(&o, 0, 0, 0, 0, 0, 0);
    }
}

void draw_credits() {
    draw_credit_page(demo_credit_current, g_links.main_font, g_view);
}

void game_scene(bool draw) {
    scene_switches();
    if (draw) {
        // Drawn from the camera kept out of the hills and the scenery; the
        // rules' camera, part of the game state, is back in place after.
        const view_camera rules = view_camera_set(view_camera_drawn());
        lnd_render(&game_map);
        view_camera_set(rules);
        if (demo_recording) lnd_engine_print(-9998, 0.9f, 0.05f, 0.05f, 0.05f, "SAVING_DEMO");
    }
    if (current_shown()) {
        // A menu over the game ends a recording: it is kept in a file.
        if (demo_recording || demo_recording_full) {
            char name[32];
            std::snprintf(name, sizeof name, "demo%i.dat", current_level);
            demo_saving_stop_and_save(name);
        }
        return;
    }
    if (!draw) return;
    if (player.final_message) {
        draw_message(8);
        draw_message(MESSAGE_GO_ON);
    }
    if (!demo_playback && !player.level_done) draw_energy_icons();
    if (player.key_message_timer != 0 && !demo_playback)
        draw_message(player.keys_left == 0 ? 3 : player.keys_left == 1 ? 2 : 7);
    if (paused) draw_message(9);
    if (demo_playback && demo_show_credits) draw_credits();
}

// A menu event; 1 when the menu took it. Whatever it opened or hid is
// published to the rules.
int menu_input_event(int event) {
    wt_menu* m = current_menu();
    if (m == nullptr) return 0;
    const int accepted = menu_event(m, event);
    sync_shown();
    return accepted;
}

void escape() {
    if (menu_input_event(MENU_ESCAPE)) {
        play_effect(3);
        controls_for_menu();
    }
}

// The presses of this frame: an action byte or a key that rose since the
// last frame, or a press the devices counted from their events (a tap
// between two frames, a second press of a key still held).
void read_presses() {
    const unsigned char* a = g_links.player_actions;
    for (int i = 0; i < 8; i++) {
        const unsigned char now = a != nullptr ? a[i] : 0;
        g_press.action[i] = (now && !g_actions_before[i]) || (a != nullptr && wt_play_pressed(a, i));
        g_actions_before[i] = now;
    }
    const unsigned char* keys = wt_inp_keyboard();
    bool key_rose = false;
    for (int k = 0; k < 256; k++) {
        if (keys[k] && !g_keys_before[k]) key_rose = true;
    }
    g_press.escape = wt_inp_key_pressed(kDikEscape) || (keys[kDikEscape] && !g_keys_before[kDikEscape]);
    std::memcpy(g_keys_before, keys, sizeof g_keys_before);
    g_press.any = key_rose || wt_inp_any_new();
    // The keyboard vector's space bar (the jump action): its rise.
    const unsigned char space = gen_keyboard_vector != nullptr ? gen_keyboard_vector[kSpace] : 0;
    g_press.space = (space && !g_space_before) || g_press.action[kActionJump];
    g_space_before = space;
}

// The menus act on presses, never on keys held: the press that opens a menu
// or chooses a line is spent there and does not also act on the screen that
// follows. Only the four directions repeat while held.
void menu_input() {
    const uint32_t now = menu_clock();
    // A held direction or a refused press belongs to the screen where it was
    // made: another menu, or the menu shown or hidden, drops it.
    const int screen = game_current_menu() * 2 + current_shown();
    if (screen != g_screen) g_repeat = g_retry = MENU_IDLE;
    g_screen = screen;
    // The pad's B goes back in a menu that is shown.
    if (g_press.escape || (current_shown() && wt_inp_pad_pressed(PLAT_PAD_B))) {
        g_retry = MENU_IDLE;
        escape();
        return;
    }
    if ((!game_running || demo_playback) && !wt_inp_key(kDikLeftAlt) && !wt_inp_key(kDikRightAlt) &&
        !current_shown() && g_press.any) {
        g_retry = MENU_IDLE;
        escape();
        return;
    }
    const unsigned char* a = g_links.player_actions;
    static const int kDirections[4] = {MENU_UP, MENU_DOWN, MENU_LEFT, MENU_RIGHT};
    int event = MENU_IDLE;
    // While a name is typed, the space bar is part of it: only Enter selects.
    if (g_press.action[kActionSelect] || (g_press.action[kActionJump] && !entering_name())) {
        event = MENU_SELECT;
    } else {
        for (int d = 0; d < 4 && event == MENU_IDLE; d++)
            if (g_press.action[d]) event = kDirections[d];
        if (event != MENU_IDLE) {
            g_repeat = event;
            g_repeat_from = now;
        } else if (g_repeat != MENU_IDLE) {
            // The direction held on (its action: up, down, left, right).
            int d = 0;
            while (kDirections[d] != g_repeat) d++;
            if (a == nullptr || !a[d])
                g_repeat = MENU_IDLE;
            else if (now - g_repeat_from >= kMenuRepeatMs)
                event = g_repeat;
        }
    }
    // A press the menu refused (too soon after its last event) is offered
    // again a little later: every press counts.
    const bool fresh = event != MENU_IDLE;
    if (!fresh && g_retry != MENU_IDLE && now - g_retry_at < kMenuRetryMs) event = g_retry;
    const int accepted = menu_input_event(event);
    if (event == MENU_IDLE) return;
    if (accepted) {
        g_retry = MENU_IDLE;
        play_effect(event == MENU_SELECT ? 1 : 2);
    } else if (fresh && current_shown()) {
        g_retry = event;
        g_retry_at = now;
    }
}

// Volume of a menu line: +10 (select, right) or -10 (left) within 0..100; a
// switched-off music or effects output is switched on again at its volume.
int next_volume(int volume, int event, int (*toggle)(), const int* cell) {
    if (volume == -2) {
        toggle();
        return *cell;
    }
    if (volume < 0) return volume;
    if (event == MENU_SELECT || event == MENU_RIGHT) return std::min(volume + 10, 100);
    if (event == MENU_LEFT) return std::max(volume - 10, 0);
    return volume;
}

void mission_command(int event) {
    preferences& p = prefs();
    if (event == MENU_SELECT) {
        current_level = p.mission_level;
        start_level();
    } else if (event == MENU_RIGHT) {
        const int next = p.mission_level + 1;
        if (level_defined(next) && next <= pref_last_available_mission) p.mission_level = next;
    } else if (event == MENU_LEFT) {
        p.mission_level = std::max(p.mission_level - 1, 1);
    }
}

} // namespace

void game_set_links(const game_links& links) { g_links = links; }

mus_song* game_music_song() { return g_song.load(); }

void draw_credit_page(int k, const wt_font* font, wt_bitmap* view) {
    if (k < 0 || k >= credits_count() || view == nullptr || font == nullptr) return;
    const int w = view->width, h = view->height;
    for (int i = 0; i < credit_line_count(k); i++) {
        char text[256];
        int faded = 0;
        credit_line_text(credit_line(k, i), text, sizeof text, &faded);
        const wt_rect box{static_cast<int16_t>(10 * w / 100), static_cast<int16_t>((2 + 6 * i) * h / 100),
                          static_cast<int16_t>(80 * w / 100), static_cast<int16_t>(6 * h / 100)};
        wt_bit_set_fade(faded ? 50 : 0);
        font_draw_text(font, text, view, &box, 268);
    }
}

void credit_line_text(const char* line, char* out, int size, int* faded) {
    if (faded != nullptr) *faded = 0;
    if (out == nullptr || size <= 0) return;
    out[0] = '\0';
    if (line == nullptr) return;
    if (line[0] == '@') {
        line++;
        if (faded != nullptr) *faded = 1;
    }
    const int length = static_cast<int>(std::strlen(line));
    const int pad = length < 18 ? (18 - length) / 2 : 0;
    std::snprintf(out, static_cast<size_t>(size), "%*s%s%*s", pad, "", line, pad, "");
}

int game_init(wt_bitmap* view) {
    g_view = view;
    int ok = 1;
    set_play_effect_hook(game_play_effect);
    wt_ctlwnd_set_changed_hook(controls_for_menu);
    const level_hooks levels{briefing_frame, demo_list_stop, demo_list_resume, open_main_menu,
                             level_music_stop, write_preferences};
    level_set_hooks(&levels);
    const game_step_hooks steps{demo_credits_step, open_restart_menu, mission_won};
    game_step_set_hooks(&steps);

    char small[50] = "";
    g_small_loaded = false;
    if (g_links.texts_file != nullptr &&
        wt_io_get_string("Application", "SmallFont", small, sizeof small, g_links.texts_file) > 0)
        g_small_loaded = font_load(&g_small_font, small, 3) == 1;
    if (!g_small_loaded) ok = 0;

    if (!gen_keyboard_init()) ok = 0;
    for (int n = 1; n < GAME_EFFECT_SLOTS; n++) g_effects[n] = wt_snd_effect_new(kEffectFiles[n - 1]);
    g_effects[GAME_EFFECT_SLOTS] = nullptr;

    lnd_init();
    lnd_engine_font_load("GFX\\font.pcx");

    if (!demo_tables_init()) ok = 0;
    const wt_dsp_mode* mode = wt_dsp_current_mode();
    const int display_flags = mode != nullptr ? mode->kind : (wt_gl_dedicated() ? 8 : 0);
    preferences_read(g_links.ini_file, display_flags);
    preferences_to_rules();
    records_read(records_path().c_str());
    g_pending = pending_record{};

    open_menu(kMenuMain, 0);
    g_press = frame_presses{};
    std::memset(g_actions_before, 0, sizeof g_actions_before);
    std::memset(g_keys_before, 0, sizeof g_keys_before);
    g_space_before = 0;
    g_repeat = g_retry = MENU_IDLE;
    g_screen = g_controls_shown = -1;
    in_game = game_running = demo_playback = briefing_wait = 0;
    paused = pause_latch = help_shown = 0;
    player.invulnerable = 0;
    update_menu_state();
    return ok;
}

void game_deinit() {
    keep_record(); // a record beaten is kept even when the name was never confirmed
    level_end();
    write_preferences();
    gen_keyboard_free();
    for (wt_snd_effect*& e : g_effects) {
        if (e != nullptr) wt_snd_effect_free(e);
        e = nullptr;
    }
    free_levels_information();
    game_messages_free();
    if (g_small_loaded) font_free(&g_small_font);
    g_small_loaded = false;
    // The engine font holds no memory of its own: its texture lives as long as
    // the OpenGL context.
    lnd_deinit();
    demo_tables_free();
    set_play_effect_hook(nullptr);
    wt_ctlwnd_set_changed_hook(nullptr);
    level_set_hooks(nullptr);
    game_step_set_hooks(nullptr);
    g_view = nullptr;
}

void game_frame() {
    sync_shown();
    const bool draw = can_draw();
    // The controls follow the menu, however it was shown or hidden.
    if (current_shown() != g_controls_shown) controls_for_menu();
    read_presses();
    if (briefing_wait) {
        // A new press: the space bar that chose "Try again" and is still
        // down does not also begin the mission.
        if (g_press.space) {
            briefing_wait = 0;
            const level_record* r = level_info(current_level);
            if (r != nullptr && r->music != nullptr && r->music[0] != '\0') level_music_start(r->music);
            game_running = 1;
            return;
        }
        briefing_frame(MESSAGE_PRESS_SPACE);
        return;
    }

    if (draw) clear_frame();
    demo_list* list = g_links.demos;
    if (list != nullptr && list->playing) {
        demo_list_step(list);
        sync_shown(); // an entry may have ended a level or gone back to the menus
        if (in_game) game_scene(draw);
    } else if (in_game) {
        game_scene(draw);
    }
    if (draw && (demo_playback || !game_running)) {
        draw_message(4);
        draw_message(5);
    }

    typed_characters();
    menu_input();
    // However the Enter High-Score menu went away, the record is kept.
    if (g_pending.level != 0 && !entering_name()) keep_record();

    update_menu_state();
    if (draw) {
        menu_draw(current_menu(), g_links.main_font, g_view, 0, 64);
        if (help_shown) draw_briefing_of(kHelpLevel, 0);
        wt_gl_swap();
    }
}

void game_play_effect(int n) {
    // The pad shakes when the player is hurt or dies and when a key is
    // taken, the last key (its own effect, 16, as the barriers open) more,
    // not in a demo played back.
    if (!demo_playback && wt_controls_rumble()) {
        if (n == 5) wt_inp_rumble(0x6000, 0xC000, 250);
        else if (n == 6) wt_inp_rumble(0xFFFF, 0xFFFF, 600);
        else if (n == 11) wt_inp_rumble(0x3000, 0x3000, 120);
        else if (n == 16) wt_inp_rumble(0x5000, 0x8000, 300);
    }
    if (!effects_on || n < 1 || n > GAME_EFFECT_SLOTS || g_effects[n] == nullptr) return;
    wt_snd_effect_play(g_effects[n], 0);
}

void stop_effect(int n) {
    if (n < 1 || n > GAME_EFFECT_SLOTS || g_effects[n] == nullptr) return;
    wt_snd_effect_stop(g_effects[n]);
}

void level_music_start(const char* file) {
    level_music_stop();
    if (file == nullptr || file[0] == '\0') return;
    mus_song* song = wt_snd_music_load(file);
    if (song == nullptr) return;
    g_song = song;
    if (music_on) wt_snd_music_start(song);
    music_loaded = 1;
}

void level_music_stop() {
    if (!music_loaded) return;
    music_loaded = 0;
    mus_song* song = g_song.exchange(nullptr);
    wt_snd_music_stop(song);
    wt_snd_music_free(song);
}

void game_menu_command(int code, int event, int /*line*/) {
    switch (code) {
    case 1001:
        if (game_running && !demo_playback) {
            open_menu(kMenuQuitGame, 1);
        } else {
            wt_menu* m = game_menu(kMenuCharacters);
            if (pref_gender + 2 < m->line_count) m->current = pref_gender + 2;
            open_menu(kMenuCharacters, 1);
        }
        break;
    case 1002: open_menu(1, 1); break;
    case 1003: open_menu(kMenuRecords, 1); break;
    case 1004:
        open_menu(kMenuHelp, 1);
        help_shown = 1;
        break;
    case 1005: open_menu(2, 1); break;
    case 1006: open_menu(3, 1); break;
    case 2001: pref_sky = !pref_sky; break;
    case 2002: pref_fog = !pref_fog; break;
    case 3001: wt_snd_music_volume(next_volume(music_volume, event, wt_snd_toggle_music, &music_volume)); break;
    case 3002:
        wt_snd_effects_volume(next_volume(effects_volume, event, wt_snd_toggle_effects, &effects_volume));
        break;
    case 3003: wt_dsp_toggle_fullscreen(); break;
    case 3004: wt_dsp_full_low(); break;
    case 3005: wt_dsp_full_high(); break;
    case 4001: wt_close_request(); break; // the window's close request once it exists
    case 7001:
    case 11005: back_to_menus(); break;
    case 11004:
        level_end();
        start_level();
        break;
    case 6003:
        // The record is kept and the won mission goes on under the hidden main menu.
        keep_record();
        open_menu(kMenuMain, 0);
        controls_for_menu();
        break;
    case 12004: mission_command(event); break;
    case 12008: open_menu(kMenuCharacters, 1); break;
    case 14003:
    case 14004: {
        pref_gender = code - 14003;
        wt_menu* m = game_menu(kMenuMissions);
        if (3 < m->line_count) m->current = 3;
        open_menu(kMenuMissions, 1);
        break;
    }
    case 2004:
    case 3006:
    case 4002:
    case 5006:
    case 6005:
    case 7002:
    case 13001:
    case 14006:
        open_menu(kMenuMain, 1);
        help_shown = 0;
        break;
    default: break;
    }
    sync_shown();
    update_menu_state();
}

void controls_for_menu() {
    unsigned char* a = g_links.player_actions;
    if (a == nullptr) return;
    // The player's bindings, with the menus' own keys while a menu is shown.
    g_controls_shown = current_shown();
    wt_controls_apply(a, g_controls_shown);
    // The actions as the new bindings give them now: a key held across the
    // change (Return that opened a menu) is no new press of its new action.
    wt_play_update();
    std::memcpy(g_actions_before, a, sizeof g_actions_before);
}

void game_clear_frame() {
    if (wt_gl_active()) clear_frame();
}
