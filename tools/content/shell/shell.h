// The shell's data: the Application keys of DATA\TEXTS.TXT (window class,
// title, version, help file, splash section), the splash and about box
// sections of each language, the splash picture, the window icon and the
// help manual in each language.
#pragma once

#include "tools/content/core/palette.h"
#include "tools/content/core/pcx_writer.h"
#include "tools/content/core/util.h"
#include "tools/content/text/texts.h"

#include <string>
#include <vector>

namespace content {

// Sections for TEXTS.TXT: Application (Class, Title, Version, HLPFile,
// StartSplash), then Splash_<ABBR> and AboutBox_<ABBR> for every language.
std::vector<TextSection> shell_text_sections();

struct ShellFile {
    std::string name; // data name with backslashes
    Bytes data;
};

// GFX\SPLASH.PCX, GFX\KWENDO.PCX (the icon), and the manuals
// HELP\KWENDO.HTM and HELP\KWENDO_<ABBR>.HTM.
std::vector<ShellFile> shell_files(const Palette& pal);

Image8 splash_picture();
Image8 icon_picture();

// The manual of one language (UTF-8 HTML).
std::string help_manual(const char* abbreviation);

} // namespace content
