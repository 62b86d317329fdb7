// The timedemo (see timedemo.h): argument parsing, the window settings
// written for the run and put back afterwards, the drawn playback with its
// timing, the headless replay that gives the reference hash, and the orderly
// end of the program.
#include "app/timedemo.h"

#include "shell/wt_dsp.h"

#include "app/app_flags.h"
#include "app/app_main.h"
#include "app/demo.h"
#include "app/demo_file.h"
#include "app/demo_list.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/level.h"
#include "engine/gen_batch.h"
#include "engine/gen_gl.h"
#include "engine/gen_mem.h"
#include "engine/lnd_engine.h"
#include "platform/plat_msg.h"
#include "shell/wt_dsp.h"
#include "toolkit/wt_hooks.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_strfile.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

timedemo_options g_options{};
bool g_ran = false;

// The settings file as it was before the run: the run writes its window into
// it, and the display and the game write their state at shutdown.
std::string g_ini_path;
std::string g_ini_bytes;
bool g_ini_existed = false;

int usage(const char* why) {
    std::fprintf(stderr, "kwendo: %s\nusage: kwendo [--version | --mission N | --timedemo DEMO [--size WxH] [--draw grouped|arrays|calls]]\n", why);
    return -1;
}

// "WxH" with both sides from 320 (the smallest view) to 16384.
bool parse_size(const char* text, int* w, int* h) {
    char* end = nullptr;
    const long a = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    const long b = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    if (a < 320 || b < 240 || a > 16384 || b > 16384) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

void keep_settings() {
    const char* ini = wt_io_ini_path();
    char path[1024];
    if (ini == nullptr || !wt_io_map_path(ini, path, sizeof path)) return;
    g_ini_path = path;
    std::ifstream in(g_ini_path, std::ios::binary);
    g_ini_existed = in.good();
    if (g_ini_existed)
        g_ini_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The display reads its window from these keys when the window opens.
    char text[64];
    std::snprintf(text, sizeof text, "0,0,%d,%d", g_options.width, g_options.height);
    wt_io_put_string("Display", "WindowPosition", text, ini);
    wt_io_put_int("Display", "Fullscreen", 0, ini);
}

void restore_settings() {
    if (g_ini_path.empty()) return;
    if (!g_ini_existed) {
        std::remove(g_ini_path.c_str());
        return;
    }
    std::ofstream out(g_ini_path, std::ios::binary | std::ios::trunc);
    out.write(g_ini_bytes.data(), static_cast<std::streamsize>(g_ini_bytes.size()));
}

// Handles the messages waiting; 0 once WM_QUIT was taken.
int pump_messages() {
    plat_msg m;
    while (plat_msg_peek(&m, PM_REMOVE)) {
        if (m.message == WM_QUIT) return 0;
        plat_msg_translate(&m);
        plat_msg_dispatch(&m);
    }
    return 1;
}

// Asks the window to close (the orderly shutdown) and waits for WM_QUIT.
void close_program(bool quit_seen) {
    if (!quit_seen) {
        wt_close_request();
        while (pump_messages())
            plat_msg_wait(100);
    }
    restore_settings();
}

// The demo replayed without drawing, step by step as kwendo-demo play does,
// in an engine started afresh: a level load sets only the engine variables its
// definition file names, and the drawn playback has moved the others on.
// Returns 1 with the state hash at its end.
int replay_headless(const char* demo, uint64_t* hash) {
    level_end();
    lnd_deinit();
    lnd_init();
    if (!demo_load_and_start(demo)) return 0;
    const long total = movement_count;
    for (long steps = 0; game_running && steps < total; ++steps)
        game_step();
    *hash = game_state_hash();
    return 1;
}

// Processor time of the whole process so far, in seconds.
double process_cpu_seconds() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

int run() {
    g_ran = true;
    gen_batch_set_path(g_options.draw_path);
    // No sound: the game's own switches (the audio output is SDL's dummy).
    music_on = 0;
    effects_on = 0;
    // The demo is played alone, not by the attract mode.
    if (demo_list* list = app_demos()) list->playing = 0;
    // As fast as it can draw: no waiting for the retrace (not saved).
    wt_dsp_set_vsync(0);

    if (!demo_load_and_start(g_options.demo)) {
        std::fprintf(stderr, "kwendo: cannot play %s (see error.txt)\n", g_options.demo);
        close_program(false);
        return 1;
    }
    const long total = movement_count;
    long frames = 0;
    bool quit_seen = false;
    std::vector<double> frame_ms;
    frame_ms.reserve(static_cast<size_t>(total > 0 ? total : 0));
    gen_gl_counters_take();
    gen_gl_counters sent{};
    const double cpu_start = process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    while (game_running && demo_playback && frames < total) {
        if (!pump_messages()) {
            quit_seen = true;
            break;
        }
        // An engine error asks the program to close: the run is over then.
        if (!app_running) break;
        if (!display_ready) {
            plat_msg_wait(10);
            continue;
        }
        // One drawn frame, then exactly one step.
        tick_count = 1;
        const auto t0 = std::chrono::steady_clock::now();
        app_frame();
        frame_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        const gen_gl_counters c = gen_gl_counters_take();
        sent.draws += c.draws;
        sent.vertices += c.vertices;
        sent.bytes += c.bytes;
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = process_cpu_seconds() - cpu_start;
    const bool complete = !quit_seen && app_running && !gen_error_reported() &&
                          (!game_running || frames >= total);
    const uint64_t drawn = game_state_hash();
    const timedemo_frame_times t =
        timedemo_percentiles(frame_ms.data(), static_cast<long>(frame_ms.size()));
    const double per = frames > 0 ? 1.0 / static_cast<double>(frames) : 0.0;
    std::printf("cpu-ms/frame %.2f frame-ms p50 %.2f p95 %.2f p99 %.2f worst %.2f "
                "draws/frame %.1f vertices/frame %.0f bytes/frame %.0f\n",
                cpu * 1000 * per, t.p50, t.p95, t.p99, t.worst,
                static_cast<double>(sent.draws) * per, static_cast<double>(sent.vertices) * per,
                static_cast<double>(sent.bytes) * per);
    std::printf("frames %ld seconds %.3f fps %.1f hash %016" PRIx64 "\n", frames, seconds,
                seconds > 0 ? frames / seconds : 0.0, drawn);
    std::fflush(stdout);

    int code = 1;
    uint64_t reference = 0;
    if (!complete) {
        std::fprintf(stderr, "kwendo: the playback of %s stopped after %ld of %ld frames\n",
                     g_options.demo, frames, total);
    } else if (!replay_headless(g_options.demo, &reference) || gen_error_reported()) {
        std::fprintf(stderr, "kwendo: the headless replay of %s failed\n", g_options.demo);
    } else if (reference != drawn) {
        std::fprintf(stderr, "kwendo: the headless replay of %s ends with hash %016" PRIx64 "\n",
                     g_options.demo, reference);
    } else {
        code = 0;
    }
    close_program(quit_seen);
    return code;
}

} // namespace

int timedemo_parse(int argc, const char* const* argv, timedemo_options* out) {
    if (argc <= 1) return 0;
    timedemo_options o{nullptr, 640, 480, GEN_DRAW_GROUPED};
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--timedemo") == 0 || std::strcmp(a, "--size") == 0 ||
            std::strcmp(a, "--draw") == 0) {
            if (i + 1 >= argc) return usage("an option lacks its value");
            const char* value = argv[++i];
            if (a[2] == 'd') {
                static const struct {
                    const char* name;
                    int path;
                } paths[] = {{"grouped", GEN_DRAW_GROUPED},
                             {"arrays", GEN_DRAW_ARRAYS},
                             {"calls", GEN_DRAW_CALLS}};
                int found = -1;
                for (const auto& p : paths)
                    if (std::strcmp(value, p.name) == 0) found = p.path;
                if (found < 0) return usage("--draw takes grouped, arrays or calls");
                o.draw_path = found;
            } else if (a[2] == 't') {
                if (*value == '\0') return usage("--timedemo takes a demo file");
                o.demo = value;
            } else if (!parse_size(value, &o.width, &o.height)) {
                return usage("--size takes WIDTHxHEIGHT, at least 320x240");
            }
        } else {
            std::string why = "unknown argument \"";
            why += a;
            why += "\"";
            return usage(why.c_str());
        }
    }
    if (o.demo == nullptr) return usage("--size and --draw go with --timedemo");
    if (out != nullptr) *out = o;
    return 1;
}

timedemo_frame_times timedemo_percentiles(double* ms, long count) {
    if (!ms || count <= 0) return timedemo_frame_times{0, 0, 0, 0};
    std::sort(ms, ms + count);
    // Nearest rank: the smallest time that at least p % of the frames reach.
    auto rank = [&](double p) {
        long r = static_cast<long>(std::ceil(p / 100.0 * static_cast<double>(count)));
        if (r < 1) r = 1;
        if (r > count) r = count;
        return ms[r - 1];
    };
    return timedemo_frame_times{rank(50), rank(95), rank(99), ms[count - 1]};
}

void timedemo_install(const timedemo_options& options) {
    g_options = options;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static const app_mode mode{keep_settings, run};
    app_set_mode(&mode);
}

int timedemo_exit_status(int code) {
    return g_ran ? code : 1;
}
