// The game's texts as the builder writes them: the eleven menus in each
// language with the lines the game relies on, the twelve messages, the
// language file, the font check and the prefix check of the string files.
#include "tools/content/fonts/fonts.h"
#include "tools/content/missions/missions.h"
#include "tools/content/music/songs.h"
#include "tools/content/text/game_texts.h"
#include "tools/content/world/world.h"

#include "shipped_missions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace content;

// Sections of a string file's text, each a map of its keys.
std::map<std::string, std::map<std::string, std::string>> parse(const std::string& text) {
    // The text is split on CR LF. A line starting with '[' opens a section, and each other line
    // holding '=' adds a key to the current section. Lines before the first section go to the
    // section named "".
    std::map<std::string, std::map<std::string, std::string>> out;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // A missing CR LF fails the test but still takes the rest of the text as the last line, so
        // the loop ends.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (!line.empty() && line[0] == '[') {
            // The section name is what lies between '[' and the first ']'.
            section = line.substr(1, line.find(']') - 1);
            // Touching the entry records a section even when it has no keys, so empty sections
            // still count in a menu's size.
            out[section];
        } else if (const size_t eq = line.find('='); eq != std::string::npos) {
            // The value is everything after the first '=', so a value may itself contain '='.
            out[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
        start = end + 2;
    }
    return out;
}


// The font and all text files are built once for the suite and shared by every test of this
// fixture, from the shipped missions.
class GameTexts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_EQ(build_main_font(font, error), 1) << error;
        ASSERT_EQ(make_game_texts(font, shipped_missions(), files, sections, error), 1) << error;
    }
    // Linear search by file name; returns null when the builder made no such file.
    static const TextFile* file(const std::string& name) {
        for (const TextFile& f : files)
            if (f.name == name) return &f;
        return nullptr;
    }
    static inline BuiltFont font;
    static inline std::vector<TextFile> files;
    static inline std::vector<TextSection> sections;
};

TEST_F(GameTexts, EveryLanguageHasTheElevenMenusWithTheirCodesInPlace) {
    for (const LanguageInfo& l : languages()) {
        const std::string abbr = l.abbreviation;
        const TextFile* f = file("DATA\\MENU_" + abbr + ".TXT");
        ASSERT_NE(f, nullptr) << abbr;
        auto menus = parse(f->text);
        ASSERT_EQ(menus.size(), 11u) << abbr;
        for (const std::string& s : menu_sections())
            EXPECT_TRUE(menus.count(s)) << abbr << " " << s;
        EXPECT_EQ(menus["Missions"]["Value_04"], "12004") << abbr;
        EXPECT_EQ(menus["Characters"]["Value_03"], "14003") << abbr;
        EXPECT_EQ(menus["Characters"]["Value_04"], "14004") << abbr;
        // The volume lines: option 0 ends in a track of at least 10 places,
        // one marker and dashes, as the game shows it.
        for (const char* key : {"Line_01_01", "Line_02_01"}) {
            const std::string t = menus["Options"][key];
            // The track is what follows the last space or dot. For example, "Volume *---------"
            // gives "*---------": ten places, one marker.
            const std::string track = t.substr(t.find_last_of(" .") + 1);
            EXPECT_GE(track.size(), 10u) << abbr << " " << t;
            EXPECT_EQ(track.find_first_not_of("*-"), std::string::npos) << abbr << " " << t;
            EXPECT_EQ(std::count(track.begin(), track.end(), '*'), 1) << abbr << " " << t;
        }
        // Lines of kind 8 have as many texts as options (one: Line_nn).
        for (auto& [name, keys] : menus)
            for (auto& [k, v] : keys)
                if (k.rfind("NbOptions_", 0) == 0) {
                    // The suffix after "NbOptions_", which is 10 characters, names the line.
                    // "NbOptions_03" with value 3 needs Line_03_01 to Line_03_03, while value 1
                    // needs plain Line_03.
                    const std::string n = k.substr(10);
                    const int count = std::stoi(v);
                    if (count == 1) {
                        EXPECT_TRUE(keys.count("Line_" + n)) << abbr << " " << n;
                    }
                    for (int o = 1; count > 1 && o <= count; ++o) {
                        char key[32];
                        std::snprintf(key, sizeof key, "Line_%s_%02d", n.c_str(), o);
                        EXPECT_TRUE(keys.count(key)) << abbr << " [" << name << "] " << key;
                    }
                }
    }
}

