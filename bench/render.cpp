// Drawing speed of a mission's view, drawn into a window's back buffer that
// is never shown: the busiest mission (level 3) after some steps of play,
// Sky and Fog on, at 640 x 480, on each drawing path. Besides the time, each
// benchmark reports what one frame sends OpenGL (draw calls, vertices, vertex
// bytes) and the process's processor time per frame (the driver's threads
// included). Needs a display (Xvfb will do) and the data the content builder
// wrote beside the program (build/game).
//
//   bench_render --check FILE   draws frames of every shipped demo on the
//                               grouped path and fails (status 1) when a
//                               demo's draw calls per frame exceed its figure
//                               in FILE by more than 20 %;
//   bench_render --write FILE   writes those figures;
//   bench_render --frames N PATH  draws N frames of the mission's view on
//                               PATH (grouped, grouped-client: grouped without
//                               buffer objects, arrays or calls) and prints the
//                               counters: a fixed amount of work, for
//                               instruction counts (valgrind) and for
//                               alternating runs of two paths.
#include "app/demo.h"
#include "app/demo_file.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/level.h"
#include "app/levels.h"
#include "engine/gen_batch.h"
#include "engine/gen_gl.h"
#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"
#include "engine/lnd_render.h"
#include "input/gen_keyboard.h"
#include "platform/plat_gl.h"
#include "platform/plat_msg.h"
#include "platform/plat_window.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_list.h"
#include "toolkit/wt_mem.h"
#include "toolkit/wt_start.h"
#include "toolkit/wt_strfile.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kBusiest = 3;
constexpr int kWidth = 640, kHeight = 480;
constexpr int kWarmSteps = 300;    // steps of play before the view is drawn
constexpr int kCheckEvery = 50;    // steps between the frames the check draws
constexpr double kAllowedGrowth = 1.2;
constexpr const char* kDemoList = "DATA\\DEMOS.TXT";

double process_cpu_seconds() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

plat_lresult window_proc(plat_hwnd hwnd, std::uint32_t message, plat_wparam wparam, plat_lparam lparam) {
    return plat_def_window_proc(hwnd, message, wparam, lparam);
}

// Starts the toolkit, a window with its context, the engine and the game
// tables once, in the data folder.
bool ready() {
    static int state = -1;
    if (state >= 0) return state == 1;
    state = 0;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::error_code ec;
    std::filesystem::current_path(exe.parent_path().parent_path() / "game", ec);
    if (ec) return false;
    wt_toolkit_start_quiet();
    wt_set_runtime_exit([](int, const char*) {});
    if (!plat_init(PLAT_DISPLAY)) return false;
    plat_hwnd wnd = plat_window_create("bench_render", 0, 0, kWidth, kHeight, window_proc);
    if (!wnd) return false;
    plat_window_show(wnd, 1);
    if (!plat_gl_create(wnd)) return false;
    gen_gl_set_loader(plat_gl_proc_address);
    gen_gl_set_ready(1);
    glViewport(0, 0, kWidth, kHeight);
    lnd_init();
    gen_keyboard_init();
    demo_tables_init();
    game_random_seed(1);
    init_levels_information("data\\levels.ENG");
    state = level_defined(kBusiest) ? 1 : 0;
    return state == 1;
}

// One frame of the game's view as the game draws it with Sky and Fog on.
void draw_view() {
    gen_enable(1);
    gen_enable(2);
    lnd_render(&game_map);
}

bool play_busiest() {
    current_level = kBusiest;
    const level_record* r = level_info(kBusiest);
    if (!level_load(r->area_def, r->area_map)) return false;
    briefing_wait = 0;
    game_running = 1;
    for (int i = 0; i < kWarmSteps && game_running; ++i)
        game_step();
    return true;
}

void BM_MissionView(benchmark::State& state) {
    if (!ready() || !play_busiest()) {
        state.SkipWithError("no display or no game data (build the content-data target)");
        return;
    }
    gen_batch_set_path(static_cast<int>(state.range(0)));
    gen_gl_counters_take();
    const double cpu0 = process_cpu_seconds();
    long frames = 0;
    for (auto _ : state) {
        draw_view();
        glFinish(); // the driver's threads finish the frame inside the timing
        ++frames;
    }
    const double cpu = process_cpu_seconds() - cpu0;
    const gen_gl_counters c = gen_gl_counters_take();
    const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["draws/frame"] = static_cast<double>(c.draws) / n;
    state.counters["vertices/frame"] = static_cast<double>(c.vertices) / n;
    state.counters["bytes/frame"] = static_cast<double>(c.bytes) / n;
    state.counters["cpu-ms/frame"] = cpu * 1000 / n;
    gen_batch_set_path(GEN_DRAW_GROUPED);
    level_end();
}
BENCHMARK(BM_MissionView)
    ->ArgName("path")
    ->Arg(GEN_DRAW_GROUPED)
    ->Arg(GEN_DRAW_ARRAYS)
    ->Arg(GEN_DRAW_CALLS)
    ->Unit(benchmark::kMillisecond);

