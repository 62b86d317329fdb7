// The shell's data: the Application keys of DATA\TEXTS.TXT (window class,
// title, version, help file, splash section), the splash and about box
// sections of each language, the splash picture, the window icon and the
// help manual in each language.
#pragma once

#include "tools/content/core/palette.h"
#include "tools/content/core/pcx_writer.h"
#include "tools/content/core/util.h"
#include "tools/content/text/texts.h"
#include "tools/content/world/map_writer.h"

#include <map>
#include <string>
#include <vector>

namespace content {

struct Mission;

// Sections for TEXTS.TXT: Application (Class, Title, Version, HLPFile,
// StartSplash), then Splash_<ABBR> and AboutBox_<ABBR> for every language.
std::vector<TextSection> shell_text_sections();

struct ShellFile {
    std::string name; // data name with backslashes
    Bytes data;
};

// GFX\SPLASH.PCX, GFX\KWENDO.PCX (the icon), the manuals HELP\KWENDO.HTM
// and HELP\KWENDO_<ABBR>.HTM, and their pictures HELP\PICS\<NAME>.PNG: one
// of every model and of every sprite an object type shows. The manuals list
// the Missions menu's `missions`.
std::vector<ShellFile> shell_files(const Palette& pal, const std::vector<Mission>& missions);

Image8 splash_picture();
Image8 icon_picture();

// The manual of one language (UTF-8 HTML) describing the given object types
// (by default every type of the world) and `missions`. Each type appears in an
// element whose data-types attribute lists it, with the picture named by its
// resource.
std::string help_manual(const char* abbreviation, const std::vector<Mission>& missions);
std::string help_manual(const char* abbreviation, const std::vector<Mission>& missions,
                        const std::map<int, ObjectType>& types);

// The data name of the manual's picture of a model or a sprite texture.
std::string help_picture_file(const std::string& resource);

// Object types the manual has no text of its own for (it then shows their
// definition's comment).
std::vector<int> help_types_without_text(const std::map<int, ObjectType>& types);

} // namespace content
