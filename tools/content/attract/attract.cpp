// The demo list of the attract mode and its title picture.
#include "tools/content/attract/attract.h"

#include "tools/content/core/palette.h"
#include "tools/content/fonts/fonts.h"
#include "tools/content/shell/shell.h"

#include <algorithm>
#include <cstdio>

namespace content {

std::vector<AttractEntry> attract_entries(const std::vector<Mission>& missions) {
    // A music entry only changes the music, so it lasts no time. The movie
    // and the demos end by themselves (the movie after its frames and fade,
    // a demo when its recorded steps run out); their times are upper bounds
    // well above the intro's 11.2 s and the demos' 7 to 31 s of steps.
    std::vector<AttractEntry> list = {
        {"music\\attract.s3m", kAttractMusic, 10},
        {"MOVIES\\INTRO.FLC", kAttractMovie, 15000},
        {"GFX\\TITLE.PCX", kAttractPicture, 6000},
    };
    for (const Mission& m : missions) {
        if (m.attract_time <= 0) continue;
        list.push_back({attract_demo_file(m), kAttractDemo, m.attract_time});
        if (!m.attract_picture.empty())
            list.push_back({m.attract_picture, kAttractPicture, m.attract_picture_time});
    }
    // The credits roll over the green valley with its own song; the title
    // music comes back when the list starts again.
    list.push_back({"music\\mission1.s3m", kAttractMusic, 10});
    list.push_back({"DATA\\CREDITS.DAT", kAttractDemo, kCreditsTime});
    return list;
}

std::string demo_list_text(const std::vector<Mission>& missions) {
    const std::vector<AttractEntry> list = attract_entries(missions);
    TextSection s{"Demos", {{"NbDemos", std::to_string(list.size())}}};
    for (size_t i = 0; i < list.size(); ++i) {
        char n[8];
        std::snprintf(n, sizeof n, "%02d", static_cast<int>(i + 1));
        s.keys.emplace_back(std::string("Demo_") + n, list[i].file);
        s.keys.emplace_back(std::string("Type_") + n, std::to_string(list[i].type));
        s.keys.emplace_back(std::string("Time_") + n, std::to_string(list[i].time));
    }
    return sections_text({s});
}

std::vector<std::string> attract_demo_files(const std::vector<Mission>& missions) {
    std::vector<std::string> out;
    for (const AttractEntry& e : attract_entries(missions))
        if (e.type == kAttractDemo) {
            bool seen = false;
            for (const std::string& f : out) seen = seen || f == e.file;
            if (!seen) out.push_back(e.file);
        }
    return out;
}

int title_picture(Image8& out, std::string& error) {
    out = splash_picture();
    // The name in gold with a dark shadow, over the sky; its letters and the
    // shadow stay inside the band the menus keep clear of.
    const std::string name = "KWENDO";
    constexpr int kHeight = kTitleLetteringBottom - kTitleLetteringTop - 2;
    return stamp_text(out, 82, kTitleLetteringTop + 2, kHeight, shade(R_GREY, 1), name, error) &&
           stamp_text(out, 80, kTitleLetteringTop, kHeight, shade(R_GOLD, 14), name, error);
}

int title_lettering(PictureBox& out, std::string& error) {
    Image8 title;
    if (!title_picture(title, error)) return 0;
    const Image8 ground = splash_picture();
    int x0 = title.w, y0 = title.h, x1 = -1, y1 = -1;
    for (int y = 0; y < title.h; ++y)
        for (int x = 0; x < title.w; ++x)
            if (title.at(x, y) != ground.at(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    out = x1 < 0 ? PictureBox{0, 0, 0, 0} : PictureBox{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return 1;
}

} // namespace content
