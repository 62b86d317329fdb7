// The pictures that set the other landscapes apart from the green valley:
// each one's ground textures (animated ones as frames plus an animation) and
// its sky, all in the game palette and tiling like the valley's.
#pragma once

#include "tools/content/pictures/textures.h"

#include <string>

namespace content {

// The pictures a landscape adds to those of DATA\BASE.DEF, by landscape name
// ("desert", "snowfield", "marsh", "volcano", "dusk"); `sky` names the sky
// among them. An unknown name (the valley too) gives an empty set.
TextureSet landscape_pictures(const std::string& landscape);

} // namespace content
