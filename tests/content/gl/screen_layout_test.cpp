// Where every text of the game's 2D screens lands (runs under Xvfb), drawn by
// the game's own drawing functions into the view from the built game data,
// in the six languages and at 320 x 240, 640 x 480 and 1280 x 960: the eleven
// menus in every option they can show, the briefing of each mission and the
// help page, the loading frame, and the on-screen messages that the game
// draws together (attract mode, keys and pause, the last mission won).
//
// The font layer's glyph observer reports where each glyph's visible pixels
// went. A screen fails when a glyph lies outside the view, a goal line
// outside the frame of its panel, a menu on the title picture's lettering,
// two texts overlap, a text over a won mission on the characters' figures, a character of a text is not drawn, or a text is drawn
// much wider or narrower than the font's own proportions.
#include "app/briefing.h"
#include "app/game.h"
#include "app/game_menus.h"
#include "app/levels.h"
#include "app/messages.h"
#include "gui2d/wt_font.h"
#include "gui2d/wt_menu.h"
#include "platform/plat_window.h"
#include "shell/shell_fixture.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_strfile.h"
#include "tools/content/attract/attract.h"
#include "tools/content/text/game_texts.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTexts = "DATA\\TEXTS.TXT";
const char* const kLanguages[] = {"ENG", "FRA", "DEU", "ESP", "ITA", "POR"};

const char* g_language = "ENG";
const char* language() { return g_language; }
void reload_levels(const char* file) {
    free_levels_information();
    init_levels_information(file);
}

struct DrawnText {
    std::string text;
    const wt_font* font;
    std::vector<font_drawn_glyph> glyphs;
};

void collect(void* user, const wt_font* font, const char* text, const wt_bitmap*,
             const font_drawn_glyph* glyphs, int count) {
    static_cast<std::vector<DrawnText>*>(user)->push_back(
        DrawnText{text, font, std::vector<font_drawn_glyph>(glyphs, glyphs + count)});
}

bool empty(const wt_rect& r) { return r.width <= 0 || r.height <= 0; }

bool intersect(const wt_rect& a, const wt_rect& b) {
    return !empty(a) && !empty(b) && a.x < b.x + b.width && b.x < a.x + a.width &&
           a.y < b.y + b.height && b.y < a.y + a.height;
}

bool inside(const wt_rect& r, int x0, int y0, int x1, int y1) {
    return r.x >= x0 && r.y >= y0 && r.x + r.width <= x1 && r.y + r.height <= y1;
}

std::string str(const wt_rect& r) {
    std::ostringstream s;
    s << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
    return s.str();
}

struct Size {
    int width, height;
};

class ScreenLayout : public ShellWindow, public ::testing::WithParamInterface<Size> {
  protected:
    plat_mode mode() override { return PLAT_DISPLAY; }
    int view_width() override { return GetParam().width; }
    int view_height() override { return GetParam().height; }

    void SetUp() override {
        archive = (fs::path(KWENDO_BINARY_DIR) / "game" / "RESOURCE.DAT").string();
        if (!fs::exists(archive)) GTEST_SKIP() << "no built game data: " << archive;
        wt_error_init(&off);
        wt_list_init(&off);
        wt_mem_init(&off);
        wt_string_init(&off);
        io_config.archive = archive.c_str();
        ShellWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(wt_gl_active(), 1);
        view = wt_dsp_view();
        if (view->width != GetParam().width || view->height != GetParam().height) {
            // A screen smaller than the view cannot show it: that is the
            // display's limit, not a fault.
            int x = 0, y = 0, w = 0, h = 0;
            plat_work_area(&x, &y, &w, &h);
            if (w < GetParam().width || h < GetParam().height)
                GTEST_SKIP() << "the display's work area " << w << "x" << h
                             << " cannot hold a view of " << GetParam().width << "x"
                             << GetParam().height;
        }
        ASSERT_EQ(view->width, GetParam().width) << "the display cannot give this view";
        ASSERT_EQ(view->height, GetParam().height) << "the display cannot give this view";
        font_module_start(&off);
        const menu_settings ms{&off, 320, 240};
        menu_module_start(&ms);
        char name[64] = "";
        ASSERT_GT(wt_io_get_string("Application", "FNTFile", name, sizeof name, kTexts), 0);
        ASSERT_EQ(font_load(&main_font, name, 3), 1);
        ASSERT_GT(wt_io_get_string("Application", "SmallFont", name, sizeof name, kTexts), 0);
        ASSERT_EQ(font_load(&small_font, name, 3), 1);
        language_set_links(language_links{kTexts, language, &main_font, nullptr, reload_levels});
        std::string error;
        content::PictureBox box{};
        ASSERT_EQ(content::title_lettering(box, error), 1) << error;
        ASSERT_GT(box.width, 0);
        lettering = design_to_view(box.x, box.y, box.width, box.height);
        const content::GoalPanel& p = content::goal_panel();
        panel = design_to_view(p.x + p.frame, p.y + p.frame, p.width - 2 * p.frame,
                               p.height - 2 * p.frame);
        figures = design_to_view(0, content::kFiguresTop, 320, content::kFiguresBottom - content::kFiguresTop);
        font_set_glyph_observer(collect, &drawn);
        started = true;
    }
    void TearDown() override {
        font_set_glyph_observer(nullptr, nullptr);
        if (started) {
            game_menus_free();
            game_messages_free();
            free_levels_information();
            font_free(&main_font);
            font_free(&small_font);
            language_set_links(language_links{});
        }
        ShellWindow::TearDown();
    }

