// rankfall-lab: the designer's bench for boards and the difficulty table.
//   boards --deals N [--solve]   every board of every group: N deals each, played by the greedy
//                                player (and with --solve by the exact solver), per group and
//                                per board; --per-level adds the levels as `levels` prints them
//   levels [--deals N]           the curve along levels 1..100 with each level's own board and
//                                chances: greedy and solver win rates, steps up beyond noise,
//                                levels under the solver floor, the weakest levels
//   chances [--deals N]          every board with every pair of chances (run seeding, helpful
//                                draw: 0, 25 .. 100), one line each, for the retune script
//   validate                     loads and checks all content; exit code 1 on any problem
// Options: --assets DIR, --seed S, --threads T (default: every core), --budget NODES (solver
// positions per deal for the answer), --fewest-budget NODES (further positions for the fewest
// draws; a mean marked * holds deals where the search stopped at its best line so far),
// --per-board, --per-level, --no-solve (levels, chances: greedy only).
//
// Sections: options | deals | measuring | tables | boards command | levels command |
// chances command | validate command | main.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/board_layout.h"
#include "content/config_game_board.h"
#include "game/table/board_solver.h"
#include "game/table/deal_solver.h"
#include "game/table/generator.h"
#include "game/table/table_state.h"

namespace app {
namespace {

// ---- options ----
struct LabOptions {
    // One of the four names that ParseArgs accepts; main relies on that check when it treats
    // whatever is left as validate.
    std::string command;
    std::string assets = RF_DEFAULT_ASSETS_DIR;
    int deals = 200;
    uint64_t seed = 1;
    int threads = 0;  // 0: every core
    long budget = 2'000'000;
    long fewestBudget = 100'000;
    // No option sets this. RunChances turns it off in its own copy, which leaves the solver with
    // the yes/no answer alone.
    bool fewest = true;
    // The starting value depends on the command: ParseArgs turns it on for levels and chances
    // before it reads the options.
    bool solve = false;
    bool perBoard = false;
    bool perLevel = false;
};

// Returns 2, so a script can tell a wrong call from the 1 that the commands return for content
// problems.
int Usage() {
    std::fprintf(
        stderr,
        "usage: rankfall-lab boards [--deals N] [--solve] [--per-board] [--per-level] [common options]\n"
        "       rankfall-lab levels [--deals N] [--no-solve] [common options]\n"
        "       rankfall-lab chances [--deals N] [--no-solve] [common options]\n"
        "       rankfall-lab validate [--assets DIR]\n"
        "common options: --assets DIR, --seed S, --threads T, --budget NODES, --fewest-budget NODES\n");
    return 2;
}

// Reads options from left to right, so a later one overrides an earlier one. False means the usage
// text should follow; the command name is checked last, after any complaint about an option.
bool ParseArgs(int argc, char** argv, LabOptions& o) {
    if (argc < 2) return false;
    o.command = argv[1];
    // Has to stand before the loop, or it would overwrite what --solve and --no-solve asked for.
    o.solve = o.command == "levels" || o.command == "chances";
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value, so the loop does not take it for an option. Whatever comes next
        // is accepted as the value: in "--assets --seed", the folder becomes "--seed".
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        // Writes out even when it then fails, so callers must return on false before they use the
        // number.
        auto number = [&](const char* name, long lo, long& out) {
            const char* v = value(name);
            if (!v) return false;
            char* end = nullptr;
            out = std::strtol(v, &end, 10);
            // Refuses an empty string, trailing characters as in "12x", and values under lo. A
            // number too large for long is not refused: strtol gives the largest long, which then
            // passes.
            if (!*v || *end || out < lo) {
                std::fprintf(stderr, "%s wants a whole number from %ld\n", name, lo);
                return false;
            }
            return true;
        };
        long n = 0;
        if (a == "--assets") {
            const char* v = value("--assets");
            if (!v) return false;
            o.assets = v;
        } else if (a == "--deals") {
            if (!number("--deals", 1, n)) return false;
            // Limited before the cast, which could otherwise overflow int: "--deals 99999999999"
            // ends up as 10,000,000.
            o.deals = int(std::min(n, 10'000'000L));
        } else if (a == "--seed") {
            if (!number("--seed", 0, n)) return false;
            o.seed = uint64_t(n);
        } else if (a == "--threads") {
            if (!number("--threads", 1, n)) return false;
            o.threads = int(std::min(n, 256L));
        } else if (a == "--budget") {
            if (!number("--budget", 1, n)) return false;
            o.budget = n;
        } else if (a == "--fewest-budget") {
            if (!number("--fewest-budget", 0, n)) return false;
            o.fewestBudget = n;
        } else if (a == "--solve") {
            o.solve = true;
        } else if (a == "--no-solve") {
            o.solve = false;
        } else if (a == "--per-board") {
            o.perBoard = true;
        } else if (a == "--per-level") {
            o.perLevel = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return false;
        }
    }
    return o.command == "boards" || o.command == "levels" || o.command == "chances" ||
           o.command == "validate";
}

// ---- deals ----
// Every deal has its own seed, made from the run's seed, what is measured and the deal's
// number, so results do not depend on the number of threads or on the order of the work.
uint64_t Mix(uint64_t x) {
    // Each step can be undone (an addition, shifts folded in by xor, products with odd numbers),
    // so two different inputs never give the same result, and neighbouring deal numbers end up far
    // apart.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Roll {
    std::mt19937_64 engine;
    // The result lies from lo up to hi - 1; hi must be greater than lo, as the difference is the
    // divisor.
    int operator()(int lo, int hi) { return lo + int(engine() % uint64_t(hi - lo)); }
};

// One thing to measure: a board (or, for a level whose board is chosen on first play, any
// board of its group) dealt with one or more settings in turn.
struct Job {
    // What the tables print for this job: the board's name, or "(any ... board)" when several can
    // be dealt.
    std::string label;
    uint64_t key = 0;                              // part of every deal's seed
    // Points into the Content the job was built from, which must outlive the job. PlayDeal needs
    // at least one entry.
    std::vector<const rf::BoardLayout*> boards;    // more than one: each deal picks one at random
    std::vector<rf::GenerationSettings> settings;  // deal d uses settings[d % size]
    // Handed to SetBoard as it is. Lessons take it from their board; the other jobs keep -1.
    int scriptedDraw = -1;
    bool drawOnlyOnce = false;  // the first lesson has no draw control
};

// Holds plain sums and works out rates only when asked, so tallies can be added in any order. That
// is what lets Measure merge chunks as the threads finish them.
struct Tally {
    long games = 0, greedyWins = 0, greedyMoves = 0;
    // With the solver on, yes, no and unknown add up to games; without it all of these stay 0.
    // draws is summed over the yes deals only, which is why MeanDraws divides by yes.
    long yes = 0, no = 0, unknown = 0, draws = 0, drawsUnproved = 0;
    long greedyWinsSolverNo = 0;  // would mean a solver fault
    void Add(const Tally& t) {
        games += t.games;
        greedyWins += t.greedyWins;
        greedyMoves += t.greedyMoves;
        yes += t.yes;
        no += t.no;
        unknown += t.unknown;
        draws += t.draws;
        drawsUnproved += t.drawsUnproved;
        greedyWinsSolverNo += t.greedyWinsSolverNo;
    }
    // A percentage from 0 to 100; no games gives 0 instead of a division by zero.
    double Greedy() const { return games ? 100.0 * double(greedyWins) / double(games) : 0.0; }
    // Unknown answers count as lost: the floor is a promise.
    double Solver() const { return games ? 100.0 * double(yes) / double(games) : 0.0; }
    double MeanDraws() const { return yes ? double(draws) / double(yes) : 0.0; }
    // A single deal whose fewest draws were not proved is enough to mark the whole mean with a
    // star, as that mean may then be too high.
    std::string DrawsText() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f%s", MeanDraws(), drawsUnproved ? "*" : "");
        return buf;
    }
    double MeanMoves() const { return games ? double(greedyMoves) / double(games) : 0.0; }
};