// The demo files the attract mode plays, in its order.
std::vector<std::string> shipped_demos() {
    std::vector<std::string> demos;
    int n = 0;
    wt_io_get_int("Demos", "NbDemos", &n, kDemoList);
    for (int i = 1; i <= n; ++i) {
        char key[16], file[128] = "";
        std::snprintf(key, sizeof key, "Demo_%02d", i);
        wt_io_get_string("Demos", key, file, sizeof file, kDemoList);
        const std::string f = file;
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".DAT") == 0) demos.push_back(f);
    }
    return demos;
}

// Draw calls per frame of each shipped demo on the grouped path, a frame
// every kCheckEvery steps. Empty when the demos cannot be played.
std::map<std::string, double> demo_draw_calls() {
    std::map<std::string, double> out;
    gen_batch_set_path(GEN_DRAW_GROUPED);
    for (const std::string& demo : shipped_demos()) {
        if (!demo_load_and_start(demo.c_str())) return {};
        long draws = 0, frames = 0;
        const long total = movement_count;
        for (long step = 0; game_running && step < total; ++step) {
            if (step % kCheckEvery == kCheckEvery / 2) {
                gen_gl_counters_take();
                draw_view();
                draws += gen_gl_counters_take().draws;
                ++frames;
            }
            game_step();
        }
        level_end();
        if (frames == 0) return {};
        out[demo] = static_cast<double>(draws) / static_cast<double>(frames);
    }
    return out;
}

// --check FILE / --write FILE; returns the exit status.
int figures(const char* mode, const char* file) {
    // The figures file is named from where the program was started.
    const std::filesystem::path path = std::filesystem::absolute(file);
    if (!ready()) {
        std::fprintf(stderr, "bench_render: no display or no game data\n");
        return 1;
    }
    const std::map<std::string, double> now = demo_draw_calls();
    if (now.empty() || gen_error_reported()) {
        std::fprintf(stderr, "bench_render: the shipped demos could not be drawn\n");
        return 1;
    }
    if (std::strcmp(mode, "--write") == 0) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f) return 1;
        std::fprintf(f, "# Draw calls per frame of the shipped demos on the grouped path, 640 x 480,\n"
                        "# Sky and Fog on (bench_render --write; bench_render --check allows 20 %% "
                        "more)\n");
        for (const auto& [demo, draws] : now)
            std::fprintf(f, "%s %.1f\n", demo.c_str(), draws);
        return std::fclose(f) == 0 ? 0 : 1;
    }
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        std::fprintf(stderr, "bench_render: cannot read %s\n", path.c_str());
        return 1;
    }
    std::map<std::string, double> kept;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        char name[128];
        double v = 0;
        if (line[0] != '#' && std::sscanf(line, "%127s %lf", name, &v) == 2) kept[name] = v;
    }
    std::fclose(f);
    int status = 0;
    for (const auto& [demo, draws] : now) {
        const auto k = kept.find(demo);
        const bool known = k != kept.end();
        const bool grew = !known || draws > k->second * kAllowedGrowth;
        char kept_text[32] = "none";
        if (known) std::snprintf(kept_text, sizeof kept_text, "%.1f", k->second);
        std::printf("%s draws/frame %.1f, kept %s%s\n", demo.c_str(), draws, kept_text,
                    grew ? "  <- more than 20 % over the kept figure" : "");
        if (grew) status = 1;
    }
    return status;
}

// --frames N PATH; returns the exit status.
int fixed_frames(const char* count, const char* path_name) {
    // "grouped-client": the grouped path as on a driver without buffer objects.
    static const std::map<std::string, int> paths{{"grouped", GEN_DRAW_GROUPED},
                                                  {"grouped-client", GEN_DRAW_GROUPED},
                                                  {"arrays", GEN_DRAW_ARRAYS},
                                                  {"calls", GEN_DRAW_CALLS}};
    const auto p = paths.find(path_name);
    const long n = std::strtol(count, nullptr, 10);
    if (p == paths.end() || n < 0) {
        std::fprintf(stderr, "bench_render: --frames N grouped|grouped-client|arrays|calls\n");
        return 2;
    }
    if (!ready() || !play_busiest()) {
        std::fprintf(stderr, "bench_render: no display or no game data\n");
        return 1;
    }
    gen_batch_set_path(p->second);
    gen_gl_allow_buffers(p->first == "grouped-client" ? 0 : 1);
    gen_gl_counters_take();
    const double cpu0 = process_cpu_seconds();
    for (long i = 0; i < n; ++i) {
        draw_view();
        glFinish();
    }
    const double cpu = process_cpu_seconds() - cpu0;
    const gen_gl_counters c = gen_gl_counters_take();
    const double d = n > 0 ? static_cast<double>(n) : 1.0;
    std::printf("frames %ld cpu-ms/frame %.2f draws/frame %.1f vertices/frame %.0f bytes/frame %.0f\n",
                n, cpu * 1000 / d, static_cast<double>(c.draws) / d,
                static_cast<double>(c.vertices) / d, static_cast<double>(c.bytes) / d);
    level_end();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--frames") == 0) return fixed_frames(argv[2], argv[3]);
    if (argc == 3 && (std::strcmp(argv[1], "--check") == 0 || std::strcmp(argv[1], "--write") == 0))
        return figures(argv[1], argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
