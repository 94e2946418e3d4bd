// The game's entry: builds the whole scene into an engine.
#pragma once

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace rf {

struct GameStart {
    std::optional<int> level;  // start directly on the table at this level index
    bool noAds = false;        // store "adverts off" (until the settings screen has a switch)
};

struct GameContext;

struct GameHooks {
    std::function<nlohmann::json()> state;  // snapshot for the driver
    GameContext* context = nullptr;         // the game's context; lives as long as the engine's scene
    // The driver's "call": a named action of the game that no tap reaches (the chest screen
    // at any time, ...). Answers what happened; throws std::invalid_argument for a name it
    // does not know.
    std::function<nlohmann::json(const std::string& name)> call;
};

GameHooks BuildGame(eng::Engine& engine, const GameStart& start);

}  // namespace rf
