// The lessons on the table: the first and second lessons end to end with their hands, the
// event lessons (undo after a wasted draw, hint after a while without action) with the pay
// rules after they closed and across a restart, and a board left in the middle of a lesson.
#include <gtest/gtest.h>

#include <cmath>

#include "game/dialogs/lose_popup.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/dialogs/tutorial_view.h"
#include "game/table/table_game.h"

namespace rf::test {
namespace {

// Plays the table's lessons with taps and timed waits, then checks where nodes hang in the scene,
// what is stored and whether an undo or hint costs a rewarded video. A lesson that points at a
// control moves it into its overlay's lift node and notes the old place in listBufferOldParents;
// closing the lesson or leaving the board must put it back. The stored stage tells how far a
// lesson got and the stored state turns 1 when it is done. Both survive the engine, so dropping it
// and booting again acts as a restart.
constexpr TutorialFor kFirst = TutorialFor::FIRST_LEVEL, kSecond = TutorialFor::SECOND_LEVEL,
                      kSkip = TutorialFor::EVENT_SKIP, kNoAction = TutorialFor::EVENT_NO_ACTION;

struct BoardLessons : TableGame {
    TutorialOverlay& Overlay(TutorialFor t) { return Tutorial().view->overlays[size_t(t)]; }
    PlayGameView& View() { return *Table().view; }
    int StoredState(TutorialFor t) { return Tutorial().LoadStateTutorial(t); }
    int StoredStage(TutorialFor t) { return Tutorial().LoadStageTutorial(t); }
    void TapCard(int i) { Tap(*Card(i).GetNode().Find("Face")); }
    // The fingertip lies on the node's picture.
    static bool PointsAt(const TutorialHand& hand, const eng::Node& n) {
        // Compares the distance between the two centres with half the node's size at its world
        // scale. The x scale serves for both axes, so the node must be scaled evenly.
        const eng::Vec2 d = hand.node->WorldPosition() - n.WorldPosition();
        const eng::Vec2 half = n.Size() * 0.5f * n.WorldScale().x;
        return std::abs(d.x) <= half.x && std::abs(d.y) <= half.y;
    }
    void PlayToTheEnd() {
        // The limit of 200 steps keeps a game that never ends from hanging the test. The assertion
        // after the loop then reports it.
        for (int i = 0; i < 200 && !Table().isEndGame; ++i) Step();
        ASSERT_TRUE(Table().isEndGame);
    }
};

TEST_F(BoardLessons, TheFirstLessonShadesTheTableAndItsHandLeadsFromCardToCardToTheWin) {
    Boot(0);
    ASSERT_TRUE(Tutorial().IsShown(kFirst));
    TutorialOverlay& o = Overlay(kFirst);
    EXPECT_EQ(Tutorial().view->highlight->Parent(), View().tutorialShadow) << "the shade lies under the cards";
    EXPECT_FALSE(o.dimGroup->BlocksRaycasts()) << "the cards take every touch";
    FinishDeal();
    Advance(4);  // the opening waits 4 s from the lesson, then the hand fades in
    const int first = Playable();
    ASSERT_GE(first, 0);
    EXPECT_EQ(o.hand.group->Alpha(), 1.f);
    EXPECT_TRUE(PointsAt(o.hand, Card(first).GetNode()));
    EXPECT_TRUE(o.hand.animator->IsPlaying("HandFocus"));

    TapCard(first);
    // Leaves time for the card to reach the waste before the state is read. The other lessons wait
    // the same 1.1 seconds after each card.
    Advance(1.1);
    ASSERT_TRUE(State().Card(first).IsRemoved) << "played through the shade";
    const int next = Playable();
    ASSERT_GE(next, 0);
    // The new target is set as soon as the card is played, while the hand itself follows later:
    // hidden 1.7 seconds after the tap and back in sight at 4.3.
    EXPECT_EQ(Tutorial().nextPositionHandler.Get(), &Card(next).GetNode());
    Advance(0.6);
    EXPECT_EQ(o.hand.group->Alpha(), 0.f) << "out of sight while it moves to the next card";
    Advance(2.6);
    EXPECT_EQ(o.hand.group->Alpha(), 1.f);
    EXPECT_TRUE(PointsAt(o.hand, Card(next).GetNode()));

    PlayToTheEnd();
    ASSERT_TRUE(Table().isWin);
    Advance(1.5);
    // While the lesson runs the shade hangs under the table's own node. It must return to the
    // overlay as its first child, or the next showing would start from the wrong order.
    EXPECT_EQ(Tutorial().view->highlight->Parent(), o.content);
    EXPECT_EQ(Tutorial().view->highlight->SiblingIndex(), 0);
    EXPECT_FALSE(Tutorial().IsShown(kFirst));
    EXPECT_FALSE(o.node->ActiveSelf());
    EXPECT_EQ(StoredStage(kFirst), 1);
    EXPECT_EQ(StoredState(kFirst), 0) << "the lesson board teaches again when dealt again";
}

// The lesson's words lie in a lane of their own under the top bar: over the board, clear of
// its cards and (on a wide screen, where the piles stand in a column beside the board) of
// the piles.
TEST_F(BoardLessons, TheBoardLessonsWordsCoverNoCardAndNoPile) {
    for (int level : {0, 1}) {
        for (auto [w, h] : {std::pair{390, 844}, std::pair{1280, 800}, std::pair{1920, 1080}, std::pair{2532, 1170}}) {
            SCOPED_TRACE("level " + std::to_string(level) + " on " + std::to_string(w) + "x" + std::to_string(h));
            prefs.SetInt("ORIENT_MODE", 0);
            Boot(level);
            // The size changes after the boot, so the caption has to follow a new layout and not
            // just the first one.
            platform.SetScreenSize(w, h);
            FinishDeal();
            Advance(0.5);
            const TutorialFor lesson = level == 0 ? kFirst : kSecond;
            ASSERT_TRUE(Tutorial().IsShown(lesson));
            const eng::Node& caption = *Overlay(lesson).caption;
            const eng::Vec2 at = caption.WorldPosition(), half = caption.Size() * 0.5f * caption.WorldScale().x;
            // Two boxes are clear of each other when, on at least one axis, one ends before the
            // other begins. Touching edges count as clear.
            auto clear = [&](const eng::Node& n) {
                const eng::Vec2 c = n.WorldPosition(), e = n.Size() * 0.5f * n.WorldScale().x;
                return c.x + e.x <= at.x - half.x || c.x - e.x >= at.x + half.x || c.y + e.y <= at.y - half.y ||
                       c.y - e.y >= at.y + half.y;
            };
            const eng::Rect& board = View().freeArea;
            // Only the left and right edges are held to the board's free area, with half a unit of
            // slack for rounding.
            EXPECT_GE(at.x - half.x, board.x - 0.5f);
            EXPECT_LE(at.x + half.x, board.x + board.w + 0.5f);
            for (int i = 0; i < State().BoardCount(); ++i) EXPECT_TRUE(clear(Card(i).GetNode())) << "card " << i;
            for (const char* pile : {"CardLeft", "CardRight"}) EXPECT_TRUE(clear(*View().bankArea->Find(pile))) << pile;
            // Both the engine and the stored progress go, so the next size starts with a lesson
            // that has not been taught.
            engine.reset();
            prefs.DeleteAll();
        }
    }
}

TEST_F(BoardLessons, TheSecondLessonPointsAtTheBankAfterSixCardsAndLetsGoAfterTheDraw) {
    Boot(1);
    FinishDeal();
    ASSERT_TRUE(Tutorial().IsShown(kSecond));
    EXPECT_EQ(StoredStage(kSecond), 1);
    TutorialOverlay& o = Overlay(kSecond);
    eng::Node& bank = *View().bankArea;
    // Kept to prove later that the bank returns to the same place among its siblings and not just
    // to the same parent.
    const int bankIndex = bank.SiblingIndex();
    for (int played = 0; played < 6; ++played) {
        // Checked before each of the six plays: an empty list means that no control has been
        // lifted yet, so the bank step cannot have come early.
        EXPECT_TRUE(Tutorial().listBufferOldParents.empty()) << played << " cards";
        const int p = Playable();
        ASSERT_GE(p, 0) << played;
        TapCard(p);
        Advance(1.1);
    }
    ASSERT_EQ(bank.Parent(), o.lift) << "six cards: the bank is lifted over the dim";
    EXPECT_EQ(StoredStage(kSecond), 2);
    EXPECT_TRUE(o.dimGroup->BlocksRaycasts());
    EXPECT_EQ(o.hand.node->Rotation(), -180);
    EXPECT_EQ(o.hand.group->Alpha(), 1.f);
    EXPECT_TRUE(PointsAt(o.hand, *View().DrawBtn));
    // Only the bank answers now.
    const int moves = State().MoveCount();
    for (int i = 0; i < State().BoardCount(); ++i)
        if (!State().Card(i).IsRemoved && CheckCardClick(State().Cards(), i)) {
            TapCard(i);
            break;
        }
    EXPECT_EQ(State().MoveCount(), moves);

    // The bank lies over the dim, so it still answers. Its draw ends the step, which puts the bank
    // back and opens the board to touches again.
    Tap(*View().DrawBtn);
    EXPECT_EQ(State().MoveCount(), moves + 1) << "the draw";
    EXPECT_EQ(bank.Parent(), View().PlayGame);
    EXPECT_EQ(bank.SiblingIndex(), bankIndex);
    EXPECT_FALSE(o.dimGroup->BlocksRaycasts());
    EXPECT_EQ(StoredStage(kSecond), 3);

    PlayToTheEnd();
    EXPECT_EQ(StoredState(kSecond), 1) << "the last stage reached and the game over: finished";
    EXPECT_EQ(bank.Parent(), View().PlayGame);
}

TEST_F(BoardLessons, TheBankGoesBackToItsPlaceWhenTheSecondLessonClosesOrIsLeftWhileItPointsThere) {
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "the board left" : "the lesson closed");
        // Cleared at the start of each round, so the second one does not find the lesson already
        // taught by the first.
        engine.reset();
        prefs.DeleteAll();
        Boot(1);
        FinishDeal();
        eng::Node& bank = *View().bankArea;
        const int bankIndex = bank.SiblingIndex();
        for (int played = 0; played < 6; ++played) {
            const int p = Playable();
            ASSERT_GE(p, 0) << played;
            TapCard(p);
            Advance(1.1);
        }
        ASSERT_EQ(bank.Parent(), Overlay(kSecond).lift);
        if (leave) {
            // Leaves the board with the back key. One frame is all it gets, so the bank must be
            // home at once and not after an animation.
            engine->GetInput().Key("back");
            engine->Frame(1.0 / 60);
        } else {
            // The other way out: the lesson is closed while the board stays up.
            Tutorial().HideTutorial(kSecond);
        }
        EXPECT_EQ(bank.Parent(), View().PlayGame);
        EXPECT_EQ(bank.SiblingIndex(), bankIndex);
        EXPECT_TRUE(Tutorial().listBufferOldParents.empty());
        EXPECT_FALSE(Overlay(kSecond).dimGroup->BlocksRaycasts());
        EXPECT_EQ(StoredStage(kSecond), leave ? 2 : 3) << "leaving counts nothing as done";
    }
}

