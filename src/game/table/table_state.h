// One game on the table as plain logic: deal, plays, draws, moves, clock seconds and the end
// tests. The table controller drives it step by step and animates what each step returns;
// tests and the board lab drive it directly.
//
// Sections: step results | undo records | TableState (deal | play | draw | undo | end tests |
// clock). The score of a win is the progress service's (core/progress.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/table/card_rules.h"
#include "game/table/generator.h"

namespace rf {

// ---- step results ----
enum class GameOutcome { Playing, Won, Lost };

struct PlayResult {
    bool accepted = false;      // false: the card shakes, nothing else changed
    int card = -1;              // list position of the card touched
    int value = -1;             // its RealIndex, now the open waste value (accepted only)
    bool clockStarted = false;  // this touch started the clock
    bool wasLastCard = false;   // it was the last board card: the controls go off at once
    std::vector<int> newlyOpen; // board cards turned face up because of this play
};

enum class DrawKind { Ignored, EmptyBankLoss, Drawn };

struct DrawResult {
    DrawKind kind = DrawKind::Ignored;
    bool clockStarted = false;
    bool firstDraw = false;     // the game's first draw: the undo control stays off
    bool skippedPlay = false;   // a play was possible (never reported on the first check)
    int bankIndex = -1;         // indexCardBank: the bank position taken
    int value = -1;             // the drawn value
    bool bankNowEmpty = false;
    std::string error;          // "RIGHT CARD IN BOARD GAME" when the scripted card was missing
};

struct DrawFinish {
    int wasteValue = -1;        // the value the waste card now shows (-1: none)
    bool lost = false;          // the draw emptied the bank and no open card plays
};

// ---- undo records ----
// Cards are named by their position in the table's card list; kNoCard is "none" and
// kDetachedCard a card restored from a save that no card on the table matches.
inline constexpr int kNoCard = -1;
inline constexpr int kDetachedCard = -2;

struct UndoData {
    int TypeAction = 0;  // 0 a play onto the waste, 1 a draw from the bank
    int FirstCard = kNoCard;
    int SecondCard = kNoCard;  // nothing sets it; the saved format keeps room for it
    int CardValueLeft = 0;
    int CardValueRight = 0;
    bool operator==(const UndoData&) const = default;
};

enum class UndoKind {
    Refused,  // isBlock: a draw, undo or end screen is in progress
    Empty,    // no records: nothing changes
    Dropped,  // the game's first draw: the record goes, a move is counted, nothing else
    Play,     // a played card is back on the board
    Draw,     // the newest waste value is back on top of the bank
};

struct UndoResult {
    UndoKind kind = UndoKind::Refused;
    UndoData record;
    int value = -1;  // the value taken off the waste (Play, Draw)
};

// ---- TableState ----
class TableState {
public:
    explicit TableState(RandomInt random) : random_(std::move(random)) {}

    // Lays out a board: `cards` from FillListCard, the settings of the level, and the value
    // of the first lesson's scripted draw (-1 elsewhere).
    void SetBoard(std::vector<TableCard> cards, const GenerationSettings& settings, int scriptedValue = -1);

    // A new deal on the laid-out board: values, bank, counters and flags reset, waste empty.
    // Board cards end face up exactly when clickable (where the deal animation leaves them).
    void NewGame();

    // OnCardClick: plays board card `index` when it is clickable and neighbours the waste rank.
    PlayResult OnCardClick(int index);

    // OnDrawClick: the press. Takes the card from the bank at once; the waste rank follows
    // only when OnDrawFinished reports the flight's end. Ignored while isBlock.
    DrawResult OnDrawClick();
    DrawFinish OnDrawFinished();

    // Undo: takes back the newest record at once: a played card is on the board again, a
    // drawn value on top of the bank, and the waste shows the value before. Counts a move
    // whenever there was a record. isBlock stays true for the flight.
    UndoResult Undo();
    // End of an undone draw's flight. The value went to the bank's front (position 0,
    // wherever the draw took it from) when the undo began.
    void FinishUndoDraw();
    void FinishUndoPlay() { isBlock = false; }
    // Removes the newest waste value: the waste card shows the one before, or goes.
    void OnSelectRightCard();
    // Bank card: `value` to the bank's front; waste card: appended to the waste; board: nothing.
    void AddCardToCardPack(int card, int value);

    // End test after a play's flight: won when the board is empty, else lost by CheckLose.
    GameOutcome EndTest();

    bool CheckWin() const;           // every board card removed
    bool CheckLose() const;          // bank empty and IsLosing
    bool IsLosing() const;           // no clickable card but the waste neighbours the waste rank
    bool CheckFindNeedCard() const;  // some clickable board card neighbours the waste rank
    bool IsLastCard() const;         // at most one board card left
    bool CanPlay(int index) const;   // a board card that OnCardClick would accept
    int FirstPlayableCard() const;   // the tutorial pointer's card, -1 when none
    int CountOpenedBy(int index) const;  // cards that playing `index` would open

    // One clock second (AddTime); the controller's repeating timer calls it while isStartTime.
    void AddTime() { ++m_Time; }
    std::string TimeText() const { return FormatClock(m_Time); }

    int BoardCount() const { return int(allCardListCustom.size()) - 2; }
    TableCard& CardLeft() { return allCardListCustom[allCardListCustom.size() - 2]; }
    TableCard& CardRight() { return allCardListCustom.back(); }
    const TableCard& CardLeft() const { return allCardListCustom[allCardListCustom.size() - 2]; }
    const TableCard& CardRight() const { return allCardListCustom.back(); }

    // State, named as the table controller names it.
    std::vector<TableCard> allCardListCustom;
    std::vector<int> CardLeftValue;   // bank, next draw at 0 unless the draw picks another
    std::vector<int> CardRightValue;  // waste pile, oldest first
    std::vector<UndoData> NameAction; // undo records of this game, oldest first
    GenerationSettings settings;
    int scriptedDrawValue = -1;
    int m_MoveCount = 0;
    int m_Time = 0;
    bool isStartTime = false;
    bool isBlock = false;
    bool isFirstCard = true;
    bool firstCheckDraw = true;
    int indexCardBank = -1;
    int preCard = -1;
    GameOutcome outcome = GameOutcome::Playing;

private:
    bool StartClock();

    RandomInt random_;
};

}  // namespace rf
