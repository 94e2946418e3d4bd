// One save of the game in progress (the eight keys in one store transaction) on the
// largest shipped board with a long undo list, on a store file like the game's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "content/board_layout.h"
#include "engine/prefs.h"
#include "game/core/prefs.h"
#include "game/table/generator.h"
#include "game/table/saved_game.h"
#include "game/table/table_state.h"

#include "largest_board.h"

namespace {

// A game well under way: half the board played, the bank half drawn, `records` undo records.
rf::TableState GameInProgress(int records) {
    std::mt19937 rng(3);
    rf::TableState t([&rng](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo)); });
    t.SetBoard(rf::FillListCard(LargestBoard()), rf::GenerationSettings{});
    t.NewGame();
    for (int i = 0; i < t.BoardCount(); i += 2) {
        t.CardRightValue.push_back(t.allCardListCustom[size_t(i)].RealIndex);
        t.allCardListCustom[size_t(i)].RemoveCard();
    }
    for (size_t k = 0; k < t.CardLeftValue.size() / 2; ++k) {
        t.CardRightValue.push_back(t.CardLeftValue.back());
        t.CardLeftValue.pop_back();
    }
    for (int r = 0; r < records; ++r)
        t.NameAction.push_back(r % 3 ? rf::UndoData{1, rf::kNoCard, rf::kNoCard, 0, 0}
                                     : rf::UndoData{0, r % t.BoardCount(), rf::kNoCard, r % 52, 0});
    t.m_MoveCount = records;
    t.m_Time = 600;
    return t;
}

void BM_SaveAllGame(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("rf_bench_save_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        eng::PrefsStore store((dir / "prefs.db").string());
        rf::Prefs prefs(store);
        const rf::TableState t = GameInProgress(int(state.range(0)));
        for (auto _ : state) rf::WriteSavedGame(prefs, 0, rf::MakeSavedGame(t, 42));
        state.SetLabel(std::to_string(t.BoardCount()) + " cards, " + std::to_string(t.NameAction.size()) +
                       " undo records, " + std::to_string(rf::FormatUndoData(t).size()) +
                       " bytes of undo text");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveAllGame)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
