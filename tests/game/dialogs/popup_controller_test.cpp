// The win popup's best time and cup, its stars, and the interstitial rule of Next and Retry.
#include "game/dialogs/popup_controller.h"

#include "../table/table_game.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"

namespace rf::test {
namespace {

TEST(WantsInterstitial, AfterLevelIndexSixUnlessAdvertsAreOff) {
    // The level must be greater than 6, so 6 gives no interstitial and 7 does. A true second
    // argument overrules the level.
    EXPECT_FALSE(WantsInterstitial(6, false));
    EXPECT_TRUE(WantsInterstitial(7, false));
    EXPECT_FALSE(WantsInterstitial(7, true));
    // Zero seconds counts as no time and gives dashes. 3725 splits into 1 * 3600 + 2 * 60 + 5,
    // with each part padded to two digits.
    EXPECT_EQ(TimeOrDash(0), "--:--:--");
    EXPECT_EQ(TimeOrDash(3725), "01:02:05");
}

using PopupScene = TableGame;

TEST_F(PopupScene, TheBestTimeAndCupShowOnlyForANewBest) {
    struct Case {
        // A stored 0 stands for no saved time: the loop then deletes the key instead of writing 0.
        int stored, time;
        bool cup;
        const char* best;
        const char* stars;  // filled (*) and empty (.)
    } cases[] = {
        {0, 130, true, "00:02:10", "**."},     // first win
        {130, 130, false, "00:02:10", "**."},  // an equal time is no new best
        {130, 75, true, "00:01:15", "***"},
        {75, 200, false, "00:01:15", "*.."},
    };
    Boot(5);
    FinishDeal();
    Prefs p(prefs);
    PopupController& popup = *Ctx().winPopup;
    for (const Case& c : cases) {
        if (c.stored)
            p.SetInt(keys::BestTimeLevel(5), c.stored);
        else
            p.DeleteKey(keys::BestTimeLevel(5));
        // The stored time must be in place before this call, because the popup compares against it
        // while opening.
        popup.ShowPopup(c.time, true, "");
        const std::string what = std::to_string(c.stored) + " then " + std::to_string(c.time);
        EXPECT_TRUE(popup.IsShown()) << what;
        EXPECT_EQ(popup.view->cupBest->ActiveSelf(), c.cup) << what;
        EXPECT_EQ(popup.view->bestTime->Value(), c.best) << what;
        // The popup itself saves a new best: 130 then 75 leaves 75 in the store, while 75 then 200
        // leaves 75 untouched.
        EXPECT_EQ(p.GetInt(keys::BestTimeLevel(5)), c.cup ? c.time : c.stored) << what;
        // The stars rate the time just played, not the best. In the last row 200 earns one star
        // although the best shown is still 75.
        std::string stars;
        for (auto* s : popup.view->stars) stars += s->Sprite() == "icon/star" ? '*' : '.';
        EXPECT_EQ(stars, c.stars) << what;
        EXPECT_TRUE(popup.view->btnNext.button->IsInteractable()) << what;
        popup.HidePopup();
    }
}

TEST_F(PopupScene, NextAndRetryAskForAnInterstitialFromLevelIndexSeven) {
    // The two levels sit on either side of the interstitial threshold, and each is tried with both
    // buttons.
    for (int level : {6, 7}) {
        for (bool retry : {false, true}) {
            // Clears what the previous pass stored, including the adverts switch set at its end,
            // which would otherwise suppress the request expected at level 7.
            prefs.DeleteAll();
            Boot(level);
            FinishDeal();
            Table().ShowWin();
            // Zeroed after the win is shown, so the count below belongs to the button alone.
            ads.interstitials = 0;
            // Reading the cues also empties the list, so the next read holds just those of the
            // following second.
            Sounds();
            Advance(1.0);
            const auto cues = Sounds();
            EXPECT_TRUE(Has(cues, "window_win") && Has(cues, "win_star") && Has(cues, "petard")) << level;
            PopupController& popup = *Ctx().winPopup;
            (retry ? popup.view->btnRetry : popup.view->btnNext).button->Click();
            EXPECT_EQ(ads.interstitials, level > 6 ? 1 : 0)
                << "level " << level << (retry ? " retry" : " next");
            if (retry) {
                EXPECT_FALSE(popup.view->btnRetry.button->IsInteractable()) << "a second tap does nothing";
                EXPECT_FALSE(Table().isEndGame) << "the same level dealt again";
                EXPECT_EQ(Table().LevelIndex(), level);
                EXPECT_EQ(Ctx().progress.CurrentLevel(), level) << "a retried level is the one to play again";
            }
            Prefs p(prefs);
            p.IsAdsDisable(true);
            engine.reset();
        }
    }
}

TEST_F(PopupScene, ThePopupsKeepScaleOneInPortrait) {
    prefs.SetInt(keys::ORIENT_MODE, 0);  // rotation allowed
    Boot(3);
    FinishDeal();
    PopupController& popup = *Ctx().winPopup;
    // Both scales are set off 1 by hand, so finding 1 afterwards proves that ShowPopup restored
    // them, the lose popup included.
    popup.view->root->SetScale(0.8f);
    popup.PopUpLose->SetScale(0.8f);
    popup.ShowPopup(40, true, "");
    EXPECT_FLOAT_EQ(popup.view->root->Scale().x, 1);
    EXPECT_FLOAT_EQ(popup.PopUpLose->Scale().x, 1);
    // Ordinary landscape leaves them as they are; a 2 : 1 screen sets them back to 1.
    popup.view->root->SetScale(0.8f);
    // 1280 by 800 is 1.6 : 1, short of the 2 : 1 that 1600 by 800 reaches. Zero-length frames let
    // the layout react without any time passing.
    platform.SetScreenSize(1280, 800);
    engine->Frame(0);
    EXPECT_FLOAT_EQ(popup.view->root->Scale().x, 0.8f);
    platform.SetScreenSize(1600, 800);
    engine->Frame(0);
    EXPECT_FLOAT_EQ(popup.view->root->Scale().x, 1);
}

}  // namespace
}  // namespace rf::test
