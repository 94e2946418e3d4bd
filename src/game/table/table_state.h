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
    bool lost = false;          // it emptied the bank and no open card plays: the game is lost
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
struct SavedGame;

class TableState {
public:
    explicit TableState(RandomInt random) : random_(std::move(random)) {}

    // ---- steps. Each changes the rules at once and says what changed; the pictures only
    // show it afterwards.

    // Lays out a board: `cards` from FillListCard, the settings of the level, and the value
    // of the first lesson's scripted draw (-1 elsewhere).
    void SetBoard(std::vector<TableCard> cards, const GenerationSettings& settings, int scriptedValue = -1);

    // A new deal on the laid-out board: values, bank, counters and flags reset, waste empty,
    // the bank card showing the bank's first value (not on the first lesson). Board cards end
    // face up exactly when clickable (where the deal animation leaves them).
    void NewGame();

    // OnCardClick: plays board card `index` when it is clickable and neighbours the waste rank.
    // Refused once the game is over.
    PlayResult OnCardClick(int index);

    // OnDrawClick: the whole draw at once: the card leaves the bank, the waste shows it, and a
    // bank left empty with no play is the loss. Blocked (and further draws ignored) until
    // OnDrawFinished says the flight is over.
    DrawResult OnDrawClick();
    DrawFinish OnDrawFinished();  // what the draw left, for the picture; the block is lifted

    // Undo: takes back the newest record at once: a played card is on the board again, a
    // drawn value on top of the bank, and the waste shows the value before. Counts a move
    // whenever there was a record. Blocked for the flight, until FinishUndoDraw or
    // FinishUndoPlay.
    UndoResult Undo();
    void FinishUndoDraw();
    void FinishUndoPlay();

    // The end test, made by the step that may end the game: won when the board is empty,
    // else lost by CheckLose. Once over, the game stays over (and blocked) until a new deal.
    GameOutcome EndTest();
    // The game is over whatever the board says (the end of a game told from outside).
    void Finish(GameOutcome outcome);

    // The source of the next deal's values and of the helpful-draw rolls (a daily board
    // brings the proven one of its day).
    void SetRandom(RandomInt random) { random_ = std::move(random); }

    // One clock second (AddTime); the controller's repeating timer calls it while the clock runs.
    void AddTime() { ++m_Time; }
    void SetClockRunning(bool on) { isStartTime = on; }
    // The first draw of a game keeps the undo control off and reports no skipped play.
    void ResetFirstDraw() { isFirstCard = firstCheckDraw = true; }
    // Hints: the cards already shown by the running hint.
    void ClearHints();
    bool MarkHint(int index);  // false when it was marked already

    // ---- reading
    const std::vector<TableCard>& Cards() const { return allCardListCustom; }
    const TableCard& Card(int index) const { return allCardListCustom[size_t(index)]; }
    const std::vector<int>& Bank() const {
        return CardLeftValue;
    }  // next draw at 0 unless the draw picks another
    const std::vector<int>& Waste() const { return CardRightValue; }         // oldest first
    const std::vector<UndoData>& UndoRecords() const { return NameAction; }  // oldest first
    const GenerationSettings& Settings() const { return settings; }
    int ScriptedDrawValue() const { return scriptedDrawValue; }
    int MoveCount() const { return m_MoveCount; }
    int Time() const { return m_Time; }
    std::string TimeText() const { return FormatClock(m_Time); }
    bool ClockRunning() const { return isStartTime; }
    bool Blocked() const { return isBlock; }  // a draw, an undo or the end is in progress
    GameOutcome Outcome() const { return outcome; }
    int IndexCardBank() const { return indexCardBank; }
    int PreCard() const { return preCard; }
    int BoardCount() const { return int(allCardListCustom.size()) - 2; }
    const TableCard& CardLeft() const { return allCardListCustom[allCardListCustom.size() - 2]; }
    const TableCard& CardRight() const { return allCardListCustom.back(); }

    bool CheckWin() const;           // every board card removed
    bool CheckLose() const;          // bank empty and IsLosing
    bool IsLosing() const;           // no clickable card but the waste neighbours the waste rank
    bool CheckFindNeedCard() const;  // some clickable board card neighbours the waste rank
    bool IsLastCard() const;         // at most one board card left
    bool CanPlay(int index) const;   // a board card that OnCardClick would accept
    int FirstPlayableCard() const;   // the tutorial pointer's card, -1 when none
    int CountOpenedBy(int index) const;  // cards that playing `index` would open

    // ---- setting a position up (tests and tools; a restored game goes through ApplySavedGame)
    void SetCardValue(int index, int value);  // any card of the list; a removed one is back
    void RemoveCard(int index);
    void SetFaceUp(int index, bool up);
    void SetBank(std::vector<int> values);
    void SetWaste(std::vector<int> values);  // the waste card shows the last, or goes
    void SetUndoRecords(std::vector<UndoData> records) { NameAction = std::move(records); }
    void SetMoveCount(int n) { m_MoveCount = n; }
    void SetTime(int seconds) { m_Time = seconds; }
    void SetChecksDone() { isFirstCard = firstCheckDraw = false; }   // as after the game's first draw
    void SetSettings(const GenerationSettings& s) { settings = s; }  // for the next NewGame

private:
    friend void ApplySavedGame(TableState& t, const SavedGame& g);

    bool StartClock();
    TableCard& CardLeftData() { return allCardListCustom[allCardListCustom.size() - 2]; }
    TableCard& CardRightData() { return allCardListCustom.back(); }
    // Removes the newest waste value: the waste card shows the one before, or goes.
    void OnSelectRightCard();
    // Bank card: `value` to the bank's front; waste card: appended to the waste; board: nothing.
    void AddCardToCardPack(int card, int value);

    // State, named as the table controller names it.
    std::vector<TableCard> allCardListCustom;
    std::vector<int> CardLeftValue;    // bank
    std::vector<int> CardRightValue;   // waste pile
    std::vector<UndoData> NameAction;  // undo records of this game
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
    DrawFinish drawn_;  // what the last draw left

    RandomInt random_;
};

}  // namespace rf
