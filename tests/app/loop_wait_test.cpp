// The loop's sleep on a still screen and the step of the frame that follows it.
#include "app/runtime/loop_wait.h"

#include <gtest/gtest.h>

namespace {

TEST(LoopWait, SleepsUntilTheNextDueTimeRoundedUpOrUntilInput) {
    struct Case {
        std::optional<double> due;
        int ms;
    } cases[] = {
        {std::nullopt, -1},  // nothing due: no wake at all
        {0.0, 1},        {0.0004, 1}, {0.9991, 1000}, {1.0, 1000},
        {2.5, 2500},     {3600.0, 3600000},
        {-0.5, 1},  // overdue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due ? std::to_string(*c.due) : "none");
        EXPECT_EQ(app::StillWaitMs(c.due), c.ms);
    }
}

TEST(LoopWait, AFrameAfterALongSleepForADueCallReachesIt) {
    struct Case {
        double elapsed;
        int waitedMs;
        double step;
    } cases[] = {
        {0.016, 0, 0.016},  // a frame at the display's pace
        {5.0, 0, 1.0},      // a stall: at most a second
        {300.0, -1, 300.0},  // woken by input after a still spell: game time kept pace
        {1e5, -1, app::kLongestStill},  // a machine suspended meanwhile
        {2.5003, 2500, 2.5003},  // slept for a call 2.5 s away: it is met
        {9.0, 2500, 2.6},        // slept far past it (a suspended machine)
        {0.3, 2500, 0.3},        // woken early by input
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elapsed) + " after " + std::to_string(c.waitedMs));
        EXPECT_NEAR(app::FrameStep(c.elapsed, c.waitedMs), c.step, 1e-9);
    }
}

}  // namespace
