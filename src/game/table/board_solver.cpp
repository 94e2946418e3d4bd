/*
 * Plays tables through to their end using the rules in TableState itself. The explorer walks depth
 * first over copies and records the play counts at positions where no play is left, while the
 * greedy player changes the caller's table in place, playing or drawing until the outcome is
 * settled. Both ask CanPlay and move through OnCardClick, so a change to those rules changes their
 * results too.
 */
#include "game/table/board_solver.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

namespace rf {
namespace {

struct Explorer {
    std::set<std::pair<uint64_t, int>> seen;
    PlayTreeSummary sum;
    bool first = true;

    void Walk(TableState& t, int plays, uint64_t removed) {
        // A position is the set of removed cards plus the right-hand card. Plays 0, 2, 5 and 2, 0,
        // 5 both give mask 37 and, with the same right-hand card, are followed further only once.
        // Equal masks mean equal play counts, so skipping a repeat loses no minimum or maximum.
        if (!seen.insert({removed, t.CardRight().CardIndex}).second) return;
        ++sum.positions;
        bool any = false;
        for (int i = 0; i < t.BoardCount(); ++i) {
            if (!t.CanPlay(i)) continue;
            any = true;
            // Each branch plays on its own copy, so t is unchanged for the next i.
            TableState next = t;
            next.OnCardClick(i);
            Walk(next, plays + 1, removed | (uint64_t(1) << i));
        }
        if (any) return;
        const bool won = t.CheckWin();
        // The first end sets the values outright: a minimum taken against the default 0 would stay
        // 0.
        if (first) {
            sum.minPlays = sum.maxPlays = plays;
            sum.everyEndIsWin = won;
            first = false;
        } else {
            sum.minPlays = std::min(sum.minPlays, plays);
            sum.maxPlays = std::max(sum.maxPlays, plays);
            sum.everyEndIsWin = sum.everyEndIsWin && won;
        }
    }
};

}  // namespace

PlayTreeSummary ExplorePlaysWithoutDrawing(const TableState& start) {
    Explorer e;
    // The summary returned here has positions 0, whereas an explored table has at least 1, so
    // callers can tell the two apart.
    if (start.BoardCount() > 64) return e.sum;  // positions are keyed by a 64-bit mask
    TableState t = start;
    uint64_t removed = 0;
    for (int i = 0; i < t.BoardCount(); ++i)
        if (t.Card(i).IsRemoved) removed |= uint64_t(1) << i;
    e.Walk(t, 0, removed);
    return e.sum;
}

bool PlayGreedyGame(TableState& t) {
    t.NewGame();
    if (t.OnDrawClick().kind == DrawKind::Drawn) t.OnDrawFinished();  // the deal's own draw
    // Every step plays a card or empties the bank by one, so 2 * 52 steps always end a game.
    for (int step = 0; step < 2 * kDeckSize + 2 && t.Outcome() == GameOutcome::Playing; ++step) {
        // Starting at -1 lets a play that opens no card still be chosen over drawing. If cards 1,
        // 4 and 6 open 0, 2 and 2, card 4 is played.
        int best = -1, bestOpen = -1;
        for (int i = 0; i < t.BoardCount(); ++i) {
            if (!t.CanPlay(i)) continue;
            const int opens = t.CountOpenedBy(i);
            if (opens > bestOpen) {
                best = i;
                bestOpen = opens;
            }
        }
        if (best >= 0) {
            t.OnCardClick(best);
            t.EndTest();
        } else if (t.OnDrawClick().kind == DrawKind::Drawn) {
            t.OnDrawFinished();
        }
    }
    // A game still in play when the step limit is reached counts as not won.
    return t.Outcome() == GameOutcome::Won;
}

}  // namespace rf
