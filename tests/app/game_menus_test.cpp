// The game's menus: the display hook within each line's options, the volume
// slider, the language change before any menu and with a menu shown, and a
// missing language key keeping the previous texts.
#include "app/app_fixture.h"
#include "app/game_menus.h"

#include <cstring>

namespace {

using GameMenus = AppDir;

TEST_F(GameMenus, VolumeSlider) {
    struct Case {
        const char* text;
        int volume;
        const char* want;
    } cases[] = {
        {"Music **********", 75, "Music ------*---"},
        {"Music **********", 100, "Music ---------*"},
        {"Music **********", 10, "Music *---------"},
        {"Music **********", 1, "Music *---------"},
        {"Vol.***", 100, "Vol.--*"},  // short track: the last place
        {"Music ", 50, "Music "},     // no track: untouched
        {"", 50, ""},
        {"Music -----*----", 20, "Music -*--------"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        menu_slider(text, c.volume);
        EXPECT_STREQ(text, c.want) << c.text << " at " << c.volume;
    }
}

TEST_F(GameMenus, DisplayHookStaysWithinTheLineOptions) {
    char one[MENU_MAX_TEXT] = "Music **********";
    char* texts[1] = {one};
    wt_rect rects[1] = {};
    wt_menu_line line{8, 3001, 50, 1, 1, 1, 0, rects, texts};
    menu_display_state& s = game_menu_state();
    // Music switched off wants option 2; the line has one option only.
    s.music_volume = -2;
    game_menu_display(nullptr, &line);
    EXPECT_EQ(line.option, 0);
    EXPECT_STREQ(one, "Music **********");
    s.music_volume = 75;
    game_menu_display(nullptr, &line);
    EXPECT_STREQ(one, "Music ------*---");
    // The level name in the Missions line, cut to the text buffer.
    line.value = 12004;
    const std::string name(400, 'N');
    s.mission_name = name.c_str();
    game_menu_display(nullptr, &line);
    EXPECT_EQ(std::strlen(one), size_t(MENU_MAX_TEXT - 1));
    s.mission_name = nullptr;
    // The new record's line shows nothing while no record is entered.
    line.value = 6001;
    s.entry_level = 0;
    s.entry_steps = 0;
    game_menu_display(nullptr, &line);
    EXPECT_STREQ(one, "");
}

const char* g_abbreviation = "ENG";
const char* abbreviation() {
    return g_abbreviation;
}
std::string g_levels;
void reload_levels(const char* file) {
    g_levels = file;
}

std::string menu_file(const std::string& word) {
    std::string t;
    for (int n = 0; n < GAME_MENU_COUNT; ++n)
        t += std::string("[") + game_menu_section(n) +
             "]\r\nNbLines=1\r\nPosition=0,0,100,100\r\nSpace=0\r\nType_01=4\r\nValue_01=1002\r\n"
             "Notif_01=2\r\nFont_01=2\r\nAlign_01=4\r\nLine_01=" +
             word + "\r\n";
    return t;
}

TEST_F(GameMenus, LanguageChangeReloadsAndKeepsTheShownMenu) {
    write("DATA/TEXTS.TXT", "[Messages]\r\nMessages_ENG=DATA\\MSG_ENG.TXT\r\n"
                            "Messages_FRA=DATA\\MSG_FRA.TXT\r\n"
                            "[Menus]\r\nMenu_ENG=DATA\\MENU_ENG.TXT\r\nMenu_FRA=DATA\\MENU_FRA.TXT\r\n");
    write("DATA/MSG_ENG.TXT", "[Messages]\r\nNbMessages=1\r\nMessage_01=M1\r\n[M1]\r\nText=Loading\r\n");
    write("DATA/MSG_FRA.TXT", "[Messages]\r\nNbMessages=1\r\nMessage_01=M1\r\n[M1]\r\nText=Chargement\r\n");
    write("DATA/MENU_ENG.TXT", menu_file("Back"));
    write("DATA/MENU_FRA.TXT", menu_file("Retour"));
    wt_font font{};
    font.cell_width = font.cell_height = 8;
    language_set_links(language_links{"DATA\\TEXTS.TXT", abbreviation, &font, nullptr, reload_levels});

    // At window creation no menu is current yet: nothing is opened.
    g_abbreviation = "ENG";
    language_changed();
    ASSERT_EQ(game_current_menu(), -1);
    ASSERT_NE(game_messages(), nullptr);
    EXPECT_STREQ(game_messages()->records[0]->text, "Loading");
    EXPECT_STREQ(game_menu(8)->lines[0]->texts[0], "Back");
    EXPECT_EQ(game_menu(8)->shown, 0);
    EXPECT_EQ(g_levels, "data\\levels.ENG");

    game_open_menu(8, 1);
    g_abbreviation = "FRA";
    language_changed();
    EXPECT_EQ(game_current_menu(), 8);
    EXPECT_EQ(game_menu(8)->shown, 1);
    EXPECT_EQ(game_menu(8)->current, 0);
    EXPECT_STREQ(game_menu(8)->lines[0]->texts[0], "Retour");
    EXPECT_STREQ(game_messages()->records[0]->text, "Chargement");

    // A language without keys keeps what is loaded.
    g_abbreviation = "DEU";
    language_changed();
    EXPECT_STREQ(game_menu(8)->lines[0]->texts[0], "Retour");
    EXPECT_STREQ(game_messages()->records[0]->text, "Chargement");
    EXPECT_EQ(g_levels, "data\\levels.DEU");

    game_menus_free();
    game_messages_free();
    language_set_links(language_links{});
}

} // namespace
