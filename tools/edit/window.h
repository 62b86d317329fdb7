// The editor's window: the mission drawn by the game's engine with the
// editor overlay, a free camera, and Dear ImGui panels for every edit.
#pragma once

#include <string>

struct EditWindowOptions {
    std::string mission;     // the mission file
    std::string snapshot;    // after `frames` frames, save the view there (TGA) and close
    int frames = 0;          // 0: run until closed
    int width = 1024, height = 720;
};

// Runs the window until it is closed; the program's exit status.
int edit_window_run(const EditWindowOptions& o);
