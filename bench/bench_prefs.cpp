// Cost of one preference write (a committed transaction in the WAL) and one cached read, on
// a file store in a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs.h"

namespace {

namespace fs = std::filesystem;

class TempStore {
public:
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "rf_bench_prefs_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        store_ = std::make_unique<eng::PrefsStore>((dir_ / "prefs.db").string());
    }
    ~TempStore() {
        store_.reset();
        fs::remove_all(dir_);
    }
    eng::PrefsStore& Store() { return *store_; }

private:
    fs::path dir_;
    std::unique_ptr<eng::PrefsStore> store_;
};

void BM_SetInt(benchmark::State& state) {
    TempStore t;
    int i = 0;
    for (auto _ : state) t.Store().SetInt("ChestGameKeyCount", ++i);
}

void BM_SetString(benchmark::State& state) {
    TempStore t;
    // About the size of a saved game in progress.
    std::string value(600, 'x');
    int i = 0;
    for (auto _ : state) {
        ++i;
        value[size_t(i % 600)] = char('a' + i % 26);
        t.Store().SetString("DATA_GAME_ARCADE", value);
    }
}

void BM_GetInt(benchmark::State& state) {
    TempStore t;
    for (int k = 0; k < 500; ++k) t.Store().SetInt("status_level_" + std::to_string(k), k % 4);
    for (auto _ : state) benchmark::DoNotOptimize(t.Store().GetInt("status_level_250"));
}

BENCHMARK(BM_SetInt)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetString)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetInt)->Repetitions(5)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
