// rankfall-lab: the designer's bench for boards and the difficulty table.
//   boards --deals N   plays N deals of every board with a greedy player, per group
//   validate           loads and checks all content; exit code 1 on any problem
// Options: --assets DIR, --seed S, --per-board, --per-level.
//
// Sections: options | greedy player | boards command | validate command | main.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "content/board_layout.h"
#include "content/config_game_board.h"
#include "game/table/board_solver.h"
#include "game/table/generator.h"
#include "game/table/table_state.h"

namespace app {
namespace {

// ---- options ----
struct LabOptions {
    std::string command;
    std::string assets = RF_DEFAULT_ASSETS_DIR;
    int deals = 200;
    uint64_t seed = 1;
    bool perBoard = false;
    bool perLevel = false;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: rankfall-lab boards [--deals N] [--per-board] [--per-level] [--assets DIR] [--seed S]\n"
                 "       rankfall-lab validate [--assets DIR]\n");
    return 2;
}

bool ParseArgs(int argc, char** argv, LabOptions& o) {
    if (argc < 2) return false;
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--assets") {
            const char* v = value("--assets");
            if (!v) return false;
            o.assets = v;
        } else if (a == "--deals") {
            const char* v = value("--deals");
            if (!v) return false;
            o.deals = std::atoi(v);
            if (o.deals <= 0) return false;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v) return false;
            o.seed = std::strtoull(v, nullptr, 10);
        } else if (a == "--per-board") {
            o.perBoard = true;
        } else if (a == "--per-level") {
            o.perLevel = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return false;
        }
    }
    return o.command == "boards" || o.command == "validate";
}

// ---- greedy player ----
struct GameResult {
    bool won = false;
    int moves = 0;
};

GameResult PlayGreedy(rf::TableState& t) {
    const bool won = rf::PlayGreedyGame(t);
    return {won, t.m_MoveCount};
}

struct Tally {
    long games = 0, wins = 0, moves = 0;
    void Add(const GameResult& r) {
        ++games;
        wins += r.won ? 1 : 0;
        moves += r.moves;
    }
    double WinRate() const { return games ? 100.0 * double(wins) / double(games) : 0.0; }
    double AvgMoves() const { return games ? double(moves) / double(games) : 0.0; }
};

// ---- boards command ----
int RunBoards(const LabOptions& o) {
    auto lib = rf::LoadBoardLibrary(o.assets);
    for (const auto& e : lib.errors) std::fprintf(stderr, "%s\n", e.c_str());
    auto cfg = rf::LoadConfigGameBoard(o.assets);
    for (const auto& e : cfg.errors) std::fprintf(stderr, "%s (using the fallback by level)\n", e.c_str());

    // The levels each group serves, so a group is played with the chances its levels use.
    std::array<std::vector<int>, rf::kGroupCount> levelsOf;
    std::map<int, rf::GenerationSettings> settingsOf;
    rf::GenerationSettings s;
    for (int level = 2; level <= 99; ++level) {
        s.typeGenerationLevel = rf::TypeGenerationMode::RANDOM;
        rf::SetSettingGeneration(s, level, cfg.config);
        settingsOf[level] = s;
        const int g = int(s.levelGenerateBoard);
        if (g >= 0 && g < rf::kGroupCount) levelsOf[size_t(g)].push_back(level);
    }

    std::mt19937_64 rng(o.seed);
    rf::RandomInt random = [&rng](int lo, int hi) { return lo + int(rng() % uint64_t(hi - lo)); };

    std::printf("%-7s %6s %7s %7s %6s %8s %9s  %s\n", "group", "boards", "cards", "layers", "deals", "win %", "avg moves",
                "levels (chances queue/bank)");
    std::map<int, Tally> byLevel;
    long totalGames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int g = 0; g < rf::kGroupCount; ++g) {
        const auto& group = lib.library.randomLevels[size_t(g)];
        if (group.empty()) continue;
        Tally tally;
        int minCards = 99, maxCards = 0, minLayers = 99, maxLayers = 0;
        std::vector<std::pair<std::string, Tally>> boards;
        for (size_t b = 0; b < group.size(); ++b) {
            const auto& board = group[b];
            minCards = std::min(minCards, int(board.cards.size()));
            maxCards = std::max(maxCards, int(board.cards.size()));
            minLayers = std::min(minLayers, board.layerCount);
            maxLayers = std::max(maxLayers, board.layerCount);
            Tally bt;
            rf::TableState t(random);
            for (int d = 0; d < o.deals; ++d) {
                rf::GenerationSettings gs;  // a group no level uses plays with the fallback chances
                int level = -1;
                if (!levelsOf[size_t(g)].empty()) {
                    const auto& lv = levelsOf[size_t(g)];
                    level = lv[(b * size_t(o.deals) + size_t(d)) % lv.size()];
                    gs = settingsOf[level];
                }
                gs.levelGenerateBoard = rf::LevelsGeneration(g);
                gs.indexGameBoard = int(b);
                t.SetBoard(rf::FillListCard(board), gs);
                const GameResult r = PlayGreedy(t);
                tally.Add(r);
                bt.Add(r);
                if (level >= 0) byLevel[level].Add(r);
            }
            boards.emplace_back(board.name, bt);
        }
        totalGames += tally.games;
        std::string levels = "-";
        if (!levelsOf[size_t(g)].empty()) {
            const auto& lv = levelsOf[size_t(g)];
            const auto& a = settingsOf[lv.front()];
            const auto& z = settingsOf[lv.back()];
            levels = std::to_string(lv.front()) + ".." + std::to_string(lv.back()) + " (" + std::to_string(a.chanceQueue) + "/" +
                     std::to_string(a.chanceBank) + " .. " + std::to_string(z.chanceQueue) + "/" + std::to_string(z.chanceBank) + ")";
        }
        std::printf("%-7s %6zu %3d-%-3d %3d-%-3d %6ld %7.1f%% %9.1f  %s\n",
                    std::string(rf::LevelsGenerationName(rf::LevelsGeneration(g))).c_str(), group.size(), minCards, maxCards,
                    minLayers, maxLayers, tally.games, tally.WinRate(), tally.AvgMoves(), levels.c_str());
        if (o.perBoard)
            for (const auto& [name, bt] : boards) std::printf("    %-28s %7.1f%% %9.1f\n", name.c_str(), bt.WinRate(), bt.AvgMoves());
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (o.perLevel) {
        std::printf("\nlevel  board   queue/bank  deals   win %%\n");
        for (const auto& [level, lt] : byLevel) {
            const auto& st = settingsOf[level];
            std::printf("%5d  %-7s %5d/%-5d %6ld %7.1f%%\n", level, std::string(rf::LevelsGenerationName(st.levelGenerateBoard)).c_str(),
                        st.chanceQueue, st.chanceBank, lt.games, lt.WinRate());
        }
    }
    std::printf("\n%ld games in %.2f s: %.0f games/s\n", totalGames, secs, secs > 0 ? double(totalGames) / secs : 0.0);
    return lib.Ok() && cfg.Ok() ? 0 : 1;
}

