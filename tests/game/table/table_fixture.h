// Small hand-built tables for the rules tests.
#pragma once

#include <deque>
#include <vector>

#include "game/table/table_state.h"

namespace rf::test {

// Returns queued numbers first, then the lowest allowed value; counts every call.
struct ScriptedRandom {
    std::deque<int> queue;
    int calls = 0;
    int operator()(int lo, int hi) {
        ++calls;
        if (queue.empty()) return lo;
        const int v = queue.front();
        queue.pop_front();
        return v < lo ? lo : (v >= hi ? hi - 1 : v);
    }
};

// A board of plain cards: related[i] lists the board cards lying on card i. Bank and waste
// cards are appended as FillListCard does.
inline std::vector<TableCard> MakeCards(const std::vector<std::vector<int>>& related) {
    std::vector<TableCard> cards(related.size() + 2);
    for (size_t i = 0; i < related.size(); ++i) cards[i].CardRelated = related[i];
    cards[related.size()].IsDrawLeft = true;
    cards[related.size() + 1].IsDrawRight = true;
    RebuildCovering(cards);
    return cards;
}

// A table in play: board values, bank, and the waste card showing `waste`.
inline TableState MakeTable(const std::vector<std::vector<int>>& related, const std::vector<int>& values,
                            const std::vector<int>& bank, int waste) {
    TableState t([](int lo, int) { return lo; });
    GenerationSettings s;
    t.SetBoard(MakeCards(related), s);
    for (size_t i = 0; i < values.size(); ++i) t.SetCardValue(int(i), values[i]);
    t.SetBank(bank);
    t.SetWaste({waste});
    t.SetCardValue(t.BoardCount(), waste);  // the bank card shows the same
    t.SetChecksDone();
    return t;
}

#ifndef RF_TEST_CARD_V  // both fixtures may be included together
#define RF_TEST_CARD_V
inline int V(int rank, int suit = 0) { return 4 * (rank - 1) + suit; }
#endif

}  // namespace rf::test
