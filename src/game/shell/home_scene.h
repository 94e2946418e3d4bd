// The menu side of the scene: the loading screen, the home screen with the level journey,
// the map boxes screen, the development panel, the safe-area watcher and the fader, built
// in one go by BuildGame, and what the driver's `state` reports of them.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "game/game.h"

namespace rf {

struct HomeParts {
    std::function<nlohmann::json()> state;  // "home", "slider", "marker", "map", "loading", "fader"
};

// Call after the table is built and before the shell starts (FinishShell). With a start
// level the scene opens on the table, so there is no loading screen.
HomeParts BuildHomeScreens(eng::Engine& engine, const GameStart& start);

}  // namespace rf
