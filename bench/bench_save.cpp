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
    std::vector<int> waste, bank = t.Bank();
    for (int i = 0; i < t.BoardCount(); i += 2) {
        waste.push_back(t.Card(i).RealIndex);
        t.RemoveCard(i);
    }
    for (size_t k = 0; k < bank.size() / 2; ++k) {
        waste.push_back(bank.back());
        bank.pop_back();
    }
    t.SetBank(bank);
    t.SetWaste(waste);
    std::vector<rf::UndoData> undo;
    for (int r = 0; r < records; ++r)
        undo.push_back(r % 3 ? rf::UndoData{1, rf::kNoCard, rf::kNoCard, 0, 0}
                             : rf::UndoData{0, r % t.BoardCount(), rf::kNoCard, r % 52, 0});
    t.SetUndoRecords(undo);
    t.SetMoveCount(records);
    t.SetTime(600);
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
        state.SetLabel(std::to_string(t.BoardCount()) + " cards, " + std::to_string(t.UndoRecords().size()) +
                       " undo records, " + std::to_string(rf::FormatUndoData(t).size()) +
                       " bytes of undo text");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveAllGame)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