    // A design rectangle as the view shows it: every pixel it touches.
    wt_rect design_to_view(int x, int y, int w, int h) const {
        const int vw = view->width, vh = view->height;
        const int x0 = x * vw / 320, y0 = y * vh / 240;
        const int x1 = ((x + w) * vw + 319) / 320, y1 = ((y + h) * vh + 239) / 240;
        return wt_rect{static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                       static_cast<int16_t>(x1 - x0), static_cast<int16_t>(y1 - y0)};
    }

    void begin() {
        drawn.clear();
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Checks the texts drawn since begin(); faults go to `faults`.
    // `stretched`: the screen's texts are stretched to their boxes by design
    // (the credits), so their proportions are not the font's.
    // `over_figures`: the screen is drawn over a won mission, whose texts keep
    // out of the rows where the two characters stand.
    void check(const std::string& screen, bool over_title, bool stretched = false, bool over_figures = false) {
        const std::string where = std::string(g_language) + " " + std::to_string(view->width) +
                                  "x" + std::to_string(view->height) + " " + screen + ": ";
        if (drawn.empty()) faults.push_back(where + "no text drawn");
        for (size_t i = 0; i < drawn.size(); ++i) {
            const DrawnText& t = drawn[i];
            const std::string text = where + "\"" + t.text + "\"";
            if (t.glyphs.size() != t.text.size())
                faults.push_back(text + " drew " + std::to_string(t.glyphs.size()) + " of its " +
                                 std::to_string(t.text.size()) + " characters");
            // One fault of each kind per text, named by its first glyph.
            bool outside = false, off_panel = false, on_title = false, on_figures = false;
            long ink_w = 0, ink_h = 0, own_w = 0, own_h = 0;
            for (const font_drawn_glyph& g : t.glyphs) {
                if (empty(g.ink)) continue;
                const std::string glyph = text + " glyph '" + std::string(1, char(g.code)) +
                                          "' at " + str(g.ink);
                if (!outside && !inside(g.ink, 0, 0, view->width, view->height)) {
                    outside = true;
                    faults.push_back(glyph + " lies outside the view");
                }
                if (!off_panel && t.font == &small_font &&
                    !inside(g.ink, panel.x, panel.y, panel.x + panel.width, panel.y + panel.height)) {
                    off_panel = true;
                    faults.push_back(glyph + " lies outside the goal panel " + str(panel));
                }
                if (!on_title && over_title && intersect(g.ink, lettering)) {
                    on_title = true;
                    faults.push_back(glyph + " lies on the title's lettering " + str(lettering));
                }
                if (!on_figures && over_figures && intersect(g.ink, figures)) {
                    on_figures = true;
                    faults.push_back(glyph + " lies on the characters' figures " + str(figures));
                }
                const wt_bitmap* b = font_glyph(t.font, g.code, 0);
                ink_w += g.ink.width;
                ink_h += g.ink.height;
                own_w += b->box_columns[2];
                own_h += b->box_rows[3];
            }
            // The text's horizontal scale against its vertical one.
            if (!stretched && own_w > 0 && own_h > 0 && ink_h > 0) {
                const double ratio = (double(ink_w) / own_w) / (double(ink_h) / own_h);
                if (ratio < 0.8 || ratio > 1.25)
                    faults.push_back(text + " is drawn " + std::to_string(ratio) +
                                     " times as wide as the font's proportions");
            }
            for (size_t j = 0; j < i; ++j)
                if (const std::string at = overlap(t, drawn[j]); !at.empty())
                    faults.push_back(text + " overlaps \"" + drawn[j].text + "\" at " + at);
        }
    }

    // Where two texts' glyphs first overlap; empty when they do not.
    static std::string overlap(const DrawnText& t, const DrawnText& u) {
        for (const font_drawn_glyph& a : t.glyphs)
            for (const font_drawn_glyph& b : u.glyphs)
                if (intersect(a.ink, b.ink)) return str(a.ink) + " / " + str(b.ink);
        return {};
    }

    void menus() {
        // Display states that together show every option of every line.
        menu_display_state states[] = {
            {0, 0, 0, 75, 0, 0, nullptr, 0, 0, nullptr},
            {1, 1, 1, -2, -1, 1, nullptr, 1, 4217, "Abena Mensah"},
            {0, 0, 0, 0, -2, 0, nullptr, 0, 0, nullptr},
            {0, 0, 0, -1, 75, 0, nullptr, 0, 0, nullptr},
        };
        std::vector<const char*> names;
        for (int level : briefing_levels())
            if (level != 29 && level_info(level)->name)
                names.push_back(level_info(level)->name);
        for (int n = 0; n < GAME_MENU_COUNT; ++n) {
            wt_menu* m = game_menu(n);
            ASSERT_NE(m, nullptr);
            for (size_t s = 0; s < 4; ++s) {
                game_menu_state() = states[s];
                game_menu_state().mission_name = names.empty() ? nullptr : names[s % names.size()];
                menu_open(m, 1);
                begin();
                menu_draw(m, &main_font, view, 0, 64);
                // The record of a won mission is asked for over the game,
                // every other menu stands over the title picture.
                const bool record = std::string(game_menu_section(n)) == "Enter High-Score";
                check(std::string("menu ") + game_menu_section(n) + " state " + std::to_string(s),
                      !record, false, record);
            }
        }
    }

    void briefing(int level, int message) {
        const level_record* r = level_info(level);
        ASSERT_NE(r, nullptr);
        briefing_params p{};
        p.picture = levels_default_bitmap();
        p.level_picture = r->bitmap;
        p.current_level = level;
        p.level_name = r->name;
        p.goals = r->messages;
        p.goal_count = r->message_count;
        p.goal_first_y = MISSION_GOAL_FIRST_Y;
        p.goal_width = MISSION_GOAL_WIDTH;
        p.goal_height = MISSION_GOAL_HEIGHT;
        p.messages = game_messages();
        p.main_font = &main_font;
        p.small_font = &small_font;
        p.target = view;
        begin();
        ASSERT_EQ(draw_briefing_screen(p), 1);
        message_draw(game_messages(), message, &main_font, view, 0, message_args{level, 0, r->name});
        check("briefing " + std::to_string(level) + " with message " + std::to_string(message),
              false);
    }

    void messages(std::vector<int> numbers, bool over_figures = false) {
        const level_record* r = level_info(3);
        const message_args args{3, 3, r ? r->name : ""};
        begin();
        std::string screen = "messages";
        for (int n : numbers) {
            message_draw(game_messages(), n, &main_font, view, 0, args);
            screen += " " + std::to_string(n);
        }
        check(screen, false, false, over_figures);
    }

    // Every page of the credits with the labels the attract mode draws over
    // a demo.
    void credits() {
        if (credits_count() == 0) faults.push_back(std::string(g_language) + ": no credits");
        const message_args args{1, 3, ""};
        for (int k = 0; k < credits_count(); ++k) {
            begin();
            draw_credit_page(k, &main_font, view);
            for (int n : {4, 5})
                message_draw(game_messages(), n, &main_font, view, 0, args);
            check("credits page " + std::to_string(k) + " with messages 4 5", false, true);
        }
    }

    // Every level the levels file defines, the missions and the test level.
    static std::vector<int> briefing_levels() {
        std::vector<int> levels;
        for (int level = 1; level <= 29; ++level)
            if (level_info(level) != nullptr) levels.push_back(level);
        return levels;
    }

    static inline const int off = 0;
    std::string archive;
    wt_bitmap* view = nullptr;
    wt_font main_font{}, small_font{};
    wt_rect lettering{}, panel{}, figures{};
    std::vector<DrawnText> drawn;
    std::vector<std::string> faults;
    bool started = false;
};

TEST_P(ScreenLayout, EveryTextLiesWhereItBelongs) {
    for (const char* lang : kLanguages) {
        g_language = lang;
        language_changed();
        ASSERT_EQ(levels_information_loaded(), 1) << lang;
        menus();
        for (int level : briefing_levels()) {
            briefing(level, MESSAGE_PRESS_SPACE); // waiting for the space bar
            briefing(level, 1);  // the frame shown while the level loads
        }
        messages({1});           // loading a picture, a movie or a demo
        messages({4, 5});        // attract mode
        credits();               // the credits demo, under the attract labels
        for (int keys : {2, 3, 7})
            messages({keys, 9}); // a keys message while paused
        messages({8, 13, 3});    // the last mission won
        messages({8, 13}, true); // its closing messages, clear of the two figures
    }
    std::string list;
    for (size_t i = 0; i < faults.size() && i < 60; ++i)
        list += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first ones:\n" << list;
}

INSTANTIATE_TEST_SUITE_P(ViewSizes, ScreenLayout,
                         ::testing::Values(Size{320, 240}, Size{640, 480}, Size{1280, 960}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.width) + "x" +
                                    std::to_string(i.param.height);
                         });

} // namespace