TEST_F(BoardLessons, TheUndoLessonsOwnUndoIsFreeAndLaterUndosArePaidEvenAfterARestart) {
    Boot(2);
    FinishDeal();
    // The lesson comes only after a wasted draw, so an open card is first made to fit the waste.
    MakePlayable(OpenCard());
    ASSERT_GE(Playable(), 0);
    Table().OnDrawClick();  // drawn while a card could have been played
    Advance(0.3);
    ASSERT_TRUE(Tutorial().IsShown(kSkip));
    TutorialOverlay& o = Overlay(kSkip);
    eng::Node& undo = *View().btnRetry.node;
    eng::Node* bar = View().bottomBar;
    // Remembered because the button is already in the overlay by now but must later return among
    // the bar's buttons. The index is compared again after the undo.
    const int index = undo.SiblingIndex();
    EXPECT_EQ(undo.Parent(), o.lift);
    EXPECT_TRUE(PointsAt(o.hand, undo));
    EXPECT_TRUE(Tutorial().paused);

    // An undo uses up one record, so the count must fall by exactly one whether the undo was free
    // or paid.
    const size_t records = State().UndoRecords().size();
    Tap(undo);
    Advance(0.3);
    EXPECT_EQ(ads.rewarded, 0) << "the lesson's undo is free";
    EXPECT_EQ(State().UndoRecords().size(), records - 1);
    EXPECT_EQ(undo.Parent(), bar);
    EXPECT_EQ(undo.SiblingIndex(), index);
    EXPECT_FALSE(Tutorial().IsShown(kSkip));
    EXPECT_FALSE(Tutorial().paused);
    EXPECT_EQ(StoredState(kSkip), 1);

    // Shown and closed, its stage stays 1: undo is paid now, never refused.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "this run" : "after a restart");
        if (run == 1) {
            engine.reset();
            Boot(2);
            FinishDeal();
            Table().OnDrawClick();  // the first draw of a resumed board leaves undo off
            Advance(0.3);
        }
        // Gives the undo below something to take back.
        Table().OnDrawClick();
        Advance(0.3);
        // The count of videos runs on over both rounds, so each compares it with its own starting
        // value.
        const int videos = ads.rewarded;
        const size_t before = State().UndoRecords().size();
        Tap(*View().btnRetry.node);
        Advance(0.3);
        EXPECT_EQ(ads.rewarded, videos + 1);
        EXPECT_EQ(State().UndoRecords().size(), before - 1) << "watched to the end: undone";
        EXPECT_FALSE(Tutorial().IsShown(kSkip)) << "shown once only";
    }
}

