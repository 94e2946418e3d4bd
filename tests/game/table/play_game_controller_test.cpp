// The table screen driven through the real scene: deal timing, plays, draws, the end.
#include "game/core/pref_keys.h"
#include "game/dialogs/popup_controller.h"
#include "game/game_fixture.h"

namespace rf::test {
namespace {

// Checks the deal from both sides of the moment of the draw: 0.05 s before it nothing has moved,
// 0.05 s after it one move is counted. With 20 board cards that moment would be 2.9 s.
TEST_F(GameTest, AFreshDealEndsWithOneAutomaticDrawOnTime) {
    Boot(2);
    const int n = State().BoardCount();
    ASSERT_GT(n, 0);
    // The draw comes 0.6 + 0.1 + n * 0.1 + 0.2 s after the deal starts.
    const double drawAt = 0.6 + 0.1 + n * 0.1 + 0.2;
    Advance(drawAt - 0.05);
    EXPECT_EQ(State().MoveCount(), 0);
    EXPECT_TRUE(State().Waste().empty());
    Advance(0.1);
    EXPECT_EQ(State().MoveCount(), 1);
    FinishDeal();
    EXPECT_EQ(State().MoveCount(), 1);
    EXPECT_TRUE(State().ClockRunning());
    EXPECT_FALSE(Table().view->btnRetry.button->IsInteractable());  // the first draw keeps undo off
    EXPECT_TRUE(Table().view->drawButton->IsInteractable());
    ASSERT_EQ(State().Waste().size(), 1u);
    // The deck of 52 is split between the board, the bank and the one card just drawn to the
    // waste.
    EXPECT_EQ(int(State().Bank().size()), 52 - n - 1);
    EXPECT_EQ(State().CardRight().RealIndex, State().Waste().back());
    // Every clickable board card ended face up, every covered one face down.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Card(i).ShowsBack(), !CheckCardClick(State().Cards(), i)) << "card " << i;
    // The clock is compared with a reading taken here, because the time already run depends on how
    // long the deal of this board took.
    const int seconds = State().Time();
    Advance(3);
    EXPECT_EQ(State().Time(), seconds + 3);
    EXPECT_EQ(Table().view->TimeText->Value(), FormatClock(seconds + 3));
}

// A play is refused when the card is covered or its rank is not next to the waste's. The cases
// share one scene, so each refusal must leave the state intact for the next.
TEST_F(GameTest, RefusedPlaysShakeSayExamAndChangeNothing) {
    Boot(2);
    FinishDeal();
    const int open = OpenCard();
    ASSERT_GE(open, 0);
    const int wasteRank = State().CardRight().CardIndex;
    struct Case {
        const char* what;
        int card;
        int value;  // -1: keep
    } cases[] = {
        {"covered", CoveredCard(), -1},
        {"equal rank", open, V(wasteRank, (State().CardRight().RealIndex + 1) % 4)},
        {"two apart", open, V(wasteRank <= 11 ? wasteRank + 2 : wasteRank - 2)},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.card, 0) << c.what;
        if (c.value >= 0) State().SetCardValue(c.card, c.value);
        // Reading the sounds also clears them, so the cue found after the click belongs to this
        // click and not to the deal or an earlier case.
        Sounds();
        const auto bank = State().Bank();
        const auto waste = State().Waste();
        const int moves = State().MoveCount();
        Card(c.card).OnCardClick();
        EXPECT_TRUE(Has(Sounds(), "exam")) << c.what;
        EXPECT_EQ(State().MoveCount(), moves) << c.what;
        EXPECT_EQ(State().Bank(), bank) << c.what;
        EXPECT_EQ(State().Waste(), waste) << c.what;
        EXPECT_FALSE(State().Card(c.card).IsRemoved) << c.what;
        // The shake is sampled twice: tilted after 0.05 s, back at the resting angle after 0.15 s.
        // It has to be over before the next case clicks the same card.
        Advance(0.05);
        EXPECT_NE(Card(c.card).GetNode().Rotation(), Card(c.card).rotateMemmory) << c.what << ": no shake";
        Advance(0.1);
        EXPECT_FLOAT_EQ(Card(c.card).GetNode().Rotation(), Card(c.card).rotateMemmory) << c.what;
    }
}

// The rules and the picture run on different clocks: the state changes inside the click, while the
// waste keeps its old face until the flight ends. Code that decides on plays must therefore read
// the state and not the sprites.
TEST_F(GameTest, AnAcceptedPlayMovesTheValueAtOnceAndLandsASecondLater) {
    Boot(2);
    FinishDeal();
    const int open = OpenCard();
    const int waste = State().CardRight().RealIndex;
    // The modulo wraps the top rank, so a King (13) on the waste asks for an Ace (1) and a 12 asks
    // for a 13.
    const int v = V(CardIndexOf(waste) % 13 + 1, 2);  // one rank above the waste
    State().SetCardValue(open, v);
    Sounds();
    Card(open).OnCardClick();
    EXPECT_TRUE(State().Card(open).IsRemoved);
    EXPECT_EQ(State().Waste().back(), v);
    EXPECT_EQ(State().CardRight().CardIndex, CardIndexOf(v));  // compared with at once
    // The automatic draw of the deal was move one, so this play is the second.
    EXPECT_EQ(State().MoveCount(), 2);
    EXPECT_TRUE(Table().view->btnRetry.button->IsInteractable());
    auto s = Sounds();
    EXPECT_TRUE(Has(s, "whoosh"));
    EXPECT_TRUE(Has(s, "success"));
    EXPECT_EQ(State().CardRight().RealIndex, v) << "the rules hold the new waste at once";
    // The two pile cards follow the board cards in the list, the bank first and the waste second.
    CardController& wasteCard = Card(State().BoardCount() + 1);
    EXPECT_EQ(wasteCard.CardBg->Sprite(), Table().FaceSprite(waste)) << "the picture waits for the flight";
    Advance(1.05);
    EXPECT_EQ(wasteCard.CardBg->Sprite(), Table().FaceSprite(v));
    EXPECT_FALSE(wasteCard.ShowsBack());
}

TEST_F(GameTest, TheLastCardTurnsTheControlsOffAndTheWinComesASecondLater) {
    Boot(2);
    FinishDeal();
    const int last = OpenCard();
    for (int i = 0; i < State().BoardCount(); ++i)
        if (i != last) {
            // The card is taken out of the rules and off the screen separately. Doing only one
            // would leave the two disagreeing about what is on the table.
            State().RemoveCard(i);
            Card(i).RemoveCard();
        }
    State().SetCardValue(last, V(CardIndexOf(State().CardRight().RealIndex) % 13 + 1));
    Card(last).OnCardClick();
    // The controls go off inside the click. Otherwise a draw or an undo could come in during the
    // second between the decided win and its popup.
    EXPECT_FALSE(Table().view->drawButton->IsInteractable());
    EXPECT_FALSE(Table().view->btnRetry.button->IsInteractable());
    // The rules decided at the play: the win is recorded and the game over at once; only its
    // pictures wait for the played card to land.
    EXPECT_EQ(State().Outcome(), GameOutcome::Won);
    EXPECT_EQ(prefs.GetInt(keys::StatusLevel(2), 0), 3);
    // At 0.9 s the flight is still on and the table does not yet show its end; at 1.1 s it does.
    Advance(0.9);
    EXPECT_FALSE(Table().isEndGame);
    EXPECT_FALSE(Ctx().winPopup->IsShown());
    Advance(0.2);
    EXPECT_TRUE(Table().isEndGame);
    EXPECT_TRUE(Table().isWin);
    EXPECT_TRUE(State().Blocked());
    const int t = State().Time();
    Advance(3);
    EXPECT_EQ(State().Time(), t) << "the clock stops on a win";
}

// There is no card to fly here, so the loss is checked without advancing time, unlike the draw
// that takes the last card.
TEST_F(GameTest, DrawingFromAnEmptyBankLosesAtOnce) {
    Boot(2);
    FinishDeal();
    State().SetBank({});
    Table().OnDrawClick();
    EXPECT_TRUE(Table().isEndGame);
    EXPECT_FALSE(Table().isWin);
}

TEST_F(GameTest, TheDrawThatEmptiesTheBankLosesOnlyWhenNothingPlays) {
    for (bool playable : {false, true}) {
        Boot(2, 5);
        FinishDeal();
        // Every open card a King; the last bank card a Six (nothing plays) or a Queen.
        for (int i = 0; i < State().BoardCount(); ++i)
            if (CheckCardClick(State().Cards(), i)) State().SetCardValue(i, V(13, i % 4));
        // Only a Queen or an Ace goes with a King. The Six leaves no play and an empty bank, which
        // loses; the Queen leaves plays open, so the game goes on with the bank empty.
        State().SetBank({playable ? V(12, 1) : V(6, 1)});
        Table().OnDrawClick();
        EXPECT_FALSE(Table().isEndGame) << "the loss waits for the flight";
        // The end is decided only after the drawn card lands, so the playable round needs this
        // wait too: checked earlier, it would pass without proving anything.
        Advance(0.3);
        EXPECT_EQ(Table().isEndGame, !playable) << "playable=" << playable;
        engine.reset();
    }
}

// Level numbers start at 0 here and at 1 on the screen, so 99 is shown as Level 100.
TEST_F(GameTest, EnteringEveryLevelKindDealsAndLandscapeRelaysOut) {
    prefs.SetInt(keys::ORIENT_MODE, 0);  // rotation allowed
    for (int level : {0, 1, 2, 45, 99}) {
        Boot(level);
        FinishDeal();
        EXPECT_GT(State().BoardCount(), 0) << level;
        EXPECT_EQ(State().MoveCount(), 1) << level;
        EXPECT_EQ(Table().view->DrawBtn->ActiveInHierarchy(), level != 0) << "first lesson hides the draw";
        EXPECT_EQ(Table().view->LevelText->Value(), "Level " + std::to_string(level + 1));
        const eng::Vec2 portraitBank = Table().view->cardLeftNode->WorldPosition();
        platform.SetScreenSize(1280, 800);
        // A frame of zero length applies the new screen size without moving the clock or the
        // animations, so any shift of the bank comes from the layout.
        engine->Frame(0);
        EXPECT_TRUE(engine->Canvas().landscape);
        EXPECT_NE(Table().view->cardLeftNode->WorldPosition().x, portraitBank.x);
        // The platform outlives the engine, so the upright size is restored for the next level;
        // otherwise its first position would be measured in landscape.
        platform.SetScreenSize(800, 1280);
        engine.reset();
    }
}

}  // namespace
}  // namespace rf::test
