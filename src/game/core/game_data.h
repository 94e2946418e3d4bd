// Constants and shared types of the game, fixed for a build.
#pragma once

#include <string>

namespace rf {

namespace GameData {
inline constexpr int TIMERATE = 60;  // seconds: the unit of the top-time and star rules
}  // namespace GameData

// What the table plays: the levels of the map, or the daily board. `Classis` is never chosen.
enum class GameMode { Arcade = 0, Classis = 1, Daily = 2 };
const char* ModeName(GameMode mode);  // "Arcade", "Classis", "Daily"

// The time label: "hh:mm:ss" of `seconds` ("{0:00}:{1:00}:{2:00}"); hours are not wrapped.
std::string FormatClock(int seconds);

}  // namespace rf
