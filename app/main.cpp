// Program entry of kwendo and kwendo_allmodes. The two programs differ only
// in their build definitions: the data folder of an installation and
// whether every display mode is listed. Without arguments the game starts;
// --timedemo plays a demo as fast as it can draw (app/timedemo.h);
// --mission N starts at the briefing of mission N, as choosing it in the
// Missions menu does (the mission editor plays a mission so); --version
// prints the program's name and version.
#include "app/app_main.h"
#include "app/game.h"
#include "app/game_state.h"
#include "app/level.h"
#include "app/timedemo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef KWENDO_INSTALLED_DATA_DIR
#define KWENDO_INSTALLED_DATA_DIR ""
#endif
#ifndef KWENDO_VERSION
#define KWENDO_VERSION "unknown"
#endif
#ifndef KWENDO_ALL_DISPLAY_MODES
#define KWENDO_ALL_DISPLAY_MODES 0
#endif

namespace {

int g_start_mission = 0;

// The first frame starts the mission, then the frames are the game's own.
void start_mission_frame() {
    if (g_start_mission > 0) {
        current_level = g_start_mission;
        g_start_mission = 0;
        start_level();
    }
    game_frame();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", KWENDO_ALL_DISPLAY_MODES ? "kwendo_allmodes" : "kwendo", KWENDO_VERSION);
        return 0;
    }
    std::vector<char*> args(argv, argv + argc);
    for (size_t i = 1; i + 1 < args.size(); i++)
        if (std::strcmp(args[i], "--mission") == 0) {
            g_start_mission = std::atoi(args[i + 1]);
            if (g_start_mission < 1 || g_start_mission > 29) return 2;
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    timedemo_options timedemo{};
    const int asked = timedemo_parse(static_cast<int>(args.size()), args.data(), &timedemo);
    if (asked < 0) return 2;
    if (asked == 1) timedemo_install(timedemo);
    static const app_hooks hooks{nullptr, nullptr, nullptr, start_mission_frame, nullptr, nullptr};
    if (g_start_mission > 0 && asked == 0) app_set_hooks(&hooks);
    const int code = kwendo_main(KWENDO_INSTALLED_DATA_DIR, KWENDO_ALL_DISPLAY_MODES);
    return asked == 1 ? timedemo_exit_status(code) : code;
}
