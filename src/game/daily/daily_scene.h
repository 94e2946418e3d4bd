// Builds the daily challenge into a game: the calendar with its trophy room and the deal
// prover, and reports them to the driver.
#pragma once

#include <nlohmann/json.hpp>

#include "game/core/game_context.h"

namespace rf {

// After the home screens: the calendar lies over home and under the loading screen and the
// fader.
void BuildDailyScreens(GameContext& ctx);

// `daily` for the driver's state (see docs/driver.md); null when there is no calendar.
nlohmann::json DailyStateJson(const GameContext& ctx);

}  // namespace rf
