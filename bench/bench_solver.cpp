// Exact solver speed per board group: deals per second, and the 95th percentile and worst
// time of one deal. Deals are dealt as the group's levels deal them on a fresh install (each
// level's pre-assigned board and chances), levels taken in turn, from a fixed seed.
//   Arg 0: group (0 NOOB .. 4 MASTER); Arg 1: 1 = also search the fewest draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "content/board_layout.h"
#include "content/config_game_board.h"
#include "game/table/deal_solver.h"
#include "game/table/generator.h"
#include "game/table/table_state.h"

namespace {

// Also the fixed iteration count of BM_Solve, so a run solves each deal of its group exactly once.
constexpr int kDealsPerGroup = 400;

// Rolls from lo up to but not including hi, so hi must be greater than lo: equal bounds would
// divide by zero.
struct Roll {
    std::mt19937_64 engine;
    int operator()(int lo, int hi) { return lo + int(engine() % uint64_t(hi - lo)); }
};

// Builds the same deals for a group at each call, since the generator is seeded from the group
// alone. The yes/no and fewest-draws runs therefore solve identical deals and can be compared. The
// content is static, loaded once for all the runs.
std::vector<rf::SolverDeal> GroupDeals(int group) {
    static const rf::BoardLibraryLoad lib = rf::LoadBoardLibrary(RF_ASSETS_DIR);
    static const rf::ConfigLoad cfg = rf::LoadConfigGameBoard(RF_ASSETS_DIR);
    const auto& boards = lib.library.randomLevels[size_t(group)];
    rf::MemoryBoardPrefs prefs;
    rf::LoadMapForLevels(cfg.config, rf::GroupSizes(lib.library), prefs);
    std::vector<std::pair<rf::GenerationSettings, const rf::BoardLayout*>> levels;
    for (int level = 2; level <= 99; ++level) {
        rf::GenerationSettings s;
        rf::SetSettingGeneration(s, level, cfg.config);
        const int b = prefs.GetInt(rf::LastGameBoardKey(level), 0);
        // A level without a stored board reads as 0 and takes the group's first board. An index
        // past the end of the group is dropped, as it would point outside the vector.
        if (int(s.levelGenerateBoard) == group && b >= 0 && b < int(boards.size()))
            levels.emplace_back(s, &boards[size_t(b)]);
    }
    std::vector<rf::SolverDeal> deals;
    // Must come before the loop below, which takes a remainder by levels.size(). BM_Solve turns
    // the empty result into a skipped run.
    if (levels.empty()) return deals;
    Roll roll{std::mt19937_64(uint64_t(group) * 1000 + 17)};
    // Passed by reference so that dealing advances this very roll. With a copy inside the table,
    // roll would stand still and the copy taken after NewGame would not continue the deal.
    rf::TableState t(std::ref(roll));
    for (int d = 0; d < kDealsPerGroup; ++d) {
        const auto& [s, board] = levels[size_t(d) % levels.size()];
        t.SetBoard(rf::FillListCard(*board), s);
        t.NewGame();
        // The solver's deal takes its further rolls from a copy that starts where NewGame stopped,
        // so reading them does not shift the deals that follow.
        Roll rolls = roll;
        deals.push_back(rf::DealFromTable(t, std::ref(rolls)));
    }
    return deals;
}

void BM_Solve(benchmark::State& state) {
    const int group = int(state.range(0));
    const std::vector<rf::SolverDeal> deals = GroupDeals(group);
    if (deals.empty()) {
        state.SkipWithError("no level deals this group");
        return;
    }
    rf::SolveOptions o;
    o.fewestDraws = state.range(1) != 0;
    rf::DealSolver solver;
    std::vector<double> ms, positions;  // positions: the same spread without the machine's load
    ms.reserve(size_t(kDealsPerGroup) * 4);
    positions.reserve(size_t(kDealsPerGroup) * 4);
    long yes = 0, unknown = 0, nodes = 0;
    size_t next = 0;
    for (auto _ : state) {
        // The clock covers Solve alone, not the bookkeeping after it, which is still part of the
        // library's own time per iteration.
        const auto t0 = std::chrono::steady_clock::now();
        const rf::SolveResult r = solver.Solve(deals[next], o);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        yes += r.answer == rf::SolveAnswer::Yes ? 1 : 0;
        // Unknown is counted apart, so the share of no is what remains after yes and unknown.
        unknown += r.answer == rf::SolveAnswer::Unknown ? 1 : 0;
        nodes += r.nodes;
        positions.push_back(double(r.nodes));

        next = (next + 1) % deals.size();
    }
    std::sort(ms.begin(), ms.end());
    std::sort(positions.begin(), positions.end());
    const double n = double(ms.size());
    state.counters["deals/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    // Works on the ascending order made above: with 400 samples, 0.95 * 399 = 379.05 picks index
    // 379. The last element is the worst.
    state.counters["p95_ms"] = ms[size_t(0.95 * (n - 1))];
    state.counters["worst_ms"] = ms.back();
    state.counters["yes%"] = 100.0 * double(yes) / n;
    state.counters["unknown"] = double(unknown);
    state.counters["nodes/deal"] = double(nodes) / n;
    state.counters["p95_nodes"] = positions[size_t(0.95 * (n - 1))];
    state.counters["worst_nodes"] = positions.back();

    state.SetLabel(std::string(rf::LevelsGenerationName(rf::LevelsGeneration(group))) +
                   (o.fewestDraws ? ", fewest draws" : ", yes/no"));
}
BENCHMARK(BM_Solve)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Iterations(kDealsPerGroup)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
