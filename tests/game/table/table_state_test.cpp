/*
 * Exercises the table rules with no scene: plays, draws, the win and loss tests, a fresh deal and
 * the two scripted lessons. Most tests build a tiny table by hand and overwrite single card values
 * to set up one situation; the last two load real boards and shuffle them with seeded generators.
 * A draw takes two calls: OnDrawClick changes the waste and the bank, and OnDrawFinished ends the
 * flight, before which another draw is ignored. Card indices run through the board first, then the
 * bank card at BoardCount() and the waste card right after it.
 */
#include <gtest/gtest.h>

#include <random>

#include "content/board_layout.h"
#include "content/config_game_board.h"
#include "game/table/board_solver.h"
#include "game/table/table_state.h"
#include "table_fixture.h"

namespace rf {
namespace {

using test::MakeTable;
using test::V;

// Board: card 0 (a 6) lies under card 2; cards 1 and 2 are open. Waste shows a 7.
TableState SmallTable(std::vector<int> bank = {V(10), V(11)}) {
    // Nothing can be played at the start: the 6 would fit the 7 but is covered, the other 7 is
    // equal and the 9 is two away. Tests that need a play change a value first.
    return MakeTable({{2}, {}, {}}, {V(6), V(7, 1), V(9)}, bank, V(7));
}

// The clock is left out because a refused click still starts it; with it in, the before and after
// pictures could not be equal.
struct Snapshot {
    int moves;
    std::vector<int> waste;
    std::vector<bool> removed;
    int wasteRank;
    explicit Snapshot(const TableState& t)
        : moves(t.MoveCount()), waste(t.Waste()), wasteRank(t.CardRight().CardIndex) {
        for (const auto& c : t.Cards()) removed.push_back(c.IsRemoved);
    }
    bool operator==(const Snapshot&) const = default;
};

TEST(OnCardClick, RefusedPlaysChangeNothingButStartTheClock) {
    struct Case { const char* what; int card; };
    const Case cases[] = {{"covered", 0}, {"equal rank", 1}, {"two apart", 2}, {"bank card", 3}};
    for (const Case& c : cases) {
        // A new table for each case, so that the clock seen running was started by this click and
        // not by an earlier one.
        TableState t = SmallTable();
        const Snapshot before(t);
        const PlayResult r = t.OnCardClick(c.card);
        EXPECT_FALSE(r.accepted) << c.what;
        EXPECT_EQ(Snapshot(t), before) << c.what;
        EXPECT_TRUE(r.clockStarted && t.ClockRunning()) << c.what;
    }
    TableState t = SmallTable();
    t.SetCardValue(2, V(8));
    ASSERT_TRUE(t.OnCardClick(2).accepted);
    EXPECT_FALSE(t.OnCardClick(2).accepted) << "a removed card";
}

TEST(OnCardClick, AcceptedPlayMovesTheWasteAtOnceAndOpensCards) {
    TableState t = SmallTable();
    // Turns the 9 into an 8, one above the waste's 7, so the card covering card 0 can be played.
    t.SetCardValue(2, V(8, 2));
    t.SetFaceUp(0, false);
    const PlayResult r = t.OnCardClick(2);
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.value, V(8, 2));
    EXPECT_EQ(t.Waste().back(), V(8, 2));
    EXPECT_EQ(t.CardRight().CardIndex, 8) << "the next play compares with the played rank";
    EXPECT_TRUE(t.Card(2).IsRemoved);
    EXPECT_EQ(r.newlyOpen, (std::vector<int>{0}));
    EXPECT_EQ(t.MoveCount(), 1);
    EXPECT_FALSE(r.wasLastCard);
    // The order matters: the waste goes 7, 8, 7, 6, each step one rank apart, and the 6 would not
    // fit directly on the 8.
    EXPECT_TRUE(t.OnCardClick(1).accepted) << "a 7 on the 8";
    EXPECT_TRUE(t.OnCardClick(0).accepted) << "then the 6, opened by the first play";
}

TEST(EndTest, TheLastBoardCardWinsTheBoard) {
    TableState t = MakeTable({{}, {}}, {V(8), V(9)}, {}, V(7));
    // Leaves card 0 as the last one on the board, so a single play of the 8 on the 7 decides the
    // game.
    t.RemoveCard(1);
    const PlayResult r = t.OnCardClick(0);
    ASSERT_TRUE(r.accepted);
    EXPECT_TRUE(r.wasLastCard);
    EXPECT_TRUE(t.CheckWin());
    EXPECT_EQ(t.EndTest(), GameOutcome::Won) << "won even with an empty bank";
}

TEST(EndTest, EmptyBankAndNoPlayLoses) {
    TableState t = MakeTable({{}, {}}, {V(8), V(1)}, {}, V(7));
    // With an 11 here, nothing is within one rank of the played 8: the bank card is three away and
    // the remaining 1 is seven away.
    t.SetCardValue(t.BoardCount(), V(11));  // the bank card
    ASSERT_TRUE(t.OnCardClick(0).accepted);
    EXPECT_EQ(t.EndTest(), GameOutcome::Lost);
}

TEST(EndTest, TheBankCardStillCountsAsAnOpenCardForTheLossTest) {
    // The bank card shows the 7 it last gave; after the 8 it "neighbours" the waste, so the
    // loss is only found by the next (empty) draw.
    TableState t = MakeTable({{}, {}}, {V(8), V(1)}, {}, V(7));
    ASSERT_TRUE(t.OnCardClick(0).accepted);
    EXPECT_FALSE(t.CheckLose());
    EXPECT_EQ(t.EndTest(), GameOutcome::Playing);
    EXPECT_EQ(t.OnDrawClick().kind, DrawKind::EmptyBankLoss);
    EXPECT_EQ(t.Outcome(), GameOutcome::Lost);
}

TEST(OnDrawClick, EmptyBankShowsTheLossAtOnceWithoutAMove) {
    TableState t = SmallTable({});
    const DrawResult r = t.OnDrawClick();
    EXPECT_EQ(r.kind, DrawKind::EmptyBankLoss);
    EXPECT_EQ(t.Outcome(), GameOutcome::Lost);
    EXPECT_EQ(t.MoveCount(), 0);
}

TEST(OnDrawClick, ADrawThatEmptiesTheBankLosesOnlyWithoutAPlay) {
    struct Case { int drawn; bool lost; };
    const Case cases[] = {{V(12), true}, {V(8), false}};  // a Queen fits nothing; an 8 fits the 9 and the 7
    for (const Case& c : cases) {
        // The bank holds just this card, so the draw empties it and the loss test applies. A 12 is
        // five from the open 7 and three from the open 9; the covered 6 does not count.
        TableState t = SmallTable({c.drawn});
        const DrawResult r = t.OnDrawClick();
        ASSERT_EQ(r.kind, DrawKind::Drawn);
        EXPECT_TRUE(r.bankNowEmpty);
        EXPECT_EQ(r.lost, c.lost) << "decided at the draw, not when its flight ends";
        EXPECT_EQ(t.Outcome(), c.lost ? GameOutcome::Lost : GameOutcome::Playing);
        const DrawFinish f = t.OnDrawFinished();
        EXPECT_EQ(f.lost, c.lost);
        EXPECT_EQ(t.Blocked(), c.lost) << "a lost game stays blocked after the flight";
    }
}

TEST(OnDrawClick, TheWasteRankChangesAtTheDrawAndDrawsWaitForItsFlight) {
    TableState t = SmallTable({V(3), V(4)});
    const DrawResult r = t.OnDrawClick();
    ASSERT_EQ(r.kind, DrawKind::Drawn);
    EXPECT_EQ(r.value, V(3));
    EXPECT_EQ(t.Waste().back(), V(3));
    EXPECT_EQ(t.CardRight().CardIndex, 3) << "the rules hold the drawn card at once";
    EXPECT_EQ(t.OnDrawClick().kind, DrawKind::Ignored);
    // Still one: the ignored second click costs no move.
    EXPECT_EQ(t.MoveCount(), 1);
    EXPECT_EQ(t.OnDrawFinished().wasteValue, V(3));
    EXPECT_EQ(t.CardRight().CardIndex, 3);
    EXPECT_EQ(t.OnDrawClick().kind, DrawKind::Drawn);
}

TEST(OnDrawClick, SkippedPlayIsNotReportedOnTheFirstCheck) {
    TableState t = SmallTable({V(12), V(12, 1)});
    t.ResetFirstDraw();
    t.SetCardValue(t.BoardCount() + 1, V(8));  // the waste card
    ASSERT_TRUE(t.CheckFindNeedCard());
    EXPECT_FALSE(t.OnDrawClick().skippedPlay) << "the 7 or the 9 could play, but this is the game's first check";
    t.OnDrawFinished();
    // The first draw left a 12 on the waste, which fits neither open card, so the 8 is put back to
    // give the second draw a play to skip.
    t.SetCardValue(t.BoardCount() + 1, V(8));
    EXPECT_TRUE(t.OnDrawClick().skippedPlay);
}

TEST(NewGame, AFreshDealEndsWithOneAutomaticDraw) {
    std::mt19937 rng(3);
    // The table asks for numbers from lo up to but not including hi, while the distribution
    // includes both ends, hence hi - 1. The generator is held by reference and must outlive the
    // table.
    TableState t([&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); });
    const auto lib = LoadBoardLibrary(RF_ASSETS_DIR);
    ASSERT_TRUE(lib.Ok());
    t.SetBoard(FillListCard(lib.library.randomLevels[0][0]), GenerationSettings{});
    // A value other than zero, so the check below proves that NewGame resets the count.
    t.SetMoveCount(9);
    t.NewGame();
    EXPECT_EQ(t.MoveCount(), 0);
    EXPECT_FALSE(t.ClockRunning());
    EXPECT_TRUE(t.CardRight().IsRemoved);
    for (int i = 0; i < t.BoardCount(); ++i) EXPECT_EQ(t.Card(i).isFaceUp, CheckCardClick(t.Cards(), i));
    const size_t bankBefore = t.Bank().size();
    const DrawResult r = t.OnDrawClick();
    EXPECT_TRUE(r.firstDraw) << "the undo control stays off";
    EXPECT_FALSE(r.skippedPlay);
    EXPECT_TRUE(r.clockStarted);
    t.OnDrawFinished();
    EXPECT_EQ(t.MoveCount(), 1);
    EXPECT_EQ(t.Bank().size(), bankBefore - 1);
    EXPECT_FALSE(t.CardRight().IsRemoved);
    EXPECT_FALSE(t.OnDrawClick().firstDraw);
}