// The High-Scores menu has a line for the record of every mission of the
// Missions menu (the help level aside), at least five, and stays on the
// screen however many there are.
TEST(HighScores, ALineForEveryMissionWithinTheScreen) {
    BuiltFont font;
    std::string error;
    ASSERT_EQ(build_main_font(font, error), 1) << error;
    const std::vector<Mission> shipped = shipped_missions();
    ASSERT_FALSE(shipped.empty());
    for (int count : {3, 12, 20, 28}) {
        SCOPED_TRACE(count);
        std::vector<Mission> missions;
        // Copies of the first mission fill levels 1 to count, and the last mission stands in as
        // level 29, the help level, which gets no record line.
        for (int level = 1; level <= count; level++) {
            missions.push_back(shipped.front());
            missions.back().plan.level = level;
        }
        missions.push_back(shipped.back());
        missions.back().plan.level = 29;
        std::vector<TextFile> files;
        std::vector<TextSection> sections;
        ASSERT_EQ(make_game_texts(font, missions, files, sections, error), 1) << error;
        for (const TextFile& f : files) {
            if (f.name.rfind("DATA\\MENU_", 0) != 0) continue;
            SCOPED_TRACE(f.name);
            auto menu = parse(f.text)["High-Scores"];
            std::vector<int> records;
            const int lines = std::stoi(menu["NbLines"]);
            for (int k = 1; k <= lines; k++) {
                char key[32];
                std::snprintf(key, sizeof key, "Value_%02d", k);
                // Only values from 4101 to 4199 are record codes; the other lines of the menu are
                // skipped.
                if (menu.count(key) && std::stoi(menu[key]) > 4100 && std::stoi(menu[key]) < 4200)
                    records.push_back(std::stoi(menu[key]));
            }
            std::vector<int> expected;
            // Records run from 4101 up, at least five. Count 3 expects 4101 to 4105, and count 28
            // expects 4101 to 4128.
            for (int k = 1; k <= std::max(count, 5); k++)
                expected.push_back(4100 + k);
            EXPECT_EQ(records, expected);
            // Position: -x,-y,-width,-height in the 320 x 240 design
            int x = 0, y = 0, w = 0, h = 0;
            // The game writes each coordinate with a leading '-'; the format reads them as
            // positive numbers.
            ASSERT_EQ(std::sscanf(menu["Position"].c_str(), "-%d,-%d,-%d,-%d", &x, &y, &w, &h), 4)
                << menu["Position"];
            EXPECT_GE(y, 0);
            EXPECT_LE(y + h, 240) << menu["Position"];
            EXPECT_GE(x, 0);
            EXPECT_LE(x + w, 320) << menu["Position"];
            // lines at least 8 design pixels high up to 20 missions
            const int space = std::stoi(menu["Space"]);
            // Line height is the box height less the gaps between lines, split among the lines. Up
            // to 20 missions it must be at least 8 pixels, and above that at least 6.
            EXPECT_GE((h - space * (lines - 1)) / lines, count <= 20 ? 8 : 6) << menu["Position"];
        }
    }
}

TEST_F(GameTexts, ThirteenMessagesAndTheLanguageFile) {
    for (const LanguageInfo& l : languages()) {
        const TextFile* f = file(std::string("DATA\\MSG_") + l.abbreviation + ".TXT");
        ASSERT_NE(f, nullptr);
        auto msgs = parse(f->text);
        EXPECT_EQ(msgs["Messages"]["NbMessages"], "13");
        // Each Message_nn names a section, which must exist and carry a non-empty Text.
        for (int n = 1; n <= 13; ++n) {
            char key[16];
            std::snprintf(key, sizeof key, "Message_%02d", n);
            const std::string section = msgs["Messages"][key];
            ASSERT_TRUE(msgs.count(section)) << l.abbreviation << " " << key;
            EXPECT_FALSE(msgs[section]["Text"].empty()) << l.abbreviation << " " << key;
        }
        // Messages 6 and 7 take a number and message 10 takes one string, so their formats must
        // hold those conversions.
        EXPECT_NE(msgs["Msg 06"]["Format"].find("%d"), std::string::npos);
        EXPECT_NE(msgs["Msg 07"]["Format"].find("%d"), std::string::npos);
        EXPECT_EQ(msgs["Msg 10"]["Format"], "%s");
        // The briefing begins a mission; the closing messages only go on.
        EXPECT_NE(msgs["Msg 12"]["Text"], msgs["Msg 13"]["Text"]) << l.abbreviation;
    }
    const TextFile* lng = file("DATA\\LANGUAGE.TXT");
    ASSERT_NE(lng, nullptr);
    auto ls = parse(lng->text);
    EXPECT_EQ(ls["Languages"]["NbLanguages"], "6");
    EXPECT_EQ(ls["Languages"]["Default"], "1");
    EXPECT_EQ(ls["Languages"]["MultiLanguages"], "1");
    // The name is stored in the code page, so ç is the single byte 0xE7.
    EXPECT_EQ(ls["Lang FRA"]["Name"], "Fran\xE7" "ais");
    EXPECT_EQ(ls["Lang POR"]["Number"], "6");
    EXPECT_EQ(ls["Lang DEU"]["Fullscreen"], "Vollbild");
}