// Measures one deal twice: the greedy player plays it, then, if asked, the same cards are dealt
// afresh on a second table for the solver. It writes only to out and the solver passed in, so
// threads can run it side by side as long as each brings its own.
void PlayDeal(const Job& job, int d, const LabOptions& lab, rf::DealSolver& solver, Tally& out) {
    const uint64_t seed = lab.seed;
    // Depends on the run's seed, the job's key and the deal number alone. Two jobs with the same
    // key would get the same seeds, so keys must differ within a run.
    const uint64_t dealSeed = Mix(seed ^ Mix(job.key) ^ Mix(uint64_t(d) + 0x1234));
    // The board is picked with a separate generator, so the choice uses up none of the numbers the
    // cards are dealt from.
    Roll pick{std::mt19937_64(Mix(dealSeed))};
    const rf::BoardLayout& board =
        *job.boards[job.boards.size() == 1 ? 0 : size_t(pick(0, int(job.boards.size())))];
    // Settings rotate by deal number: with three of them, deals 0, 3 and 6 use the first. An empty
    // list would divide by zero, so every job must bring at least one.
    const rf::GenerationSettings& s = job.settings[size_t(d) % job.settings.size()];
    const auto cards = rf::FillListCard(board);

    Roll greedyRoll{std::mt19937_64(dealSeed)};
    // std::ref makes the table draw from greedyRoll itself instead of a copy.
    rf::TableState g(std::ref(greedyRoll));
    g.SetBoard(cards, s, job.scriptedDraw);
    const bool greedyWon = rf::PlayGreedyGame(g);
    ++out.games;
    out.greedyWins += greedyWon ? 1 : 0;
    out.greedyMoves += g.MoveCount();
    if (!lab.solve) return;

    // Starts again from dealSeed, because the greedy game has already moved its own generator on.
    Roll roll{std::mt19937_64(dealSeed)};  // the very same deal
    rf::TableState t(std::ref(roll));
    t.SetBoard(cards, s, job.scriptedDraw);
    t.NewGame();
    // Taken after NewGame, so these rolls carry on exactly where the deal ended, as they would for
    // a player going on with this table.
    Roll rolls = roll;
    rf::SolveOptions o;
    o.nodeBudget = lab.budget;
    o.fewestDraws = lab.fewest;
    o.fewestBudget = lab.fewestBudget;
    const rf::SolveResult r = solver.Solve(rf::DealFromTable(t, std::ref(rolls)), o);
    rf::SolveAnswer a = r.answer;
    // The solver does not know of the single draw, so its yes is corrected here. If the fewest
    // draws are proved to be 2, one draw cannot win and the answer is No; if 2 is only the best
    // found so far, a line with one draw may still exist, so it is Unknown.
    if (job.drawOnlyOnce && a == rf::SolveAnswer::Yes && r.draws > 1)
        a = r.fewestProved ? rf::SolveAnswer::No : rf::SolveAnswer::Unknown;
    if (a == rf::SolveAnswer::Yes) {
        ++out.yes;
        out.draws += r.draws;
        out.drawsUnproved += r.fewestProved ? 0 : 1;
    } else if (a == rf::SolveAnswer::No) {
        ++out.no;
        // Jobs with a single draw are left out: there the No may come from the correction above,
        // while the greedy game was not held to that rule.
        out.greedyWinsSolverNo += greedyWon && !job.drawOnlyOnce ? 1 : 0;
    } else {
        ++out.unknown;
    }
}

