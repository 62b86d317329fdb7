// Shared between the manual's files: texts in the six languages and the
// table of what the manual says about each object type.
#pragma once

#include <array>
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

} // namespace content::help
