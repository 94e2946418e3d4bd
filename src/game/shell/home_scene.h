// The menu side of the scene: the loading screen, the home screen with the level journey,
// the map boxes screen, the development panel, the safe-area watcher and the fader, built
// in one go by BuildGame, and what the driver's `state` reports of them.
#pragma once

#include <nlohmann/json.hpp>

#include "game/core/game_context.h"

namespace rf {

// Call after the table is built and before the shell starts (FinishShell). With a start
// level the scene opens on the table, so there is no loading screen.
void BuildHomeScreens(GameContext& ctx);

// "home", "slider", "marker", "map", "loading", "fader": those of them the scene has.
nlohmann::json HomeStateJson(const GameContext& ctx);

}  // namespace rf
