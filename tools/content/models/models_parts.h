// Builders of the individual models (one function per model), shared by the
// model files of this folder and gathered by make_models().
#pragma once

#include "tools/content/models/model_kit.h"

namespace content {

MdlModel model_boy();
MdlModel model_girl();

MdlModel model_wolf();
MdlModel model_boar();
MdlModel model_bear();
MdlModel model_bee();
MdlModel model_ant();
MdlModel model_hedgehog();
MdlModel model_plant();
MdlModel model_cactus();

MdlModel model_heart();
MdlModel model_flask();
MdlModel model_key();
MdlModel model_hud_heart();
MdlModel model_gate();
MdlModel model_wall();
MdlModel model_stone_platform();
MdlModel model_raft();
MdlModel model_jelly();
MdlModel model_boulder();
MdlModel model_log();
MdlModel model_cannon();
MdlModel model_crystal();
MdlModel model_pine();
MdlModel model_oak();
MdlModel model_rock();
MdlModel model_fence();
MdlModel model_crate();
MdlModel model_flag();

MdlModel model_tall_cactus();
MdlModel model_snowy_pine();
MdlModel model_reeds();
MdlModel model_dead_tree();
MdlModel model_snowy_rock();
MdlModel model_toadstool();
MdlModel model_dry_bush();

} // namespace content
