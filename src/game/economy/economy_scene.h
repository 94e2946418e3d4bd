// Builds the economy into a game: the designer's numbers, the economy object, the coin
// bursts, the chest screen and the gift, and wires them into what follows a won level.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/skeleton.h"
#include "game/core/game_context.h"

namespace rf {

// Reads assets/skeletons/<name>.json; a missing or damaged rig is logged and a still
// picture (`fallbackSprite`) stands in, so the screen still works.
eng::SkeletonData LoadRig(eng::Engine& engine, const std::string& name, const std::string& fallbackSprite);

// After the table and its popups, before the home screens: the chest screen and the gift lie
// over the table.
void BuildEconomy(GameContext& ctx);

// The driver's calls of the economy ("chest.show": the chest screen with three keys, at any
// time; "gift.show": the gift popup, as a tenth level's Next opens it); nullopt for a name
// that is not the economy's.
std::optional<nlohmann::json> EconomyCall(GameContext& ctx, const std::string& name);

// The driver's `state.game.economy`.
nlohmann::json EconomyStateJson(const GameContext& ctx);

}  // namespace rf
