// The cards of a day's board. The board and difficulty are the ones the table deals for the
// level to play; the values, the bank and the helpful-draw rolls come from a random source
// seeded by the date, so a day deals the same cards every time it is played. Before a day's
// deal is shown the exact solver proves it can be cleared: the day's seeds are tried in turn
// until one is proven, within a fixed number of seeds and of solver positions per seed, so
// the choice is the same on every machine however fast it is.
//
// Plain rules, no engine: the game spreads the search over frames (one seed per frame), the
// benchmark and the tests run it at once.
//
// Sections: the random source | one seed's deal | the search. The level a daily board plays
// is the table's rule (DailyBoardLevel, generator.h).
#pragma once

#include <cstdint>
#include <vector>

#include "content/board_layout.h"
#include "game/table/deal_solver.h"
#include "game/table/generator.h"
#include "game/table/table_state.h"

namespace rf {

// ---- the random source ----
// A deal's own source: the same seed gives the same numbers on every build and machine.
class DealRandom {
public:
    explicit DealRandom(uint64_t seed) : state_(seed) {}
    int operator()(int minInclusive, int maxExclusive);  // uniform enough for cards; max exclusive

private:
    uint64_t state_;
};

// The seed of a day's `attempt`-th deal (attempt 0 first).
uint64_t DailySeed(int year, int dayOfYear, int attempt);

// ---- one seed's deal ----
// Deals `board` with `settings` from `seed` as the table deals a new game (TableState's deal
// on a fresh FillListCard list). `rollsAfter`, when given, is left where the table's source
// stands after the deal: the helpful-draw rolls come from it next.
TableState DealWithSeed(const BoardLayout& board, const GenerationSettings& settings, uint64_t seed,
                        DealRandom* rollsAfter = nullptr);

// ---- the search ----
struct DailyDealLimits {
    int maxAttempts = 32;          // seeds tried before settling for an unproven one
    long nodesPerAttempt = 10000;  // solver positions per seed: one seed per frame stays short
};

struct DailyDealChoice {
    uint64_t seed = 0;
    int attempt = 0;      // which of the day's seeds
    bool proven = false;  // the solver found a winning line for it
    int attempts = 0;     // seeds tried
    long nodes = 0;       // solver positions over all the seeds tried
    std::vector<SolverStep> line;  // proven: a won line, the automatic first draw first
};

class DailyDealSearch {
public:
    // `board` must outlive the search.
    DailyDealSearch(const BoardLayout& board, const GenerationSettings& settings, int year, int dayOfYear,
                    DailyDealLimits limits = {});

    // Tries the next seed; true once the choice is made (a proven seed, or the limit reached:
    // then the first seed the solver could not refute, else the first seed).
    bool Step(DealSolver& solver);
    bool Done() const { return done_; }
    const DailyDealChoice& Choice() const { return choice_; }

private:
    const BoardLayout* board_;
    GenerationSettings settings_;
    int year_, dayOfYear_;
    DailyDealLimits limits_;
    DailyDealChoice choice_;
    int fallback_ = -1;  // first seed answered "unknown"
    bool done_ = false;
};

// The whole search at once.
DailyDealChoice ChooseDailyDeal(const BoardLayout& board, const GenerationSettings& settings, int year,
                                int dayOfYear, DealSolver& solver, DailyDealLimits limits = {});

}  // namespace rf
