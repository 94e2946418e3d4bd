// Choosing and proving the daily deal for every date of a year: the median and worst time
// per date, the worst single seed (what one frame costs while the game spreads the search
// over frames), seeds tried and dates left unproven. The board and settings are those the
// table deals for the level to play (the shipped content and difficulty table, boards
// pre-assigned as on a first run).
// Times are the thread's CPU time, so a machine shared with other work does not inflate them.
//   Arg 0: the level to play (index).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "content/board_layout.h"
#include "content/config_game_board.h"
#include "game/daily/daily_calendar.h"
#include "game/daily/daily_deal.h"
#include "game/table/generator.h"

namespace {

struct LevelDeal {
    const rf::BoardLayout* board = nullptr;
    rf::GenerationSettings settings;
};

LevelDeal DealOfLevel(int level) {
    static const rf::BoardLibraryLoad lib = rf::LoadBoardLibrary(RF_ASSETS_DIR);
    static const rf::ConfigLoad cfg = rf::LoadConfigGameBoard(RF_ASSETS_DIR);
    rf::MemoryBoardPrefs prefs;
    rf::LoadMapForLevels(cfg.config, rf::GroupSizes(lib.library), prefs);
    LevelDeal d;
    const int played = rf::DailyBoardLevel(level);
    d.settings.typeGenerationLevel = rf::TypeGenerationMode::RANDOM;
    rf::SetSettingGeneration(d.settings, played, cfg.config);
    rf::RandomInt first = [](int lo, int) { return lo; };
    d.board = rf::ChooseGameBoard(d.settings, played, lib.library, prefs, first);
    return d;
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_DailyYear(benchmark::State& state) {
    const LevelDeal deal = DealOfLevel(int(state.range(0)));
    if (!deal.board) {
        state.SkipWithError("no board for this level");
        return;
    }
    constexpr int kYear = 2027;
    const int days = rf::DaysInYear(kYear);
    rf::DealSolver solver;
    std::vector<double> perDate, perSeed;
    long attempts = 0, unproven = 0, worstAttempts = 0;
    for (auto _ : state) {
        for (int day = 1; day <= days; ++day) {
            rf::DailyDealSearch search(*deal.board, deal.settings, kYear, day);
            const double t0 = CpuMs();
            double last = t0;
            while (true) {
                const bool done = search.Step(solver);
                const double now = CpuMs();
                perSeed.push_back(now - last);
                last = now;
                if (done) break;
            }
            perDate.push_back(last - t0);
            const rf::DailyDealChoice& c = search.Choice();
            attempts += c.attempts;
            worstAttempts = std::max<long>(worstAttempts, c.attempts);
            unproven += c.proven ? 0 : 1;
        }
    }
    std::sort(perDate.begin(), perDate.end());
    std::sort(perSeed.begin(), perSeed.end());
    const double dates = double(perDate.size());
    state.counters["median_ms"] = perDate[perDate.size() / 2];
    state.counters["p95_ms"] = perDate[size_t(0.95 * (dates - 1))];
    state.counters["worst_ms"] = perDate.back();
    state.counters["seed_p95_ms"] = perSeed[size_t(0.95 * double(perSeed.size() - 1))];
    state.counters["seed_worst_ms"] = perSeed.back();
    state.counters["seeds_mean"] = double(attempts) / dates;
    state.counters["seeds_worst"] = double(worstAttempts);
    state.counters["unproven"] = double(unproven) / double(state.iterations());
}

// A first-run player (the lessons play level index 2's settings), and the levels through
// every difficulty group up to the last.
BENCHMARK(BM_DailyYear)->Arg(0)->Arg(15)->Arg(30)->Arg(50)->Arg(70)->Arg(85)->Arg(99)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
