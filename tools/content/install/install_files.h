// What an installation needs beside the programs and the data folder: the
// desktop entry, the icon as PNG in the sizes of the icon theme, and the list
// of the data folder's files (so that an installation copies exactly the
// game's data, never settings, logs or snapshots a game run left there).
#pragma once

#include "tools/content/core/palette.h"
#include "tools/content/core/util.h"

#include <string>
#include <vector>

namespace content {

struct InstallFile {
    std::string path; // relative to the folder the files are written to, '/' separated
    Bytes data;
};

// The desktop entry of the game (kwendo.desktop).
std::string desktop_entry();

// The window icon (GFX\KWENDO.PCX) as a size x size RGBA PNG, scaled up by
// whole pixels; its transparent index becomes transparent.
Bytes icon_png(int size, const Palette& pal);

// kwendo.desktop and icons/<size>x<size>/apps/kwendo.png for 32, 64 and 128.
std::vector<InstallFile> install_files(const Palette& pal);

// The name of the data folder's file list among the install files.
constexpr const char* kDataFileList = "data-files.txt";

} // namespace content