TEST_F(GameTexts, TextsTxtMergesPartsAndRefusesConfusableNames) {
    std::string text, error;
    const std::vector<TextSection> display = {{"Application", {{"Title", "Kwendo"}}},
                                              {"Splash_ENG", {{"Text", "x"}}}};
    ASSERT_EQ(assemble_texts_txt({sections, display}, text, error), 1) << error;
    auto t = parse(text);
    // Assembly adds the font file, one menu entry and one message entry for each language, beside
    // the sections passed in.
    EXPECT_EQ(t["Application"]["FNTFile"], "GFX\\MAINFONT.TXT");
    EXPECT_EQ(t["Application"]["Title"], "Kwendo");
    EXPECT_EQ(t["Menus"]["Menu_ESP"], "DATA\\MENU_ESP.TXT");
    EXPECT_EQ(t["Messages"]["Messages_ITA"], "DATA\\MSG_ITA.TXT");
    // "[Quit Game]" before "[Quit]" would be found by a search for "Quit".
    EXPECT_EQ(assemble_texts_txt({{{"Quit Game", {}}, {"Quit", {}}}}, text, error), 0);
    EXPECT_NE(error.find("Quit"), std::string::npos);
    EXPECT_EQ(assemble_texts_txt({{{"Quit", {}}, {"Quit Game", {}}}}, text, error), 1);
    // Within a section the same prefix rule applies to keys: "Keys" before "Key" is refused.
    EXPECT_EQ(assemble_texts_txt({{{"A", {{"Keys", "1"}, {"Key", "2"}}}}}, text, error), 0);
    // The same section in two parts is refused.
    EXPECT_EQ(assemble_texts_txt({{{"A", {{"Key", "1"}}}}, {{"A", {{"Key", "2"}}}}}, text, error),
              0);
}

TEST_F(GameTexts, CodePageAndFontCoverage) {
    // é, € and œ map to their code-page bytes 0xE9, 0x80 and 0x9C.
    EXPECT_EQ(utf8_to_cp1252("Caf\xC3\xA9 \xE2\x82\xAC \xC5\x93"), "Caf\xE9 \x80 \x9C");
    EXPECT_EQ(utf8_to_cp1252("\xE4\xB8\xAD"), "?"); // outside the code page
    std::string missing;
    EXPECT_EQ(font_covers(font, "\xC0\xFF\x80\x9F \xA0~", missing), 1);
    EXPECT_EQ(font_covers(font, "a\x81\x7F\x81", missing), 0);
    // Each missing byte is named once, in the order it first appears, so the second 0x81 adds
    // nothing.
    EXPECT_EQ(missing, "0x81 0x7F");
    // Every character the font claims must have a visible width.
    for (unsigned char c : font_charset())
        EXPECT_GT(font.visible[c], 0) << int(c);
}

TEST(GoalPanel, BriefingLinesThatDoNotFitThePanelStopTheBuild) {
    BuiltFont small;
    std::string error;
    ASSERT_EQ(build_small_font(small, error), 1) << error;
    const GoalPanel& p = goal_panel();
    // The panel's lines lie inside its frame, centred on the 320-pixel screen.
    EXPECT_EQ(p.x * 2 + p.width, 320);
    EXPECT_LE(p.line_width, p.width - 2 * p.frame);
    EXPECT_GE(p.first_y, p.y + p.frame);

    // Every mission's briefing in every language fits.
    const std::vector<Mission> missions = shipped_missions();
    ASSERT_FALSE(missions.empty());
    for (const LanguageInfo& lang : languages()) {
        const auto briefings = mission_briefings(missions, lang.abbreviation);
        EXPECT_EQ(briefings.size(), missions.size()) << lang.abbreviation;
        for (const MissionBriefing& b : briefings)
            EXPECT_EQ(check_goal_lines(small, lang.abbreviation, b.lines, error), 1) << error;
    }

    // The widest run of a wide letter that fits, and one letter more.
    std::string fits;
    // Widths are measured in the font's cell and scaled to the panel's line height. The loop stops
    // at the longest run of W that still fits.
    while (font_natural_width(small, fits + "W") * p.line_height / small.cell_h <= p.line_width)
        fits += "W";
    const std::string wide = fits + "W";
    // Twenty short lines fit in width but run past the bottom of the panel.
    const std::vector<std::string> rows(20, "Short line.");
    struct Case {
        std::vector<std::string> lines;
        int ok;
        const char* named; // what the message names
    } cases[] = {
        {{"Short line.", fits}, 1, ""},
        {{"Short line.", wide, "Another."}, 0, "WWW"},
        {rows, 0, "below the goal panel"},
    };
    for (const Case& c : cases) {
        error.clear();
        // The label passed in must show up in each refusal, so a failed build says which file and
        // level to change.
        EXPECT_EQ(check_goal_lines(small, "data\\levels.DEU level 2", c.lines, error), c.ok);
        if (c.ok) continue;
        EXPECT_NE(error.find("data\\levels.DEU level 2"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    // The last case left its message in error, and it names the offending line.
    EXPECT_NE(error.find("Short line."), std::string::npos) << error;
}

} // namespace
