/*
 * Turns a TableState into texts and back again. Formatting reads the table directly; reading goes
 * through a neutral SavedGame, which ParseSavedGame checks in order of syntax, fit to the board,
 * deck accounting and a replay of the undo records, stopping at the first failure. ApplySavedGame
 * relies on those checks and copies the result onto the table. Undo entries hold a card's kind and
 * value instead of its index, so KindOf on writing and cardOf on reading must stay inverses.
 */
#include "game/table/saved_game.h"

#include <array>
#include <charconv>

#include "game/core/pref_keys.h"
#include "game/core/prefs.h"

namespace rf {
namespace {

// Splits at `sep`, keeping empty fields ("a-b-" gives a, b and an empty last field).
std::vector<std::string_view> Split(std::string_view s, char sep) {
    // The fields are views into `s`, so the text must outlive them. An empty text gives one empty
    // field, not none, which is why the parsers below have to deal with empty fields.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

bool ParseInt(std::string_view f, int& out) {
    if (f.empty()) return false;
    const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), out);
    // The end test refuses trailing characters, as in "12x"; a number too large for int is
    // reported through ec.
    return ec == std::errc() && end == f.data() + f.size();
}

bool InDeck(int v) {
    return v >= 0 && v < kDeckSize;
}

// Kind of a card in an undo entry.
int KindOf(const TableState& t, int card) {
    // The card list ends with the bank card and then the waste card. In a list of 30, index 28
    // gives 1, index 29 gives 2 and the board cards give 0.
    const int n = int(t.Cards().size());
    if (card == n - 2) return 1;
    if (card == n - 1) return 2;
    return 0;
}

// Returns false so that a parser can store the reason and give up in one statement; `why` may be
// null.
bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

}  // namespace

// ---- texts ----

std::string JoinValues(const std::vector<int>& values) {
    std::string s;
    // The separator follows each value, so {12, 40} becomes "12-40-" and an empty pile the empty
    // text.
    for (int v : values) s += std::to_string(v) + "-";
    return s;
}

std::string FormatCardAll(const TableState& t) {
    std::string s;
    // The order of the fields is the board index: ApplySavedGame gives the k-th field to the k-th
    // card. The bank and waste cards are left out, as their piles are saved as texts of their own.
    for (int i = 0; i < t.BoardCount(); ++i) {
        const TableCard& c = t.Cards()[size_t(i)];
        s += std::to_string(c.RealIndex) + (c.IsRemoved ? "-0;" : "-1;");
    }
    return s;
}

std::string FormatUndoData(const TableState& t) {
    std::string s;
    for (const UndoData& r : t.UndoRecords()) {
        s += std::to_string(r.TypeAction) + "-";
        // A card is written only when the record names one, so the number of fields tells the
        // reader how many cards to expect. A draw becomes "1-;", a play of board card value 17
        // becomes "0-0-17-;".
        if (r.FirstCard != kNoCard)
            s += std::to_string(KindOf(t, r.FirstCard)) + "-" + std::to_string(r.CardValueLeft) + "-";
        if (r.SecondCard != kNoCard)
            s += std::to_string(KindOf(t, r.SecondCard)) + "-" + std::to_string(r.CardValueRight) + "-";
        s += ";";
    }
    return s;
}

SavedGameTexts MakeSavedGame(const TableState& t, int mapLevel) {
    // setDate is not filled in and stays 0, so WriteSavedGame leaves the date out unless it is set
    // afterwards.
    return {t.MoveCount(),    t.Time(), JoinValues(t.Bank()), JoinValues(t.Waste()),
            FormatCardAll(t), mapLevel, FormatUndoData(t)};
}

