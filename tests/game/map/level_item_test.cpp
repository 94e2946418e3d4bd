// The level items of the journey: their numbering across packs, their looks from the keys,
// and what a touch does.
#include <gtest/gtest.h>

#include "game/map/home_fixture.h"
#include "game/map/map_pack.h"

namespace rf::test {
namespace {

using ItemTest = HomeGame;

bool Shown(const eng::Node* n) {
    return n && n->ActiveSelf();
}

std::vector<std::string> StarSprites(const LevelItem& item) {
    return {item.star1->Sprite(), item.star2->Sprite(), item.star3->Sprite()};
}

TEST_F(ItemTest, ItemsAreNumberedAcrossPacksFromTheBottomPack) {
    BootHome();
    LevelItem& item = Item(43);
    EXPECT_EQ(item.packNum, 2);
    EXPECT_EQ(item.levelNum, 43);
    EXPECT_EQ(item.levelIndex->Value(), "44");
    const auto& packs = Mark().levelPacks;
    ASSERT_EQ(packs.size(), 5u);
    EXPECT_EQ(packs[2]->levels[3], &item) << "item 3 of pack 2";
    EXPECT_EQ(packs[0]->GetNode().SiblingIndex(), 4) << "the last child of the packs' parent is pack 0";
    EXPECT_EQ(Slider().ItemCount(), 100);
    for (int l : {0, 19, 20, 99}) EXPECT_EQ(Slider().Item(l)->levelNum, l);
}

// The first fill shows a level not yet opened as locked without stars; a redraw (after the
// marker or a win touched it) shows its three empty stars. Earned stars hide a gift's chest.
TEST_F(ItemTest, LooksComeFromTheLevelKeys) {
    prefs.SetInt(keys::StatusLevel(31), 1);
    prefs.SetInt(keys::StarCountLevel(31), 2);
    prefs.SetInt(keys::StatusLevel(34), 3);
    prefs.SetInt(keys::StarCountLevel(34), 2);
    prefs.SetInt(keys::StatusLevel(39), 1);
    prefs.SetInt(keys::StarCountLevel(39), 0);
    BootHome();
    const std::string on = "icon/star", off = "icon/star_empty";

    LevelItem& closed = Item(30);
    EXPECT_TRUE(Shown(closed.lockedUI));
    EXPECT_FALSE(Shown(closed.unlockedUI));
    EXPECT_FALSE(Shown(closed.stars));
    closed.UpdateUI();
    EXPECT_TRUE(Shown(closed.lockedUI));
    EXPECT_TRUE(Shown(closed.stars)) << "a redraw shows the stars of any level";
    EXPECT_EQ(StarSprites(closed), (std::vector<std::string>{off, off, off}));

    EXPECT_TRUE(Shown(Item(31).unlockedUI));
    EXPECT_FALSE(Shown(Item(31).lockedUI));
    EXPECT_EQ(StarSprites(Item(31)), (std::vector<std::string>{on, on, off}));

    ASSERT_NE(Item(34).chest, nullptr) << "every fifth level carries a chest";
    EXPECT_FALSE(Shown(Item(34).chest)) << "two stars earned: the chest is gone";
    EXPECT_EQ(StarSprites(Item(34)), (std::vector<std::string>{on, on, off}));
    EXPECT_TRUE(Shown(Item(39).chest)) << "no stars: the chest stays";
    EXPECT_EQ(StarSprites(Item(39)), (std::vector<std::string>{off, off, off}));
    EXPECT_EQ(Item(31).chest, nullptr);

    EXPECT_TRUE(Shown(Item(0).currentUI)) << "the level to play";
    EXPECT_FALSE(Shown(Item(31).currentUI));
}

// Touching the marker's own level starts it, and only that: no walk begins that would move
// the level on while the fade deals it.
TEST_F(ItemTest, TouchingTheMarkersLevelStartsItAndNothingElse) {
    prefs.SetInt(keys::LAST_LEVEL_PLAY, 4);
    for (int l = 0; l <= 4; ++l) prefs.SetInt(keys::StatusLevel(l), l == 4 ? 2 : 3);
    BootHome();
    Advance(1.5);
    Tap(Item(4).GetNode());
    EXPECT_FALSE(Mark().isMove);
    EXPECT_FALSE(Mark().AutoWalkPending());
    EXPECT_TRUE(Fader().Covering()) << "on its way to the table";
    Advance(2);
    EXPECT_TRUE(TableUp());
    EXPECT_FALSE(HomeUp());
    EXPECT_EQ(Table().LevelIndex(), 4);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 4) << "still the level touched, seconds later";
    EXPECT_EQ(Mark().currentLevel, 4);
}

TEST_F(ItemTest, TouchingAnotherOpenLevelSendsTheMarkerThereAndLockedOnesAreDeaf) {
    prefs.SetInt(keys::LAST_LEVEL_PLAY, 4);
    for (int l = 0; l <= 4; ++l) prefs.SetInt(keys::StatusLevel(l), l == 4 ? 2 : 3);
    BootHome();
    Advance(1.5);
    Item(6).OnClick();  // not opened yet
    EXPECT_FALSE(Mark().isMove);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 4);

    Tap(Item(3).GetNode());
    EXPECT_TRUE(Mark().isMove);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 3);
    Advance(1.2);
    EXPECT_FALSE(Mark().isMove);
    EXPECT_TRUE(HomeUp()) << "the level starts only from a second touch";
    Tap(Item(3).GetNode());
    Advance(2);
    EXPECT_TRUE(TableUp());
    EXPECT_EQ(Table().LevelIndex(), 3);
}

}  // namespace
}  // namespace rf::test