// ---- validate command ----
int RunValidate(const LabOptions& o) {
    std::vector<std::string> problems;
    auto lib = rf::LoadBoardLibrary(o.assets);
    problems.insert(problems.end(), lib.errors.begin(), lib.errors.end());
    auto cfg = rf::LoadConfigGameBoard(o.assets);
    problems.insert(problems.end(), cfg.errors.begin(), cfg.errors.end());
    if (cfg.Ok()) {
        auto more = rf::ConfigContentProblems(cfg.config, "assets/ConfigGameBoard.json");
        problems.insert(problems.end(), more.begin(), more.end());
    }

    // The lessons play as scripted: every deal (the bank order is random) is checked on a few seeds.
    if (lib.library.manualLevels.size() == 2) {
        for (int lesson = 0; lesson < 2; ++lesson) {
            const auto& board = lib.library.manualLevels[size_t(lesson)];
            for (uint64_t seed = 1; seed <= 20; ++seed) {
                std::mt19937_64 rng(seed);
                rf::TableState t([&rng](int lo, int hi) { return lo + int(rng() % uint64_t(hi - lo)); });
                rf::GenerationSettings gs;
                gs.typeGenerationLevel = rf::TypeGenerationMode::MANUAL;
                gs.indexGameBoard = lesson;
                rf::SetSettingGeneration(gs, lesson, cfg.config);
                t.SetBoard(rf::FillListCard(board), gs, board.scriptedDraw);
                t.NewGame();
                const auto d = t.OnDrawClick();
                if (!d.error.empty()) problems.push_back(board.file + ": scriptedDraw: " + d.error);
                t.OnDrawFinished();
                const auto sum = rf::ExplorePlaysWithoutDrawing(t);
                if (lesson == 0 && !sum.everyEndIsWin)
                    problems.push_back(board.file + ": some order of plays gets stuck after " + std::to_string(sum.minPlays) +
                                       " plays, and this board has no draw control");
                if (lesson == 1 && (sum.minPlays != 6 || sum.maxPlays != 6))
                    problems.push_back(board.file + ": the first draw allows " + std::to_string(sum.minPlays) + ".." +
                                       std::to_string(sum.maxPlays) + " plays in a row (seed " + std::to_string(seed) +
                                       "), the lesson wants exactly 6 before a draw");
                if (!problems.empty() && problems.back().find(board.file) == 0) break;
            }
        }
    }

    for (const auto& p : problems) std::printf("%s\n", p.c_str());
    int boards = int(lib.library.manualLevels.size());
    for (const auto& g : lib.library.randomLevels) boards += int(g.size());
    std::printf("%d boards, %zu level ranges: %s\n", boards, cfg.config.levelsSetting.size(),
                problems.empty() ? "content OK" : (std::to_string(problems.size()) + " problem(s)").c_str());
    return problems.empty() ? 0 : 1;
}

}  // namespace
}  // namespace app

// ---- main ----
int main(int argc, char** argv) {
    app::LabOptions o;
    if (!app::ParseArgs(argc, argv, o)) return app::Usage();
    return o.command == "boards" ? app::RunBoards(o) : app::RunValidate(o);
}