// ---- measuring ----
// Deals of every job spread over the threads in small chunks; a progress bar on a terminal.
std::vector<Tally> Measure(const std::vector<Job>& jobs, const LabOptions& o, double* seconds) {
    // A run of consecutive deals of one job: 60 deals become chunks starting at 0, 25 and 50, the
    // last with 10 deals.
    struct Chunk {
        size_t job;
        int first, count;
    };
    std::vector<Chunk> chunks;
    constexpr int kChunk = 25;
    for (size_t j = 0; j < jobs.size(); ++j)
        for (int d = 0; d < o.deals; d += kChunk) chunks.push_back({j, d, std::min(kChunk, o.deals - d)});
    const long total = long(jobs.size()) * o.deals;

    // Full size before any thread starts and never resized, so out[j] stays in place and belongs
    // to jobs[j]. Callers rely on that matching order.
    std::vector<Tally> out(jobs.size());
    // Guards the merging into out; chunks of one job may finish on different threads at the same
    // moment.
    std::mutex lock;
    std::atomic<size_t> next{0};
    std::atomic<long> done{0};
    auto work = [&] {
        // One solver per thread, kept from deal to deal, so its state is never shared.
        rf::DealSolver solver;
        // fetch_add gives each index to one thread only. A thread ends at its first index past the
        // last chunk, so next may finish above chunks.size().
        for (size_t c; (c = next.fetch_add(1)) < chunks.size();) {
            const Chunk& ch = chunks[c];
            // Collected without the lock and merged once per chunk, so threads meet at the lock
            // about once in 25 deals.
            Tally t;
            for (int d = ch.first; d < ch.first + ch.count; ++d) {
                PlayDeal(jobs[ch.job], d, o, solver, t);
                // Relaxed order is enough, since this count only drives the progress bar and the
                // waiting loop. The tallies are made visible by the lock and by join.
                done.fetch_add(1, std::memory_order_relaxed);
            }
            std::lock_guard<std::mutex> g(lock);
            out[ch.job].Add(t);
        }
    };
    // hardware_concurrency may return 0 when the number is not known.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than chunks: 3 chunks on 16 cores start 3 threads. With no chunks one thread
    // still starts and ends at once.
    const int threads = std::max(1, std::min(o.threads > 0 ? o.threads : int(cores), int(chunks.size())));
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(work);

    const bool bar = isatty(STDERR_FILENO);
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    bool drawn = false;
    // Polls every 200 ms, so the reported time can include a short wait after the last deal. With
    // no deals at all the loop is skipped, which also keeps total from being a zero divisor in the
    // bar.
    while (done.load() < total) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Nothing is drawn in the first second, nor when stderr is not a terminal, so short runs
        // and log files stay free of bar text.
        if (!bar || elapsed() < 1.0) continue;
        const long n = done.load();
        const int width = 40, filled = int(double(width) * double(n) / double(total));
        const double secs = elapsed();
        // Assumes the rest goes at the average pace so far: 500 of 2000 deals in 10 s leaves 10 *
        // 1500 / 500 = 30 s.
        const double left = n ? secs * double(total - n) / double(n) : 0.0;
        std::fprintf(stderr, "\r[%s%s] %3d%% %ld/%ld deals, %d threads, %.0f s left ",
                     std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(width - filled), '.').c_str(), int(100.0 * double(n) / double(total)),
                     n, total, threads, left);
        drawn = true;
    }
    // The counter can reach total before the last tally is merged, so out is complete only after
    // the joins.
    for (auto& th : pool) th.join();
    if (drawn) std::fprintf(stderr, "\r%*s\r", 100, "");
    *seconds = elapsed();
    return out;
}

