// The attract mode's data: the demo list (DATA\DEMOS.TXT, section Demos) and
// its title picture. The list cycles the title music, the intro movie, the
// title picture and a recorded demo of each mission that asks for one (with
// the picture its mission file shows after it), ending with a longer demo
// that shows the credits to the first mission's song. The demo files
// themselves are recorded by the build with kwendo-demo from the key scripts
// in missions/scripts (see tools/content/CMakeLists.txt);
// attract_demo_files() names them.
#pragma once

#include "tools/content/core/pcx_writer.h"
#include "tools/content/missions/missions.h"
#include "tools/content/text/texts.h"

#include <string>
#include <vector>

namespace content {

// Entry types of the demo list, as the game reads them.
enum AttractType { kAttractMusic = 1, kAttractPicture = 2, kAttractMovie = 3, kAttractDemo = 4 };
constexpr int kCreditsTime = 9999998; // a demo entry with this time shows the credits

struct AttractEntry {
    std::string file; // data name, e.g. DATA\DEMO1.DAT
    int type;
    int time; // milliseconds: how long the entry may last at most
};

// The demo list in play order.
std::vector<AttractEntry> attract_entries(const std::vector<Mission>& missions);

// The list as the string file DATA\DEMOS.TXT (section Demos).
std::string demo_list_text(const std::vector<Mission>& missions);

// The data names of the demo files the list plays (recorded by the build).
std::vector<std::string> attract_demo_files(const std::vector<Mission>& missions);

// The title picture GFX\TITLE.PCX (320 x 240): the splash landscape with the
// game's name. 0 with a message when the name cannot be drawn.
int title_picture(Image8& out, std::string& error);

// The band of rows the game's name is stamped into, shadow included (design
// pixels): the menus shown over the title picture are laid out below it.
constexpr int kTitleLetteringTop = 10;
constexpr int kTitleLetteringBottom = 50;

// Where the lettering lies on the title picture (design pixels): the box of
// every pixel that differs from the splash picture it is drawn over.
struct PictureBox {
    int x, y, width, height;
};
int title_lettering(PictureBox& out, std::string& error);

} // namespace content
