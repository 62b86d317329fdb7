// Languages: the language file's slots and defaults, the stored choice, the
// menu bar of each language with its Language and Change resolution
// submenus, and changing the language by command.
#include "shell/shell_fixture.h"

#include "platform/plat_menu.h"
#include "input/wt_controls.h"
#include "platform/plat_input.h"
#include "platform/plat_menubar.h"
#include "shell/wt_ctlwnd.h"
#include "shell/wt_lng.h"
#include "toolkit/wt_io.h"

#include <fstream>
#include <sstream>

namespace {

// The six languages of the game, as the language file describes them.
const char* const kSixLanguages =
    "[Languages]\r\nNbLanguages=6\r\nMultiLanguages=1\r\nDefault=1\r\n"
    "Included_01=1\r\nLanguage_01=English\r\nIncluded_02=1\r\nLanguage_02=French\r\n"
    "Included_03=1\r\nLanguage_03=German\r\nIncluded_04=1\r\nLanguage_04=Spanish\r\n"
    "Included_05=1\r\nLanguage_05=Italian\r\nIncluded_06=1\r\nLanguage_06=Portuguese\r\n"
    "[English]\r\nName=English\r\nAbbreviation=ENG\r\nFullscreen=Full screen\r\n"
    "Window=Window\r\nNumber=1\r\n"
    "[French]\r\nName=Fran\xE7"
    "ais\r\nAbbreviation=FRA\r\nFullscreen=Plein \xE9"
    "cran\r\nWindow=Fen\xEAtre\r\nNumber=2\r\n"
    "[German]\r\nName=Deutsch\r\nAbbreviation=DEU\r\nFullscreen=Vollbild\r\n"
    "Window=Fenster\r\nNumber=3\r\n"
    "[Spanish]\r\nName=Espa\xF1ol\r\nAbbreviation=ESP\r\nFullscreen=Pantalla completa\r\n"
    "Window=Ventana\r\nNumber=4\r\n"
    "[Italian]\r\nName=Italiano\r\nAbbreviation=ITA\r\nFullscreen=Schermo intero\r\n"
    "Window=Finestra\r\nNumber=5\r\n"
    "[Portuguese]\r\nName=Portugu\xEAs\r\nAbbreviation=POR\r\nFullscreen=Ecr\xE3 completo\r\n"
    "Window=Janela\r\nNumber=6\r\n";

void write(const char* path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> g_boxes;
int collect_box(const char* text, const char*, unsigned) {
    g_boxes.push_back(text);
    return 1;
}

class LanguageFile : public ShellWindow {
  protected:
    void SetUp() override {
        ShellWindow::SetUp();
        g_boxes.clear();
        wt_set_message_box_hook(collect_box);
    }
    void TearDown() override {
        for (wt_language_set* s : loaded)
            wt_lng_free(s);
        ShellWindow::TearDown();
    }
    wt_language_set* load(const std::string& text) {
        write("lang.txt", text);
        wt_language_set* s = wt_lng_load("lang.txt");
        if (s) loaded.push_back(s);
        return s;
    }
    std::vector<wt_language_set*> loaded;
};

std::string slots(int n, const std::string& included, const std::string& extra) {
    std::string t = "[Languages]\r\nNbLanguages=" + std::to_string(n) + "\r\n" + extra;
    for (char c : included) {
        int i = c - '0';
        t += "Included_0" + std::to_string(i) + "=1\r\nLanguage_0" + std::to_string(i) + "=L" +
             std::to_string(i) + "\r\n";
    }
    for (int i = 1; i <= n; ++i)
        t += "[L" + std::to_string(i) + "]\r\nName=Lang" + std::to_string(i) +
             "\r\nAbbreviation=A" + std::to_string(i) + "\r\nNumber=" + std::to_string(10 + i) +
             "\r\n";
    return t;
}

TEST_F(LanguageFile, SlotsAndTheDefaultLanguage) {
    struct {
        const char* name;
        int n;
        const char* included;
        const char* extra;
        int current;
    } cases[] = {
        {"default slot", 4, "1234", "Default=3\r\n", 2},
        {"default not included", 4, "124", "Default=3\r\n", 0},
        {"default out of range", 4, "24", "Default=9\r\n", 1},
        {"default missing", 4, "24", "", 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        wt_language_set* s = load(slots(c.n, c.included, c.extra));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->count, c.n);
        EXPECT_EQ(s->multi, 0);
        EXPECT_EQ(s->current, c.current);
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ(s->entries[i] != nullptr,
                      std::string(c.included).find(char('1' + i)) != std::string::npos);
    }
    const wt_lng_entry* e = loaded[0]->entries[2];
    EXPECT_STREQ(e->name, "Lang3");
    EXPECT_STREQ(e->abbreviation, "A3");
    EXPECT_STREQ(e->fullscreen_text, ""); // missing texts stay empty
    EXPECT_EQ(e->number, 13);
    EXPECT_EQ(e->characters, 1);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(LanguageFile, FileWithoutItsCountOrMissingGivesNoSet) {
    EXPECT_EQ(wt_lng_load(""), nullptr);
    EXPECT_EQ(wt_lng_load(nullptr), nullptr);
    EXPECT_EQ(wt_lng_load("absent.txt"), nullptr);
    EXPECT_EQ(load("[Languages]\r\nDefault=1\r\n"), nullptr);
}

TEST_F(LanguageFile, IncludedSlotWithoutItsSectionKeyIsReportedAndLeftEmpty) {
    wt_language_set* s = load("[Languages]\r\nNbLanguages=2\r\nIncluded_01=1\r\nLanguage_01=A\r\n"
                              "Included_02=1\r\n[A]\r\nName=a\r\nNumber=1\r\n");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->entries[0]);
    EXPECT_FALSE(s->entries[1]);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Sorry, I can't find language Language_02 in lang.txt");
}

TEST_F(LanguageFile, StoredChoiceIsReadOnlyWhenTheUserMayChoose) {
    struct {
        const char* multi;
        const char* stored;
        int current;
    } cases[] = {
        {"MultiLanguages=1\r\n", "13", 2},
        {"MultiLanguages=1\r\n", "99", 0}, // unknown number: the default stays
        {"", "13", 0},                     // one language only: the key is ignored
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.multi) + c.stored);
        wt_io_put_string("Application", "Language", c.stored, ini_path());
        wt_language_set* s = load(slots(3, "123", std::string(c.multi) + "Default=1\r\n"));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->current, c.current);
    }
    EXPECT_EQ(wt_lng_select(loaded[0], 12), 1);
    EXPECT_EQ(loaded[0]->current, 1);
    EXPECT_EQ(wt_lng_select(loaded[0], 99), 0);
    EXPECT_EQ(loaded[0]->current, 1);
    // Saving stores the number only when the user may choose.
    wt_lng_save(loaded[2]);
    int v = 0;
    ASSERT_GT(wt_io_get_int("Application", "Language", &v, ini_path()), 0);
    EXPECT_EQ(v, 13);
    wt_lng_save(loaded[0]);
    ASSERT_GT(wt_io_get_int("Application", "Language", &v, ini_path()), 0);
    EXPECT_EQ(v, 12);
}