// A lesson pointing at a control (the second lesson's bank step, the undo and hint lessons)
// keeps its words on screen and leaves in sight what they talk about: the open cards, bank
// and waste, and the control the hand points at, on every shape and either hand.
TEST_F(BoardLessons, ALessonsCaptionAtAControlHidesNoOpenCardNoPileAndNotTheControlOnEitherShapeAndHand) {
    // Three lessons on three shapes with two hands make 18 boots, each starting from empty
    // preferences.
    for (TutorialFor lesson : {kSecond, kSkip, kNoAction})
        for (auto [w, h] : {std::pair{390, 844}, std::pair{1280, 800}, std::pair{1920, 1080}})
            for (int isLeft : {1, 0}) {
                SCOPED_TRACE(std::string(lesson == kSecond ? "bank step on "
                                         : lesson == kSkip ? "undo lesson on "
                                                           : "hint lesson on ") +
                             std::to_string(w) + "x" + std::to_string(h) + (isLeft ? ", right hand" : ", left hand"));
                engine.reset();
                prefs.DeleteAll();
                prefs.SetInt("ORIENT_MODE", 0);
                // A stored 1 is the right hand and 0 the left, as the trace text says.
                prefs.SetInt("ISLEFT", isLeft);
                Boot(lesson == kSecond ? 1 : 2);
                platform.SetScreenSize(w, h);
                FinishDeal();
                ASSERT_EQ(engine->Canvas().landscape, w > h);
                // Each lesson has its own trigger: six played cards, a draw that skips a play, or
                // more than five seconds without action.
                if (lesson == kSecond) {
                    for (int played = 0; played < 6; ++played) {
                        const int p = Playable();
                        ASSERT_GE(p, 0) << played;
                        TapCard(p);
                        Advance(1.1);
                    }
                    // Lets the lifted bank and the caption settle before they are measured.
                    Advance(1);
                } else if (lesson == kSkip) {
                    MakePlayable(OpenCard());
                    Table().OnDrawClick();
                    Advance(1);
                } else {
                    Advance(5.5);
                }
                ASSERT_TRUE(Tutorial().IsShown(lesson));
                // Exactly one control may be lifted, because entry 0 is taken below as the one the
                // hand points at.
                ASSERT_EQ(Tutorial().listBufferOldParents.size(), 1u);
                const eng::Node& caption = *Overlay(lesson).caption;
                const eng::Vec2 at = caption.WorldPosition(), half = caption.Size() * 0.5f * caption.WorldScale().x;
                std::vector<const eng::Node*> clear = {View().bankArea->Find("CardLeft"),
                                                       View().bankArea->Find("CardRight"),
                                                       Tutorial().listBufferOldParents[0].node.Get()};
                // Cards showing their backs are left out, so the caption may lie over those.
                for (int i = 0; i < State().BoardCount(); ++i)
                    if (!State().Card(i).IsRemoved && !Card(i).ShowsBack()) clear.push_back(&Card(i).GetNode());
                for (const eng::Node* p : clear) {
                    const eng::Vec2 d = at - p->WorldPosition();
                    // Half of both sizes added together: two centres at least this far apart on
                    // one axis mean that the boxes do not overlap.
                    const eng::Vec2 reach = half + p->Size() * p->WorldScale().x * 0.5f;
                    EXPECT_TRUE(std::abs(d.x) >= reach.x || std::abs(d.y) >= reach.y) << p->Path() << " under the caption";
                }
                const eng::CanvasInfo& c = engine->Canvas();
                // World positions are measured from the middle of the canvas, so half its width is
                // the limit on either side.
                EXPECT_LE(std::abs(at.x) + half.x, c.width / 2) << "on screen";
                EXPECT_LE(std::abs(at.y) + half.y, c.height / 2) << "on screen";
            }
}

