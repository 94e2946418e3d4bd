// Rules before pictures: a play, a draw and an undo change the rules, test the end and store
// the game once, when they are made; the flights, spins and flips only show it.
#include "game/core/pref_keys.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/table/saved_game.h"
#include "table_game.h"

namespace rf::test {
namespace {

struct RulesFirst : TableGame {
    int saves = 0;  // games stored: one "MOVE0" written per save
    void CountSaves() {
        prefs.SetWriteObserver([this](std::string_view key) {
            if (key == keys::Move(0)) ++saves;
        });
    }
    void TearDown() override {
        prefs.SetWriteObserver(nullptr);
        TableGame::TearDown();
    }
    // The saved position right now, as a restart would read it.
    std::string StoredBank() { return prefs.GetString(keys::CardLeft(0)); }
};

TEST_F(RulesFirst, EachActionStoresTheGameOnceWhenItIsMade) {
    Boot(12);
    FinishDeal();
    CountSaves();
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"a play",
         [this] {
             const int open = OpenCard();
             MakePlayable(open);
             Card(open).OnCardClick();
         }},
        {"an undo of the play", [this] { Table().Undo(); }},
        {"a draw", [this] { Table().OnDrawClick(); }},
        {"an undo of the draw", [this] { Table().Undo(); }},
    };
    for (const Step& s : steps) {
        saves = 0;
        const int moves = State().MoveCount();
        s.act();
        ASSERT_GT(State().MoveCount(), moves) << s.what << " was made";
        EXPECT_EQ(saves, 1) << s.what << ": stored when it is made";
        EXPECT_EQ(prefs.GetInt(keys::Move(0), -1), State().MoveCount()) << s.what;
        EXPECT_EQ(StoredBank(), JoinValues(State().Bank()))
            << s.what << ": the stored game is the rules' game";
        Advance(1.5);  // the flight lands, the card flips, the spin ends
        EXPECT_EQ(saves, 1) << s.what << ": no picture stores anything";
    }
}

// The spin of the last card is only a picture: with every tween gone the win stands, and its
// popup still comes when the card would have landed.
TEST_F(RulesFirst, TheLastPlayWinsWhateverTheAnimationsDo) {
    Boot(3);
    FinishDeal();
    const int last = OpenCard();
    for (int i = 0; i < State().BoardCount(); ++i)
        if (i != last) State().RemoveCard(i);
    State().SetCardValue(last, V(CardIndexOf(State().CardRight().RealIndex) % 13 + 1));
    CountSaves();
    Card(last).OnCardClick();
    engine->Tweens().CancelAll();
    EXPECT_EQ(saves, 0) << "a won game is not stored to be resumed";
    EXPECT_EQ(prefs.GetInt(keys::Save(0), -1), 0);
    EXPECT_EQ(prefs.GetInt(keys::StatusLevel(3), 0), 3) << "the win is recorded at the play";
    EXPECT_EQ(Ctx().progress.CurrentLevel(), 4);
    Advance(1.1);
    EXPECT_TRUE(Table().isWin);
    EXPECT_TRUE(Ctx().winPopup->IsShown());
}

// A draw that empties the bank with nothing left to play loses at the draw; the lose screen
// shows when the drawn card has landed, and a table left before that keeps only the result.
TEST_F(RulesFirst, ADrawThatLosesIsDecidedAtTheDraw) {
    for (bool leave : {false, true}) {
        Boot(5, 5);
        FinishDeal();
        for (int i = 0; i < State().BoardCount(); ++i)
            if (CheckCardClick(State().Cards(), i)) State().SetCardValue(i, V(13, i % 4));
        State().SetBank({V(6, 1)});
        CountSaves();
        Table().OnDrawClick();
        EXPECT_EQ(State().Outcome(), GameOutcome::Lost);
        EXPECT_EQ(prefs.GetInt(keys::Save(0), -1), 0) << "a lost game is never resumed";
        EXPECT_EQ(saves, 0);
        if (leave) Table().HidePlayGame();
        Advance(0.3);
        EXPECT_EQ(Table().LosePopUp->IsShown(), !leave) << (leave ? "left" : "stayed");
        prefs.SetWriteObserver(nullptr);
        engine.reset();
        prefs.DeleteAll();
    }
}

}  // namespace
}  // namespace rf::test
