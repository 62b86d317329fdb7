// Speed of the game's rules on the busiest mission (level 3: 120 acting
// objects): one game step, and loading then ending the level. Runs on the
// data the content builder wrote beside the program (build/game).
#include "app/demo.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/level.h"
#include "app/levels.h"
#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"
#include "input/gen_keyboard.h"
#include "toolkit/wt_hooks.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kBusiest = 3;

// Starts the engine and the game tables once, in the data folder.
bool ready() {
    static int state = -1;
    if (state >= 0) return state == 1;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::path game = exe.parent_path().parent_path() / "game";
    std::error_code ec;
    std::filesystem::current_path(game, ec);
    wt_set_runtime_exit([](int, const char*) {});
    lnd_init();
    gen_keyboard_init();
    demo_tables_init();
    game_random_seed(1);
    init_levels_information("data\\levels.ENG");
    state = !ec && level_defined(kBusiest) ? 1 : 0;
    return state == 1;
}

bool load_busiest() {
    current_level = kBusiest;
    const level_record* r = level_info(kBusiest);
    if (!level_load(r->area_def, r->area_map)) return false;
    briefing_wait = 0;
    game_running = 1;
    return true;
}

void BM_GameStep(benchmark::State& state) {
    if (!ready() || !load_busiest()) {
        state.SkipWithError("no game data (build the content-data target)");
        return;
    }
    for (auto _ : state)
        game_step();
    level_end();
}
BENCHMARK(BM_GameStep)->Unit(benchmark::kMicrosecond);

void BM_LevelLoadEnd(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("no game data (build the content-data target)");
        return;
    }
    for (auto _ : state) {
        if (!load_busiest()) {
            state.SkipWithError("level 3 did not load");
            return;
        }
        level_end();
    }
}
BENCHMARK(BM_LevelLoadEnd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