// ---- tables ----
struct Content {
    // Owns the boards that jobs and levels point to, so a Content has to stay alive and in place
    // while they are in use.
    rf::BoardLibraryLoad lib;
    rf::ConfigLoad cfg;
    bool Ok() const { return lib.Ok() && cfg.Ok(); }
};

// Reports load errors but returns what could be read. The commands measure and print with that and
// signal the problem through Ok() in their exit code.
Content LoadContent(const std::string& assets) {
    Content c{rf::LoadBoardLibrary(assets), rf::LoadConfigGameBoard(assets)};
    for (const auto& e : c.lib.errors) std::fprintf(stderr, "%s\n", e.c_str());
    for (const auto& e : c.cfg.errors) std::fprintf(stderr, "%s (using the fallback by level)\n", e.c_str());
    return c;
}

std::string GroupName(int g) {
    return std::string(rf::LevelsGenerationName(rf::LevelsGeneration(g)));
}

// The levels as a fresh install deals them: lessons 0 and 1, then each level's settings and
// the board the one-time pre-assignment gives it (none: chosen at random on first play).
struct Level {
    // Counts from 0; the tables print index + 1.
    int index = 0;
    std::string group;
    Job job;
};

// The result holds pointers into c and must not outlive it. Levels that cannot be dealt are left
// out, so a position in the list is not always the level index, and neighbours in the list may be
// more than one level apart.
std::vector<Level> Levels(const Content& c) {
    std::vector<Level> out;
    const auto& manual = c.lib.library.manualLevels;
    for (int lesson = 0; lesson < 2 && lesson < int(manual.size()); ++lesson) {
        Level l;
        l.index = lesson;
        l.group = "lesson";
        rf::GenerationSettings s;
        s.typeGenerationLevel = rf::TypeGenerationMode::MANUAL;
        s.indexGameBoard = lesson;
        rf::SetSettingGeneration(s, lesson, c.cfg.config);
        // Filled by position in the order of Job's fields: label, key, boards, settings,
        // scriptedDraw, drawOnlyOnce. Reordering those fields means changing this line too; only
        // lesson 0 gets the single draw.
        l.job = {manual[size_t(lesson)].name,         uint64_t(lesson), {&manual[size_t(lesson)]}, {s},
                 manual[size_t(lesson)].scriptedDraw, lesson == 0};
        out.push_back(std::move(l));
    }
    rf::MemoryBoardPrefs prefs;
    // Writes the board index of each pre-assigned level into prefs; the loop reads it back through
    // LastGameBoardKey.
    rf::LoadMapForLevels(c.cfg.config, rf::GroupSizes(c.lib.library), prefs);
    // Shared by all rounds of the loop, so a field that SetSettingGeneration leaves alone keeps
    // its value from the level before.
    rf::GenerationSettings s;
    for (int level = 2; level <= 99; ++level) {
        s.typeGenerationLevel = rf::TypeGenerationMode::RANDOM;
        rf::SetSettingGeneration(s, level, c.cfg.config);
        const int g = int(s.levelGenerateBoard);
        // An unknown group or one without boards has nothing to deal. Letting it through would
        // leave the job with no board, and PlayDeal needs one.
        if (g < 0 || g >= rf::kGroupCount || c.lib.library.randomLevels[size_t(g)].empty()) continue;
        const auto& group = c.lib.library.randomLevels[size_t(g)];
        Level l;
        l.index = level;
        l.group = GroupName(g);
        l.job.key = uint64_t(level);
        l.job.settings = {s};
        // The default -1 tells "no board assigned" apart from board 0. That case, like an index
        // beyond the group, falls through to picking from the whole group.
        const int b = prefs.GetInt(rf::LastGameBoardKey(level), -1);
        if (b >= 0 && b < int(group.size())) {
            l.job.boards = {&group[size_t(b)]};
            l.job.label = group[size_t(b)].name;
        } else {
            for (const auto& board : group) l.job.boards.push_back(&board);
            l.job.label = "(any " + l.group + " board)";
        }
        out.push_back(std::move(l));
    }
    return out;
}

// A step up beyond noise: the win rate rises by more than twice the standard error of the
// difference of two measured rates.
bool StepUp(const Tally& before, const Tally& now) {
    const double p0 = before.Greedy() / 100.0, p1 = now.Greedy() / 100.0;
    // With 200 games each, going from 40 % to 50 % gives sqrt((0.24 + 0.25) / 200) = 0.0495. Twice
    // that is 0.099, so the rise of 0.10 just counts as a step; from 40 % to 49 % would not.
    const double se = std::sqrt(p0 * (1 - p0) / double(std::max(1L, before.games)) +
                                p1 * (1 - p1) / double(std::max(1L, now.games)));
    // When both rates are 0 or 1 the standard error is 0. Half a game then takes its place, a
    // threshold of 0.005 with 200 games, so the bar for a step never drops to zero.
    return p1 - p0 > 2.0 * std::max(se, 0.5 / double(std::max(1L, now.games)));
}

// In percent, compared with Tally::Solver(), so deals the solver gave up on push a level towards
// the floor.
constexpr double kSolverFloor = 95.0;

