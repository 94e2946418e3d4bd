// The menus on every screen shape: the home screen's buttons inside the safe area and apart,
// the title on top and the play button over the banner, the current level in the middle
// third of the screen and clear of the title, locks on their badges; the map boxes between
// their header and the mini-map.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ads.h"
#include "game/layout_checks.h"
#include "game/map/home_fixture.h"
#include "game/map/level_item.h"
#include "game/map/map_view.h"

namespace rf::test {
namespace {

struct MenuLayout : HomeGame {
    Box safe;
    void BootOn(const Shape& s) {
        if (s.rotation) prefs.SetInt(std::string(keys::ORIENT_MODE), 0);
        prefs.SetInt(keys::LAST_LEVEL_PLAY, 23);
        platform.SetSafeArea(s.SafeArea());
        Boot(std::nullopt, s.w, s.h);
        Advance(4);  // loading, then the banner's delay and load
        const eng::CanvasInfo& c = engine->Canvas();
        safe = SafeBox(c);
    }
    void TearDown() override {
        HomeGame::TearDown();
        platform.SetSafeArea(std::nullopt);
        prefs.DeleteAll();
    }
};

TEST_F(MenuLayout, HomeAndMapKeepToTheSafeAreaOnEveryScreenShape) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        BootOn(shape);
        const eng::CanvasInfo& c = engine->Canvas();
        HomeView& v = View();
        ASSERT_TRUE(HomeUp());

        // Every button inside the safe area, none on another.
        std::vector<Box> buttons;
        for (const ui::UiButton* b : {&v.playBtn, &v.dailyBtn, &v.mapBtn, &v.settingsBtn, &v.customizeBtn,
                                      &v.rateBtn, &v.moreBtn, &v.quitBtn}) {
            const Box box = WorldBox(*b->node);
            EXPECT_TRUE(Within(box, safe)) << b->node->Path();
            EXPECT_TRUE(ApartFrom(box, buttons)) << b->node->Path();
            buttons.push_back(box);
        }
        // The play button's text has room of its own right of the icon, wide enough for
        // "Level 100".
        const Box play = WorldBox(*v.playBtn.node), label = WorldBox(v.playBtn.caption->GetNode());
        EXPECT_TRUE(label.Inside(play));
        EXPECT_FALSE(label.Overlaps(WorldBox(v.playBtn.icon->GetNode())));
        EXPECT_GE(label.x1 - label.x0, v.playBtn.caption->FontSize() * HomeView::kPlayLabelEms *
                                           std::fabs(v.playBtn.caption->GetNode().WorldScale().x) - 0.5f);
        const Box title = WorldBox(*v.AllObject[0]);
        EXPECT_TRUE(Within(title, safe));
        EXPECT_GT(title.y1, safe.y1 - 120) << "the title stands at the top";

        // The banner under the play button, on the safe area's bottom edge.
        const eng::Node* banner = engine->Find("Canvas/AdNetwork/Banner");
        ASSERT_NE(banner, nullptr);
        if (c.width < c.height) {
            ASSERT_TRUE(banner->ActiveInHierarchy());
            const Box b = WorldBox(*banner);
            EXPECT_NEAR(b.y0, safe.y0, 0.5f);
            EXPECT_GE(WorldBox(*v.playBtn.node).y0, b.y1);
        }

        // The level the marker stands on: in the middle third, under no title or button.
        const eng::Node& current = v.journey.items[23]->GetNode();
        const Box level = WorldBox(current);
        EXPECT_LE(std::fabs(current.WorldPosition().y), c.height / 6 + 0.5f);
        EXPECT_FALSE(level.Overlaps(title));
        for (const Box& b : buttons) EXPECT_FALSE(level.Overlaps(b));

        // No level shows through the name: those the road takes behind it are faded out.
        for (const eng::Node* name : {&v.title->GetNode(), &v.subtitle->GetNode()})
            for (const LevelItem* item : v.journey.items) {
                const eng::Node& n = item->GetNode();
                if (!n.ActiveInHierarchy() || !WorldBox(n).Overlaps(WorldBox(*name))) continue;
                const eng::CanvasGroup* g = n.GetComponent<eng::CanvasGroup>();
                EXPECT_TRUE(g && g->Alpha() == 0 && !g->BlocksRaycasts()) << n.Path() << " under " << name->Name();
            }

        // A locked level's padlock lies on its badge.
        const eng::Node& locked = v.journey.items[40]->GetNode();
        EXPECT_TRUE(WorldBox(*locked.Find("Locked/Lock")).Inside(WorldBox(*locked.Find("Locked/Badge")), 0));

        // The map boxes: the level buttons between the header and the mini-map, clear of the
        // arrows, all inside the safe area.
        v.mapBtn.button->Click();
        Advance(1);
        MapView& m = *Map().view;
        const Box header = WorldBox(*m.header), mini = WorldBox(*m.miniMap);
        EXPECT_TRUE(Within(WorldBox(*m.backBtn.node), safe));
        EXPECT_TRUE(Within(mini, safe));
        const Box arrow = WorldBox(*m.rightArrow.node);
        EXPECT_TRUE(Within(arrow, safe));
        for (size_t i = 0; i < m.box1.grid->ChildCount(); ++i) {
            const eng::Node& cell = *m.box1.grid->Child(i);
            if (!cell.ActiveSelf()) continue;
            const Box b = WorldBox(cell);
            EXPECT_TRUE(Within(b, safe)) << cell.Path();
            EXPECT_LE(b.y1, header.y0 + 0.5f) << cell.Path();
            EXPECT_GE(b.y0, mini.y1 - 0.5f) << cell.Path();
            EXPECT_FALSE(b.Overlaps(arrow)) << cell.Path();
        }
        engine.reset();
        TearDown();
    }
}

}  // namespace
}  // namespace rf::test
