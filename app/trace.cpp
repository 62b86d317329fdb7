// The run trace (see trace.h): the file, the last state written and the
// time of the last "second" line.
#include "app/trace.h"

#include "app/app_flags.h"
#include "app/app_main.h"
#include "app/demo.h"
#include "app/demo_list.h"
#include "app/game_menus.h"
#include "app/game_state.h"
#include "app/game_step.h"
#include "app/key_feed.h"
#include "app/player.h"
#include "platform/plat_timer.h"
#include "toolkit/wt_hooks.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

// The on/off switch of the trace: each writer returns at once while it is null.
FILE* g_file = nullptr;
// Subtracted from the caller's time to give t_ms; unsigned arithmetic keeps the difference right
// across a wrap of the platform clock.
uint32_t g_start = 0;
uint32_t g_last_second = 0; // t_ms of the last "second" line
// The state of the last line written, whatever its why; trace_turn compares against it, so a
// "second" or "notice" line also becomes the new baseline.
trace_state g_last{};

// The flags a "change" is judged on; cheap enough for every turn.
void sample_flags(trace_state& s) {
    // Fills only the fields trace_changed compares, leaving steps, pos, hash and frames as they
    // were, so trace_turn can decide without computing the state hash.
    s.menu = game_current_menu();
    const wt_menu* m = game_menu(s.menu);
    s.shown = m && m->shown ? 1 : 0;
    s.level = current_level;
    s.in_game = in_game ? 1 : 0;
    s.demo = demo_playback ? 1 : 0;
    s.briefing = briefing_wait ? 1 : 0;
    s.running = game_running ? 1 : 0;
    s.paused = paused ? 1 : 0;
    s.dead = player.dying || player.dead ? 1 : 0;
    s.won = player.level_done ? 1 : 0;
    s.active = app_active ? 1 : 0;
    s.line = m ? m->current : -1;
    const demo_list* list = app_demos();
    // List position 0 shows as entry 1; 0 while the list is not playing, not started or has no
    // current entry.
    s.entry = list && list->playing && list->started && list->current >= 0 ? list->current + 1 : 0;
    s.final = player.final_message ? 1 : 0;
    s.air = in_game && player.in_air ? 1 : 0;
    s.feed_on = key_feed_on();
    s.feed = key_feed_playing();
}

// Only trace_count_frame raises it and trace_open does not reset it, so it counts from program
// start.
int64_t g_frames = 0; // frames drawn since start

// The toolkit's notices become "notice" lines while the trace is open.
void notice_line(const char* fields) {
    // A null state makes trace_write sample the full state; the notice's fields follow as the
    // line's extra.
    trace_write(plat_tick_count(), "notice", nullptr, fields);
}

} // namespace

void trace_count_frame() {
    ++g_frames;
}

trace_state trace_sample() {
    trace_state s{};
    sample_flags(s);
    s.steps = game_steps;
    for (int i = 0; i < 3; ++i)
        s.pos[i] = in_game ? player.player_pos[i] : 0.0;
    s.hash = game_state_hash();
    s.frames = g_frames;
    return s;
}

int trace_changed(const trace_state& a, const trace_state& b) {
    // Steps, position, hash and frames are left out, so movement or stepping alone never makes a
    // "change" line.
    return a.menu != b.menu || a.shown != b.shown || a.level != b.level ||
           a.in_game != b.in_game || a.demo != b.demo || a.briefing != b.briefing ||
           a.running != b.running || a.paused != b.paused || a.dead != b.dead || a.won != b.won ||
           a.active != b.active || a.line != b.line || a.entry != b.entry || a.final != b.final ||
           a.air != b.air || a.feed_on != b.feed_on || a.feed != b.feed;
}

std::string trace_format(uint32_t t_ms, const char* why, const trace_state& s, const char* extra) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "t_ms=%" PRIu32 " why=%s menu=%d shown=%d level=%d in_game=%d demo=%d "
                  "briefing=%d running=%d paused=%d dead=%d won=%d steps=%" PRId64
                  " pos=%.2f,%.2f,%.2f hash=%016" PRIx64 " frames=%" PRId64
                  " active=%d line=%d entry=%d final=%d air=%d",
                  t_ms, why ? why : "", s.menu, s.shown, s.level, s.in_game, s.demo, s.briefing,
                  s.running, s.paused, s.dead, s.won, s.steps, s.pos[0], s.pos[1], s.pos[2],
                  s.hash, s.frames, s.active, s.line, s.entry, s.final, s.air);
    std::string out = line;
    // Written only while the key feed is on, after the fixed fields and before any extra.
    if (s.feed_on) out += s.feed ? " feed=1" : " feed=0";
    if (extra && *extra) {
        out += ' ';
        out += extra;
    }
    return out;
}

int trace_open(uint32_t start_ms) {
    // Closing first (and dropping the notice hook) lets a second call reopen by reading the
    // variable again.
    trace_close();
    g_start = start_ms;
    g_last_second = 0;
    const char* name = std::getenv("KWENDO_TRACE");
    if (!name || !*name) return 0;
    // Append mode: lines from successive runs accumulate in the same file.
    g_file = std::fopen(name, "ab");
    // The notice hook is installed only when the file opened; trace_close removes it again.
    if (g_file) wt_set_notice_hook(notice_line);
    return g_file ? 1 : 0;
}

void trace_close() {
    if (g_file) {
        std::fclose(g_file);
        wt_set_notice_hook(nullptr);
    }
    g_file = nullptr;
}

int trace_enabled() {
    return g_file ? 1 : 0;
}

void trace_write(uint32_t now_ms, const char* why, const trace_state* s, const char* extra) {
    if (!g_file) return;
    const trace_state state = s ? *s : trace_sample();
    const std::string line = trace_format(now_ms - g_start, why, state, extra);
    std::fprintf(g_file, "%s\n", line.c_str());
    std::fflush(g_file);
    // The full state written, not only the flags, becomes the state the next turn compares
    // against.
    g_last = state;
}

void trace_turn(uint32_t now_ms) {
    if (!g_file) return;
    const uint32_t t = now_ms - g_start;
    // With the last "second" line at 3000 and t at 5250, the gap 2250 is due.
    const bool second = t - g_last_second >= 1000;
    trace_state s{};
    sample_flags(s);
    const bool changed = trace_changed(s, g_last) != 0;
    if (!changed && !second) return;
    // Keeps the 1000 ms grid: 5250 - 2250 % 1000 = 5000, so the next one is due at 6000; several
    // missed seconds give just one line.
    if (second) g_last_second = t - (t - g_last_second) % 1000;
    // When both hold, the line says "change", yet the second's time above has still moved on.
    trace_write(now_ms, changed ? "change" : "second");
}
