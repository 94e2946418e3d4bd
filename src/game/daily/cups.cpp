/*
 * Turns counts of solved days into cup colours and texts, with no state of its own. The steps at
 * 10, 20 and the full month match those of CupOf, so a change to one needs the same change in the
 * other.
 */
#include "game/daily/cups.h"

#include <algorithm>

namespace rf {
namespace {

// The designer's colours are 8-bit red, green, blue and opacity.
constexpr eng::Color Rgba8(int r, int g, int b, int a) {
    return {float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, float(a) / 255.f};
}

std::string Until(int n, const char* cup) {
    return std::to_string(n) + " until " + cup;
}

}  // namespace

eng::Color CupBadgeColour(int solved, int days) {
    if (solved < 10) return Rgba8(0, 0, 0, 114);
    if (solved < 20) return Rgba8(120, 76, 76, 255);
    if (solved < days) return Rgba8(199, 178, 178, 255);
    return Rgba8(255, 255, 255, 255);
}

eng::Color MonthCupColour(int cupType) {
    switch (CUPTYPE(cupType)) {
        case CUPTYPE::None: return Rgba8(255, 255, 255, 110);
        case CUPTYPE::Brone: return Rgba8(255, 133, 0, 255);
        case CUPTYPE::Silver: return Rgba8(255, 255, 255, 255);
        default: return Rgba8(228, 248, 104, 255);
    }
}

// Tests for equality, not for a range: a count of 11 already gets the gold colour, so callers pass
// the exact step reached.
eng::Color CupWinColour(int count) {
    if (count == 10) return Rgba8(255, 133, 0, 255);
    if (count == 20) return Rgba8(255, 255, 255, 255);
    return Rgba8(228, 248, 104, 255);
}

std::array<std::string, 3> CupInfoLines(int solved, int days) {
    // A cup already earned reads "0 until ...".
    return {Until(std::max(0, 10 - solved), "Bronze"), Until(std::max(0, 20 - solved), "Silver"),
            Until(std::max(0, days - solved), "Gold")};
}

// Each branch keeps its difference at 1 or more, so no clamp is needed: 14 of 30 gives "6 until
// Silver".
std::string MonthResultText(int solved, int days) {
    std::string text = "Solved " + std::to_string(solved) + " out of " + std::to_string(days);
    if (solved <= 9) return text + "\n" + Until(10 - solved, "Bronze");
    if (solved <= 19) return text + "\n" + Until(20 - solved, "Silver");
    if (solved < days) return text + "\n" + Until(days - solved, "Gold");
    return text + "\nGold is earned";
}

}  // namespace rf
