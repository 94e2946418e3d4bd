// The calendar and the trophy room on every screen shape: inside the safe area and clear of
// the banner, panels apart, thumb-sized targets, dims over the whole screen.
#include <gtest/gtest.h>

#include "game/daily/daily_controller.h"
#include "game/daily/trophy_controller.h"
#include "game/layout_checks.h"
#include "game/map/home_fixture.h"

namespace rf::test {
namespace {

// Boots home once for each screen shape, opens the calendar and then the trophy room by tapping,
// and compares the world boxes of their nodes. BootOn stores the orientation, safe area and clock
// before the boot, then works out the screen and safe boxes that the later checks use. The engine
// is dropped after each shape and the preferences are cleared before the next, so no shape
// inherits another's state.
constexpr float kBanner = 100;

// Both boxes are empty until BootOn has run, because they are taken from the canvas of the booted
// engine.
struct DailyLayout : HomeGame {
    Box safe, screen;
    void BootOn(const Shape& s) {
        prefs.DeleteAll();
        // A shape that may rotate stores 0 and a fixed one 1, which the landscape check in the
        // test relies on.
        prefs.SetInt(std::string(keys::ORIENT_MODE), s.rotation ? 0 : 1);
        platform.SetSafeArea(s.SafeArea());
        platform.FixClock([] {
            eng::LocalDateTime t;
            t.year = 2027;
            t.month = 3;  // six weeks on the grid
            t.day = 31;
            return t;
        }());
        prefs.SetInt("FirstInstall", 1);
        prefs.SetInt("tutorial_MAP", 1);  // the map lesson would lie over home
        Boot(std::nullopt, s.w, s.h);
        Advance(4);
        const eng::CanvasInfo& c = engine->Canvas();
        screen = ScreenBox(c);
        safe = SafeBox(c);
        // Raising y0 cuts the strip off the lower edge, so y grows upwards in these boxes. In
        // landscape the safe box is left whole.
        if (!c.landscape) safe.y0 += kBanner;  // the banner's strip along the bottom
    }
    void TearDown() override {
        HomeGame::TearDown();
        platform.SetSafeArea(std::nullopt);
        prefs.DeleteAll();
    }
};

TEST_F(DailyLayout, TheCalendarAndTheTrophyRoomFitEveryScreenShape) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        BootOn(shape);
        DailyController& d = *Ctx().daily;
        Tap(*View().dailyBtn.node);
        Advance(0.1);
        ASSERT_TRUE(d.IsShowing);
        DailyView& v = *d.view;
        // Landscape needs both permission to rotate and a screen wider than it is tall. A wide
        // shape with a fixed orientation must keep the portrait layout.
        EXPECT_EQ(engine->Canvas().landscape, shape.rotation && shape.w > shape.h);

        const Box month = WorldBox(*v.PopUp), day = WorldBox(*v.BGBottom);
        EXPECT_TRUE(Within(month, safe));
        EXPECT_TRUE(Within(day, safe));
        EXPECT_FALSE(month.Overlaps(day));
        for (const ui::UiButton* b : {&v.closeBtn, &v.trophyBtn}) {
            const Box box = WorldBox(*b->node);
            EXPECT_TRUE(Within(box, safe)) << b->node->Name();
            EXPECT_FALSE(box.Overlaps(month)) << b->node->Name();
            EXPECT_FALSE(box.Overlaps(day)) << b->node->Name();
            EXPECT_GE(box.H(), kThumb) << b->node->Name();
        }
        EXPECT_FALSE(WorldBox(v.title->GetNode()).Overlaps(WorldBox(*v.closeBtn.node)));
        EXPECT_FALSE(WorldBox(v.title->GetNode()).Overlaps(WorldBox(*v.trophyBtn.node)));
        for (const ui::UiButton* b : {&v.Left, &v.Right, &v.ButtonPlay, &v.cupBtn}) {
            const Box box = WorldBox(*b->node);
            EXPECT_GE(box.H(), kThumb) << b->node->Name();
            // The arrows belong to the month panel, while Play and the cup belong to the day
            // panel.
            EXPECT_TRUE(Within(box, b == &v.Left || b == &v.Right ? month : day)) << b->node->Name();
        }
        for (const DayCellView& c : v.cells) {
            // Unused tiles are scaled to 0, so their boxes would fail the size checks below.
            if (c.node->Scale().x == 0) continue;  // before the 1st or after the last day
            const Box box = WorldBox(*c.face);
            // Half a unit of slack is allowed here, unlike for the buttons.
            EXPECT_GE(box.H(), kThumb - 0.5f) << c.node->Name();
            EXPECT_GE(box.W(), kThumb - 0.5f) << c.node->Name();
            EXPECT_TRUE(Within(box, month)) << c.node->Name();
        }
        // The popups' dims cover the screen; their panels fit in it.
        for (const DailyPopupView* p : {&v.popUpCup, &v.PopUpCupInfo}) {
            EXPECT_TRUE(Covers(WorldBox(*p->root->Find("Dim")), screen));
            EXPECT_TRUE(Within(WorldBox(*p->panel), safe));
        }

        // The room comes last because its background covers the whole screen, calendar included.
        Tap(*v.trophyBtn.node);
        TrophyController& room = *d.trophy;
        ASSERT_TRUE(room.isShow);
        TrophyView& t = *room.view;
        EXPECT_TRUE(Covers(WorldBox(*t.background), screen));
        const Box result = WorldBox(*t.Result), tiles = WorldBox(*t.BGBottom);
        EXPECT_TRUE(Within(result, safe));
        EXPECT_TRUE(Within(tiles, safe));
        EXPECT_FALSE(result.Overlaps(tiles));
        const Box done = WorldBox(*t.doneBtn.node);
        EXPECT_GE(done.H(), kThumb);
        EXPECT_TRUE(Within(done, safe));
        EXPECT_FALSE(done.Overlaps(result));
        EXPECT_FALSE(done.Overlaps(tiles));
        for (const MonthTileView& m : t.tiles) {
            const Box box = WorldBox(*m.node);
            EXPECT_GE(box.H(), kThumb) << m.node->Name();
            EXPECT_TRUE(Within(box, tiles)) << m.node->Name();
        }
        // The views referenced above go with the engine, so nothing may read them after this.
        engine.reset();
    }
}

}  // namespace
}  // namespace rf::test
