// Builds the customisation into a game: the customise popup and the three catalogues, over
// the table and the menu screens.
#pragma once

#include <nlohmann/json.hpp>

#include "game/core/game_context.h"

namespace rf {

void BuildCustomize(GameContext& ctx);

// The driver's `state.game.customize`.
nlohmann::json CustomizeStateJson(const GameContext& ctx);

}  // namespace rf
