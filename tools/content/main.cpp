// kwendo-content OUTDIR [--pack-demos] [--install-files DIR] [--missions DIR]: writes the
// game's pictures, models, definition files, missions, texts, sounds, music
// and the attract mode's list under OUTDIR, deterministically, and packs them
// into OUTDIR/RESOURCE.DAT.
//   --pack-demos          the archive also holds the attract mode's demos,
//                         recorded into OUTDIR beforehand (kwendo-demo record)
//   --install-files DIR   also writes the desktop entry, the icons and the list
//                         of the data files into DIR, for an installation
//   --missions DIR        reads the mission files (*.toml) from DIR instead of
//                         tools/content/missions of the source tree
// kwendo-content --missions-table [--game DIR] [--missions DIR]: prints the
// Markdown table of the missions; with the built data folder DIR, the time
// each win script takes to win, played by kwendo-demo (beside this program).
#include "tools/content/core/build.h"
#include "tools/content/missions/missions.h"
#include "tools/content/music/songs.h"
#include "tools/content/world/world.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: kwendo-content OUTDIR [--pack-demos] [--install-files DIR] [--missions DIR]\n"
        "       kwendo-content --missions-table [--game DIR] [--missions DIR]\n");
    return 2;
}

// The steps each mission's win script takes to win, played by kwendo-demo in
// the data folder `game`; a mission whose script does not win is left out.
std::map<int, long> win_steps(const std::vector<content::Mission>& missions,
                              const std::string& missions_dir, const std::string& game,
                              const std::string& program) {
    namespace fs = std::filesystem;
    std::map<int, long> out;
    const fs::path demo = fs::path(program).parent_path() / "kwendo-demo";
    for (const content::Mission& m : missions) {
        const std::string level = std::to_string(m.plan.level);
        const fs::path script = fs::absolute(fs::path(missions_dir) / "scripts" /
                                             ("mission" + level + "_win.keys"));
        if (!fs::exists(script)) continue;
        const std::string command = "cd '" + game + "' && '" + fs::absolute(demo).string() +
                                    "' run " + level + " '" + script.string() +
                                    "' --until-over 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) continue;
        char line[512];
        long steps = -1;
        int won = 0;
        while (std::fgets(line, sizeof line, pipe) != nullptr)
            if (std::sscanf(line, "level %*d steps %ld hash %*s energy %*d keys_left %*d won %d",
                            &steps, &won) != 2)
                steps = -1;
        ::pclose(pipe);
        if (won == 1 && steps >= 0) out[m.plan.level] = steps;
    }
    return out;
}

int print_missions_table(const std::string& missions_dir, const std::string& game,
                         const std::string& program) {
    std::vector<content::Mission> missions;
    std::string error;
    const auto types = content::make_object_types();
    if (!content::load_missions(missions_dir, types, content::song_files(), missions, error)) {
        std::fprintf(stderr, "kwendo-content: %s\n", error.c_str());
        return 1;
    }
    const std::map<int, long> wins =
        game.empty() ? std::map<int, long>{} : win_steps(missions, missions_dir, game, program);
    std::printf("%s", content::missions_table(missions, types, wins).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string outdir, game;
    bool table = false;
    content::BuildOptions options;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--pack-demos") {
            options.pack_demos = true;
        } else if (a == "--install-files") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            options.install_dir = argv[++i];
        } else if (a == "--missions-table") {
            table = true;
        } else if (a == "--game") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            game = argv[++i];
        } else if (a == "--missions") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            options.missions_dir = argv[++i];
        } else if (a.empty() || a[0] == '-' || !outdir.empty()) {
            return usage();
        } else {
            outdir = a;
        }
    }
    if (table) {
        if (!outdir.empty()) return usage();
        return print_missions_table(
            options.missions_dir.empty() ? content::default_missions_dir() : options.missions_dir,
            game, argv[0]);
    }
    if (outdir.empty() || !game.empty()) return usage();
    content::BuildSummary s;
    std::string error;
    if (!content::build_content(outdir, s, error, options)) {
        std::fprintf(stderr, "kwendo-content: %s\n", error.c_str());
        return 1;
    }
    std::printf("kwendo-content: %d pictures, %d models, %d object types, %d objects%s\n",
                s.pictures, s.models, s.types, s.objects, s.packed ? ", packed" : "");
    return 0;
}
