// Plain rules of one card and of the covering relation; no scene, no window.
//
// Sections: card encoding | TableCard (one card's data) | rank rule | clickability |
// covering rebuild. The clock text is core's (game_data.h).
#pragma once

#include <string>
#include <vector>

#include "content/card_encoding.h"
#include "game/core/game_data.h"  // FormatClock

namespace rf {

// ---- card encoding ----
inline constexpr int TOTAL_VALUE = 13;  // ranks per suit

constexpr int CardIndexOf(int realIndex) { return realIndex / 4 + 1; }  // Ace = 1 .. King = 13

// ---- TableCard ----
// The data of one table card; the engine-bound card wraps one of these. Cards refer to each
// other by position in the table's card list (board cards, then bank, then waste).
struct TableCard {
    int CardIndex = 0;   // rank 1..13 (0 before any value)
    int RealIndex = 0;   // value 0..51
    bool IsRemoved = false;
    bool IsHint = false;
    std::vector<int> CardRelated;  // cards lying on this one; fixed by the layout
    std::vector<int> CardChild;    // cards this one lies on; rebuilt before each deal
    bool IsDrawLeft = false;       // the bank card
    bool IsDrawRight = false;      // the waste card
    bool isSetParentValue = false; // generation mark of the current deal
    CardType cardType = CardType::ACE;  // fixed value of a hand-made board card
    CardSuit cardSuit = CardSuit::TAMBOURINE;
    bool isFaceUp = false;         // which picture shows; carries no rule

    // Puts the card on the board with `value`; a value outside the deck leaves it unchanged.
    void SetCardValue(int value);
    void SetCardValueDefault() { SetCardValue(RealIndexOf(cardType, cardSuit)); }
    void RemoveCard() { IsRemoved = true; }
};

// ---- rank rule ----
// Ranks a and b are neighbours when they differ by 1 or 12: King and Ace join both ways.
constexpr bool IsNeighbourRank(int a, int b) {
    const int d = a > b ? a - b : b - a;
    return d == 1 || d == 12;
}

// ---- clickability ----
// On the board and every card lying on it gone. Indices are positions in `cards`.
bool CheckCardClick(const std::vector<TableCard>& cards, int index);

// ---- covering rebuild ----
// Clears every generation mark and rebuilds CardChild from CardRelated. A CardChild list
// follows the order of `cards`; the run seeding depends on it.
void RebuildCovering(std::vector<TableCard>& cards);

}  // namespace rf
