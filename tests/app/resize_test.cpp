// Stretching a painted picture: colours keep their hue at a transparent edge, and a copy at
// its own size is the picture itself.
#include <gtest/gtest.h>

#include "app/paint/pixels.h"

namespace app {
namespace {

TEST(ResizeBilinear, EdgesFadeWithoutDarkeningAndTheSameSizeIsACopy) {
    Pixels src(2, 1);
    src.argb = {0xFFFF0000u, 0x00000000u};  // opaque red beside transparent black
    const Pixels wide = ResizeBilinear(src, 8, 2);
    ASSERT_EQ(wide.w, 8);
    ASSERT_EQ(wide.h, 2);
    EXPECT_EQ(wide.argb[0], 0xFFFF0000u);
    EXPECT_EQ(wide.argb[7], 0x00000000u);
    uint32_t lastAlpha = 255;
    for (int x = 1; x < 7; ++x) {
        const uint32_t p = wide.argb[size_t(x)], a = p >> 24;
        EXPECT_LE(a, lastAlpha) << x;
        lastAlpha = a;
        if (a == 0) continue;
        EXPECT_EQ((p >> 16) & 0xFF, 255u) << "red stays red as it fades, at " << x;
        EXPECT_EQ(p & 0xFFFFu, 0u) << x;
        EXPECT_EQ(wide.argb[size_t(8 + x)], p) << "rows alike";
    }
    EXPECT_GT(wide.argb[3] >> 24, 0u);
    EXPECT_LT(wide.argb[3] >> 24, 255u);

    Pixels grad(5, 3);
    for (size_t i = 0; i < grad.argb.size(); ++i) grad.argb[i] = 0xFF000000u | uint32_t(i * 0x0B0703);
    EXPECT_EQ(ResizeBilinear(grad, 5, 3).argb, grad.argb);
    EXPECT_TRUE(ResizeBilinear(Pixels{}, 4, 4).Empty());
}

}  // namespace
}  // namespace app