void PrintLevels(const std::vector<Level>& levels, const std::vector<Tally>& t, bool solve) {
    std::printf(
        "\nlevel  group   board                        cards  layers  queue/bank  greedy %%  %s  flags\n",
        solve ? "solver %  draws  unknown" : "");
    // t[i] has to belong to levels[i], the order in which Measure returns its tallies.
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        const auto& b = *l.job.boards.front();
        const auto& s = l.job.settings.front();
        std::string flags;
        // Compares with the row above, whatever its group, so the first generated level is set
        // against the last lesson.
        if (i > 0 && StepUp(t[i - 1], t[i])) flags += " step-up";
        if (solve && t[i].Solver() < kSolverFloor) flags += " under-floor";
        // A level that may get any board of its group shows "-" here, since the first board's
        // numbers would not stand for the others.
        std::string cards = l.job.boards.size() == 1 ? std::to_string(b.cards.size()) : "-";
        std::string layers = l.job.boards.size() == 1 ? std::to_string(b.layerCount) : "-";
        std::printf("%5d  %-7s %-28s %5s  %6s  %5d/%-4d  %7.1f", l.index + 1, l.group.c_str(),
                    l.job.label.c_str(), cards.c_str(), layers.c_str(), s.chanceQueue, s.chanceBank,
                    t[i].Greedy());
        if (solve) std::printf("  %8.1f  %5s  %7ld", t[i].Solver(), t[i].DrawsText().c_str(), t[i].unknown);
        std::printf(" %s\n", flags.c_str());
    }
}

void PrintLevelSummary(const std::vector<Level>& levels, const std::vector<Tally>& t, bool solve) {
    std::map<std::string, std::pair<Tally, std::pair<double, double>>> groups;  // tally, min/max greedy
    // The map sorts names by alphabet; this keeps the groups in the order in which the levels
    // first reach them.
    std::vector<std::string> order;
    for (size_t i = 0; i < levels.size(); ++i) {
        auto it = groups.find(levels[i].group);
        if (it == groups.end()) {
            order.push_back(levels[i].group);
            // 101 and -1 lie outside any percentage, so the first level of the group replaces
            // both.
            it = groups.emplace(levels[i].group, std::make_pair(Tally{}, std::make_pair(101.0, -1.0))).first;
        }
        // Adds up the games themselves, so the group's rate weighs every deal equally.
        it->second.first.Add(t[i]);
        // With the solver on, this is the lowest solver rate among the group's levels, printed as
        // "lowest solver %"; otherwise it follows the greedy rate.
        it->second.second.first = std::min(it->second.second.first, solve ? t[i].Solver() : t[i].Greedy());
        it->second.second.second = std::max(it->second.second.second, t[i].Greedy());
    }
    std::printf("\ngroup    levels  greedy %%  %s\n", solve ? "solver %  lowest solver %  mean draws" : "");
    for (const auto& name : order) {
        const auto& [tally, range] = groups[name];
        int n = 0;
        for (const auto& l : levels) n += l.group == name ? 1 : 0;
        std::printf("%-7s  %6d  %7.1f", name.c_str(), n, tally.Greedy());
        if (solve)
            std::printf("  %8.1f  %15.1f  %10s", tally.Solver(), range.first, tally.DrawsText().c_str());
        std::printf("\n");
    }

    std::vector<int> steps, floor;
    for (size_t i = 0; i < levels.size(); ++i) {
        // The same tests as the flags in PrintLevels, so change both together or the counts here
        // will not match the flagged rows.
        if (i > 0 && StepUp(t[i - 1], t[i])) steps.push_back(levels[i].index + 1);
        if (solve && t[i].Solver() < kSolverFloor) floor.push_back(levels[i].index + 1);
    }
    auto list = [](const std::vector<int>& v) {
        std::string s;
        for (int x : v) s += (s.empty() ? "" : ", ") + std::to_string(x);
        return s.empty() ? std::string("none") : s;
    };
    std::printf("\nsteps up beyond noise: %zu (levels %s)\n", steps.size(), list(steps).c_str());
    if (solve) {
        std::printf("under the solver floor (%.0f %%): %zu (levels %s)\n", kSolverFloor, floor.size(),
                    list(floor).c_str());
        // Sorts positions instead of the tallies, so that each still leads to both its level and
        // its tally.
        std::vector<size_t> weakest(levels.size());
        for (size_t i = 0; i < weakest.size(); ++i) weakest[i] = i;
        std::sort(weakest.begin(), weakest.end(),
                  [&](size_t a, size_t b) { return t[a].Solver() < t[b].Solver(); });
        std::printf("weakest for the solver:");
        for (size_t k = 0; k < std::min<size_t>(6, weakest.size()); ++k)
            std::printf(" %d (%s, %.1f %%)", levels[weakest[k]].index + 1,
                        levels[weakest[k]].job.label.c_str(), t[weakest[k]].Solver());
        std::printf("\n");
        long bad = 0;
        // A greedy win proves the deal can be won, so a no from the solver on the same deal
        // contradicts it.
        for (const auto& x : t) bad += x.greedyWinsSolverNo;
        if (bad)
            std::printf("WARNING: %ld deals the greedy player won were answered no by the solver\n", bad);
    }
}