// The lessons play as scripted for any bank order.
TEST(Lessons, FirstLessonAlwaysWinsAndSecondGivesSixPlaysBeforeADraw) {
    const auto lib = LoadBoardLibrary(RF_ASSETS_DIR);
    // Stops here if a lesson is missing, since the loop indexes both.
    ASSERT_EQ(lib.library.manualLevels.size(), 2u);
    for (int lesson = 0; lesson < 2; ++lesson) {
        const auto& board = lib.library.manualLevels[size_t(lesson)];
        for (unsigned seed = 1; seed <= 10; ++seed) {
            std::mt19937 rng(seed);
            TableState t([&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); });
            GenerationSettings s;
            s.typeGenerationLevel = TypeGenerationMode::MANUAL;
            s.indexGameBoard = lesson;
            SetSettingGeneration(s, lesson, ConfigGameBoard{});
            t.SetBoard(FillListCard(board), s, board.scriptedDraw);
            t.NewGame();
            const DrawResult d = t.OnDrawClick();
            ASSERT_EQ(d.kind, DrawKind::Drawn);
            EXPECT_TRUE(d.error.empty());
            // The flight has to end before the plays are explored, because the table is blocked
            // while it lasts.
            t.OnDrawFinished();
            const PlayTreeSummary sum = ExplorePlaysWithoutDrawing(t);
            if (lesson == 0) {
                EXPECT_EQ(d.value, board.scriptedDraw);
                EXPECT_TRUE(sum.everyEndIsWin) << "board 0 has no draw control";
            } else {
                // Equal minimum and maximum mean that every line of play lasts exactly six cards,
                // whichever the player picks first.
                EXPECT_EQ(sum.minPlays, 6) << "seed " << seed;
                EXPECT_EQ(sum.maxPlays, 6) << "seed " << seed;
            }
        }
    }
}

}  // namespace
}  // namespace rf
