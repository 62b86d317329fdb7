// The missions of the source tree, read as the content builder reads them.
#pragma once

#include "tools/content/missions/missions.h"
#include "tools/content/music/songs.h"
#include "tools/content/world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<content::Mission> shipped_missions() {
    std::vector<content::Mission> out;
    std::string error;
    EXPECT_EQ(content::load_missions(content::default_missions_dir(), content::make_object_types(),
                                     content::song_files(), out, error),
              1)
        << error;
    return out;
}