// The window with the six languages and the game's mode filter.
class MenuBar : public ShellWindow {
  protected:
    bool keep_all_modes() override { return false; }
    void before_open() override {
        write("lang.txt", text());
        set = wt_lng_load("lang.txt");
        ASSERT_TRUE(set);
        cfg.languages = set;
        cfg.language_hook = [] { ++hooks; };
        hooks = 0;
    }
    virtual std::string text() { return kSixLanguages; }
    void TearDown() override {
        ShellWindow::TearDown();
        wt_lng_free(set);
    }
    plat_hmenu bar() { return plat_window_menu(cfg.window); }
    // The ids of a menu's items (0 for separators and submenus).
    static std::vector<long> ids(plat_hmenu m) {
        std::vector<long> v;
        for (int i = 0; i < plat_menu_count(m); ++i)
            v.push_back(plat_menu_id(m, i));
        return v;
    }
    wt_language_set* set = nullptr;
    static inline int hooks = 0;
};

TEST_F(MenuBar, EachLanguageHasTheSameItemsInItsOwnWords) {
    const char* game_titles[] = {"Game", "Jeu", "Spiel", "Juego", "Gioco", "Jogo"};
    const char* back[] = {"Back to the game", "Retour au jeu", "Zur\374ck zum Spiel",
                          "Volver al juego", "Torna al gioco", "Voltar ao jogo"};
    for (int lang = 0; lang < 6; ++lang) {
        SCOPED_TRACE(lang + 1);
        if (lang > 0) send(WM_COMMAND, static_cast<plat_wparam>(50300 + lang));
        plat_hmenu b = bar();
        ASSERT_TRUE(b);
        EXPECT_EQ(plat_menu_count(b), 4);
        EXPECT_STREQ(plat_menu_text(b, 0, MF_BYPOSITION), game_titles[lang]);
        plat_hmenu game = plat_menu_sub(b, 0);
        EXPECT_EQ(ids(game), (std::vector<long>{0, 40004, 40006, 0, 40005}));
        EXPECT_STREQ(plat_menu_text(game, 1, MF_BYPOSITION), back[lang]);
        // Controls... ends with the code page's ellipsis.
        const std::string controls = plat_menu_text(game, 2, MF_BYPOSITION);
        ASSERT_GT(controls.size(), 1u);
        EXPECT_EQ(controls.back(), '\x85') << controls;
        EXPECT_EQ(controls.find('?'), std::string::npos) << controls;
        EXPECT_NE(std::string(plat_menu_text(game, 4, MF_BYPOSITION)).find("\tAlt+F4"),
                  std::string::npos);
        plat_hmenu display = plat_menu_sub(b, 1);
        EXPECT_EQ(ids(display),
                  (std::vector<long>{50001, 50002, 0, 50003, 50004, 50005, 50007, 0, 0}));
        plat_hmenu sound = plat_menu_sub(b, 2);
        EXPECT_EQ(ids(sound), (std::vector<long>{51001, 51002, 0, 0}));
        EXPECT_EQ(ids(plat_menu_sub(sound, 3)), (std::vector<long>{51003, 51004, 51005}));
        // Help, in every language: each has a manual.
        EXPECT_EQ(ids(plat_menu_sub(b, 3)), (std::vector<long>{41001, 41002}));
        // The Language submenu lists every language, the current one checked.
        plat_hmenu langs = plat_menu_sub(game, 0);
        ASSERT_EQ(plat_menu_count(langs), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(plat_menu_id(langs, i), 50300 + i);
            EXPECT_EQ((plat_menu_state(langs, static_cast<std::uint32_t>(i), MF_BYPOSITION) &
                       MF_CHECKED) != 0,
                      i == lang);
        }
        EXPECT_STREQ(plat_menu_text(langs, 1, MF_BYPOSITION), "Fran\xE7" "ais");
        // The full-screen item carries the language's own text.
        std::string full = plat_menu_text(b, 50003, MF_BYCOMMAND);
        EXPECT_EQ(full, std::string(wt_lng_current(set)->fullscreen_text) + "\tF4");
    }
}

