// The end of a game: scoring and unlock, the loss, leaving a won level through the win
// animation, and the animation's timing.
#include "game/core/map_data.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/progress.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/map/player_mark.h"
#include "game/shell/home_controller.h"
#include "game/shell/screen_fader.h"
#include "game/table/rectange_anim.h"
#include "table_game.h"

namespace rf::test {
namespace {

TEST(ScoreWin, FollowsTheTimeSteps) {
    struct Case {
        int seconds;
        WinScore want;
    } cases[] = {{0, {3, 18000}},  {119, {3, 6100}}, {120, {2, 9000}},
                 {179, {2, 6050}}, {180, {1, 1020}}, {1300, {1, -100}}};
    for (const Case& c : cases) EXPECT_EQ(ScoreWin(c.seconds), c.want) << c.seconds << " s";
}

using EndScene = TableGame;

TEST_F(EndScene, AWinScoresUnlocksAndOpensThePopupOnce) {
    struct Case {
        int level, seconds, stars, score;
        bool opensNext;
    } cases[] = {{2, 179, 2, 6050, true}, {98, 180, 1, 1020, true}, {99, 119, 3, 6100, false}};
    for (const Case& c : cases) {
        prefs.DeleteAll();
        Boot(c.level);
        FinishDeal();
        Sounds();
        platform.TakeLog();
        Table().Time(c.seconds);
        Table().ShowWin();
        Prefs p(prefs);
        const std::string what = "level " + std::to_string(c.level);
        EXPECT_TRUE(LogHas("levelup " + std::to_string(c.level + 1))) << what;
        const auto s = Sounds();
        EXPECT_TRUE(Has(s, "moo") && Has(s, "win")) << what;
        EXPECT_EQ(p.GetInt(keys::StarCountLevel(c.level)), 3) << what << ": always 3 on the slider";
        EXPECT_EQ(p.GetInt(keys::StatusLevel(c.level)), 3) << what;
        EXPECT_EQ(p.HasKey(keys::StatusLevel(c.level + 1)), c.opensNext) << what;
        if (c.opensNext) {
            EXPECT_EQ(p.GetInt(keys::StatusLevel(c.level + 1)), 1) << what;
        }
        Progress progress(p);
        progress.LoadUserData();
        const MapData record = progress.GetMapData(c.level);
        EXPECT_EQ(record.Star, c.stars) << what;
        EXPECT_EQ(record.Score, c.score) << what;
        EXPECT_EQ(p.GetInt(keys::Save(0)), 0) << what;
        EXPECT_TRUE(Ctx().winPopup->IsShown()) << what;
        EXPECT_TRUE(Table().isEndGame && State().Blocked()) << what;
        const int moves = State().MoveCount();
        Table().OnDrawClick();
        Table().Undo();
        EXPECT_EQ(State().MoveCount(), moves) << what << ": draws and undos stay refused";
        EXPECT_EQ(State().Time(), c.seconds) << what << ": the clock stopped";
        engine.reset();
    }
}

TEST_F(EndScene, ALossShowsTheLoseScreenWithTheLevelsBestWinningTime) {
    struct Case {
        int storedBest;  // 0: the level was never won
        const char* shown;
    } cases[] = {{0, "--:--:--"}, {95, "00:01:35"}, {30, "00:00:30"}};
    for (const Case& c : cases) {
        prefs.DeleteAll();
        Prefs p(prefs);
        if (c.storedBest) p.SetInt(keys::BestTimeLevel(4), c.storedBest);
        Boot(4);
        FinishDeal();
        Table().Time(62);
        State().SetBank({});
        Sounds();
        Table().OnDrawClick();
        LosePopup& lose = *Table().LosePopUp;
        EXPECT_TRUE(lose.IsShown());
        EXPECT_EQ(lose.view->currentTime->Value(), "00:01:02");
        EXPECT_EQ(lose.view->bestTime->Value(), c.shown);
        EXPECT_EQ(p.GetInt(keys::BestTimeLevel(4)), c.storedBest) << "a loss never writes a best time";
        EXPECT_FALSE(p.HasKey(keys::BestTimeLevel(5)));
        Advance(0.05);
        const auto s = Sounds();
        EXPECT_TRUE(Has(s, "moo") && Has(s, "lose"));
        EXPECT_TRUE(Has(s, "window_lose")) << "the show animation's cue";
        EXPECT_TRUE(Table().ShowAds);
        EXPECT_EQ(p.GetInt(keys::Save(0)), 0);
        Advance(3);
        EXPECT_EQ(State().Time(), 62) << "the clock stopped with the loss";
        EXPECT_EQ(Table().view->TimeText->Value(), "00:01:02") << "the bar agrees with the lose screen";
        lose.view->btnRetry.button->Click();
        EXPECT_FALSE(lose.IsShown());
        EXPECT_FALSE(Table().isEndGame) << "retry deals again";
        engine.reset();
    }
}

// The win popup's Next, as it is written: the saved game goes and the fader takes the player
// home at once (the win animation is not played on the way).
TEST_F(EndScene, NextGoesHomeAtOnceAndTheMarkerWalksOn) {
    Boot(2);
    FinishDeal();
    Table().ShowWin();
    PopupController& popup = *Ctx().winPopup;
    popup.view->btnNext.button->Click();
    EXPECT_EQ(prefs.GetInt(keys::Save(0), -1), 0);
    EXPECT_FALSE(Table().view->EndAnim->ActiveSelf()) << "no win animation on the way";
    EXPECT_TRUE(Ctx().fader->Covering());
    Advance(0.25);
    EXPECT_FALSE(popup.IsShown()) << "the popup shrank away";
    Advance(0.2);
    EXPECT_TRUE(Ctx().home->IsShowing) << "home once the screen is covered";
    EXPECT_FALSE(Table().isShow);
    EXPECT_TRUE(Ctx().marker->AutoWalkPending());
    Advance(0.6);
    EXPECT_TRUE(Ctx().marker->isMove) << "the walk starts a second after Next";
    EXPECT_EQ(Ctx().marker->pointLevel, 3);
}

// The win animation, RunWin's: the cards placed and circled on time, and its end goes on to
// the next level (a scene started on a level deals it on the table).
TEST_F(EndScene, TheWinAnimationEndsOnTheNextLevel) {
    Boot(2);
    FinishDeal();
    Table().ShowWin();
    Table().RunWin();
    EXPECT_FALSE(Ctx().winPopup->IsShown());
    EXPECT_TRUE(Table().isAnimDraw) << "no hints while the animation runs";
    RectangeAnim& anim = *Table().rectangeAnim;
    ASSERT_EQ(anim.cards.size(), 52u);
    // Placing: one card every 0.1 s, top, right, bottom, left in turn.
    Advance(5.15);
    for (const auto& group : anim.ListResult) EXPECT_LE(group.size(), 13u);
    Advance(0.1);
    for (const auto& group : anim.ListResult) EXPECT_EQ(group.size(), 13u);
    EXPECT_EQ(anim.ListResult[1][0], 1) << "the second card went to the right";
    EXPECT_FLOAT_EQ(RectangeAnim::CircleTime(12), 1.78f) << "the last card of a group";
    // Circling: the last move ends 1.78 s after the last card was placed.
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 3) << "the win made the next level the one to play";
    Advance(1.65);
    EXPECT_EQ(Table().LevelIndex(), 2);
    Advance(0.2);
    EXPECT_EQ(Table().LevelIndex(), 3) << "the way on deals the next level";
    EXPECT_TRUE(Table().ShowAds);
    EXPECT_FALSE(Table().view->EndAnim->ActiveSelf());
}

// A tap anywhere while the win animation runs, or back, ends it at once the way its own end
// does: the next level is dealt (a scene started on a level stays on the table).
TEST_F(EndScene, ATapOrBackDuringTheWinAnimationSkipsToItsEnd) {
    for (bool tap : {true, false}) {
        SCOPED_TRACE(tap ? "tap" : "back");
        Boot(2);
        FinishDeal();
        Table().ShowWin();
        Table().RunWin();
        Advance(1.0);
        ASSERT_TRUE(Table().view->EndAnim->ActiveSelf());
        ASSERT_LT(Table().rectangeAnim->index, 52) << "still placing cards";
        if (tap) {
            const eng::Vec2 at = Table().view->Center->WorldPosition();
            engine->GetInput().PointerDown(at.x, at.y);
            engine->Frame(1.0 / 60);
            engine->GetInput().PointerUp(at.x, at.y);
        } else {
            engine->GetInput().Key("back");
        }
        engine->Frame(1.0 / 60);
        EXPECT_EQ(Table().LevelIndex(), 3) << "dealt at once, not after the animation";
        EXPECT_FALSE(Table().view->EndAnim->ActiveSelf());
        EXPECT_TRUE(Table().ShowAds);
        EXPECT_TRUE(Ctx().navigator.TableUp()) << "back skipped the animation, it did not leave the table";
        // The next back is the table's own again: nothing is left open above it.
        EXPECT_TRUE(Ctx().navigator.OpenModals().empty());
        engine.reset();
    }
}

TEST_F(EndScene, StopAnimationStartsNoNewMoves) {
    Boot(2);
    FinishDeal();
    Table().ShowWin();
    Table().RunWin();
    Advance(1.0);
    RectangeAnim& anim = *Table().rectangeAnim;
    anim.StopAnimation();
    const int placed = anim.index;
    Advance(8);
    EXPECT_EQ(anim.index, placed);
    EXPECT_EQ(Table().LevelIndex(), 2) << "a stopped animation never finishes";
}

TEST_F(EndScene, TheEndTextShowsForASecondAndTheDailyDateIsKept) {
    Boot(2);
    FinishDeal();
    Table().ShowTextEnd();
    Advance(0.95);
    EXPECT_FLOAT_EQ(Table().view->textEndGroup->Alpha(), 1);
    Advance(0.1);
    EXPECT_FLOAT_EQ(Table().view->textEndGroup->Alpha(), 0);
    Table().showDaily(7, 3, 2026);
    EXPECT_EQ(Table().CurrentDaily, "7/3/2026");
}

}  // namespace
}  // namespace rf::test
