// How a front end's loop sleeps on a still screen and what the next frame moves by (the
// desktop window and the page use the same rules).
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace app {

// How long the loop blocks waiting for input when nothing moves: until the engine's next due
// time (real seconds), rounded up to whole milliseconds so it is never met early; -1, until
// input, when nothing is due.
inline int StillWaitMs(std::optional<double> due) {
    if (!due) return -1;
    const double ms = std::ceil(std::max(*due, 0.0) * 1000.0);
    return int(std::clamp(ms, 1.0, 2e9));
}

// Game time on a still screen keeps pace with the clock, as it did when the loop woke each
// second (what counts game time in an Update, an advert's interval, sees the still spell),
// but a machine suspended for hours moves it by this much at most.
inline constexpr double kLongestStill = 600;

// The engine's step for `elapsed` real seconds since the last frame, after a wait of
// `waitedMs` (as StillWaitMs gave it; 0 when the loop did not block). At most a second while
// things move (a stall, a debugger, a hidden page); the wait itself when the loop slept
// longer for a due call, so that the call is met on waking; the whole still spell, up to
// kLongestStill, after a sleep until input.
inline double FrameStep(double elapsed, int waitedMs) {
    const double most = waitedMs < 0 ? kLongestStill : waitedMs > 0 ? std::max(1.0, waitedMs / 1000.0 + 0.1) : 1.0;
    return std::clamp(elapsed, 0.0, most);
}

}  // namespace app
