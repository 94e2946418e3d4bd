// The biggest generated board of the shipped content, for benchmarks that want the worst case.
#pragma once

#include <cstdlib>

#include "content/board_layout.h"

inline const rf::BoardLayout& LargestBoard() {
    static const rf::BoardLibraryLoad lib = rf::LoadBoardLibrary(RF_ASSETS_DIR);
    static const rf::BoardLayout* best = [] {
        const rf::BoardLayout* b = nullptr;
        for (const auto& g : lib.library.randomLevels)
            for (const auto& board : g)
                if (!b || board.cards.size() > b->cards.size()) b = &board;
        return b;
    }();
    if (!best) std::abort();
    return *best;
}