// ---- boards command ----
int RunBoards(const LabOptions& o) {
    const Content c = LoadContent(o.assets);

    // A group is played with the chances of the levels it serves, in turn.
    std::array<std::vector<rf::GenerationSettings>, rf::kGroupCount> settingsOf;
    // Filled together with settingsOf, in rising level order, so front and back are the first and
    // last level a group serves.
    std::array<std::vector<int>, rf::kGroupCount> levelsOf;
    rf::GenerationSettings s;
    for (int level = 2; level <= 99; ++level) {
        s.typeGenerationLevel = rf::TypeGenerationMode::RANDOM;
        rf::SetSettingGeneration(s, level, c.cfg.config);
        const int g = int(s.levelGenerateBoard);
        if (g < 0 || g >= rf::kGroupCount) continue;
        settingsOf[size_t(g)].push_back(s);
        levelsOf[size_t(g)].push_back(level);
    }
    std::vector<Job> jobs;
    // Grows in step with jobs: groupOf[j] is the group of jobs[j].
    std::vector<int> groupOf;
    for (int g = 0; g < rf::kGroupCount; ++g) {
        const auto& group = c.lib.library.randomLevels[size_t(g)];
        for (size_t b = 0; b < group.size(); ++b) {
            Job j;
            j.label = group[b].name;
            // Board 7 of group 2 gets 1000 + 200 + 7 = 1207. Level jobs use their index, at most
            // 99, as key, so the two kinds never share seeds when measured together; groups stay
            // apart as long as each has at most 100 boards.
            j.key = 1000 + uint64_t(g) * 100 + b;
            j.boards = {&group[b]};
            j.settings = settingsOf[size_t(g)];
            // PlayDeal takes a remainder by the number of settings, so the list must not stay
            // empty.
            if (j.settings.empty()) j.settings.emplace_back();  // a group no level uses: the fallback chances
            for (auto& js : j.settings) js.levelGenerateBoard = rf::LevelsGeneration(g);
            jobs.push_back(std::move(j));
            groupOf.push_back(g);
        }
    }
    std::vector<Level> levels;
    // --solve brings in the level tables too, even without --per-level, which adds up to 100 more
    // jobs.
    if (o.perLevel || o.solve) levels = Levels(c);
    // Boards first, then levels, measured in one go. The first jobs.size() tallies are therefore
    // the boards, and the tail is cut off below for the level tables.
    std::vector<Job> all = jobs;
    for (const auto& l : levels) all.push_back(l.job);

    double secs = 0;
    const std::vector<Tally> t = Measure(all, o, &secs);

    std::printf("%-7s %6s %7s %7s %6s %8s %9s%s  %s\n", "group", "boards", "cards", "layers", "deals",
                "greedy %", "avg moves", o.solve ? "  solver %  draws" : "", "levels (chances queue/bank)");
    for (int g = 0; g < rf::kGroupCount; ++g) {
        Tally tally;
        int minCards = 99, maxCards = 0, minLayers = 99, maxLayers = 0, boards = 0;
        for (size_t j = 0; j < jobs.size(); ++j) {
            if (groupOf[j] != g) continue;
            const auto& b = *jobs[j].boards.front();
            minCards = std::min(minCards, int(b.cards.size()));
            maxCards = std::max(maxCards, int(b.cards.size()));
            minLayers = std::min(minLayers, b.layerCount);
            maxLayers = std::max(maxLayers, b.layerCount);
            ++boards;
            tally.Add(t[j]);
        }
        if (!boards) continue;
        std::string range = "-";
        if (!levelsOf[size_t(g)].empty()) {
            // Shows only the two ends: the first and last level served, with the chances of each.
            // Levels in between may belong to other groups or have other chances.
            const auto& a = settingsOf[size_t(g)].front();
            const auto& z = settingsOf[size_t(g)].back();
            range = std::to_string(levelsOf[size_t(g)].front() + 1) + ".." +
                    std::to_string(levelsOf[size_t(g)].back() + 1) + " (" + std::to_string(a.chanceQueue) +
                    "/" + std::to_string(a.chanceBank) + " .. " + std::to_string(z.chanceQueue) + "/" +
                    std::to_string(z.chanceBank) + ")";
        }
        std::printf("%-7s %6d %3d-%-3d %3d-%-3d %6ld %7.1f%% %9.1f", GroupName(g).c_str(), boards, minCards,
                    maxCards, minLayers, maxLayers, tally.games, tally.Greedy(), tally.MeanMoves());
        if (o.solve) std::printf("  %7.1f%%  %5s", tally.Solver(), tally.DrawsText().c_str());
        std::printf("  %s\n", range.c_str());
    }
    if (o.perBoard || o.solve) {
        std::printf("\n%-7s %-28s %5s %6s %8s%s\n", "group", "board", "cards", "layers", "greedy %",
                    o.solve ? "  solver %  draws  unknown" : "");
        for (size_t j = 0; j < jobs.size(); ++j) {
            const auto& b = *jobs[j].boards.front();
            std::printf("%-7s %-28s %5zu %6d %7.1f%%", GroupName(groupOf[j]).c_str(), b.name.c_str(),
                        b.cards.size(), b.layerCount, t[j].Greedy());
            if (o.solve)
                std::printf("  %7.1f%%  %5s  %7ld", t[j].Solver(), t[j].DrawsText().c_str(), t[j].unknown);
            std::printf("\n");
        }
    }
    if (!levels.empty()) {
        // Starts right after the board tallies, so that lt[i] matches levels[i] as both print
        // functions expect.
        const std::vector<Tally> lt(t.begin() + long(jobs.size()), t.end());
        PrintLevels(levels, lt, o.solve);
        PrintLevelSummary(levels, lt, o.solve);
    }
    long games = 0;
    // Counts the level deals as well as the board deals, since secs covers both.
    for (const auto& x : t) games += x.games;
    std::printf("\n%ld deals in %.1f s: %.0f deals/s%s\n", games, secs, secs > 0 ? double(games) / secs : 0.0,
                o.solve ? " (greedy and solver)" : "");
    // The tables are printed even if some content failed to load; the exit code is what tells a
    // script about it.
    return c.Ok() ? 0 : 1;
}

