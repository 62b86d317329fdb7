// The list of model files the builder writes.
#include "tools/content/models/models.h"

#include "tools/content/models/models_parts.h"

namespace content {

std::vector<ModelFile> make_models() {
    // Pairs each definition-file model name with the function that builds it.
    struct Entry {
        const char* name;
        MdlModel (*make)();
    };
    // The output keeps this order, and every entry is built each time make_models runs.
    const Entry entries[] = {
        {"BOY", model_boy},
        {"GIRL", model_girl},
        {"WOLF", model_wolf},
        {"BOAR", model_boar},
        {"BEAR", model_bear},
        {"BEE", model_bee},
        {"ANT", model_ant},
        {"HEDGEHOG", model_hedgehog},
        {"PLANT", model_plant},
        {"CACTUS", model_cactus},
        {"HEART", model_heart},
        {"FLASK", model_flask},
        {"KEY", model_key},
        {"HUDHEART", model_hud_heart},
        {"GATE", model_gate},
        {"WALL", model_wall},
        {"STONEPAD", model_stone_platform},
        {"RAFT", model_raft},
        {"JELLY", model_jelly},
        {"BOULDER", model_boulder},
        {"LOG", model_log},
        {"CANNON", model_cannon},
        {"CRYSTAL", model_crystal},
        {"PINE", model_pine},
        {"OAK", model_oak},
        {"ROCK", model_rock},
        {"FENCE", model_fence},
        {"CRATE", model_crate},
        {"FLAG", model_flag},
        // the scenery of the other landscapes, after the valley's models so
        // that those keep their slots
        {"TALLCACTUS", model_tall_cactus},
        {"SNOWPINE", model_snowy_pine},
        {"REEDS", model_reeds},
        {"DEADTREE", model_dead_tree},
        {"SNOWROCK", model_snowy_rock},
        {"TOADSTOOL", model_toadstool},
        {"DRYBUSH", model_dry_bush},
    };
    std::vector<ModelFile> out;
    for (const auto& e : entries)
        out.push_back({e.name, std::string("MDL\\") + e.name + ".MDL", e.make()});
    return out;
}

} // namespace content
