// What the cups say and how they are coloured: the calendar's badge, the cup-info lines, the
// month result, the cup-won flash and the trophy room's tiles all read from here.
#pragma once

#include <array>
#include <string>

#include "engine/draw_list.h"
#include "game/daily/daily_calendar.h"

namespace rf {

// The calendar's badge for a month with `solved` of `days` days won: a dark shadow until
// bronze, then bronze, silver and white.
eng::Color CupBadgeColour(int solved, int days);
// A month's cup (`cupType` a CUPTYPE number); any value but None, Brone and Silver is gold.
eng::Color MonthCupColour(int cupType);
// The flash when a month reaches `count` solved days.
eng::Color CupWinColour(int count);

// The cup-info popup's lines for a month with `solved` of `days`: how many days each cup
// still needs ("7 until Bronze", "0 until Silver", ...).
std::array<std::string, 3> CupInfoLines(int solved, int days);
// "Solved N out of D", a line break, then what the next cup needs or "Gold is earned".
std::string MonthResultText(int solved, int days);

// The picture of every cup: painted white so the colours above give it its metal.
inline constexpr const char* kCupSprite = "icon/cup";

}  // namespace rf