void WriteSavedGame(Prefs& prefs, int m, const SavedGameTexts& s) {
    std::vector<std::pair<std::string, int>> ints = {{keys::Save(m), 1},
                                                     {keys::Move(m), s.move},
                                                     {keys::TimePlay(m), s.timePlay},
                                                     {keys::MapLevel(m), s.mapLevel}};
    if (s.setDate > 0) ints.emplace_back(keys::SET_DATE, s.setDate);
    // Texts and numbers go in one call to keep the set whole; splitting it could pair the new
    // piles with the old undo records.
    prefs.Store().SetMany({{keys::CardLeft(m), s.cardLeft},
                           {keys::CardRight(m), s.cardRight},
                           {keys::CardAll(m), s.cardAll},
                           {keys::UndoData(m), s.undoData}},
                          ints);
}

SavedGameTexts ReadSavedGame(const Prefs& prefs, int m) {
    // setDate is not read back and stays 0; the SAVE flag is not looked at here either.
    SavedGameTexts s;
    s.move = prefs.GetInt(keys::Move(m));
    s.timePlay = prefs.GetInt(keys::TimePlay(m));
    s.cardLeft = prefs.GetString(keys::CardLeft(m));
    s.cardRight = prefs.GetString(keys::CardRight(m));
    s.cardAll = prefs.GetString(keys::CardAll(m));
    s.mapLevel = prefs.GetInt(keys::MapLevel(m));
    s.undoData = prefs.GetString(keys::UndoData(m));
    return s;
}

// ---- reading ----

namespace {

bool ParseValues(std::string_view text, std::vector<int>& out, std::string* why, const char* what) {
    for (std::string_view f : Split(text, '-')) {
        // Skips the empty field after the last separator, so "12-40-3-" gives three values and an
        // empty text an empty pile.
        if (f.empty()) continue;
        int v = 0;
        if (!ParseInt(f, v) || !InDeck(v))
            return Fail(why, std::string(what) + ": bad value '" + std::string(f) + "'");
        out.push_back(v);
    }
    return true;
}

bool ParseCards(std::string_view text, std::vector<SavedGame::Card>& out, std::string* why) {
    const auto fields = Split(text, ';');
    for (size_t k = 0; k < fields.size(); ++k) {
        if (fields[k].empty()) {
            // Only the last field may be empty. A gap in the middle would otherwise shift the
            // later cards onto the wrong board positions.
            if (k + 1 == fields.size()) break;  // the trailing separator
            return Fail(why, "CARDALL: empty field " + std::to_string(k));
        }
        const auto parts = Split(fields[k], '-');
        int v = 0;
        // The flag is compared as text, so "01" is refused although it would parse as a number.
        if (parts.size() != 2 || !ParseInt(parts[0], v) || !InDeck(v) || (parts[1] != "0" && parts[1] != "1"))
            return Fail(why, "CARDALL: bad field '" + std::string(fields[k]) + "'");
        out.push_back({v, parts[1] == "1"});
    }
    return true;
}

bool ParseUndo(std::string_view text, std::vector<SavedUndo>& out, std::string* why) {
    for (std::string_view entry : Split(text, ';')) {
        if (entry.empty()) continue;
        const auto f = Split(entry, '-');
        SavedUndo u;
        std::array<int, 4> n{};
        // Entries end in a separator, so the last field must be empty: 2 fields name no card, 4
        // name one and 6 name two. The size test also keeps the loop below within the four slots
        // of `n`.
        bool ok =
            (f.size() == 2 || f.size() == 4 || f.size() == 6) && f.back().empty() && ParseInt(f[0], u.type);
        for (size_t i = 1; ok && i + 1 < f.size(); ++i) ok = ParseInt(f[i], n[i - 1]);
        if (!ok) return Fail(why, "UNDODATA: bad entry '" + std::string(entry) + "'");
        // "0-0-17-" splits into 0, 0, 17 and an empty field: type 0, kind 0, value 17. Kinds and
        // values are not checked for range here; CheckUndoAgainstPiles does that by matching them
        // with the piles.
        if (f.size() >= 4) u.firstKind = n[0], u.firstValue = n[1];
        if (f.size() == 6) u.secondKind = n[2], u.secondValue = n[3];
        out.push_back(u);
    }
    return true;
}

// Undo takes the records back newest first; each must find on the piles what it takes back.
// Run on copies of the piles, so a record that would take a card from nowhere (or put a
// played board card in the bank) refuses the save instead of losing a card later.
bool CheckUndoAgainstPiles(const SavedGame& g, std::string* why) {
    std::vector<bool> onBoard;
    std::array<bool, kDeckSize> boardValue{};
    for (const auto& c : g.cards) {
        onBoard.push_back(c.onBoard);
        // Usable as an index because ParseCards refused values outside the deck.
        boardValue[size_t(c.value)] = true;
    }
    std::vector<int> waste = g.waste;
    // Counts down without letting the unsigned index pass zero. Example: waste 5, 9, 17 with
    // records draw, play 17. The play finds 17 on top and leaves 5, 9; the draw then takes 9 and
    // leaves 5.
    for (size_t k = g.undo.size(); k-- > 0;) {
        const SavedUndo& u = g.undo[k];
        const std::string at = "UNDODATA: entry " + std::to_string(k) + ": ";
        if (u.type == 1) {
            if (u.firstKind != -1 || u.secondKind != -1) return Fail(why, at + "a draw names a card");
            // Mirrors TableState::Undo, which drops a draw record when the waste holds one card or
            // none.
            if (waste.size() <= 1) continue;  // the game's first draw: undo drops it, changes nothing
            if (boardValue[size_t(waste.back())])
                return Fail(why, at + "undoing the draw would bank the played board card " + std::to_string(waste.back()));
            waste.pop_back();  // back to the bank's front
        } else if (u.type == 0) {
            if (u.firstKind != 0 || u.secondKind != -1) return Fail(why, at + "a play must name one board card");
            const int v = u.firstValue;
            if (waste.empty() || waste.back() != v)
                return Fail(why, at + "the played value " + std::to_string(v) + " is not on top of the waste");
            // The card count stands for "not found". The last match wins, as in cardOf of
            // ApplySavedGame.
            size_t card = g.cards.size();
            for (size_t i = 0; i < g.cards.size(); ++i)
                if (g.cards[i].value == v && !onBoard[i]) card = i;
            if (card == g.cards.size())
                return Fail(why, at + "no played board card holds " + std::to_string(v));
            waste.pop_back();
            // Back on the board, so an older record cannot claim the same card as played again.
            onBoard[card] = true;
        } else {
            return Fail(why, at + "unknown action " + std::to_string(u.type));
        }
    }
    return true;
}

}  // namespace