TEST_F(BoardLessons, TheNoActionLessonRevealsTheHintWhoseFirstPressIsFreeAndTheRestPaid) {
    Boot(2);
    FinishDeal();
    eng::Node& hint = *View().btnHint.node;
    EXPECT_FALSE(hint.ActiveSelf()) << "hidden until the lesson reveals it";
    Advance(4);
    // The click comes 4 seconds into the wait. After 4.5 more, 8.5 have passed since the deal but
    // only 4.5 since the click, so nothing may show yet. The next 0.6 makes it 5.1 and the lesson
    // is due.
    Card(OpenCard()).OnCardClick();  // any action counts the five seconds again
    Advance(4.5);
    EXPECT_FALSE(Tutorial().IsShown(kNoAction));
    Advance(0.6);
    ASSERT_TRUE(Tutorial().IsShown(kNoAction));
    TutorialOverlay& o = Overlay(kNoAction);
    EXPECT_TRUE(hint.ActiveSelf());
    // Revealing the button and lifting it go together: it becomes visible and moves from the
    // bottom bar into the overlay.
    EXPECT_EQ(hint.Parent(), o.lift);
    EXPECT_TRUE(PointsAt(o.hand, hint));
    EXPECT_EQ(StoredStage(kNoAction), 1);

    Tap(hint);
    EXPECT_EQ(ads.rewarded, 0) << "free while the lesson points at it";
    EXPECT_TRUE(Table().isHinting);
    EXPECT_EQ(hint.Parent(), View().bottomBar);
    EXPECT_FALSE(Tutorial().IsShown(kNoAction));
    EXPECT_EQ(StoredState(kNoAction), 1);
    // Lets the free hint run its course, so the next press asks for a new one.
    Advance(8);
    Tap(hint);
    EXPECT_EQ(ads.rewarded, 1) << "closed, its stage still 1: the next hint is paid";

    engine.reset();
    Boot(2);
    FinishDeal();
    // After the restart the button is there from the beginning, since the stored lesson has
    // already revealed it.
    EXPECT_TRUE(View().btnHint.node->ActiveSelf());
    Tap(*View().btnHint.node);
    EXPECT_EQ(ads.rewarded, 2) << "and so after a restart";
    Advance(8);
    EXPECT_FALSE(Tutorial().IsShown(kNoAction));
}

