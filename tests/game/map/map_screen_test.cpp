// The map boxes screen: what a level button draws, the frontier map it opens on, sliding
// between maps by keys, swipes and buttons, and starting a level from it.
#include <gtest/gtest.h>

#include "game/core/map_data.h"
#include "game/map/home_fixture.h"
#include "game/map/level_controller.h"
#include "game/map/map_box_controller.h"
#include "game/map/map_view.h"

namespace rf::test {
namespace {

struct MapScreen : HomeGame {
    // A progress table where levels before `frontier` are won (scored), the frontier open.
    void StoreProgress(int frontier) {
        MapTable table;
        for (int l = 0; l < 100; ++l) {
            const bool won = l < frontier;
            table[l / 20 + 1].push_back(
                MapData(l % 20 + 1, l <= frontier ? 1 : 0, won ? 2 : 0, won ? 9000 : 0));
        }
        prefs.SetString(keys::USER_DATA, FormatUserData(table));
    }
    void OpenMap() {
        Tap(*View().mapBtn.node);
        Advance(0.6);  // swipes are taken half a second after showing
    }
    LevelController& Button(int i) { return *Map().ShownBox()->CurrentLevelList[size_t(i)]; }
    int Shown() { return Map()._currentLevel; }
};

TEST_F(MapScreen, AButtonWritesItsNumberDigitByDigitWithItsStars) {
    BootHome();
    LevelController& b = *Map().MapBox1->CurrentLevelList[0];
    b.InitData(MapData(5, 1, 2, 100), 104);
    EXPECT_EQ(b.Digits(), (std::vector<std::string>{"1", "0", "5"}));
    EXPECT_EQ(b.StarList[0]->Sprite(), "icon/star");
    EXPECT_EQ(b.StarList[1]->Sprite(), "icon/star");
    EXPECT_EQ(b.StarList[2]->Sprite(), "icon/star_empty");
    b.InitData(MapData(8, 1, 0, 0), 7);
    EXPECT_EQ(b.Digits(), (std::vector<std::string>{"8", "", ""}));
    b.InitData(MapData(9, 0, 0, 0), 8);
    EXPECT_EQ(b.Digits(), (std::vector<std::string>{"", "", ""})) << "a locked level shows no number";
    EXPECT_TRUE(b.lockIcon->ActiveSelf());
    EXPECT_EQ(b.StarList[0]->Alpha(), 0.f);
}

// Levels 5, 10, 15 and 20 of a map hold a gift: closed until won, then the opened frame.
TEST_F(MapScreen, EveryFifthLevelHoldsAGiftThatOpensWhenWon) {
    StoreProgress(7);
    BootHome();
    OpenMap();
    for (int i = 0; i < 20; ++i) {
        const LevelController& b = Button(i);
        const bool gift = i % 5 == 4;
        EXPECT_EQ(b.Gift->Alpha() == 1.f, gift && i >= 7) << "closed gift on level index " << i;
        EXPECT_EQ(b.GiftBlock->ActiveSelf(), gift && i < 7) << "opened gift on level index " << i;
    }
}

TEST_F(MapScreen, ItOpensOnTheMapOfTheFirstUnscoredLevel) {
    struct Case {
        int frontier, shown, other;
    } cases[] = {{0, 1, 2}, {45, 3, 4}, {85, 5, 5}};
    for (const Case& c : cases) {
        StoreProgress(c.frontier);
        BootHome();
        OpenMap();
        EXPECT_EQ(Shown(), c.shown) << "frontier " << c.frontier;
        EXPECT_EQ(Map().MapBox1->MapShown, c.shown);
        EXPECT_EQ(Map().MapBox2->MapShown, c.other) << "the box waiting off screen";
        EXPECT_EQ(Map()._currentLevel, c.shown);
        EXPECT_EQ(Map().CurrentLevelUnlock, c.frontier % 20);
        EXPECT_TRUE(View().root->ActiveInHierarchy());
        EXPECT_TRUE(Map().MiniMap[size_t(c.shown - 1)]->ActiveSelf());
        engine.reset();
        prefs.DeleteAll();
    }
}

TEST_F(MapScreen, ASlideAskedForDuringASlideIsIgnored) {
    StoreProgress(10);
    BootHome();
    OpenMap();
    Map().OnChangeMapClick(true);
    Map().OnChangeMapClick(true);
    EXPECT_EQ(Shown(), 2);
    Advance(0.25);
    EXPECT_FALSE(Map().isBlockClick);
    EXPECT_EQ(Map().ShownBox()->GetNode().Position().x, 0.f) << "the new box has arrived";
    EXPECT_EQ(Map().ShownBox()->MapShown, 2);
    Map().OnChangeMapClick(true);
    Advance(0.25);
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(Map().ShownBox()->MapShown, 3);
    EXPECT_TRUE(Map().MiniMap[2]->ActiveSelf());
    EXPECT_FALSE(Map().MiniMap[1]->ActiveSelf());
}

// The right arrow key brings the previous map in and the left one the next, as a swipe that
// way would; neither goes past the first or the last map.
TEST_F(MapScreen, ArrowKeysAndSwipesChangeMapsWithinTheTable) {
    StoreProgress(0);
    BootHome();
    OpenMap();
    Key("Right");
    EXPECT_EQ(Shown(), 1) << "no map before the first";
    Key("Left");
    Advance(0.3);
    EXPECT_EQ(Shown(), 2);
    Key("Right");
    Advance(0.3);
    EXPECT_EQ(Shown(), 1);

    auto swipe = [&](float dx) {
        engine->GetInput().PointerDown(100, 0);
        engine->Frame(1.0 / 60);
        engine->GetInput().PointerMove(100 + dx * 0.5f, 0);
        engine->Frame(1.0 / 60);
        engine->GetInput().PointerUp(100 + dx, 0);
        engine->Frame(1.0 / 60);
        Advance(0.3);
    };
    swipe(-200);
    EXPECT_EQ(Shown(), 2) << "a swipe to the left brings the next map";
    swipe(200);
    EXPECT_EQ(Shown(), 1);
    swipe(10);
    EXPECT_EQ(Shown(), 1) << "too short for a swipe";
    for (int i = 0; i < 6; ++i) {
        Key("Left");
        Advance(0.3);
    }
    EXPECT_EQ(Shown(), 5) << "no map after the last";
}

TEST_F(MapScreen, AnOpenLevelStartsOnTheTableAndALockedOneDoesNothing) {
    StoreProgress(3);
    for (int l = 0; l <= 3; ++l) prefs.SetInt(keys::StatusLevel(l), l == 3 ? 2 : 3);
    prefs.SetInt(keys::LAST_LEVEL_PLAY, 3);
    BootHome();
    OpenMap();
    Tap(Button(6).GetNode());
    EXPECT_TRUE(Map().IsShowing) << "level 7 is locked";
    Tap(Button(1).GetNode());
    EXPECT_TRUE(Fader().Covering()) << "onto the table through the fader";
    Advance(1);
    EXPECT_FALSE(Map().IsShowing);
    EXPECT_TRUE(TableUp());
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 1);
    EXPECT_EQ(Table().LevelIndex(), 1);
    EXPECT_EQ(Table().state.Settings().typeGenerationLevel, TypeGenerationMode::MANUAL)
        << "the board of level 2 (the second lesson), not of the level the marker stood on";
    EXPECT_EQ(Table().state.Settings().indexGameBoard, 1);
    EXPECT_EQ(Ctx().progress.CurrentMapData(), MapData(2, 1, 2, 9000));
    EXPECT_EQ(Mark().currentLevel, 1) << "the marker waits on the level in play";
    EXPECT_EQ(Home().PlayButtonText(), "Level 2");

