// kwendo-preview: one screen of the game drawn from the data folder it runs
// in, for modders and for tests.
//
//   kwendo-preview --menu SECTION [--language ABBR] [--select N] [--over PICTURE] [--snapshot OUT.tga]
//   kwendo-preview --briefing LEVEL [--language ABBR] [--snapshot OUT.tga]
//   kwendo-preview --message N [--language ABBR] [--snapshot OUT.tga]
//
// --over draws a picture of the attract mode (e.g. GFX\TITLE.PCX) behind the
// screen; --size WxH sets the view's size (640x480 by default). Without
// --snapshot the screen stays in a window until it is closed (Escape).
#include "app/briefing.h"
#include "app/demo_media.h"
#include "app/game_menus.h"
#include "app/records.h"
#include "app/levels.h"
#include "app/messages.h"
#include "gui2d/wt_font.h"
#include "gui2d/wt_menu.h"
#include "gui2d/wt_pal.h"
#include "platform/plat_msg.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "shell/wt_dsp.h"
#include "shell/wt_gl.h"
#include "shell/wt_wnd.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_start.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char* const kTexts = "DATA\\TEXTS.TXT";

// briefing -1 and message 0 mean "not chosen"; parse requires exactly one of menu, briefing and
// message.
struct Options {
    std::string menu, language, snapshot, over;
    int briefing = -1, message = 0, select = 0;
    int width = 640, height = 480;
};

void usage() {
    std::fprintf(stderr,
                 "usage: kwendo-preview --menu SECTION [--language ABBR] [--select N] "
                 "[--over PICTURE] [--snapshot OUT.tga]\n"
                 "       kwendo-preview --briefing LEVEL [--language ABBR] [--snapshot OUT.tga]\n"
                 "       kwendo-preview --message N [--language ABBR] [--snapshot OUT.tga]\n"
                 "Each also takes --size WxH (the view, 640x480 by default).\n"
                 "Run it in a data folder (one holding DATA\\TEXTS.TXT or RESOURCE.DAT).\n");
}

// Every option takes a value, so an option given last fails; --select is not range-checked here,
// draw ignores values out of range.
bool parse(int argc, char** argv, Options& o) {
    int screens = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (a == "--menu") {
            o.menu = v;
            ++screens;
        } else if (a == "--briefing") {
            o.briefing = std::atoi(v);
            ++screens;
            if (o.briefing < 0 || o.briefing >= LEVELS_MAX) return false;
        } else if (a == "--message") {
            o.message = std::atoi(v);
            ++screens;
            if (o.message < 1) return false;
        } else if (a == "--language") {
            o.language = v;
        } else if (a == "--select") {
            o.select = std::atoi(v);
        } else if (a == "--snapshot") {
            o.snapshot = v;
        } else if (a == "--over") {
            o.over = v;
        } else if (a == "--size") {
            // The view must be from 320x240 up to 4096x4096.
            if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 320 ||
                o.height < 240 || o.width > 4096 || o.height > 4096)
                return false;
        } else {
            return false;
        }
    }
    return screens == 1;
}

// The abbreviation of the language file's default language.
std::string default_language() {
    // Follows TEXTS.TXT's LNGFile to the language file, takes its Default number (1 if missing),
    // e.g. 3 gives key Language_03, whose value names the section holding the Abbreviation; any
    // missing step yields "ENG".
    char lng[64], key[32], section[128], abbr[16];
    int d = 1;
    if (wt_io_get_string("Application", "LNGFile", lng, sizeof lng, kTexts) <= 0) return "ENG";
    if (wt_io_get_int("Languages", "Default", &d, lng) <= 0) d = 1;
    std::snprintf(key, sizeof key, "Language_%02d", d);
    if (wt_io_get_string("Languages", key, section, sizeof section, lng) <= 0) return "ENG";
    if (wt_io_get_string(section, "Abbreviation", abbr, sizeof abbr, lng) <= 0) return "ENG";
    return abbr;
}

std::string g_language;
// Handed to the language links; the pointer stays valid until g_language is reassigned.
const char* language() {
    return g_language.c_str();
}

