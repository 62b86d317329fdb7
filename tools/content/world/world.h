// The shared object types, the definition files and the showcase landscape.
#pragma once

#include "tools/content/world/map_writer.h"
#include "tools/content/models/models.h"
#include "tools/content/pictures/textures.h"

#include <map>
#include <string>

namespace content {

// Every object type of the game, keyed by number.
std::map<int, ObjectType> make_object_types();

// Text of DATA\BASE.DEF (CR LF line ends).
std::string base_def(const TextureSet& tex, const std::vector<ModelFile>& models,
                     const std::map<int, ObjectType>& types);
// Text of DATA\SHOWCASE.DEF.
std::string showcase_def(const MapData& map);

// The showcase landscape with one of every object type.
MapData make_showcase(const std::map<int, ObjectType>& types);

// Number formatting for definition files: plain decimals, no exponent.
std::string def_number(double v);

} // namespace content
