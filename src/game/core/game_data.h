// Constants of the game, fixed for a build.
#pragma once

namespace rf::GameData {

inline constexpr int TIMERATE = 60;  // seconds: the unit of the top-time and star rules

}  // namespace rf::GameData