// Levels are only read when the language has a levels file: a missing one
// is an error that closes the program, and menus and messages do not need it.
void reload_levels(const char* file) {
    free_levels_information();
    if (wt_io_exists(file, 3)) init_levels_information(file);
}

// Runs at the start of every frame: black background and alpha blending for the drawing that
// follows.
void clear_screen() {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

struct Fonts {
    wt_font main{}, small{};
};

// Called every loop pass; 0 means the screen cannot be drawn, which ends the program with exit
// code 1.
int draw(const Options& o, Fonts& f) {
    wt_bitmap* view = wt_dsp_view();
    clear_screen();
    if (!o.over.empty()) demo_picture_draw(nullptr, nullptr);
    if (!o.menu.empty()) {
        int n = -1;
        // The menu is found by its section name; should several match, the last one wins.
        for (int i = 0; i < GAME_MENU_COUNT; ++i)
            if (o.menu == game_menu_section(i)) n = i;
        if (n < 0) {
            std::fprintf(stderr, "kwendo-preview: no menu %s\n", o.menu.c_str());
            return 0;
        }
        wt_menu* m = game_menu(n);
        // --select is 1-based; values outside 1..line_count leave the menu's current line as it
        // was.
        if (o.select >= 1 && o.select <= m->line_count) m->current = o.select - 1;
        menu_open(m, 1);
        menu_draw(m, &f.main, view, 0, 64);
        return 1;
    }
    if (o.briefing >= 0) {
        if (!levels_information_loaded()) {
            std::fprintf(stderr, "kwendo-preview: no levels file data\\levels.%s\n", language());
            return 0;
        }
        const level_record* level = level_info(o.briefing);
        briefing_params p{};
        p.picture = levels_default_bitmap();
        // Without a level record the fields fall back to null, an empty name and no goals.
        p.level_picture = level ? level->bitmap : nullptr;
        p.current_level = o.briefing;
        p.level_name = level && level->name ? level->name : "";
        p.goals = level ? level->messages : nullptr;
        p.goal_count = level ? level->message_count : 0;
        p.goal_first_y = MISSION_GOAL_FIRST_Y;
        p.goal_width = MISSION_GOAL_WIDTH;
        p.goal_height = MISSION_GOAL_HEIGHT;
        p.messages = game_messages();
        p.main_font = &f.main;
        p.small_font = &f.small;
        p.target = view;
        if (!draw_briefing_screen(p)) return 0;
        message_draw(game_messages(), 12, &f.main, view, 0, message_args{o.briefing, 0, ""});
        return 1;
    }
    message_set* set = game_messages();
    // Message numbers are 1-based; a number past the set's count or with no record is rejected.
    if (!set || o.message > set->count || !set->records[o.message - 1]) {
        std::fprintf(stderr, "kwendo-preview: no message %d\n", o.message);
        return 0;
    }
    const message_args sample{7, 3, "The Green Valley"};
    message_draw(set, o.message, &f.main, view, 0, sample);
    // draw runs every frame, so the static flag prints the text only once.
    static bool printed = false;
    if (!printed) std::printf("message %d: %s\n", o.message, set->records[o.message - 1]->text);
    printed = true;
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    // Static, so the address given to the font and menu modules stays valid for the whole run.
    static const int off = 0;
    wt_toolkit_start_quiet();
    // Checked before any display work, so running outside a data folder fails fast.
    if (!wt_io_exists(kTexts, 3)) {
        std::fprintf(stderr, "kwendo-preview: no %s here; run it in a data folder\n", kTexts);
        return 1;
    }
    font_module_start(&off);
    const menu_settings ms{&off, 320, 240};
    menu_module_start(&ms);

    if (!plat_init(PLAT_DISPLAY)) {
        std::fprintf(stderr, "kwendo-preview: no display\n");
        return 1;
    }
    wt_wnd_config cfg;
    wt_wnd_default_config(&cfg);
    std::snprintf(cfg.class_name, sizeof cfg.class_name, "kwendo-preview");
    std::snprintf(cfg.title, sizeof cfg.title, "Kwendo preview");
    if (!wt_wnd_open(&cfg)) return 1;
    wt_dsp_set_window_size(o.width, o.height);
    wt_dsp_open(nullptr);
    wt_wnd_show();
    if (!wt_gl_active()) {
        std::fprintf(stderr, "kwendo-preview: no OpenGL context\n");
        return 1;
    }
    // A view of another size would also make the snapshot the wrong size, so it is refused.
    if (wt_dsp_view()->width != o.width || wt_dsp_view()->height != o.height) {
        std::fprintf(stderr, "kwendo-preview: the display cannot show %dx%d\n", o.width, o.height);
        return 1;
    }

    char name[64];
    // The palette is optional; wt_pal_set takes it before the loaded copy is freed.
    if (wt_io_get_string("Application", "PALFile", name, sizeof name, kTexts) > 0) {
        if (unsigned char* pal = wt_pal_load(name)) {
            wt_pal_set(pal);
            wt_pal_free(pal);
        }
    }
    Fonts fonts;
    // The main font is required; the small font, on the next lines, is optional.
    if (wt_io_get_string("Application", "FNTFile", name, sizeof name, kTexts) <= 0 ||
        !font_load(&fonts.main, name, 3)) {
        std::fprintf(stderr, "kwendo-preview: cannot load the main font\n");
        return 1;
    }
    if (wt_io_get_string("Application", "SmallFont", name, sizeof name, kTexts) > 0)
        font_load(&fonts.small, name, 3);

    // The language has to be known before language_changed below, which reaches it through the
    // language() link.
    g_language = o.language.empty() ? default_language() : o.language;
    language_set_links(language_links{kTexts, language, &fonts.main, nullptr, reload_levels});
    menu_display_state& st = game_menu_state();
    st.music_volume = 75;
    st.effects_volume = 100;
    st.sky = 1;
    st.mission_name = nullptr;
    language_changed();
    // Set after language_changed, which may reload levels for the language; without a levels file
    // the name stays null.
    if (const level_record* l = level_info(1)) st.mission_name = l->name;
    // The records kept in this folder fill the High-Scores menu; Enter
    // High-Score shows mission 1 won in 42.17 seconds under the last name.
    records_read("RECORDS.INI");
    name_entry_start(records_last_name());
    st.entry_level = 1;
    st.entry_steps = 4217;
    st.entry_name = name_entry_text();

    if (!o.over.empty() && !demo_picture_open(o.over.c_str())) {
        std::fprintf(stderr, "kwendo-preview: cannot read %s\n", o.over.c_str());
        return 1;
    }
    int rc = 0;
    bool quit = false, drawn = false;
    // Each pass drains pending messages, draws, then either saves the snapshot and stops or swaps
    // buffers and sleeps 20 ms.
    while (!quit) {
        plat_msg m;
        while (plat_msg_peek(&m, PM_REMOVE)) {
            if (m.message == WM_QUIT) quit = true;
            if (m.message == WM_KEYDOWN && m.wparam == VK_ESCAPE) quit = true;
            plat_msg_translate(&m);
            plat_msg_dispatch(&m);
        }
        if (!draw(o, fonts)) {
            rc = 1;
            break;
        }
        if (!o.snapshot.empty() && !drawn) {
            // The snapshot is taken from the view on the first pass, right after drawing and
            // before any swap.
            if (!wt_bit_save(wt_dsp_view(), o.snapshot.c_str(), nullptr, 0)) {
                std::fprintf(stderr, "kwendo-preview: cannot write %s\n", o.snapshot.c_str());
                rc = 1;
            }
            break;
        }
        drawn = true;
        wt_gl_swap();
        plat_sleep(20);
    }
    // Teardown frees the game data and fonts before closing the display, GL, window and platform.
    demo_picture_close();
    game_menus_free();
    game_messages_free();
    free_levels_information();
    font_free(&fonts.main);
    font_free(&fonts.small);
    wt_dsp_close();
    wt_gl_end();
    wt_wnd_close();
    plat_shutdown();
    return rc;
}
