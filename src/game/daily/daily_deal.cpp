/*
 * Turns a date into a board that is dealt the same way each time, and looks for a deal the solver
 * can clear. Year, day and attempt number are hashed into a seed, the seed starts a random source,
 * and a table dealt from it goes to the solver along with the source as the deal left it. The
 * search makes one attempt per step, so a caller can spread it over frames or loop until it
 * reports done.
 */
#include "game/daily/daily_deal.h"

#include <functional>
#include <memory>

namespace rf {
namespace {

uint64_t Mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

int DealRandom::operator()(int minInclusive, int maxExclusive) {
    // An empty range returns the lower bound without advancing the state, so such a call does not
    // shift later numbers.
    if (maxExclusive <= minInclusive) return minInclusive;
    state_ += 0x9E3779B97F4A7C15ull;
    const uint64_t r = Mix(state_);
    return minInclusive + int(r % uint64_t(maxExclusive - minInclusive));
}

// A day of year stays below 1000, so no two dates share a number: day 60 of 2024 gives 2024060.
// The attempt is mixed in afterwards.
uint64_t DailySeed(int year, int dayOfYear, int attempt) {
    return Mix(Mix(uint64_t(uint32_t(year)) * 1000 + uint64_t(uint32_t(dayOfYear))) ^ uint64_t(uint32_t(attempt)));
}

TableState DealWithSeed(const BoardLayout& board, const GenerationSettings& settings, uint64_t seed,
                        DealRandom* rollsAfter) {
    // The state keeps its source, so drawing on it goes on where the deal stopped.
    auto source = std::make_shared<DealRandom>(seed);
    TableState t([source](int lo, int hi) { return (*source)(lo, hi); });
    t.SetBoard(FillListCard(board), settings, board.scriptedDraw);
    t.NewGame();
    if (rollsAfter) *rollsAfter = *source;
    return t;
}

DailyDealSearch::DailyDealSearch(const BoardLayout& board, const GenerationSettings& settings, int year,
                                 int dayOfYear, DailyDealLimits limits)
    : board_(&board), settings_(settings), year_(year), dayOfYear_(dayOfYear), limits_(limits) {}

bool DailyDealSearch::Step(DealSolver& solver) {
    if (done_) return true;
    const int attempt = choice_.attempts;
    const uint64_t seed = DailySeed(year_, dayOfYear_, attempt);
    DealRandom rolls(0);
    const TableState dealt = DealWithSeed(*board_, settings_, seed, &rolls);
    SolveOptions options;
    options.nodeBudget = limits_.nodesPerAttempt;
    options.fewestDraws = false;
    const SolveResult r = solver.Solve(DealFromTable(dealt, std::ref(rolls)), options);
    ++choice_.attempts;
    choice_.nodes += r.nodes;
    if (r.answer == SolveAnswer::Yes) {
        choice_.seed = seed;
        choice_.attempt = attempt;
        choice_.proven = true;
        choice_.line = r.line;
        done_ = true;
    } else {
        // Only the first undecided seed is remembered; with refuted, unknown, unknown the fallback
        // is attempt 1.
        if (r.answer == SolveAnswer::Unknown && fallback_ < 0) fallback_ = attempt;
        if (choice_.attempts >= limits_.maxAttempts) {
            choice_.attempt = fallback_ >= 0 ? fallback_ : 0;
            choice_.seed = DailySeed(year_, dayOfYear_, choice_.attempt);
            done_ = true;
        }
    }
    return done_;
}

DailyDealChoice ChooseDailyDeal(const BoardLayout& board, const GenerationSettings& settings, int year,
                                int dayOfYear, DealSolver& solver, DailyDealLimits limits) {
    DailyDealSearch search(board, settings, year, dayOfYear, limits);
    // Ends because each step counts an attempt towards the limit.
    while (!search.Step(solver)) {
    }
    return search.Choice();
}

}  // namespace rf
