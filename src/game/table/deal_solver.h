// The exact solver: can a dealt game be cleared, how, and with how few draws.
//
// A deal is everything that fixes how a game plays out once the values are on the table:
// which board cards lie on which, the board values, the bank in its dealt order, and the
// random rolls the helpful-draw rule makes on each draw (GetIndexSelectCardBank draws one
// roll per draw and takes a helpful bank card when it is below chanceBank). With those known
// the game has no chance left in it, and the solver searches every line a player can take:
// play an open card that neighbours the waste rank, or draw.
//
// The line a player takes: the deal's automatic first draw, then plays and draws, each draw
// landing before the next action (the solver does not use plays made while a drawn card is
// still flying). A line is won when every board card is gone.
//
// Use:
//     SolverDeal deal = DealFromTable(table, rolls);   // right after table.NewGame()
//     SolveResult r = SolveDeal(deal);                 // or DealSolver::Solve to reuse tables
//     if (r.answer == SolveAnswer::Yes) ... r.line, r.draws, r.fewestProved
// A deal the search cannot settle within SolveOptions::nodeBudget answers Unknown; it never
// runs on unbounded. Plain rules only: no engine, safe to run on worker threads (one
// DealSolver per thread).
//
// Sections: deal | building a deal | answer | solver.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/table/table_state.h"

namespace rf {

// ---- deal ----
struct SolverDeal {
    // Per board card in list order: the board cards lying on it (CardRelated). At most 64.
    std::vector<std::vector<int>> coveredBy;
    std::vector<int> values;  // RealIndex per board card
    std::vector<int> bank;    // CardLeftValue as dealt, before the automatic first draw
    // drawRolls[k]: the roll (0..99) of draw k, k = 0 the automatic first draw. A missing
    // roll counts as 99 (helpful only at chanceBank 100).
    std::vector<int> drawRolls;
    int chanceBank = 0;      // percent
    int scriptedValue = -1;  // first lesson: every draw takes this value while the bank has it
};

// ---- building a deal ----
// From a table on which NewGame() has just run (automatic draw not made yet). `nextRolls`
// must return what the table's own random source will return next, i.e. a copy of that
// source: it is asked for one roll in [0, 100) per bank card. A game the player is to get
// must therefore draw from a random source of its own, not one shared with anything else.
SolverDeal DealFromTable(const TableState& table, const RandomInt& nextRolls);
// The same from the parts: `cards` a FillListCard list with its values dealt, `bank` the
// dealt CardLeftValue, `s` the deal's settings, `scriptedValue` the first lesson's draw or -1.
SolverDeal DealFromCards(const std::vector<TableCard>& cards, const std::vector<int>& bank,
                         const GenerationSettings& s, int scriptedValue, const RandomInt& nextRolls);

// ---- answer ----
enum class SolveAnswer { Yes, No, Unknown };
const char* SolveAnswerName(SolveAnswer a);  // "yes", "no", "unknown"

struct SolverStep {
    enum class Kind { Play, Draw };
    Kind kind = Kind::Draw;
    int card = -1;   // Play: board card index (list position); Draw: position in the dealt bank
    int value = -1;  // the value that becomes the open waste card
    bool operator==(const SolverStep&) const = default;
};

struct SolveOptions {
    long nodeBudget = 2'000'000;  // positions searched for the yes/no answer
    bool fewestDraws = true;      // after a win is found, search for the line with fewest draws
    // Further positions for that search, which proves every line with fewer draws lost and
    // costs far more than the answer itself; past it the line with fewest draws found so far
    // stands and fewestProved stays false.
    long fewestBudget = 2'000'000;
};

struct SolveResult {
    SolveAnswer answer = SolveAnswer::Unknown;
    std::vector<SolverStep> line;  // Yes: a won line, first step the automatic draw
    int draws = -1;                // Yes: draws in `line`, the automatic one included
    bool fewestProved = false;     // Yes: no line wins with fewer draws (always false without fewestDraws)
    int drawsLowerBound = 0;       // no line wins with fewer draws than this
    long nodes = 0;                // positions searched, both searches
};

// ---- solver ----
// Keeps its tables between deals; one per thread.
class DealSolver {
public:
    DealSolver();
    ~DealSolver();
    DealSolver(const DealSolver&) = delete;
    DealSolver& operator=(const DealSolver&) = delete;

    SolveResult Solve(const SolverDeal& deal, const SolveOptions& options = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

SolveResult SolveDeal(const SolverDeal& deal, const SolveOptions& options = {});

}  // namespace rf