// ---- levels command ----
int RunLevels(const LabOptions& o) {
    const Content c = LoadContent(o.assets);
    const std::vector<Level> levels = Levels(c);
    std::vector<Job> jobs;
    // Copied in order, so t[i] below is the tally of levels[i].
    for (const auto& l : levels) jobs.push_back(l.job);
    double secs = 0;
    const std::vector<Tally> t = Measure(jobs, o, &secs);
    std::printf("%zu levels, %d deals each%s", levels.size(), o.deals,
                o.solve ? ", greedy player and solver\n" : ", greedy player\n");
    PrintLevels(levels, t, o.solve);
    PrintLevelSummary(levels, t, o.solve);
    std::printf("\n%ld deals in %.1f s\n", long(levels.size()) * o.deals, secs);
    return c.Ok() ? 0 : 1;
}

// ---- chances command ----
int RunChances(const LabOptions& lab) {
    // A copy, because the caller's options are const and the next line changes one.
    LabOptions o = lab;
    o.fewest = false;  // the retune needs the answers only
    const Content c = LoadContent(o.assets);
    constexpr int kSteps[] = {0, 25, 50, 75, 100};
    std::vector<Job> jobs;
    // This and chancesOf grow in step with jobs, one entry per job, and give each output line its
    // group, board and chances.
    std::vector<std::pair<int, const rf::BoardLayout*>> boardOf;
    std::vector<std::pair<int, int>> chancesOf;
    for (int g = 0; g < rf::kGroupCount; ++g) {
        const auto& group = c.lib.library.randomLevels[size_t(g)];
        for (size_t b = 0; b < group.size(); ++b)
            for (int q : kSteps)
                for (int k : kSteps) {
                    rf::GenerationSettings s;
                    s.levelGenerateBoard = rf::LevelsGeneration(g);
                    s.indexGameBoard = int(b);
                    s.chanceQueue = q;
                    s.chanceBank = k;
                    Job j;
                    j.label = group[b].name;
                    // Gives every combination its own seeds: group 1, board 3, chances 50/25 makes
                    // 5000 + 103050 * 1000 + 25 = 103055025. The factors leave room for 100 boards
                    // per group and chances below 1000.
                    j.key = 5000 + ((uint64_t(g) * 100 + b) * 1000 + uint64_t(q)) * 1000 + uint64_t(k);
                    j.boards = {&group[b]};
                    j.settings = {s};
                    jobs.push_back(std::move(j));
                    boardOf.emplace_back(g, &group[b]);
                    chancesOf.emplace_back(q, k);
                }
    }
    double secs = 0;
    const std::vector<Tally> t = Measure(jobs, o, &secs);
    // Only the table goes to stdout; load errors, the progress bar and the closing summary go to
    // stderr, so the output can be piped straight into a script.
    std::printf("# group board cards layers queue bank deals greedy%% solver%% unknown\n");
    for (size_t j = 0; j < jobs.size(); ++j) {
        const auto& b = *boardOf[j].second;
        // The dash keeps the number of columns at ten when the solver is off.
        char solver[32] = "-";
        if (o.solve) std::snprintf(solver, sizeof solver, "%.2f", t[j].Solver());
        std::printf("%s %s %zu %d %d %d %ld %.2f %s %ld\n", GroupName(boardOf[j].first).c_str(),
                    b.name.c_str(), b.cards.size(), b.layerCount, chancesOf[j].first, chancesOf[j].second,
                    t[j].games, t[j].Greedy(), solver, t[j].unknown);
    }
    // Each board has 5 * 5 = 25 entries in boardOf, so the division gives back the number of
    // boards.
    std::fprintf(stderr, "%zu boards x 25 chances, %d deals each, in %.1f s\n", boardOf.size() / 25, o.deals,
                 secs);
    return c.Ok() ? 0 : 1;
}

