#include <gtest/gtest.h>

#include "app/sdl/window.h"

namespace {

TEST(WindowFit, ShrinksToTheUsableAreaKeepingItsShapeAndLeavesAFittingOrUnknownOneAlone) {
    struct Case {
        app::WindowSize asked, usable, want;
    };
    const Case cases[] = {
        {{540, 864}, {1920, 1040}, {540, 864}},  // fits: as asked
        {{540, 864}, {390, 844}, {390, 624}},    // a phone-sized display: narrower, same shape
        {{540, 864}, {1366, 728}, {455, 728}},   // a short laptop screen: lower, same shape
        {{1920, 1080}, {1280, 800}, {1280, 720}},
        {{540, 864}, {0, 0}, {540, 864}},        // display unknown
    };
    for (const Case& c : cases) {
        const app::WindowSize got = app::FitWindowToDisplay(c.asked, c.usable);
        EXPECT_EQ(got.w, c.want.w) << c.asked.w << "x" << c.asked.h << " on " << c.usable.w << "x" << c.usable.h;
        EXPECT_EQ(got.h, c.want.h) << c.asked.w << "x" << c.asked.h << " on " << c.usable.w << "x" << c.usable.h;
    }
}

}  // namespace
