// The player's place in cells and degrees, read from the game's state.
#include "tools/demo/where.h"

#include "app/level.h"
#include "app/player.h"

#include <cstdio>

where_now player_where() {
    // Positions are world units divided by the map's cell size; a cell size of zero or below is
    // read as 1, so the division stays defined and x and z then come out in world units.
    const double cs = game_map.cell_size > 0 ? game_map.cell_size : 1.0;
    return {player.player_pos[0] / cs, player.player_pos[2] / cs, player.heading};
}

std::string where_line(long step) {
    const where_now w = player_where();
    char line[256];
    // The heading is kept in radians and printed in degrees through 57.29578 (180 / pi), so a
    // heading of pi/2 prints as 90.0.
    std::snprintf(line, sizeof line,
                  "step %ld x %.2f z %.2f y %.1f heading %.1f energy %d keys_left %d won %d dead %d",
                  step, w.x, w.z, player.player_pos[1], w.heading * 57.29578, player.player_energy,
                  player.keys_left, player.level_done, player.dead);
    return line;
}
