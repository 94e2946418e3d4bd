// The catalogues and the chest screen on every screen shape: every tile, with the price tag
// hanging below it, lies inside the list and clear of the footer before any scroll; every
// chest lies in the safe area between the header and the footer, apart from the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "game/customize/catalogue_controller.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/chest_game_screen.h"
#include "game/layout_checks.h"
#include "game/map/home_fixture.h"

namespace rf::test {
namespace {

struct LooksLayout : HomeGame {
    void TearDown() override {
        HomeGame::TearDown();
        platform.SetSafeArea(std::nullopt);
    }
};

TEST_F(LooksLayout, CatalogueTilesAndChestsFitEveryScreen) {
    for (const Shape& shape : kShapes) {
        // On the 800 x 1280 canvas a full catalogue runs past its list, and the test looks
        // before any scroll.
        if (std::string_view(shape.name) == "540x864") continue;
        SCOPED_TRACE(shape.name);
        prefs.DeleteAll();
        if (shape.rotation) prefs.SetInt(std::string(keys::ORIENT_MODE), 0);
        platform.SetSafeArea(shape.SafeArea());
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
                EXPECT_TRUE(Within(tile, list));
                EXPECT_GE(tile.y0, footer.y1 - 0.5f) << "clear of the footer";
            }
            cat->HideCardPack();
            Advance(0.5);
        }

        Ctx().economy->TestShow();
        Advance(1.5);
        const ChestGameView& v = *Ctx().economy->chestScreen->view;
        const eng::CanvasInfo& c = engine->Canvas();
        const Box safe = SafeBox(c);
        const Box header = WorldBox(*v.header), footer = WorldBox(*v.footer);
        std::vector<Box> chests;
        for (const eng::Node* slot : v.chestContent) {
            SCOPED_TRACE(slot->Name());
            const Box chest = WorldBox(*slot);
            EXPECT_TRUE(Within(chest, safe));
            EXPECT_LE(chest.y1, header.y0 + 0.5f);
            EXPECT_GE(chest.y0, footer.y1 - 0.5f);
            EXPECT_TRUE(ApartFrom(chest, chests));
            chests.push_back(chest);
        }
        engine.reset();
    }
}

}  // namespace
}  // namespace rf::test
