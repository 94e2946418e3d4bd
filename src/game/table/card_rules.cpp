/*
 * Works out the covering relation from each card's CardRelated list: which cards can be clicked,
 * and the reverse lists that dealing follows.
 */
#include "game/table/card_rules.h"

namespace rf {

void TableCard::SetCardValue(int value) {
    if (value < 0 || value >= kDeckSize) return;
    IsRemoved = false;
    RealIndex = value;
    CardIndex = CardIndexOf(value);
    IsHint = false;
    isFaceUp = true;
}

bool CheckCardClick(const std::vector<TableCard>& cards, int index) {
    if (index < 0 || index >= int(cards.size())) return false;
    const TableCard& c = cards[size_t(index)];
    if (c.IsRemoved) return false;
    for (int r : c.CardRelated)
        if (r >= 0 && r < int(cards.size()) && !cards[size_t(r)].IsRemoved) return false;
    return true;
}

void RebuildCovering(std::vector<TableCard>& cards) {
    for (auto& c : cards) {
        c.isSetParentValue = false;
        c.CardChild.clear();
    }
    // Walking x upwards keeps each CardChild ascending: if cards 0 and 1 both name 5, card 5 gets
    // {0, 1}.
    for (int x = 0; x < int(cards.size()); ++x)
        for (int r : cards[size_t(x)].CardRelated)
            if (r >= 0 && r < int(cards.size())) cards[size_t(r)].CardChild.push_back(x);
}

}  // namespace rf