std::optional<SavedGame> ParseSavedGame(const SavedGameTexts& s, int level, int boardCount,
                                        std::string* why) {
    // Far beyond any game, and the clock and move counter keep counting from here.
    constexpr int kMaxCount = 100'000'000;
    if (s.move < 0 || s.move > kMaxCount || s.timePlay < 0 || s.timePlay > kMaxCount) {
        Fail(why, "MOVE/TIMEPLAY out of range: " + std::to_string(s.move) + " moves, " + std::to_string(s.timePlay) + " s");
        return std::nullopt;
    }
    if (s.mapLevel != level) {
        Fail(why,
             "saved game of level " + std::to_string(s.mapLevel) + ", entering " + std::to_string(level));
        return std::nullopt;
    }
    SavedGame g;
    g.move = s.move;
    g.time = s.timePlay;
    g.mapLevel = s.mapLevel;
    if (!ParseValues(s.cardLeft, g.bank, why, "CARDLEFT") ||
        !ParseValues(s.cardRight, g.waste, why, "CARDRIGHT") || !ParseCards(s.cardAll, g.cards, why) ||
        !ParseUndo(s.undoData, g.undo, why))
        return std::nullopt;
    // Tested before the deck accounting, so a save for another layout is reported as such.
    if (int(g.cards.size()) != boardCount) {
        Fail(why, "saved game of " + std::to_string(g.cards.size()) + " cards, board of " +
                      std::to_string(boardCount));
        return std::nullopt;
    }
    // Cards on the board, bank and waste hold each value of the deck once; a played card's
    // value is on the waste; board cards never share a value.
    std::array<int, kDeckSize> seen{}, board{};
    for (const auto& c : g.cards) {
        // `seen` counts a played card through the waste only, while `board` counts it whether
        // played or not. A played 17 thus has seen 1 from the waste and board 1 from here.
        if (c.onBoard) ++seen[size_t(c.value)];
        if (++board[size_t(c.value)] > 1) {
            Fail(why, "CARDALL: value " + std::to_string(c.value) + " on two board cards");
            return std::nullopt;
        }
    }
    for (int v : g.bank) ++seen[size_t(v)];
    for (int v : g.waste) ++seen[size_t(v)];
    for (int v = 0; v < kDeckSize; ++v)
        if (seen[size_t(v)] != 1) {
            Fail(why, "value " + std::to_string(v) + (seen[size_t(v)] ? " held twice" : " missing from the deck"));
            return std::nullopt;
        }
    // The count above cannot tell the piles apart: a played card whose value sits in the bank also
    // has a count of 1, and is caught here.
    std::array<bool, kDeckSize> onWaste{};
    for (int v : g.waste) onWaste[size_t(v)] = true;
    for (const auto& c : g.cards)
        if (!c.onBoard && !onWaste[size_t(c.value)]) {
            Fail(why, "played value " + std::to_string(c.value) + " missing from the waste");
            return std::nullopt;
        }
    // Comes last because it uses card values as array indexes and expects consistent piles.
    if (!CheckUndoAgainstPiles(g, why)) return std::nullopt;
    return g;
}

