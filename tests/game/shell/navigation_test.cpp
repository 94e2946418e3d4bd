// The navigator in the whole game: back closes the topmost popup first and does nothing while
// the fader covers the screen, while loading runs or under a full-screen advert; a change
// asked for during a fade waits for it; one call enters the table or goes home.
#include <gtest/gtest.h>

#include "engine/ads.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/map/home_fixture.h"
#include "game/services/kelp_ads_manager.h"

namespace rf::test {
namespace {

struct Navigation : HomeGame {
    Navigator& Nav() { return Ctx().navigator; }
    eng::SimulatedAdNetwork& Net() {
        return *engine->Find("Canvas/AdNetwork")->GetComponent<eng::SimulatedAdNetwork>();
    }
    // The table up on the current level, dealt.
    void OnTheTable() {
        BootHome();
        Tap(*View().playBtn.node);
        Advance(1);
        ASSERT_TRUE(TableUp());
        Advance(6);  // the deal
    }
};

TEST_F(Navigation, BackDuringTheFadeFromHomeChangesNothing) {
    BootHome();
    Tap(*View().playBtn.node);
    Advance(0.1);
    ASSERT_TRUE(Fader().Covering());
    Key("back");
    EXPECT_FALSE(platform.QuitRequested()) << "home still counted as open once quit the game";
    Advance(1);
    EXPECT_TRUE(TableUp()) << "the fade goes on to the table";
    EXPECT_FALSE(HomeUp());
}

TEST_F(Navigation, BackDuringLoadingChangesNothing) {
    Boot();
    for (double at : {0.3, 0.9, 1.1}) {  // filling, about to hand over, fading out
        Advance(at - engine->Time().time);
        Key("back");
        EXPECT_FALSE(platform.QuitRequested()) << at << " s";
    }
    Advance(1);
    EXPECT_TRUE(HomeUp());
    Key("back");
    EXPECT_TRUE(platform.QuitRequested()) << "once loading is gone, back on home quits";
}

TEST_F(Navigation, BackUnderAFullScreenAdvertChangesNothing) {
    OnTheTable();
    Advance(3);  // an interstitial has loaded
    ASSERT_TRUE(Ctx().adsManager->IsAvailableInterstitialAds());
    Ctx().ads->ShowInterstitial(nullptr, nullptr);
    ASSERT_EQ(Net().Showing(), eng::AdFormat::Interstitial);
    Key("back");
    EXPECT_TRUE(TableUp()) << "the table stays under the advert";
    EXPECT_FALSE(HomeUp());
    EXPECT_EQ(Net().Showing(), eng::AdFormat::Interstitial);
    Advance(30);  // the advert's countdown (real seconds, the game frozen)
    Key("back");
    EXPECT_EQ(Net().Showing(), eng::AdFormat::Interstitial) << "back does not close the advert either";
    Net().Close();
    Advance(0.1);
    ASSERT_FALSE(Ctx().ads->FullscreenShowing());
    Key("back");
    EXPECT_TRUE(HomeUp()) << "after the advert back works again";
}

TEST_F(Navigation, BackWithAPopupOpenClosesOnlyThePopup) {
    for (bool win : {true, false}) {
        OnTheTable();
        if (win) {
            Table().ShowWin();
        } else {
            Table().state.SetBank({});
            Table().OnDrawClick();
        }
        const std::string name = win ? "PopupWin" : "LosePopUp";
        EXPECT_EQ(Nav().OpenModals(), std::vector<std::string>{name});
        Key("back");
        EXPECT_TRUE(Nav().OpenModals().empty()) << name;
        EXPECT_TRUE(TableUp()) << name << ": only the popup went";
        EXPECT_FALSE(HomeUp()) << name;
        Key("back");
        EXPECT_TRUE(HomeUp()) << name << ": the next back leaves the table";
        engine.reset();
        prefs.DeleteAll();
    }
}

// However the table is left (back or the fader), its music goes and the menu's plays alone.
TEST_F(Navigation, LeavingTheTableStopsItsMusic) {
    for (bool back : {true, false}) {
        OnTheTable();
        ASSERT_TRUE(Ctx().audio->IsPlaying("game"));
        if (back) {
            Key("back");
        } else {
            Nav().GoHome();
            Advance(1);
        }
        ASSERT_TRUE(HomeUp());
        EXPECT_FALSE(Ctx().audio->IsPlaying("game")) << (back ? "back" : "fade");
        EXPECT_TRUE(Ctx().audio->IsPlaying("menu")) << (back ? "back" : "fade");
        engine.reset();
    }
}

// Popups stack in the order they opened: back takes them off from the top.
TEST_F(Navigation, BackClosesTheTopmostPopupFirst) {
    OnTheTable();
    Ctx().losePopup->Show();
    Ctx().winPopup->ShowPopup(30, true, "");
    EXPECT_EQ(Nav().OpenModals(), (std::vector<std::string>{"LosePopUp", "PopupWin"}));
    Key("back");
    EXPECT_FALSE(Ctx().winPopup->IsShown());
    EXPECT_TRUE(Ctx().losePopup->IsShown());
    Key("back");
    EXPECT_FALSE(Ctx().losePopup->IsShown());
    EXPECT_TRUE(TableUp());
}

// A change asked for while the fader runs waits for the screen to be uncovered, then goes;
// the same change twice goes once.
TEST_F(Navigation, AChangeDuringAFadeWaitsForIt) {
    BootHome();
    Nav().EnterTable(0);
    Advance(0.1);
    Nav().EnterTable(0);  // a second Play
    Nav().GoHome();       // and home again, asked for mid-fade
    EXPECT_TRUE(Nav().Changing());
    Advance(0.4);
    EXPECT_TRUE(TableUp()) << "the first change is made";
    EXPECT_EQ(hooks.state()["navigator"]["waiting"], "home");
    Advance(1.2);
    EXPECT_TRUE(HomeUp()) << "the waiting one follows the uncovering";
    EXPECT_FALSE(Nav().Changing());
    Advance(1);
    EXPECT_TRUE(HomeUp()) << "nothing more";
}

TEST_F(Navigation, EnteringTheTableIsOneCallFromAnyMenuScreen) {
    BootHome();
    Tap(*View().mapBtn.node);
    ASSERT_TRUE(Map().IsShowing);
    Nav().EnterTable(7);
    Advance(1);
    EXPECT_TRUE(TableUp());
    EXPECT_FALSE(Map().IsShowing) << "the map went under the cover";
    EXPECT_EQ(Table().LevelIndex(), 7);
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 7);
    EXPECT_EQ(Mark().currentLevel, 7) << "the marker waits on the level in play";
    Nav().GoHome();
    Advance(1);
    EXPECT_TRUE(HomeUp());
    EXPECT_TRUE(Home().isPlayGame);
    EXPECT_EQ(Home().PlayButtonText(), "Level 8");
}

// After a win's Next the level to play is already the next one: Play, tapped on the very
// first frame the home screen takes touches (before the marker has even set off), deals it.
TEST_F(Navigation, PlayTappedTheFirstMomentHomeTakesTouchesAfterNextDealsTheNextLevel) {
    BootHome();
    Tap(*View().playBtn.node);
    Advance(1);
    ASSERT_TRUE(TableUp());
    ASSERT_EQ(Table().LevelIndex(), 0);
    Table().ShowWin();
    Advance(1);
    Ctx().winPopup->view->btnNext.button->Click();
    const eng::Node* play = View().playBtn.node;
    auto touchesReachPlay = [&] {
        const eng::Vec2 at = play->WorldPosition();
        for (const eng::Node* n = engine->GetInput().HitTest(at.x, at.y); n; n = n->Parent())
            if (n == play) return true;
        return false;
    };
    double waited = 0;
    for (; waited < 3 && !touchesReachPlay(); waited += 1.0 / 60) engine->Frame(1.0 / 60);
    ASSERT_TRUE(touchesReachPlay()) << "home never took touches";
    EXPECT_LT(waited, 1.0) << "home takes touches within a second of Next";
    EXPECT_FALSE(Mark().isMove) << "the marker has not set off yet";
    Tap(*play);
    Advance(1);
    ASSERT_TRUE(TableUp());
    EXPECT_EQ(Table().LevelIndex(), 1) << "the level the win opened is dealt";
    EXPECT_FALSE(Table().isEndGame) << "a fresh deal";
    EXPECT_EQ(Mark().currentLevel, 1) << "the marker stands on it";
    EXPECT_EQ(LastLevelPlay(), 1);
}

}  // namespace
}  // namespace rf::test
