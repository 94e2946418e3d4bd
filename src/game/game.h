// The game's entry: builds the whole scene into an engine.
#pragma once

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace rf {

struct GameStart {
    std::optional<int> level;  // start directly on the table at this level index
};

struct GameHooks {
    std::function<nlohmann::json()> state;  // snapshot for the driver
};

GameHooks BuildGame(eng::Engine& engine, const GameStart& start);

}  // namespace rf