// ---- applying ----

void ApplySavedGame(TableState& t, const SavedGame& g) {
    t.m_MoveCount = g.move;
    t.m_Time = g.time;
    t.NameAction.clear();
    t.CardLeftValue = g.bank;
    t.CardRightValue = g.waste;
    t.isBlock = false;
    t.outcome = GameOutcome::Playing;
    t.indexCardBank = -1;
    t.preCard = -1;
    // The bank card shows the front of its pile, the waste card the back of its own, which is its
    // top.
    if (g.bank.empty())
        t.CardLeftData().RemoveCard();
    else
        t.CardLeftData().SetCardValue(g.bank.front());
    if (g.waste.empty())
        t.CardRightData().RemoveCard();
    else
        t.CardRightData().SetCardValue(g.waste.back());
    const int n = t.BoardCount();
    for (int k = 0; k < n && k < int(g.cards.size()); ++k) {
        TableCard& c = t.allCardListCustom[size_t(k)];
        // Played cards get their value too, since cardOf looks them up by it below.
        c.SetCardValue(g.cards[size_t(k)].value);
        if (!g.cards[size_t(k)].onBoard) c.RemoveCard();
    }
    // A separate pass, because whether a card is open depends on the cards around it, which must
    // all be placed or removed first.
    for (int k = 0; k < int(t.allCardListCustom.size()); ++k)
        t.allCardListCustom[size_t(k)].isFaceUp = CheckCardClick(t.allCardListCustom, k);

    auto cardOf = [&](int kind, int value) {
        if (kind == 1) return n;
        if (kind == 2) return n + 1;
        // Stays kDetachedCard when no board card holds the value, so the record then points at no
        // real card.
        int found = kDetachedCard;
        for (int k = 0; k < n; ++k)
            if (t.allCardListCustom[size_t(k)].RealIndex == value) found = k;
        return found;
    };
    for (const SavedUndo& u : g.undo) {
        UndoData r;
        r.TypeAction = u.type;
        // Kind -1 means no card; the record then keeps the defaults of UndoData.
        if (u.firstKind >= 0) {
            r.FirstCard = cardOf(u.firstKind, u.firstValue);
            r.CardValueLeft = u.firstValue;
        }
        if (u.secondKind >= 0) {
            r.SecondCard = cardOf(u.secondKind, u.secondValue);
            r.CardValueRight = u.secondValue;
        }
        // Oldest first, as saved, so the newest record ends up at the back, where Undo takes it.
        t.NameAction.push_back(r);
    }
}

}  // namespace rf
