// The timedemo: `kwendo --timedemo DEMO [--size WxH]` plays one demo file in
// the program as fast as it can draw, one drawn frame per game step, without
// sound, and prints two lines:
//
//   cpu-ms/frame C frame-ms p50 A p95 B p99 D worst W draws/frame N vertices/frame V bytes/frame U
//   frames F seconds S fps R hash H
//
// C is the processor time of the whole process (user and system, the
// driver's threads included) per frame, A..W the wall time of one drawn
// frame at those percentiles and the longest, N, V and U what the engine sent
// OpenGL per frame on average (draw calls, vertices, vertex bytes handed to
// the driver). The last line keeps its form for scripts; H is the game state
// hash at the end of the playback. The program then
// replays the same demo headless (as kwendo-demo play does) and exits with 0
// when both hashes agree, else 1. DEMO is a game path that the file layer
// resolves (an archive member or a loose file), for example DATA\DEMO1.DAT.
// The window's client area is W x H (640 x 480 by default), never full
// screen; the settings file is left as the run found it. `--draw arrays`
// draws as before the terrain was grouped by texture (client arrays in the
// order of the terrain walk), `--draw calls` one call per vertex; the default
// is `--draw grouped`.
//
// Owns the parsed options, the copy of the settings file kept during the run
// and the loop that replaces the main loop (installed with app_set_mode).
#pragma once

struct timedemo_options {
    const char* demo; // the demo's game path
    int width;        // client size of the window
    int height;
    int draw_path; // GEN_DRAW_... of engine/gen_batch.h
};

// Frame times of a run, in milliseconds.
struct timedemo_frame_times {
    double p50, p95, p99, worst;
};
// The nearest-rank percentiles and the longest of `count` frame times
// (sorted in place); all 0 when there are none.
timedemo_frame_times timedemo_percentiles(double* ms, long count);

// Reads the program's arguments (argv[0] is the program). Returns 1 when they
// ask for a timedemo (*out filled), 0 when there are none (the game), -1 when
// they cannot be used (the reason and the usage are printed on standard
// error).
int timedemo_parse(int argc, const char* const* argv, timedemo_options* out);

// Makes the next kwendo_main run the timedemo: SDL's dummy audio output, the
// window settings and the timedemo loop in place of the main loop.
void timedemo_install(const timedemo_options& options);

// The exit status once kwendo_main returned `code`: the timedemo's own when
// it ran, 1 when start-up ended before it could.
int timedemo_exit_status(int code);
