// The services' part of the scene: the creator with the designer's switches and the
// templates of the popups and reporting objects, and what the driver's `state` reports of
// them. BuildGame calls BuildServices after the screens and before the shell starts.
#pragma once

#include <nlohmann/json.hpp>

#include "game/core/game_context.h"
#include "game/services/kelp_unified_control.h"

namespace rf {

// The templates this game ships: no-internet, consent, rate-us with the rating panel,
// attribution and app metrics. Gift, chest mini-game, presentation and cross-promotion are
// left to whoever builds them.
ServiceTemplates DefaultServiceTemplates(GameContext& ctx);

// Makes the creator (which makes the services object and hands it the templates), and
// hands the services the sounds and the map lesson.
KelpUnifiedControl& BuildServices(GameContext& ctx, ServiceSwitches switches = {});

nlohmann::json ServicesStateJson(const GameContext& ctx);

}  // namespace rf
