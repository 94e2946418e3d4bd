#include "game/economy/smooth_int64_changer.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace rf {
namespace {

// |a - b| without overflow, as the float the step arithmetic uses.
float Distance(int64_t a, int64_t b) {
    return a >= b ? float(uint64_t(a) - uint64_t(b)) : float(uint64_t(b) - uint64_t(a));
}

}  // namespace

void SmoothInt64Changer::Init(int64_t value) {
    curValue = newValue = value;
    addValue = 1;
}

void SmoothInt64Changer::SetNewValue(int64_t value) {
    newValue = value;
    // Rounded to the nearest whole number, halves to even (1.5 -> 2, 2.5 -> 2).
    const float share = std::nearbyint(Distance(value, curValue) / 2000.0f);
    addValue = std::clamp<int64_t>(share >= 2147483647.0f ? 2147483647 : int64_t(share), 1, 2147483647);
}

bool SmoothInt64Changer::UpdateValue(float timeAdd, float deltaTime) {
    if (curValue == newValue) return false;
    const float left = Distance(newValue, curValue);
    const float step = std::max(deltaTime * left * timeAdd, float(addValue));
    // A step that would reach or pass the target lands on it: the number never swings.
    if (!(step < left)) {
        curValue = newValue;
        return true;
    }
    const int64_t whole = int64_t(step);
    curValue = newValue > curValue ? curValue + whole : curValue - whole;
    const float after = Distance(newValue, curValue);
    if (after < float(addValue) || after < 2.0f) curValue = newValue;
    return true;
}

}  // namespace rf
