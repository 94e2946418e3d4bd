// Hints in the real scene: the numbered toasts a second apart with the ghost card, the hand
// at the bank, "No Moves Detected!", free then paid, and every action cancelling a hint.
#include "game/table/play_game_view.h"
#include "table_game.h"

namespace rf::test {
namespace {

struct HintScene : TableGame {
    std::string Toast() {
        return Table().view->toastGroup->Alpha() > 0 ? Table().view->ToastText->Value() : "";
    }
    bool GhostParked() { return Table().view->HintObject->WorldPosition().x >= PlayGameView::kHintParkX - 1; }
    // The open board cards, with exactly `playable` of them neighbouring the waste.
    std::vector<int> Arrange(int playable) {
        const int w = WasteRank();
        std::vector<int> open;
        for (int i = 0; i < State().BoardCount(); ++i)
            if (CheckCardClick(State().Cards(), i)) open.push_back(i);
        for (size_t k = 0; k < open.size(); ++k) {
            const int rank = int(k) < playable ? w % 13 + 1 : (w + 5) % 13 + 1;  // 6 apart never joins
            SetValue(open[k], V(rank, int(k) % 4));
        }
        return open;
    }
};

TEST_F(HintScene, ThreePlayableCardsAreShownOneASecondWithTheGhostFlying) {
    Boot(2);
    Table().Hint();
    EXPECT_FALSE(Table().isHinting) << "no hint during the deal";
    FinishDeal();
    const auto open = Arrange(3);
    ASSERT_GE(open.size(), 3u);
    Table().Hint();
    EXPECT_TRUE(Table().isHinting);
    EXPECT_EQ(Toast(), "Move 1 of 3");
    EXPECT_FALSE(GhostParked());
    EXPECT_NEAR(Table().view->HintObject->WorldPosition().x, Card(open[0]).GetNode().WorldPosition().x, 1);
    Table().Hint();  // during a hint: nothing
    Advance(0.8);
    EXPECT_TRUE(GhostParked()) << "the ghost reached the waste and went";
    EXPECT_EQ(Toast(), "Move 1 of 3");
    Advance(0.25);
    EXPECT_EQ(Toast(), "Move 2 of 3");
    Advance(1.0);
    EXPECT_EQ(Toast(), "Move 3 of 3");
    Advance(1.0);
    EXPECT_EQ(Toast(), "");
    EXPECT_FALSE(Table().isHinting);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(State().Card(open[size_t(k)]).IsHint);
    EXPECT_EQ(ads.rewarded, 0) << "the first hint is free";

    Table().Hint();  // the free one is used: a video, then the same display
    EXPECT_EQ(ads.rewarded, 1);
    EXPECT_EQ(Toast(), "Move 1 of 3");
}

// The ghost leaves at its card's size and reaches the waste at the waste's, on a phone
// (cards smaller than the waste) and on a wide screen (grown piles).
TEST_F(HintScene, TheGhostGrowsOrShrinksToTheWastesSizeOnItsWay) {
    for (auto [w, h] : {std::pair{390, 844}, std::pair{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        prefs.SetInt("ORIENT_MODE", 0);
        Boot(9);
        platform.SetScreenSize(w, h);
        FinishDeal();
        const auto open = Arrange(1);
        ASSERT_FALSE(open.empty());
        auto width = [](const eng::Node& n) { return n.Size().x * std::abs(n.WorldScale().x); };
        const eng::Node& ghost = *Table().view->HintObject;
        const float card = width(Card(open[0]).GetNode()), waste = width(*Table().view->bankArea->Find("CardRight"));
        Table().Hint();
        ASSERT_TRUE(Table().isHinting);
        EXPECT_NEAR(width(ghost), card, 1);
        Advance(0.75 - 1.0 / 60);
        EXPECT_NEAR(width(ghost), waste, 2) << "from " << card;
        engine.reset();
        prefs.DeleteAll();
    }
}

TEST_F(HintScene, NothingPlayableShowsTheHandAtTheBankOrNoMovesWhenTheBankIsEmpty) {
    Boot(2);
    FinishDeal();
    Arrange(0);
    Table().Hint();
    eng::CanvasGroup& hand = *Table().view->handGroup;
    Advance(0.4);
    EXPECT_FLOAT_EQ(hand.Alpha(), 1);
    EXPECT_LT(
        eng::Length(Table().view->handHint->WorldPosition() - Table().CardLeft->GetNode().WorldPosition()),
        90);
    Advance(1.5);
    EXPECT_TRUE(Table().isHinting) << "the hand stays two seconds";
    EXPECT_FLOAT_EQ(hand.Alpha(), 1);
    Advance(0.8);
    EXPECT_FLOAT_EQ(hand.Alpha(), 0);
    EXPECT_FALSE(Table().isHinting);

    State().SetBank({});
    Table().Hint();  // paid by now, but no moves at all costs nothing
    EXPECT_EQ(Toast(), "No Moves Detected!");
    Advance(0.95);
    EXPECT_TRUE(Table().isHinting);
    Advance(0.1);
    EXPECT_EQ(Toast(), "");
    EXPECT_FALSE(Table().isHinting);
    EXPECT_EQ(ads.rewarded, 0);
}

TEST_F(HintScene, EveryPlayDrawUndoAndDealStopsARunningHint) {
    const char* actions[] = {"play", "draw", "undo", "deal"};
    for (const char* action : actions) {
        prefs.DeleteAll();
        Boot(2);
        FinishDeal();
        Tutorial().SaveStateTutorial(TutorialFor::EVENT_NO_ACTION, 0);  // free in every round
        const auto open = Arrange(3);
        Table().Hint();
        Advance(0.3);
        ASSERT_EQ(Toast(), "Move 1 of 3") << action;
        const std::string a = action;
        if (a == "play") Card(open[1]).OnCardClick();
        if (a == "draw") Table().OnDrawClick();
        if (a == "undo") Table().Undo();
        if (a == "deal") Table().NewGame(false);
        EXPECT_FALSE(Table().isHinting) << action;
        EXPECT_EQ(Toast(), "") << action;
        EXPECT_TRUE(GhostParked()) << action;
        Advance(1.0);
        EXPECT_EQ(Toast(), "") << action << ": the hint does not go on";
        engine.reset();
    }
}

}  // namespace
}  // namespace rf::test