// The five seconds running out during the losing draw's flight, or between the loss and its
// popup, once left the lesson over the lose popup and its dim over the next deal, where the
// lifted hint did not close it.
TEST_F(BoardLessons, ALossAsTheNoActionLessonFallsDueLeavesNoLessonOverThePopupOrTheNextDeal) {
    // The draw is tapped 0.1 or 0.25 seconds before the five are up, so the lesson falls due at
    // two different moments while the loss is played out.
    for (double quiet : {4.9, 4.75}) {
        SCOPED_TRACE(quiet);
        Boot(2, 5);
        FinishDeal();
        // Every open card of a rank that plays on neither the waste nor the last bank card, a
        // Six: its draw loses, and skips no play.
        auto near = [](int a, int b) { return std::abs(a - b) == 1 || std::abs(a - b) == 12; };
        // Ranks are neighbours when they differ by 1, or by 12 as King and Ace do. Zero means that
        // none has been chosen yet.
        int rank = 0;
        // Takes the first rank that neighbours neither the waste nor the Six. A waste card can
        // rule out at most one of the three, since they share no neighbour, and the Six rules out
        // none. With a Queen (12) on the waste, 13 falls out and 10 is taken.
        for (int r : {13, 10, 3})
            if (!rank && !near(r, WasteRank()) && !near(r, 6)) rank = r;
        // Only cards that can be clicked are changed, because the covered ones cannot be played
        // before the draw.
        for (int i = 0; i < State().BoardCount(); ++i)
            if (CheckCardClick(State().Cards(), i)) State().SetCardValue(i, V(rank, i % 4));
        // A bank of a single card makes the next draw the last one.
        State().SetBank({V(6, 1)});
        // Starts the idle count afresh, so that quiet is measured from here and not from the end
        // of the deal.
        Tutorial().UpdateTime();
        Advance(quiet);
        ASSERT_FALSE(Tutorial().IsShown(kNoAction));
        Tap(*View().DrawBtn);
        // Runs past the moment the lesson would have been due, so its absence below means that the
        // loss held it back.
        Advance(1.5);
        ASSERT_TRUE(Table().isEndGame);
        ASSERT_TRUE(Table().LosePopUp->IsShown());
        EXPECT_FALSE(Tutorial().IsShown(kNoAction));
        EXPECT_FALSE(Overlay(kNoAction).node->ActiveSelf());
        EXPECT_EQ(StoredState(kNoAction), 0) << "put away, not done";

        // Asks for the new deal from the popup. The three seconds after it give a leftover dim or
        // lifted button time to show itself.
        Table().LosePopUp->view->btnRetry.button->Click();
        Advance(3);
        EXPECT_FALSE(Table().isEndGame);
        EXPECT_FALSE(Overlay(kNoAction).node->ActiveSelf()) << "the new deal is not dimmed";
        // A button still in the overlay would be hidden along with it, so its parent is checked as
        // well.
        EXPECT_EQ(View().btnHint.node->Parent(), View().bottomBar);
        engine.reset();
    }
}

