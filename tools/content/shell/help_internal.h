// Shared between the manual's files: texts in the six languages and the
// table of what the manual says about each object type.
#pragma once

#include "tools/content/models/model_picture.h"

#include <array>
#include <string>
#include <vector>

namespace content::help {

constexpr int kLanguages = 6;
// One text in each language, in the order ENG FRA DEU ESP ITA POR, UTF-8.
using Tr = std::array<const char*, kLanguages>;

// The manual's sections that list things, in page order.
enum Group { G_CHARACTERS, G_CREATURES, G_ROLLING, G_PICKUPS, G_WAYS, G_EFFECTS, G_COUNT };

struct Thing {
    std::vector<int> types; // object types described by this entry
    Group group;
    Tr name;
    Tr text;
};

// Every entry, in page order within its group.
const std::vector<Thing>& things();

// The pictures of how the arrow keys move the character, by the resource
// name that places them among the manual's pictures: where the camera follows
// behind, and where it stays put.
constexpr const char* kMoveFollowing = "MOVEFOLLOW";
constexpr const char* kMoveFixed = "MOVEFIXED";
struct MovePicture {
    std::string name;
    RgbaPicture picture;
};
std::vector<MovePicture> move_pictures();

} // namespace content::help
