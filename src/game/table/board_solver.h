// Designer aids: follow every order of plays from a position without drawing, so a lesson can
// be proved to play the way its script says; and the greedy player the board lab measures with.
#pragma once

#include "game/table/table_state.h"

namespace rf {

struct PlayTreeSummary {
    int minPlays = 0;            // fewest plays before no play is left, over every order
    int maxPlays = 0;            // most plays
    bool everyEndIsWin = false;  // every order clears the board
    long positions = 0;          // distinct positions explored
};

// `start` is a dealt table after its first draw finished. Nothing in `start` changes.
PlayTreeSummary ExplorePlaysWithoutDrawing(const TableState& start);

// The board lab's player: deals `t` anew, then plays the open neighbour that opens most cards
// (the first in list order on a tie) and draws when none fits, until the game ends.
// Returns true when won; t.MoveCount() holds the moves.
bool PlayGreedyGame(TableState& t);

}  // namespace rf