TEST_F(MenuBar, ResolutionsAreGreyedWithoutTheirModeAndTheCurrentSizeIsChecked) {
    plat_hmenu res = plat_menu_sub(plat_menu_sub(bar(), 1), 8);
    // 320 x 240 and 1024 x 768 are not in the game's table; none is the
    // desktop's 1280 x 1024, which gets its own checked item.
    EXPECT_EQ(ids(res), (std::vector<long>{50100, 50101, 50102, 50103, 0, 50006}));
    auto state = [&](int pos) {
        return plat_menu_state(res, static_cast<std::uint32_t>(pos), MF_BYPOSITION);
    };
    EXPECT_TRUE(state(0) & MF_GRAYED);
    EXPECT_FALSE(state(1) & MF_GRAYED);
    EXPECT_FALSE(state(2) & MF_GRAYED);
    EXPECT_TRUE(state(3) & MF_GRAYED);
    EXPECT_TRUE(state(5) & MF_CHECKED);
    EXPECT_STREQ(plat_menu_text(res, 5, MF_BYPOSITION), "1280x1024 (Default)");
    EXPECT_STREQ(plat_menu_text(res, 1, MF_BYPOSITION), "640x480");
    EXPECT_FALSE(plat_menu_state(bar(), 50004, MF_BYCOMMAND) & MF_CHECKED);

    // Full screen at 640 x 480 at the desktop's depth (the 16-bit item is
    // clear): its item is checked and the full-screen item offers the window.
    send(WM_COMMAND, 50101);
    EXPECT_EQ(wt_dsp_fullscreen(), 0); // chosen in a window: the desktop keeps its mode
    EXPECT_EQ(wt_dsp_last_fullscreen(), wt_dsp_current_index());
    send(WM_SYSKEYUP, VK_RETURN);
    ASSERT_EQ(wt_dsp_fullscreen(), 1);
    EXPECT_EQ(wt_dsp_current_mode()->width, 640);
    plat_hmenu b = bar() ? bar() : wt_wnd_saved_menu();
    EXPECT_TRUE(plat_menu_state(b, 50101, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(plat_menu_state(b, 50102, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(wt_dsp_current_mode()->depth, 24);
    EXPECT_FALSE(plat_menu_state(b, 50004, MF_BYCOMMAND) & MF_CHECKED);
    send(WM_COMMAND, 50004);
    EXPECT_EQ(wt_dsp_current_mode()->depth, 16);
    EXPECT_TRUE(plat_menu_state(b, 50004, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_STREQ(plat_menu_text(b, 50003, MF_BYCOMMAND), "Window\tF4");
}

TEST_F(MenuBar, ChoosingALanguageRebuildsTheBarOnceAndIsStored) {
    EXPECT_EQ(hooks, 1); // the first load
    drain();
    send(WM_COMMAND, 50302);
    EXPECT_EQ(hooks, 2);
    EXPECT_STREQ(wt_lng_current(set)->abbreviation, "DEU");
    EXPECT_STREQ(plat_menu_text(bar(), 0, MF_BYPOSITION), "Spiel");
    EXPECT_TRUE(has(drain(), WM_LBUTTONDOWN));
    // The language already current: nothing is reloaded.
    send(WM_COMMAND, 50302);
    EXPECT_EQ(hooks, 2);
    // An id past the last slot is ignored.
    send(WM_COMMAND, 50306);
    EXPECT_EQ(hooks, 2);
    wt_dsp_close();
    int v = 0;
    ASSERT_GT(wt_io_get_int("Application", "Language", &v, ini_path()), 0);
    EXPECT_EQ(v, 3);
}

// Keys as a user would press them on the open bar.
void press(plat_hwnd w, std::uint32_t vk) {
    plat_menubar_key(w, vk, 1);
    plat_menubar_key(w, vk, 0);
}

// One press of a pad input (-1: none) as the open bar sees it between events.
void pad_press(int input) {
    for (int held : {1, 0}) {
        plat_pad_state s{};
        if (input >= 0 && held) s.input[input] = 32;
        plat_pad_simulate(1, &s);
        plat_menubar_idle();
    }
}

// The pad on the bar itself goes through ImGui's navigation, which needs a
// window on a display (tests/shell/gl); the Controls window takes the pad
// here too.
TEST_F(MenuBar, APadWorksTheControlsWindow) {
    wt_controls_reset();
    pad_press(-1);
    press(cfg.window, VK_F10);
    ASSERT_EQ(plat_menubar_open(cfg.window), 1);
    press(cfg.window, VK_DOWN);
    press(cfg.window, VK_DOWN);
    drain();
    press(cfg.window, VK_RETURN);
    EXPECT_EQ(plat_menubar_open(cfg.window), 0);
    auto q = drain();
    ASSERT_TRUE(has(q, WM_COMMAND, 40006));
    for (int round = 0; round < 3; ++round) {
        for (const plat_msg& m : q)
            plat_msg_dispatch(&m);
        q = drain();
    }
    ASSERT_EQ(wt_ctlwnd_shown(), 1);
    EXPECT_EQ(plat_menubar_open(cfg.window), 1);
    EXPECT_EQ(active, 0);

    // A waits on the first row, the right shoulder becomes Up's pad input,
    // B closes the window.
    pad_press(PLAT_PAD_A);
    EXPECT_EQ(wt_ctlwnd_waiting(), 0);
    pad_press(PLAT_PAD_RIGHT_SHOULDER);
    EXPECT_EQ(wt_controls_pads()[0], PLAT_PAD_RIGHT_SHOULDER);
    char value[32] = "";
    wt_io_get_string("Controls", "PadUp", value, sizeof value, ini_path());
    EXPECT_STREQ(value, "RightShoulder");
    pad_press(PLAT_PAD_B);
    EXPECT_EQ(wt_ctlwnd_shown(), 0);
    EXPECT_EQ(plat_menubar_open(cfg.window), 0);
    EXPECT_TRUE(has(drain(), WM_LBUTTONDOWN));
    plat_pad_simulate(0, nullptr);
    wt_controls_reset();
}

TEST_F(MenuBar, KeyboardOpensMovesChoosesAndTheGamePausesMeanwhile) {
    send(WM_ACTIVATE, WA_ACTIVE);
    drain();
    press(cfg.window, VK_F10);
    ASSERT_EQ(plat_menubar_open(cfg.window), 1);
    EXPECT_EQ(active, 0); // the menu loop pauses the game
    int top, item, sub;
    plat_menubar_selection(cfg.window, &top, &item, &sub);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(item, 0);
    // Off the Language submenu (Right would open it), on to the Display
    // menu, down past the separator to Full screen, Enter.
    press(cfg.window, VK_DOWN);
    press(cfg.window, VK_RIGHT);
    press(cfg.window, VK_DOWN);
    press(cfg.window, VK_DOWN);
    plat_menubar_selection(cfg.window, &top, &item, &sub);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(item, 3);
    press(cfg.window, VK_RETURN);
    EXPECT_EQ(plat_menubar_open(cfg.window), 0);
    auto q = drain();
    EXPECT_TRUE(has(q, WM_COMMAND, 50003));
    ASSERT_TRUE(has(q, WM_LBUTTONDOWN));
    for (const plat_msg& m : q)
        plat_msg_dispatch(&m);
    for (const plat_msg& m : drain())
        plat_msg_dispatch(&m);
    EXPECT_EQ(wt_dsp_fullscreen(), 1);
    EXPECT_EQ(active, 1);
}

TEST_F(MenuBar, AltTapOpensEscapeClosesGreyedItemsAreNotChosen) {
    // Alt with another key between is a shortcut, not a tap.
    plat_menubar_key(cfg.window, VK_MENU, 1);
    EXPECT_EQ(plat_menubar_key(cfg.window, VK_RETURN, 1), 0);
    plat_menubar_key(cfg.window, VK_MENU, 0);
    EXPECT_EQ(plat_menubar_open(cfg.window), 0);
    press(cfg.window, VK_MENU);
    ASSERT_EQ(plat_menubar_open(cfg.window), 1);
    // Display, Change resolution, 320x240 (greyed in the game's table).
    press(cfg.window, VK_DOWN);
    press(cfg.window, VK_RIGHT);
    press(cfg.window, VK_UP);
    int top, item, sub;
    plat_menubar_selection(cfg.window, &top, &item, &sub);
    ASSERT_EQ(item, 8);
    press(cfg.window, VK_RIGHT);
    plat_menubar_selection(cfg.window, &top, &item, &sub);
    EXPECT_EQ(sub, 0);
    drain();
    press(cfg.window, VK_RETURN);
    EXPECT_EQ(plat_menubar_open(cfg.window), 1);
    EXPECT_FALSE(has(drain(), WM_COMMAND));
    press(cfg.window, VK_ESCAPE); // the submenu
    EXPECT_EQ(plat_menubar_open(cfg.window), 1);
    press(cfg.window, VK_ESCAPE); // the menu
    EXPECT_EQ(plat_menubar_open(cfg.window), 0);
    auto q = drain();
    EXPECT_FALSE(has(q, WM_COMMAND));
    EXPECT_TRUE(has(q, WM_LBUTTONDOWN));
}

TEST_F(MenuBar, LanguageChosenFromItsSubmenuRebuildsTheBar) {
    press(cfg.window, VK_F10);
    press(cfg.window, VK_RIGHT); // opens the Language submenu under the first item
    press(cfg.window, VK_DOWN);
    press(cfg.window, VK_DOWN);
    press(cfg.window, VK_DOWN);
    press(cfg.window, VK_RETURN);
    auto q = drain();
    ASSERT_TRUE(has(q, WM_COMMAND, 50303));
    for (const plat_msg& m : q)
        plat_msg_dispatch(&m);
    EXPECT_STREQ(wt_lng_current(set)->abbreviation, "ESP");
    EXPECT_STREQ(plat_menu_text(bar(), 0, MF_BYPOSITION), "Juego");
}

class SingleLanguage : public MenuBar {
  protected:
    std::string text() override {
        return "[Languages]\r\nNbLanguages=1\r\nIncluded_01=1\r\nLanguage_01=E\r\n"
               "[E]\r\nName=English\r\nAbbreviation=ENG\r\nNumber=1\r\n";
    }
};

TEST_F(SingleLanguage, GameMenuHasNoLanguageSubmenuAndNothingIsStored) {
    plat_hmenu game = plat_menu_sub(bar(), 0);
    EXPECT_EQ(ids(game), (std::vector<long>{40004, 40006, 0, 40005}));
    send(WM_COMMAND, 50300);
    EXPECT_EQ(hooks, 1);
    wt_dsp_close();
    int v = 0;
    EXPECT_EQ(wt_io_get_int("Application", "Language", &v, ini_path()), 0);
}

class UnknownMenuLanguage : public MenuBar {
  protected:
    std::string text() override {
        return "[Languages]\r\nNbLanguages=1\r\nIncluded_01=1\r\nLanguage_01=K\r\n"
               "[K]\r\nName=Klingon\r\nAbbreviation=KLI\r\nNumber=7\r\n";
    }
    void before_open() override {
        MenuBar::before_open();
        g_boxes.clear();
        // The window installs the platform's box; keep a copy of what it shows.
        testing::internal::CaptureStderr();
    }
};

TEST_F(UnknownMenuLanguage, NumberWithoutAMenuIsReportedAndLeavesNoBar) {
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Menu not found in the resource"), std::string::npos) << err;
    EXPECT_EQ(bar(), 0u);
}

} // namespace
