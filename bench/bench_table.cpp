// Table rules speed: one deal's values on the largest shipped board, and whole greedy games
// (what the board lab plays) per second.
#include <benchmark/benchmark.h>

#include <random>

#include "content/board_layout.h"
#include "game/table/board_solver.h"
#include "game/table/generator.h"
#include "game/table/table_state.h"

#include "largest_board.h"

namespace {

// The generator runs on between iterations, so successive deals differ while the whole sequence
// stays fixed by the seed. The cards, bank and waste are reused, which keeps building them out of
// the timing.
void BM_OnInitNewCardValue(benchmark::State& state) {
    auto cards = rf::FillListCard(LargestBoard());
    std::mt19937 rng(5);
    rf::RandomInt random = [&rng](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo)); };
    rf::GenerationSettings s;
    s.chanceQueue = int(state.range(0));
    std::vector<int> bank, waste;
    // Room for 52 cards up front, so growth up to that size is not timed.
    bank.reserve(52);
    for (auto _ : state) {
        rf::OnInitNewCardValue(cards, s, random, bank, waste);
        benchmark::DoNotOptimize(bank.data());
    }
    state.SetLabel(LargestBoard().name + ", " + std::to_string(LargestBoard().cards.size()) + " cards");
}
BENCHMARK(BM_OnInitNewCardValue)->Arg(0)->Arg(50)->Arg(100);

// One table serves all the games: PlayGreedyGame is called on it again and again, with the random
// sequence running on, so the board setup is not timed.
void BM_GreedyGame(benchmark::State& state) {
    std::mt19937 rng(9);
    rf::TableState t([&rng](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo)); });
    rf::GenerationSettings s;
    s.chanceQueue = s.chanceBank = 100;
    t.SetBoard(rf::FillListCard(LargestBoard()), s);
    long wins = 0;
    for (auto _ : state) wins += rf::PlayGreedyGame(t) ? 1 : 0;
    state.counters["games/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // wins is a sum over all iterations and so is divided by their number; games/s is instead
    // divided by time through kIsRate.
    state.counters["win%"] = 100.0 * double(wins) / double(state.iterations());
}
BENCHMARK(BM_GreedyGame);

}  // namespace

BENCHMARK_MAIN();