// ---- validate command ----
// Board files under the group folders that the index does not list: content nobody plays.
std::vector<std::string> UnlistedBoards(const std::string& assets, const rf::BoardLibrary& lib) {
    namespace fs = std::filesystem;
    std::set<std::string> listed;
    for (const auto& b : lib.manualLevels) listed.insert(b.file);
    for (const auto& g : lib.randomLevels)
        for (const auto& b : g) listed.insert(b.file);
    std::vector<std::string> out;
    // Passed to the directory walk, so a missing boards folder gives an empty result instead of an
    // exception, and an error on the way ends the walk.
    std::error_code ec;
    const fs::path root = fs::path(assets) / "boards";
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json" ||
            it->path().filename() == "index.json")
            continue;
        // Relative to the boards folder and with forward slashes, so that with the prefix added it
        // can match the listed names whatever --assets says.
        const std::string rel = fs::relative(it->path(), root, ec).generic_string();
        if (!listed.count("assets/boards/" + rel))
            out.push_back("assets/boards/" + rel + ": not listed in assets/boards/index.json");
    }
    // Directory order is not specified; sorting keeps the report the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

int RunValidate(const LabOptions& o) {
    // Collects findings from all the checks before printing, so one run shows them together
    // instead of stopping at the first.
    std::vector<std::string> problems;
    auto lib = rf::LoadBoardLibrary(o.assets);
    problems.insert(problems.end(), lib.errors.begin(), lib.errors.end());
    auto unlisted = UnlistedBoards(o.assets, lib.library);
    problems.insert(problems.end(), unlisted.begin(), unlisted.end());
    auto cfg = rf::LoadConfigGameBoard(o.assets);
    problems.insert(problems.end(), cfg.errors.begin(), cfg.errors.end());
    // The checks of the table against the content, and of the pre-assignment, run only on a table
    // that loaded without errors.
    if (cfg.Ok()) {
        auto more = rf::ConfigContentProblems(cfg.config, "assets/ConfigGameBoard.json");
        problems.insert(problems.end(), more.begin(), more.end());
        // Every generated level gets its board from the one-time pre-assignment, so every
        // player meets the same board on it and the lab measures what they play.
        rf::MemoryBoardPrefs prefs;
        rf::LoadMapForLevels(cfg.config, rf::GroupSizes(lib.library), prefs);
        for (int level = 2; level <= 99; ++level)
            if (prefs.GetInt(rf::LastGameBoardKey(level), -1) < 0)
                problems.push_back("assets/ConfigGameBoard.json: levelsSetting: level index " +
                                   std::to_string(level) + " gets no board from the pre-assignment");
    }

    // The lessons play as scripted: every deal (the bank order is random) is checked on a few seeds.
    if (lib.library.manualLevels.size() == 2) {
        for (int lesson = 0; lesson < 2; ++lesson) {
            const auto& board = lib.library.manualLevels[size_t(lesson)];
            for (uint64_t seed = 1; seed <= 20; ++seed) {
                // Seeds 1 to 20 are fixed, so a reported seed can be dealt again.
                std::mt19937_64 rng(seed);
                rf::TableState t([&rng](int lo, int hi) { return lo + int(rng() % uint64_t(hi - lo)); });
                rf::GenerationSettings gs;
                gs.typeGenerationLevel = rf::TypeGenerationMode::MANUAL;
                gs.indexGameBoard = lesson;
                rf::SetSettingGeneration(gs, lesson, cfg.config);
                t.SetBoard(rf::FillListCard(board), gs, board.scriptedDraw);
                t.NewGame();
                // The draw is started and then finished before the search, so the plays explored
                // are those open to the player after the scripted draw.
                const auto d = t.OnDrawClick();
                if (!d.error.empty()) problems.push_back(board.file + ": scriptedDraw: " + d.error);
                t.OnDrawFinished();
                const auto sum = rf::ExplorePlaysWithoutDrawing(t);
                if (lesson == 0 && !sum.everyEndIsWin)
                    problems.push_back(board.file + ": some order of plays gets stuck after " +
                                       std::to_string(sum.minPlays) +
                                       " plays, and this board has no draw control");
                // Both ends equal to 6 means that every order of plays stops after exactly six; a
                // range such as 5..6 is already a problem.
                if (lesson == 1 && (sum.minPlays != 6 || sum.maxPlays != 6))
                    problems.push_back(board.file + ": the first draw allows " +
                                       std::to_string(sum.minPlays) + ".." + std::to_string(sum.maxPlays) +
                                       " plays in a row (seed " + std::to_string(seed) +
                                       "), the lesson wants exactly 6 before a draw");
                // Messages about a board begin with its file name. If the latest one is about this
                // board, the remaining seeds are skipped, so one faulty lesson is not reported up
                // to twenty times.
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
    if (o.command == "boards") return app::RunBoards(o);
    if (o.command == "levels") return app::RunLevels(o);
    if (o.command == "chances") return app::RunChances(o);
    // Only validate is left here, because ParseArgs refuses any other command.
    return app::RunValidate(o);
}
