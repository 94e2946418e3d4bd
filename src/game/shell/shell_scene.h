// The shell's part of the scene: the scene manager with the configuration, the ads manager
// and the ad network it plays against, and what the driver's `state` reports of them.
// BuildGame calls BuildShell before any screen and FinishShell after the last one.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/ads.h"
#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class SceneManager;
class KelpAdsManager;

struct ShellParts {
    eng::Node* managers = nullptr;  // asleep until FinishShell, so the scene start comes last
    SceneManager* scene = nullptr;
    KelpAdsManager* ads = nullptr;
    eng::SimulatedAdNetwork* network = nullptr;
};

// Wakes the scene manager first (its creation phase runs here, before any screen exists).
ShellParts BuildShell(GameContext& ctx);
// Wakes the managers node: the scene manager's Start then runs after every screen's Start.
void FinishShell(const ShellParts& parts);

nlohmann::json SceneStateJson(const SceneManager& scene);
nlohmann::json AdsStateJson(const KelpAdsManager& ads, const eng::SimulatedAdNetwork* network);

}  // namespace rf
