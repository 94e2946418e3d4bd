// The calendar and the trophy room on every screen shape: inside the safe area and clear of
// the banner, panels apart, thumb-sized targets, dims over the whole screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/daily/daily_controller.h"
#include "game/daily/trophy_controller.h"
#include "game/map/home_fixture.h"

namespace rf::test {
namespace {

struct Box {
    float x0, y0, x1, y1;
    bool Inside(const Box& o, float slack = 0.5f) const {
        return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
    }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    float H() const { return y1 - y0; }
    float W() const { return x1 - x0; }
};

Box WorldBox(const eng::Node& n) {
    const eng::Vec2 c = n.WorldPosition(), s = n.WorldScale();
    const float hw = n.Size().x * std::fabs(s.x) / 2, hh = n.Size().y * std::fabs(s.y) / 2;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

struct Shape {
    const char* name;
    int w, h;
    bool rotation;
    eng::Rect safe;  // pixels, lower-left origin; w = 0: the whole screen
};

const Shape kShapes[] = {
    {"phone 390x844", 390, 844, false, {}},
    {"phone with notch 1170x2532", 1170, 2532, false, {0, 102, 1170, 2289}},
    {"540x864", 540, 864, false, {}},
    {"tablet 768x1024", 768, 1024, false, {}},
    {"landscape 1280x800", 1280, 800, true, {}},
    {"landscape with notches 2532x1170", 2532, 1170, true, {141, 63, 2250, 1107}},
    {"desktop 1920x1080", 1920, 1080, true, {}},
    {"desktop 1920x1080, kept upright", 1920, 1080, false, {}},
};

constexpr float kThumb = 88;
constexpr float kBanner = 100;

struct DailyLayout : HomeGame {
    Box safe, screen;
    void BootOn(const Shape& s) {
        prefs.DeleteAll();
        prefs.SetInt(std::string(keys::ORIENT_MODE), s.rotation ? 0 : 1);
        if (s.safe.w > 0)
            platform.SetSafeArea(s.safe);
        else
            platform.SetSafeArea(std::nullopt);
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
        screen = {-c.width / 2, -c.height / 2, c.width / 2, c.height / 2};
        safe = {screen.x0 + c.safe.left, screen.y0 + c.safe.bottom, screen.x1 - c.safe.right,
                screen.y1 - c.safe.top};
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
        EXPECT_EQ(engine->Canvas().landscape, shape.rotation && shape.w > shape.h);

        const Box month = WorldBox(*v.PopUp), day = WorldBox(*v.BGBottom);
        EXPECT_TRUE(month.Inside(safe));
        EXPECT_TRUE(day.Inside(safe));
        EXPECT_FALSE(month.Overlaps(day));
        for (const ui::UiButton* b : {&v.closeBtn, &v.trophyBtn}) {
            const Box box = WorldBox(*b->node);
            EXPECT_TRUE(box.Inside(safe)) << b->node->Name();
            EXPECT_FALSE(box.Overlaps(month)) << b->node->Name();
            EXPECT_FALSE(box.Overlaps(day)) << b->node->Name();
            EXPECT_GE(box.H(), kThumb) << b->node->Name();
        }
        EXPECT_FALSE(WorldBox(v.title->GetNode()).Overlaps(WorldBox(*v.closeBtn.node)));
        EXPECT_FALSE(WorldBox(v.title->GetNode()).Overlaps(WorldBox(*v.trophyBtn.node)));
        for (const ui::UiButton* b : {&v.Left, &v.Right, &v.ButtonPlay, &v.cupBtn}) {
            const Box box = WorldBox(*b->node);
            EXPECT_GE(box.H(), kThumb) << b->node->Name();
            EXPECT_TRUE(box.Inside(b == &v.Left || b == &v.Right ? month : day)) << b->node->Name();
        }
        for (const DayCellView& c : v.cells) {
            if (c.node->Scale().x == 0) continue;  // before the 1st or after the last day
            const Box box = WorldBox(*c.face);
            EXPECT_GE(box.H(), kThumb - 0.5f) << c.node->Name();
            EXPECT_GE(box.W(), kThumb - 0.5f) << c.node->Name();
            EXPECT_TRUE(box.Inside(month)) << c.node->Name();
        }
        // The popups' dims cover the screen; their panels fit in it.
        for (const DailyPopupView* p : {&v.popUpCup, &v.PopUpCupInfo}) {
            EXPECT_TRUE(screen.Inside(WorldBox(*p->root->Find("Dim"))));
            EXPECT_TRUE(WorldBox(*p->panel).Inside(safe));
        }

        Tap(*v.trophyBtn.node);
        TrophyController& room = *d.trophy;
        ASSERT_TRUE(room.isShow);
        TrophyView& t = *room.view;
        EXPECT_TRUE(screen.Inside(WorldBox(*t.background)));
        const Box result = WorldBox(*t.Result), tiles = WorldBox(*t.BGBottom);
        EXPECT_TRUE(result.Inside(safe));
        EXPECT_TRUE(tiles.Inside(safe));
        EXPECT_FALSE(result.Overlaps(tiles));
        const Box done = WorldBox(*t.doneBtn.node);
        EXPECT_GE(done.H(), kThumb);
        EXPECT_TRUE(done.Inside(safe));
        EXPECT_FALSE(done.Overlaps(result));
        EXPECT_FALSE(done.Overlaps(tiles));
        for (const MonthTileView& m : t.tiles) {
            const Box box = WorldBox(*m.node);
            EXPECT_GE(box.H(), kThumb) << m.node->Name();
            EXPECT_TRUE(box.Inside(tiles)) << m.node->Name();
        }
        engine.reset();
    }
}

}  // namespace
}  // namespace rf::test