TEST_F(BoardLessons, ALessonLeftOnScreenBeforeARestartStillRevealsTheHintAndClosesOnItsFirstPress) {
    Boot(2);
    FinishDeal();
    Advance(5.2);
    ASSERT_TRUE(Tutorial().IsShown(kNoAction));
    engine.reset();  // the player quits with the lesson up: stage 1, state 0
    Boot(2);
    FinishDeal();
    EXPECT_TRUE(View().btnHint.node->ActiveSelf());
    // Six seconds without action would bring the lesson up if its stored stage did not hold it
    // back.
    Advance(6);
    EXPECT_FALSE(Tutorial().IsShown(kNoAction)) << "shown once is enough";
    Tap(*View().btnHint.node);
    // The state was still 0 when the player quit, so this first press is the lesson's free one and
    // also marks it as done.
    EXPECT_EQ(ads.rewarded, 0);
    EXPECT_EQ(StoredState(kNoAction), 1);
}

TEST_F(BoardLessons, LeavingTheBoardPutsItsLessonAwayWithoutCountingItDone) {
    Boot(2);
    FinishDeal();
    Advance(5.2);
    ASSERT_TRUE(Tutorial().IsShown(kNoAction));
    eng::Node& hint = *View().btnHint.node;
    ASSERT_EQ(hint.Parent(), Overlay(kNoAction).lift);
    engine->GetInput().Key("back");
    // One frame after the key is enough: putting the lesson away may not wait for a transition.
    engine->Frame(1.0 / 60);
    EXPECT_EQ(hint.Parent(), View().bottomBar) << "the hint goes home with the board";
    EXPECT_FALSE(Overlay(kNoAction).node->ActiveSelf());
    EXPECT_FALSE(Tutorial().IsShown(kNoAction));
    // The stage stays at 1 and the state at 0, the same pair as when the game is quit with the
    // lesson up.
    EXPECT_EQ(StoredStage(kNoAction), 1);
    EXPECT_EQ(StoredState(kNoAction), 0);
    EXPECT_FALSE(Tutorial().paused);

    // The first lesson's shade goes back to its overlay the same way.
    engine.reset();
    // Level 0 starts the first lesson, which lends its shade to the table instead of lifting a
    // control.
    Boot(0);
    ASSERT_EQ(Tutorial().view->highlight->Parent(), View().tutorialShadow);
    engine->GetInput().Key("back");
    engine->Frame(1.0 / 60);
    EXPECT_EQ(Tutorial().view->highlight->Parent(), Overlay(kFirst).content);
    EXPECT_FALSE(Overlay(kFirst).node->ActiveSelf());
    // The stage is 1 after a win, as the first test shows, but stays 0 when the board is left
    // early.
    EXPECT_EQ(StoredStage(kFirst), 0);
}

}  // namespace
}  // namespace rf::test
