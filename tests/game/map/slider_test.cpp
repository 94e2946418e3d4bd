// The journey's scroll: flying to an item, snapping to the nearest one after a drag, wheel
// notches that glide instead of jumping, and the item in view standing out.
#include <gtest/gtest.h>

#include <cmath>

#include "game/map/home_fixture.h"
#include "game/map/level_slider_view.h"

namespace rf::test {
namespace {

struct SliderTest : HomeGame {
    void SetUp() override {
        BootHome();
        Advance(1.5);
    }
    float Step() { return Slider()._scrollStep; }
    float ValueOf(int item) { return float(item) * Step(); }
    void Settle(int item) {
        Slider().JumpTo(item);
        Advance(0.5);
    }
};

TEST_F(SliderTest, ASentScrollFliesToTheItemAndEnlargesIt) {
    Settle(0);
    Slider().SetPosition(30);
    Advance(0.1);
    EXPECT_EQ(Slider().ItemInView(), 0) << "the flight leaves 0.2 s after the request";
    Advance(2.5);
    EXPECT_EQ(Slider().ItemInView(), 30);
    EXPECT_NEAR(Slider().Value(), ValueOf(30), 1e-5f);
    EXPECT_FLOAT_EQ(Item(30).GetNode().Scale().x, Slider()._activeScale.x);
    EXPECT_FLOAT_EQ(Item(0).GetNode().Scale().x, 1.f);
    // The item in view stands at the journey's focus.
    const float focus = View().journey.focusY;
    EXPECT_NEAR(Item(30).GetNode().WorldPosition().y, focus, 0.5f);

    Slider().SetPosition(100);
    Slider().SetPosition(-1);
    Advance(1);
    EXPECT_EQ(Slider().needIndex, 30) << "targets outside the items are ignored";
}

TEST_F(SliderTest, ADragComesToRestOnTheNearestItem) {
    Settle(10);
    eng::Input& in = engine->GetInput();
    const float drag = 1.4f * LevelSliderView::kSpacing;  // downwards: the levels above come in
    in.PointerDown(0, 100);
    engine->Frame(1.0 / 60);
    for (int i = 1; i <= 60; ++i) {
        in.PointerMove(0, 100 - drag * float(i) / 60.f);
        engine->Frame(1.0 / 60);
    }
    Advance(0.5);  // held still: the fling dies away
    EXPECT_NEAR(Slider().Value(), ValueOf(10) + 1.4f * Step(), 0.2f * Step()) << "it follows the finger";
    in.PointerUp(0, 100 - drag);
    Advance(2);
    EXPECT_EQ(Slider().ItemInView(), 11);
    EXPECT_NEAR(Slider().Value(), ValueOf(11), 1e-5f);
}

TEST_F(SliderTest, WheelNotchesGlideAndTheSnapFinishesOnAnItem) {
    Settle(20);
    const float before = Slider().Value();
    engine->GetInput().PointerMove(0, 100);
    engine->GetInput().Wheel(2);  // two notches away from the player: the next level up
    engine->Frame(1.0 / 60);
    const float notches = 2 * View().journey.scroll->wheelStep / LevelSliderView::kSpacing * Step();
    const float firstFrame = Slider().Value() - before;
    EXPECT_GT(firstFrame, 0.f);
    EXPECT_LT(firstFrame, notches * 0.5f) << "no jump: the distance is travelled over several frames";
    Advance(1.5);
    EXPECT_EQ(Slider().ItemInView(), 21);
    EXPECT_NEAR(Slider().Value(), ValueOf(21), 1e-5f);
}

}  // namespace
}  // namespace rf::test
