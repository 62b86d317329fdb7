// The timedemo: `kwendo --timedemo DEMO [--size WxH]` plays one demo file in
// the program as fast as it can draw, one drawn frame per game step, without
// sound, and prints
//
//   frames F seconds S fps R hash H
//
// H is the game state hash at the end of the playback. The program then
// replays the same demo headless (as kwendo-demo play does) and exits with 0
// when both hashes agree, else 1. DEMO is a game path that the file layer
// resolves (an archive member or a loose file), for example DATA\DEMO1.DAT.
// The window's client area is W x H (640 x 480 by default), never full
// screen; the settings file is left as the run found it.
//
// Owns the parsed options, the copy of the settings file kept during the run
// and the loop that replaces the main loop (installed with app_set_mode).
#pragma once

struct timedemo_options {
    const char* demo; // the demo's game path
    int width;        // client size of the window
    int height;
};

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
