// Every model the game's object types use, built with the model kit. Sizes are
// world units at type scale 1, except the two characters, which are built three
// times larger and drawn at scale 0.35 (the game derives the player's height
// and radius from that scale).
#pragma once

#include "tools/content/models/mdl_writer.h"

#include <string>
#include <vector>

namespace content {

struct ModelFile {
    std::string name; // model name in definition files
    std::string file; // data path, e.g. MDL\BOY.MDL
    MdlModel mdl;
};

std::vector<ModelFile> make_models();

} // namespace content
