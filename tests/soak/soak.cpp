// The soak: bots play whole games through the debug build's driver (sanitizers on), checking
// after every action that the table holds each of the 52 cards once. They play, draw, undo,
// ask for hints and resize the screen, and go on through the win and lose popups.
// Usage: rankfall_soak BINARY GAMES [WORKERS] [SEED]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "driver_session.h"

namespace {

using soak::json;

// Plays games with worker threads that share atomic counters and a countdown of the games still to
// play. Each worker starts one game process after another on an emptied folder, and PlayProcess
// drives it in a loop: read the state, clear whatever covers the table, check the deck, then
// choose one action by chance. Every wait is a command that advances the game's time. Games that
// never end, processes that fail and sanitizer reports are counted apart, and any of them makes
// main return 1.
struct Tally {
    std::atomic<long> games{0}, wins{0}, losses{0}, actions{0}, undos{0}, hints{0}, resizes{0};
    std::atomic<long> deckErrors{0}, sanitizer{0}, deaths{0}, stalled{0}, cleared{0};
};

// A process is given up after this many games even when all went well, so a long run covers many
// levels and start-ups.
constexpr int kGamesPerProcess = 8;
// Counts passes through the loop, not only moves: clearing a popup or tapping PlayBtn uses one up
// too.
constexpr int kActionsPerGame = 400;

// One process: up to `games` games from one random level; false when the game died.
bool PlayProcess(const std::string& binary, int games, std::mt19937& rng, Tally& tally, const std::string& dir,
                 std::atomic<long>& left) {
    // The level and the game's own seed both come from the worker's generator, so they follow from
    // the seed main prints.
    const int level = std::uniform_int_distribution<int>(2, 99)(rng);
    const std::string err = dir + "/stderr.txt";
    std::filesystem::remove(err);
    soak::Session d(binary, {"--data-dir", dir + "/data", "--seed", std::to_string(rng()), "--level", std::to_string(level),
                             "--size", "540x864", "--no-ads"},
                    err);
    bool alive = d.Send({{"cmd", "advance"}, {"seconds", 3}}).has_value();
    auto game = [&]() -> std::optional<json> {
        auto s = d.Send({{"cmd", "state"}});
        if (!s) return std::nullopt;
        return (*s)["game"];
    };
    // Once `alive` is false the && chain sends nothing more, so callers can go on without checking
    // and the loops end by their own conditions.
    auto act = [&](const json& cmd, double after) {
        tally.actions++;
        alive = alive && d.Send(cmd).has_value() && d.Send({{"cmd", "advance"}, {"seconds", after}}).has_value();
    };
    // `left` is looked at only between games; a game under way is played out even if other workers
    // bring the count to zero meanwhile.
    for (int n = 0; alive && n < games && left.load() > 0; ++n) {
        bool ended = false;
        for (int a = 0; alive && a < kActionsPerGame; ++a) {
            const auto g = game();
            if (!g) {
                alive = false;
                break;
            }
            // The state in `g` is out of date once something was cleared, so the pass ends here
            // and the next one reads it anew.
            if (soak::ClearTheWay(d, *g)) {
                tally.cleared++;
                continue;
            }
            const json* t = &(*g)["table"];
            if (!(*t)["shown"].get<bool>()) {  // home after a win: play on from there
                act({{"cmd", "tap"}, {"node", soak::PathOf(d, "PlayBtn")}}, 3);
                continue;
            }
            // A table without any cards is not held against the game. The check runs on every
            // pass, so one lasting error is counted several times.
            if (!(*t)["cards"].empty() && !soak::FullDeck(*t)) tally.deckErrors++;
            if ((*t)["isEndGame"].get<bool>()) {
                ended = true;
                ((*t)["isWin"].get<bool>() ? tally.wins : tally.losses)++;
                // `t` still points into the state read before this wait, so isWin below is the
                // result that was just counted.
                d.Send({{"cmd", "advance"}, {"seconds", 1.2}});
                const bool won = (*t)["isWin"].get<bool>();
                act({{"cmd", "tap"}, {"node", won ? "Canvas/PopupWin/Panel/btnNext" : "Canvas/LosePopUp/Panel/btnRetry"}},
                    won ? 12 : 4);
                break;
            }
            // Out of 100 draws, 0 to 3 undo, 4 to 6 ask for a hint, 7 and 8 resize, and the other
            // 91 play: a 5 is a hint, a 50 plays a card or draws.
            const int r = std::uniform_int_distribution<int>(0, 99)(rng);
            if (r < 4) {
                tally.undos++;
                act({{"cmd", "tap"}, {"node", "Canvas/PlayGame/BottomBar/btnRetry"}}, 0.5);
                soak::CloseAdvert(d);
            } else if (r < 7) {
                tally.hints++;
                act({{"cmd", "tap"}, {"node", "Canvas/PlayGame/BottomBar/btnHint"}}, 0.3);
                soak::CloseAdvert(d);
            } else if (r < 9) {
                tally.resizes++;
                // Width and height are drawn independently, so extreme shapes such as 64 by 3000
                // come up as well as ordinary ones.
                const int w = std::uniform_int_distribution<int>(64, 3000)(rng), h = std::uniform_int_distribution<int>(64, 3000)(rng);
                act({{"cmd", "resize"}, {"w", w}, {"h", h}}, 0.1);
            } else {
                const std::string card = soak::PlayableCard(*t);
                act({{"cmd", "tap"}, {"node", card.empty() ? soak::PathOf(d, "DrawBtn") : card}}, card.empty() ? 0.35 : 0.5);
            }
        }
        // Reached with `ended` false only when all the passes were used up; a game that died is
        // reported further down instead.
        if (alive && !ended) {  // the game or the bot is stuck: both worth knowing
            tally.stalled++;
            const auto g = game();
            // Gathers a short extract of the state for the message. value() puts null where a key
            // is missing, so an incomplete state can still be printed.
            json seen = json::object();
            if (g)
                for (const char* part : {"navigator", "services", "economy", "fader", "home"}) seen[part] = g->value(part, json());
            if (g && g->contains("tutorial"))
                seen["tutorial"] = {{"shown", (*g)["tutorial"].value("shown", json())}, {"lifted", (*g)["tutorial"].value("lifted", json())}};
            if (g && g->contains("table"))
                for (const char* key : {"shown", "level", "moves", "isEndGame", "isBlock", "isAnimDraw", "winPopup", "losePopup", "winAnim", "toast"})
                    seen["table"][key] = (*g)["table"].value(key, json());
            std::fprintf(stderr, "soak: a game from level %d did not end in %d actions; on screen: %s\n", level, kActionsPerGame,
                         seen.dump().c_str());
        }
        // Stalled games and games cut short by a death count as played too, and use up one of
        // those left.
        tally.games++;
        left--;
    }
    // A living game is asked to quit, and a nonzero exit code makes it a failure after all, which
    // catches errors that appear only while it shuts down.
    if (alive) {
        d.Send({{"cmd", "quit"}});
        if (d.Finish() != 0) alive = false;
    } else {
        d.Kill();
    }
    // Read after the process has ended, so that reports written during its exit are included.
    const int reports = soak::SanitizerReports(err);
    tally.sanitizer += reports;
    // A sanitizer report is enough to count the process as failed, even if it answered to the end.
    // At most 4000 characters of its stderr are printed.
    if (!alive || reports) {
        tally.deaths++;
        std::fprintf(stderr, "soak: a game process failed (level %d); its stderr:\n", level);
        std::ifstream in(err);
        std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 4000).c_str());
    }
    return alive;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: rankfall_soak BINARY GAMES [WORKERS] [SEED]\n");
        return 2;
    }
    const std::string binary = argv[1];
    const long games = std::atol(argv[2]);
    const int workers = argc > 3 ? std::atoi(argv[3]) : 4;
    const unsigned seed = argc > 4 ? unsigned(std::atol(argv[4])) : unsigned(std::random_device{}());
    const auto root = std::filesystem::temp_directory_path() / ("rankfall-soak-" + std::to_string(::getpid()));
    Tally tally;
    std::atomic<long> left{games};
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            std::mt19937 rng(seed + unsigned(w) * 7919u);
            const std::string dir = (root / ("w" + std::to_string(w))).string();
            // Emptying the folder before each process means that nothing saved by the last one,
            // which ran at another level, carries over.
            while (left.load() > 0) {
                std::filesystem::remove_all(dir);
                std::filesystem::create_directories(dir);
                PlayProcess(binary, kGamesPerProcess, rng, tally, dir, left);
            }
        });
    for (auto& t : threads) t.join();
    std::filesystem::remove_all(root);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("soak: %ld games (%ld won, %ld lost), %ld actions, %ld undos, %ld hints, %ld resizes in %.0f s (seed %u)\n",
                tally.games.load(), tally.wins.load(), tally.losses.load(), tally.actions.load(), tally.undos.load(),
                tally.hints.load(), tally.resizes.load(), s, seed);
    std::printf("soak: %ld popups, lessons and questions answered on the way\n", tally.cleared.load());
    std::printf("soak: %ld card-count errors, %ld sanitizer reports, %ld failed processes, %ld stalled games\n",
                tally.deckErrors.load(), tally.sanitizer.load(), tally.deaths.load(), tally.stalled.load());
    // Wins, losses and the action counts have no say in the exit code; a run in which every game
    // is lost still returns 0.
    return tally.deckErrors || tally.sanitizer || tally.deaths || tally.stalled ? 1 : 0;
}
