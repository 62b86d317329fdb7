// kwendo-edit: the mission editor. `kwendo-edit FILE` opens the mission in
// the editor's window, `--check FILE` lists its problems and
// `--canonical FILE` prints the file in the editor's written form.
#include "tools/edit/check.h"
#include "tools/edit/mission_doc.h"
#include "tools/edit/window.h"

#include <cstdlib>

#include <cstdio>
#include <string>

// Picks one of three modes from the arguments. With exactly two arguments, `--canonical` loads the
// file and prints its canonical text, sending a load error to stderr with exit 1. `--check` prints
// each problem on its own line and exits 1 when there are any. Otherwise the arguments fill the
// window options: `--size` must read as WxH, `--frames` goes through atoi, and one argument not
// starting with '-' is the mission. An unknown option, a second mission, an option without its
// value or a bad size clears the mission, which prints the usage and exits 2.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--canonical") {
        edit::MissionDoc d;
        std::string e;
        if (!edit::doc_load(argv[2], d, e)) {
            std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
        std::fputs(edit::doc_write(d).c_str(), stdout);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--check") {
        const std::vector<std::string> problems = edit::check_mission_file(argv[2]);
        for (const std::string& p : problems)
            std::printf("%s\n", p.c_str());
        return problems.empty() ? 0 : 1;
    }
    EditWindowOptions o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--snapshot" && i + 1 < argc) {
            o.snapshot = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            o.frames = std::atoi(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2) o.mission.clear(), i = argc;
        } else if (!a.empty() && a[0] != '-' && o.mission.empty()) {
            o.mission = a;
        } else {
            o.mission.clear();
            break;
        }
    }
    if (o.mission.empty()) {
        std::fprintf(stderr, "usage: kwendo-edit [--size WxH] [--frames N [--snapshot OUT.tga]] MISSION.toml\n"
                             "       kwendo-edit --check MISSION.toml\n"
                             "       kwendo-edit --canonical MISSION.toml\n");
        return 2;
    }
    return edit_window_run(o);
}
