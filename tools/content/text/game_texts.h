// The game's texts in six languages: the language file, one menu file and
// one messages file per language, and the sections of DATA\TEXTS.TXT that
// name them (Application, Messages, Menus). Every text is Windows-1252 with
// CR LF line ends; the builder checks that the main font draws each of them.
#pragma once

#include "tools/content/fonts/fonts.h"
#include "tools/content/text/texts.h"

#include <string>
#include <vector>

namespace content {

// The rows of the screen (design pixels) where the two characters stand while
// a won mission's texts are shown: the camera keeps the player's head near the
// top row and both figures end above the bottom one. The record menu and the
// closing message stay above the band, the last hint below it.
constexpr int kFiguresTop = 76, kFiguresBottom = 190;

struct TextFile {
    std::string name; // data name, e.g. DATA\MENU_ENG.TXT
    std::string text;
};

// The eleven menu sections in menu-number order.
const std::vector<std::string>& menu_sections();

// Texts written in UTF-8 in the sources, as Windows-1252 bytes; characters
// outside the code page become '?', which the font check then reports.
std::string utf8_to_cp1252(const std::string& utf8);

struct Mission;

// The language, menu and messages files, and the TEXTS.TXT sections that name
// them; the Missions menu is laid out for the names of `missions`. 0 with a
// message when a text has a byte the main font lacks.
int make_game_texts(const BuiltFont& main_font, const std::vector<Mission>& missions,
                    std::vector<TextFile>& files, std::vector<TextSection>& sections,
                    std::string& error);

// DATA\TEXTS.TXT from the sections several parts of the builder contribute
// (each part a vector of sections, merged by name in the order given).
int assemble_texts_txt(const std::vector<std::vector<TextSection>>& parts, std::string& text,
                       std::string& error);

// Where the briefing screen's texts go, in design pixels: the goal panel
// drawn into the briefing pictures, for the levels file's MISSION_GOAL_ keys.
// The game centres the panel's lines on the screen, one under the other
// (line height plus one pixel apart), each at the small font's proportions.
struct GoalPanel {
    int x, y, width, height; // the panel drawn into the pictures, frame included
    int frame;               // width of the frame on each side
    int first_y;             // MISSION_GOAL_FIRST_Y
    int line_width;          // MISSION_GOAL_WIDTH
    int line_height;         // MISSION_GOAL_HEIGHT
};
const GoalPanel& goal_panel();

// 1 when a mission's briefing lines fit inside the goal panel's frame, drawn
// in the small font as the game draws them: each line no wider than the
// panel's line width, and all lines above the frame's bottom. Otherwise 0
// with a message naming `where` and the line that does not fit.
int check_goal_lines(const BuiltFont& small_font, const std::string& where,
                     const std::vector<std::string>& lines, std::string& error);

} // namespace content
