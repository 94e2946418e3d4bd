// The menu side of the shell in the whole game: the loading bar and its hand-over, the fader
// between home and table, the home screen's buttons, back navigation, a start on the table
// and the safe area.
#include <gtest/gtest.h>

#include "game/core/prefs.h"
#include "game/core/safe_area.h"
#include "game/dialogs/popup_controller.h"
#include "game/map/home_fixture.h"
#include "game/services/kelp_ads_manager.h"

namespace rf::test {
namespace {

using HomeScreen = HomeGame;

TEST_F(HomeScreen, TheLoadingBarFillsForASecondThenHandsOverToHome) {
    Boot();
    LoadingController& loading = *Ctx().loading;
    EXPECT_EQ(loading.Loading->Alpha(), 1.f);
    Advance(0.5);
    EXPECT_NEAR(loading.LoadingBar->FillAmount(), 0.5f, 0.02f);
    // A turn of the screen while loading must not bring the banner in early.
    platform.SetScreenSize(801, 1280);
    Advance(0.4);
    EXPECT_FALSE(Scene().StartShowBanner);
    EXPECT_FALSE(Ctx().adsManager->BannerCreated());
    EXPECT_FALSE(HomeUp());

    Advance(0.15);
    EXPECT_TRUE(HomeUp());
    EXPECT_TRUE(Scene().StartShowBanner);
    EXPECT_FALSE(loading.Loading->BlocksRaycasts()) << "the home screen takes touches while the bar fades";
    EXPECT_GT(loading.Loading->Alpha(), 0.f);
    Advance(0.5);
    EXPECT_EQ(loading.Loading->Alpha(), 0.f);
    Advance(1.5);
    EXPECT_TRUE(Ctx().adsManager->BannerCreated()) << "the banner comes once home is up";
}

// One "ViewFade" switches whichever way: home -> table -> home -> table.
TEST_F(HomeScreen, EachViewFadeSwitchesBetweenHomeAndTable) {
    BootHome();
    const bool tableAfter[] = {true, false, true};
    for (bool table : tableAfter) {
        Fader().Play("ViewFade");
        Advance(ScreenFader::kViewFadeSeconds * 0.5);
        EXPECT_NE(HomeUp(), TableUp()) << "nothing switches before the screen is covered";
        Advance(ScreenFader::kViewFadeSeconds * 0.5 + ScreenFader::kHideFadeSeconds + 0.1);
        EXPECT_EQ(TableUp(), table);
        EXPECT_EQ(HomeUp(), !table);
        EXPECT_FALSE(Fader().Covering());
        EXPECT_EQ(Fader().area, table ? ScreenFader::Area::GAME : ScreenFader::Area::MENU);
    }
    EXPECT_TRUE(Home().isPlayGame) << "home was last reached from the table";
}

TEST_F(HomeScreen, PlayIsLabelledWithTheNextLevelAndDealsIt) {
    prefs.SetInt(keys::LAST_LEVEL_PLAY, 11);
    BootHome();
    EXPECT_EQ(Home().PlayButtonText(), "Level 12");
    Ctx().navigator.SetMode(GameMode::Daily);
    Tap(*View().playBtn.node);
    EXPECT_EQ(Ctx().navigator.Mode(), GameMode::Arcade);
    EXPECT_EQ(Ctx().navigator.GameModeSave(), 0);
    Advance(1);
    EXPECT_TRUE(TableUp());
    EXPECT_EQ(Table().LevelIndex(), 11);
    EXPECT_EQ(LastLevelPlay(), 11) << "entering the table without a walk keeps the level";
}

TEST_F(HomeScreen, RateAndMoreGamesOpenTheirAddressesAndMissingScreensOnlySayso) {
    BootHome();
    platform.TakeOpenedUrls();
    Tap(*View().rateBtn.node);
    Tap(*View().moreBtn.node);
    EXPECT_EQ(
        platform.TakeOpenedUrls(),
        (std::vector<std::string>{platform.GetSettings().Get("store.rate_url"),
                                  "market://search?id=" + platform.GetSettings().Get("store.company_name")}));
    // Customise opens its popup over home; a screen that is not there only says so.
    Tap(*View().customizeBtn.node);
    EXPECT_TRUE(HomeUp());
    EXPECT_TRUE(Ctx().navigator.IsOpen(Screen::Customize));
    Key("back");
    Advance(0.5);
    EXPECT_FALSE(Ctx().navigator.IsOpen(Screen::Customize));
    Ctx().navigator.RegisterScreen(Screen::Customize, {}, engine->CreateNode("Gone"));
    engine->Destroy(engine->Find("Canvas/Gone"));
    Advance(0.1);
    Tap(*View().customizeBtn.node);
    EXPECT_TRUE(HomeUp());
    EXPECT_EQ(View().toastText->Value().empty(), false);
    Advance(0.3);
    EXPECT_EQ(View().toastGroup->Alpha(), 1.f);
    Advance(2);
    EXPECT_EQ(View().toastGroup->Alpha(), 0.f) << "the note goes away by itself";
    EXPECT_FALSE(platform.QuitRequested());
    Tap(*View().quitBtn.node);
    EXPECT_TRUE(platform.QuitRequested());
}

TEST_F(HomeScreen, BackQuitsFromHomeAndComesHomeFromTheTable) {
    BootHome();
    Fader().Play("ViewFade");
    Advance(1);
    ASSERT_TRUE(TableUp());
    Key("back");
    EXPECT_TRUE(HomeUp());
    EXPECT_FALSE(TableUp());
    EXPECT_TRUE(Home().isPlayGame);
    EXPECT_FALSE(platform.QuitRequested());
    Key("back");
    EXPECT_TRUE(platform.QuitRequested());
}

// --level N skips loading and home: the table deals N at once, and the menu side waits
// behind it with the marker and the play button on N.
TEST_F(HomeScreen, AStartLevelOpensTheTableDirectly) {
    Boot(37);
    EXPECT_EQ(Ctx().loading, nullptr);
    EXPECT_TRUE(TableUp());
    EXPECT_EQ(Table().LevelIndex(), 37);
    EXPECT_EQ(Fader().area, ScreenFader::Area::GAME);
    Advance(1);
    EXPECT_EQ(Mark().currentLevel, 37);
    EXPECT_EQ(Home().PlayButtonText(), "Level 38");
    Key("back");
    EXPECT_TRUE(HomeUp());
    Tap(*View().playBtn.node);
    Advance(1);
    EXPECT_TRUE(TableUp());
    EXPECT_EQ(Table().LevelIndex(), 37);
}

// The home screen's panel keeps to the safe area, whichever side the notch is on, and
// follows it when it changes.
TEST_F(HomeScreen, PanelsFitTheSafeArea) {
    struct Case {
        int w, h;
        eng::Rect safe;          // pixels, lower-left origin
        eng::Vec2 size, centre;  // expected panel, canvas units
    } cases[] = {
        {800, 1280, {0, 0, 800, 1280}, {800, 1280}, {0, 0}},
        {800, 1280, {0, 0, 800, 1200}, {800, 1200}, {0, -40}},
        {1600, 2560, {0, 100, 1600, 2300}, {800, 1150}, {0, -15}},  // twice the pixels
        {800, 1380, {0, 0, 800, 1340}, {800, 1340}, {0, -20}},      // a taller screen: a taller canvas
    };
    for (const Case& c : cases) {
        Boot(std::nullopt, c.w, c.h);
        Advance(1.2);
        platform.SetSafeArea(c.safe);
        engine->Frame(1.0 / 60);
        const eng::Node& panel = *View().panel;
        EXPECT_NEAR(panel.Size().x, c.size.x, 0.5f) << c.w << "x" << c.h;
        EXPECT_NEAR(panel.Size().y, c.size.y, 0.5f) << c.w << "x" << c.h;
        EXPECT_NEAR(panel.Position().x, c.centre.x, 0.5f);
        EXPECT_NEAR(panel.Position().y, c.centre.y, 0.5f);
        // The title stays under the panel's top edge and the play button over its bottom.
        const float top = panel.Position().y + panel.Size().y * 0.5f;
        const float bottom = panel.Position().y - panel.Size().y * 0.5f;
        const eng::Node& title = *View().AllObject[0];
        const eng::Node& play = *View().playBtn.node;
        EXPECT_LT(title.WorldPosition().y + title.Size().y * 0.5f, top + 0.5f);
        EXPECT_GT(play.WorldPosition().y - play.Size().y * 0.5f, bottom);
        engine.reset();
        platform.SetSafeArea(std::nullopt);
        prefs.DeleteAll();
    }
}

// The arcade loop as a player meets it: a won level's Next leaves the table for home, the
// marker walks on to the next level and opens it, and Play deals that one.
TEST_F(HomeScreen, AWonLevelsNextWalksTheMarkerOnAndPlayDealsTheNextLevel) {
    BootHome();
    Tap(*View().playBtn.node);
    Advance(1);
    ASSERT_TRUE(TableUp());
    ASSERT_EQ(Table().LevelIndex(), 0);
    Table().ShowWin();
    EXPECT_EQ(Status(1), 1) << "the win opens the next level";
    Ctx().winPopup->view->btnNext.button->Click();
    for (int i = 0; i < 60 * 15 && !HomeUp(); ++i)
        engine->Frame(1.0 / 60);  // the win animation, then the fade
    ASSERT_TRUE(HomeUp());
    EXPECT_FALSE(TableUp());
    EXPECT_TRUE(Mark().AutoWalkPending());
    Advance(1);
    EXPECT_TRUE(Mark().isMove) << "a second after the way back the marker sets off";
    EXPECT_EQ(Home().PlayButtonText(), "Level 2");
    Advance(1.5);
    EXPECT_FALSE(Mark().isMove);
    EXPECT_EQ(Mark().currentLevel, 1);
    EXPECT_EQ(Status(0), 1);
    EXPECT_EQ(Status(1), 2);
    EXPECT_EQ(LastLevelPlay(), 1);
    EXPECT_TRUE(Item(1).currentUI->ActiveSelf());
    Tap(*View().playBtn.node);
    Advance(1);
    EXPECT_TRUE(TableUp());
    EXPECT_EQ(Table().LevelIndex(), 1);
    EXPECT_FALSE(Table().isEndGame) << "a fresh deal";
    EXPECT_FALSE(Table().view->EndAnim->ActiveSelf()) << "the win animation is gone";
}

}  // namespace
}  // namespace rf::test
