// The game in progress as stored texts, one set of eight keys per game mode. Writing is one
// store transaction, so a killed process leaves the old game or the new one, never a mix.
// Reading checks everything before the table changes: a save that does not fit the board
// being entered is refused and the table deals anew.
//
// Sections: the eight values | texts | reading | applying.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/table/table_state.h"

namespace rf {

class Prefs;

// ---- the eight values ----
struct SavedGameTexts {
    int move = 0;
    int timePlay = 0;
    std::string cardLeft;   // bank: "12-40-3-"
    std::string cardRight;  // waste, oldest first
    std::string cardAll;    // board cards: "17-1;33-0;" (value, still on the board)
    int mapLevel = 0;
    std::string undoData;  // "0-0-17-;1-;"
    int setDate = 0;       // a daily game's day of year, stored as "setDate" with it; 0: none
};

// ---- texts ----
std::string JoinValues(const std::vector<int>& values);
std::string FormatCardAll(const TableState& t);
std::string FormatUndoData(const TableState& t);
SavedGameTexts MakeSavedGame(const TableState& t, int mapLevel);

// Writes "SAVE" + m = 1 and the seven others in one transaction, with "setDate" when set.
void WriteSavedGame(Prefs& prefs, int mode, const SavedGameTexts& s);
// Reads the seven values of mode m (missing keys read as 0 or the empty text).
SavedGameTexts ReadSavedGame(const Prefs& prefs, int mode);

// ---- reading ----
struct SavedUndo {
    int type = 0;
    int firstKind = -1, firstValue = 0;  // kind -1: no card; 0 board, 1 bank, 2 waste
    int secondKind = -1, secondValue = 0;
};

struct SavedGame {
    int move = 0, time = 0, mapLevel = 0;
    std::vector<int> bank, waste;
    struct Card {
        int value = 0;
        bool onBoard = true;
    };
    std::vector<Card> cards;
    std::vector<SavedUndo> undo;
};

// nullopt, with the reason in `*why`, for a text outside the format, a value outside the deck,
// a value held twice, or a save that does not fit: a level other than `level` or a card
// count other than `boardCount`. Applying another level's cards to this layout corrupts it.
std::optional<SavedGame> ParseSavedGame(const SavedGameTexts& s, int level, int boardCount,
                                        std::string* why = nullptr);

// ---- applying ----
// Puts `g` on `t` (a laid-out board): counters, bank, waste, board cards, undo records.
// Board-card undo records point at the last board card holding their value; the bank and
// waste card kinds at those cards. The clock flag and the end flags are the caller's.
void ApplySavedGame(TableState& t, const SavedGame& g);

}  // namespace rf
