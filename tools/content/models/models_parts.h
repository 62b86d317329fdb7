// Builders of the individual models (one function per model), shared by the
// model files of this folder and gathered by make_models().
#pragma once

#include "tools/content/models/model_kit.h"

namespace content {

// How far the drawn shapes reach sideways from their upright axis, in model
// units. The figures' upper arms hang at 10 from the axis with a sleeve of
// 2.9 (the girl's dress spreads to 11); the pick-ups spin, so each reaches
// its widest in every direction: the key's ring (3.2 and its tube of 0.9),
// the heart's lobes (1.6 + 2.2 times its size 1.3), the flask's belly.
// A pick-up is taken where the two drawn shapes touch: its pick-up radius
// is the sum (world.cpp).
inline constexpr float FIGURE_REACH = 12.9f;
inline constexpr float KEY_REACH = 4.1f;
inline constexpr float HEART_REACH = 4.94f;
inline constexpr float FLASK_REACH = 5.0f;
// The raft's deck reaches this far from its middle each way (a square of
// logs, wide enough that a jump aboard need not be exact); the raft stands
// on all of it.
inline constexpr float RAFT_REACH = 21.0f;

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
