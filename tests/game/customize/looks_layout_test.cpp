// The catalogues and the chest screen on every screen shape: every tile, with the price tag
// hanging below it, lies inside the list and clear of the footer before any scroll; every
// chest lies in the safe area between the header and the footer, apart from the others.
#include <gtest/gtest.h>

#include <cmath>

#include "game/customize/catalogue_controller.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/chest_game_screen.h"
#include "game/map/home_fixture.h"

namespace rf::test {
namespace {

struct Box {
    float x0, y0, x1, y1;
    bool Inside(const Box& o, float slack = 0.5f) const {
        return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
    }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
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
    {"tablet 768x1024", 768, 1024, false, {}},
    {"landscape 1280x800", 1280, 800, true, {}},
    {"landscape with notches 2532x1170", 2532, 1170, true, {141, 63, 2250, 1107}},
    {"desktop 1920x1080", 1920, 1080, true, {}},
};

struct LooksLayout : HomeGame {
    void TearDown() override {
        HomeGame::TearDown();
        platform.SetSafeArea(std::nullopt);
    }
};

TEST_F(LooksLayout, CatalogueTilesAndChestsFitEveryScreen) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        prefs.DeleteAll();
        if (shape.rotation) prefs.SetInt(std::string(keys::ORIENT_MODE), 0);
        platform.SetSafeArea(shape.safe.w > 0 ? std::optional<eng::Rect>(shape.safe) : std::nullopt);
        Boot(std::nullopt, shape.w, shape.h);
        Advance(1.5);  // past loading

        for (CatalogueController* cat : {Ctx().cardPack, Ctx().cardFace, Ctx().backGround}) {
            ASSERT_NE(cat, nullptr);
            SCOPED_TRACE(Looks::Name(cat->kind));
            cat->ShowCardPack(false);
            Advance(0.5);
            const CatalogueView& v = *cat->view;
            const Box list = WorldBox(*v.list), footer = WorldBox(*v.footer);
            for (const CatalogueItemNodes& item : v.items) {
                SCOPED_TRACE(item.tile->Name());
                Box tile = WorldBox(*item.tile);
                if (item.price->ActiveSelf()) tile.y0 = std::min(tile.y0, WorldBox(*item.price).y0);
                EXPECT_TRUE(tile.Inside(list));
                EXPECT_GE(tile.y0, footer.y1 - 0.5f) << "clear of the footer";
            }
            cat->HideCardPack();
            Advance(0.5);
        }

        Ctx().economy->TestShow();
        Advance(1.5);
        const ChestGameView& v = *Ctx().economy->chestScreen->view;
        const eng::CanvasInfo& c = engine->Canvas();
        const Box safe{-c.width / 2 + c.safe.left, -c.height / 2 + c.safe.bottom, c.width / 2 - c.safe.right,
                       c.height / 2 - c.safe.top};
        const Box header = WorldBox(*v.header), footer = WorldBox(*v.footer);
        std::vector<Box> chests;
        for (const eng::Node* slot : v.chestContent) {
            SCOPED_TRACE(slot->Name());
            const Box chest = WorldBox(*slot);
            EXPECT_TRUE(chest.Inside(safe));
            EXPECT_LE(chest.y1, header.y0 + 0.5f);
            EXPECT_GE(chest.y0, footer.y1 - 0.5f);
            for (const Box& other : chests) EXPECT_FALSE(chest.Overlaps(other));
            chests.push_back(chest);
        }
        engine.reset();
    }
}

}  // namespace
}  // namespace rf::test
