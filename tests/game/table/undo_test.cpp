// Undo: the rules on a small table, then the control in the real scene (flights, the free
// first undo and the paid ones, the undo lesson's bookkeeping).
#include "game/table/table_state.h"
#include "table_fixture.h"
#include "table_game.h"

namespace rf::test {
namespace {

// Board: card 0 lies under card 2; cards 1 and 2 are open; the waste shows a 7.
TableState SmallTable() {
    TableState t = MakeTable({{2}, {}, {}}, {V(6), V(7, 1), V(8, 2)}, {V(10), V(6, 3), V(11)}, V(7));
    t.SetFaceUp(0, false);
    return t;
}

struct Picture {
    std::vector<int> values, bank, waste;
    std::vector<bool> removed, faceUp;
    int wasteRank;
    explicit Picture(const TableState& t)
        : bank(t.Bank()), waste(t.Waste()), wasteRank(t.CardRight().CardIndex) {
        for (const auto& c : t.Cards()) {
            values.push_back(c.RealIndex);
            removed.push_back(c.IsRemoved);
            faceUp.push_back(c.isFaceUp);
        }
    }
    bool operator==(const Picture&) const = default;
};

TEST(Undo, TakesBackAPlayOrADrawExactlyAndCountsOneMoreMove) {
    struct Case {
        const char* what;
        int chanceBank;  // 100: the draw picks the bank's helpful 6 at position 1
        bool play;
    } cases[] = {{"play", 0, true}, {"draw from the front", 0, false}, {"helpful draw", 100, false}};
    for (const Case& c : cases) {
        TableState t = SmallTable();
        GenerationSettings s = t.Settings();
        s.chanceBank = c.chanceBank;
        t.SetSettings(s);
        Picture before(t);
        const int moves = t.MoveCount();
        int value;
        if (c.play) {
            ASSERT_TRUE(t.OnCardClick(2).accepted) << c.what;
            value = V(8, 2);
        } else {
            value = t.OnDrawClick().value;
            t.OnDrawFinished();
        }
        const UndoResult r = t.Undo();
        EXPECT_EQ(r.kind, c.play ? UndoKind::Play : UndoKind::Draw) << c.what;
        EXPECT_EQ(r.value, value) << c.what;
        EXPECT_TRUE(t.Blocked()) << c.what << ": the flight blocks";
        EXPECT_EQ(t.Undo().kind, UndoKind::Refused) << c.what << ": a second undo during the flight";
        if (c.play)
            t.FinishUndoPlay();
        else
            t.FinishUndoDraw();
        EXPECT_FALSE(t.Blocked());
        EXPECT_EQ(t.MoveCount(), moves + 2) << c.what;
        EXPECT_TRUE(t.UndoRecords().empty()) << c.what;
        if (!c.play) {
            // The drawn card goes on top of the bank, wherever the draw took it from.
            ASSERT_FALSE(t.Bank().empty());
            EXPECT_EQ(t.Bank().front(), value) << c.what;
            std::erase(before.bank, value);
            before.bank.insert(before.bank.begin(), value);
            before.values[3] = value;  // the bank card shows it
            before.faceUp[3] = true;
        }
        // The play opened card 0; undone, it stays face up (the cards keep their face).
        if (c.play) before.faceUp[0] = true;
        EXPECT_EQ(Picture(t), before) << c.what;
    }
}

TEST(Undo, TheFirstDrawCannotBeUndoneButTheRecordGoesAndAMoveCounts) {
    TableState t = SmallTable();
    t.SetUndoRecords({{1, kNoCard, kNoCard, 0, 0}});  // the automatic first draw: one waste value
    const Picture before(t);
    const int moves = t.MoveCount();
    EXPECT_EQ(t.Undo().kind, UndoKind::Dropped);
    EXPECT_EQ(t.MoveCount(), moves + 1);
    EXPECT_TRUE(t.UndoRecords().empty());
    EXPECT_FALSE(t.Blocked());
    EXPECT_EQ(Picture(t), before);
    EXPECT_EQ(t.Undo().kind, UndoKind::Empty);
    EXPECT_EQ(t.MoveCount(), moves + 1) << "no record, no move";
}

using UndoScene = TableGame;

TEST_F(UndoScene, UndoAfterAPlayFliesTheCardHomeFaceUpAndReopensTheWaste) {
    Boot(2);
    FinishDeal();
    int card = Playable();
    if (card < 0) {
        card = OpenCard();
        MakePlayable(card);
    }
    const int prevWaste = State().Waste().back();
    Card(card).OnCardClick();
    Advance(1.1);
    const int moves = State().MoveCount();
    Table().view->btnRetry.button->Click();
    EXPECT_TRUE(State().Blocked());
    EXPECT_EQ(State().Waste().back(), prevWaste) << "the waste goes back at once";
    Advance(0.3);
    Table().view->btnRetry.button->Click();  // during the 0.4 s flight: refused
    EXPECT_EQ(State().MoveCount(), moves + 1);
    Advance(0.15);
    EXPECT_FALSE(State().Blocked());
    EXPECT_FALSE(State().Card(card).IsRemoved);
    EXPECT_TRUE(CheckCardClick(State().Cards(), card));
    EXPECT_FALSE(Card(card).ShowsBack());
    EXPECT_FLOAT_EQ(Card(card).GetNode().Scale().x, 1);
    EXPECT_EQ(State().CardRight().RealIndex, prevWaste);
    EXPECT_EQ(Table().view->MoveText->Value(), std::to_string(moves + 1));
    EXPECT_EQ(ads.rewarded, 0) << "the first undo is free";
    EXPECT_EQ(Tutorial().LoadStateTutorial(TutorialFor::EVENT_SKIP), 1);
}

// The copy an undo flies keeps the size of the card it leaves and reaches the size of the
// card it lands on, where bank and waste are grown (a wide screen) and where the board is
// smaller than the piles (a phone).
TEST_F(UndoScene, AnUndoFlightNeitherShrinksNorGrowsAtItsEnds) {
    for (auto [w, h] : {std::pair{2560, 1080}, std::pair{390, 844}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        prefs.SetInt("ORIENT_MODE", 0);
        Boot(9);
        platform.SetScreenSize(w, h);
        FinishDeal();
        const PlayGameView& v = *Table().view;
        eng::Node& drop = *v.Drop1;
        auto width = [](const eng::Node& n) { return n.Size().x * std::abs(n.WorldScale().x); };
        const eng::Node& waste = *v.bankArea->Find("CardRight");
        const eng::Node& bank = *v.bankArea->Find("CardLeft");

        // A draw taken back: waste to bank.
        Table().OnDrawClick();
        Advance(0.3);
        Table().Undo();
        engine->Frame(1.0 / 60);
        EXPECT_NEAR(width(drop), width(waste), 1) << "leaving the waste";
        Advance(PlayGameController::TIME_DRAW - 2.0 / 60);
        EXPECT_NEAR(width(drop), width(bank), 1) << "reaching the bank";
        Advance(0.3);

        // A play taken back: waste to board.
        int card = Playable();
        if (card < 0) {
            card = OpenCard();
            MakePlayable(card);
        }
        Card(card).OnCardClick();
        Advance(1.1);
        const float onBoard = width(Card(card).GetNode());
        Table().Undo();
        engine->Frame(1.0 / 60);
        EXPECT_NEAR(width(drop), width(waste), 2) << "leaving the waste";
        Advance(PlayGameController::TIME_ANIM - 2.0 / 60);
        EXPECT_NEAR(width(drop), onBoard, 2) << "reaching the board";
        Advance(0.3);
        EXPECT_EQ(drop.Scale().x, 0) << "put away once home";
        EXPECT_FALSE(State().Card(card).IsRemoved);
        engine.reset();
        prefs.DeleteAll();
    }
}

TEST_F(UndoScene, AfterTheFreeUndoAVideoPaysAndAnEarlyCloseUndoesNothing) {
    Boot(2);
    FinishDeal();
    Tutorial().SaveStateTutorial(TutorialFor::EVENT_SKIP, 1);  // the free undo was used
    Table().OnDrawClick();
    Advance(0.3);
    const auto bank = State().Bank();
    const auto waste = State().Waste();
    const int moves = State().MoveCount();

    ads.video = FakeAds::Video::ClosedEarly;
    Table().view->btnRetry.button->Click();
    Advance(0.3);
    EXPECT_EQ(ads.rewarded, 1);
    EXPECT_EQ(State().Waste(), waste) << "closed early: nothing undone";
    EXPECT_EQ(State().MoveCount(), moves);

    ads.video = FakeAds::Video::Watched;
    Table().view->btnRetry.button->Click();
    EXPECT_EQ(ads.rewarded, 2);
    Advance(0.1);
    Table().GiveRewardUndo();  // a second undo during the 0.2 s draw flight is refused
    Advance(0.15);
    EXPECT_EQ(State().MoveCount(), moves + 1);
    EXPECT_EQ(State().Waste().size(), waste.size() - 1);
    ASSERT_FALSE(State().Bank().empty());
    EXPECT_EQ(State().Bank().front(), waste.back()) << "the card is on top of the bank";
    EXPECT_EQ(State().Bank().size(), bank.size() + 1);
}

TEST_F(UndoScene, TheUndoLessonDecidesFreeOrPaid) {
    struct Case {
        int lessonState, lessonStage;
        bool undone, video;
        int stateAfter;
    } cases[] = {
        {0, 0, true, false, 1},  // never passed: free, and passed from now on
        {0, 1, true, false, 1},  // shown and put away before its undo: free, and the lesson closes
        {1, 0, false, true, 1},  // passed: a video
        {1, 1, false, true, 1},  // shown and closed (its stage stays 1): a video, not refused for ever
    };
    Boot(2);
    FinishDeal();
    for (const Case& c : cases) {
        Table().OnDrawClick();
        Advance(0.3);
        Tutorial().SaveStateTutorial(TutorialFor::EVENT_SKIP, c.lessonState);
        Tutorial().SaveStageTutorial(TutorialFor::EVENT_SKIP, c.lessonStage);
        ads.rewarded = 0;
        ads.video = FakeAds::Video::ClosedEarly;
        const size_t records = State().UndoRecords().size();
        Table().GetAdRewardUndo();
        Advance(0.3);
        const std::string what =
            "state " + std::to_string(c.lessonState) + " stage " + std::to_string(c.lessonStage);
        EXPECT_EQ(State().UndoRecords().size(), c.undone ? records - 1 : records) << what;
        EXPECT_EQ(ads.rewarded, c.video ? 1 : 0) << what;
        EXPECT_EQ(Tutorial().LoadStateTutorial(TutorialFor::EVENT_SKIP), c.stateAfter) << what;
    }
}

}  // namespace
}  // namespace rf::test