    // From the table the way back is home, and its next fade goes to the table again.
    Key("back");
    EXPECT_TRUE(HomeUp());
    EXPECT_FALSE(TableUp());
    Fader().Play("ViewFade");
    Advance(1);
    EXPECT_TRUE(TableUp());
    EXPECT_EQ(Table().LevelIndex(), 1);
}

TEST_F(MapScreen, BackFromTheMapIsHomeAndTheLayoutFitsBothOrientations) {
    prefs.SetInt(keys::ORIENT_MODE, 0);  // rotation allowed
    BootHome();
    OpenMap();
    EXPECT_FALSE(HomeUp());
    eng::Node* back = engine->Find("Canvas/MapBoxes/Stage/SafeArea/Header/BackBtn");
    ASSERT_NE(back, nullptr);
    Tap(*back);
    EXPECT_FALSE(Map().IsShowing);
    EXPECT_TRUE(HomeUp());

    // Every button of the shown box lies on the canvas, in both orientations.
    for (auto [w, h] : {std::pair{800, 1280}, std::pair{1280, 800}}) {
        platform.SetScreenSize(w, h);
        engine->Frame(0);
        OpenMap();
        const eng::CanvasInfo& c = engine->Canvas();
        for (LevelController* b : Map().ShownBox()->CurrentLevelList) {
            const eng::Vec2 p = b->GetNode().WorldPosition();
            EXPECT_LT(std::fabs(p.x), c.width * 0.5f) << w << "x" << h;
            EXPECT_LT(std::fabs(p.y), c.height * 0.5f) << w << "x" << h;
        }
        Key("back");
    }
}

}  // namespace
}  // namespace rf::test
