// The kill campaign: a game is killed (SIGKILL) at random moments of play (between commands,
// in the middle of one, during start-up) and started again on the same data folder each
// time. Every restart must open a sound store and show a table holding the 52 cards once;
// a game killed between commands must come back exactly as it was, or deal anew when it had
// ended or never saved. Usage: rankfall_kill BINARY KILLS [WORKERS] [SEED]
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "driver_session.h"

namespace {

using soak::json;

// Runs several worker threads, each with its own data folder and random generator, which take
// rounds from one shared countdown and add their findings to one shared set of atomic counters. A
// round starts the game on the worker's folder, compares the table with the position kept from the
// round before, plays a few moves and kills the process. Then the store and the captured stderr
// are checked. The kept position is the only link between rounds in memory, the rest lives in the
// folder. main joins the workers before it prints the counters and turns them into the exit code.
struct Tally {
    std::atomic<long> kills{0}, exact{0}, fresh{0}, midCommand{0}, startUp{0}, inconsistent{0}, sanitizer{0};
};

// A missing file counts as sound, since a kill during start-up can come before the store was
// created. SQLite's integrity check answers with the single row "ok" when it finds nothing and
// with descriptions of the damage otherwise, so the first row decides. Its text belongs to the
// statement and has to be compared before the finalize.
bool StoreSound(const std::string& path) {
    if (!std::filesystem::exists(path)) return true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

// Counts and prints but stops nothing: the campaign goes on, and main turns a nonzero count into
// exit code 1.
void Fail(Tally& tally, const std::string& why) {
    tally.inconsistent++;
    std::fprintf(stderr, "kill-test: %s\n", why.c_str());
}

void Worker(const std::string& binary, long& kills, std::mt19937& rng, Tally& tally, const std::string& dir,
            std::atomic<long>& left) {
    // Drawn once per worker, so that all its restarts use the same level and folder and a saved
    // position can be expected back.
    const int level = std::uniform_int_distribution<int>(2, 99)(rng);
    const std::vector<std::string> args = {"--data-dir", dir + "/data", "--level", std::to_string(level), "--size", "540x864",
                                           "--no-ads", "--seed", "1"};
    const std::string err = dir + "/stderr.txt";
    std::optional<json> expected;  // the position a restart must show (killed between commands)
    // fetch_sub returns the value before the subtraction: with 1 left, one worker gets 1 and plays
    // the last round, while the others get 0 or less and stop.
    while (left.fetch_sub(1) > 0) {
        // The old stderr goes first, so that the reports counted at the end of the round come from
        // this process alone.
        std::filesystem::remove(err);
        // Picks the moment of the kill: 0 is during start-up, 1 to 4 in the middle of a command, 5
        // to 9 between commands, so about 10, 40 and 50 percent of the rounds.
        const int how = std::uniform_int_distribution<int>(0, 9)(rng);
        {
            soak::Session d(binary, args, err);
            if (how == 0) {  // during start-up
                std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(rng)));
                d.Kill();
                tally.startUp++;
                expected.reset();
            } else {
                auto state = d.Send({{"cmd", "state"}});
                if (!state) {
                    Fail(tally, "no reply at restart (level " + std::to_string(level) + ")");
                    continue;
                }
                // A game that stops answering while it is not being killed is a failure, not a crash of ours.
                auto table = [&]() -> std::optional<json> {
                    auto s = d.Send({{"cmd", "state"}});
                    if (!s) return std::nullopt;
                    return (*s)["game"]["table"];
                };
                d.Send({{"cmd", "advance"}, {"seconds", 0.1}});
                auto now = table();
                if (!now) {
                    Fail(tally, "the game died after its restart (level " + std::to_string(level) + ")");
                    continue;
                }
                json t = *now;
                if (!soak::FullDeck(t)) Fail(tally, "a restart shows a table without its 52 cards");
                // Only a round that follows a kill between commands has something to compare. A
                // different position still passes as a new deal when at most one move was made: 0
                // or 1 moves count as fresh, 5 moves are a failure that prints both positions.
                if (expected) {
                    if (soak::Position(t) == *expected)
                        tally.exact++;
                    else if (t["moves"].get<int>() <= 1)
                        tally.fresh++;
                    else
                        Fail(tally, "resumed neither as left nor anew:\n  left " + expected->dump() + "\n  got  " + soak::Position(t).dump());
                }
                // Cleared before play, so that a round which ends in any other way than a kill
                // between commands leaves no outdated position for the next restart.
                expected.reset();
                d.Send({{"cmd", "advance"}, {"seconds", 2.5}});  // the deal of a fresh game
                const int moves = std::uniform_int_distribution<int>(0, 12)(rng);
                bool died = false;
                for (int m = 0; m < moves && !died; ++m) {
                    now = table();
                    if (!now) {
                        died = true;
                        break;
                    }
                    t = *now;
                    if (t["isEndGame"].get<bool>()) break;
                    const std::string card = soak::PlayableCard(t);
                    // One tap in ten goes to btnRetry, which may bring up an advert to close; the
                    // others play a card, or draw when none is playable.
                    const int r = std::uniform_int_distribution<int>(0, 9)(rng);
                    const std::string node = r == 0 ? "Canvas/PlayGame/BottomBar/btnRetry"
                                             : card.empty() ? soak::PathOf(d, "DrawBtn") : card;
                    d.Send({{"cmd", "tap"}, {"node", node}});
                    d.Send({{"cmd", "advance"}, {"seconds", std::uniform_real_distribution<double>(0, 1)(rng)}});
                    if (r == 0) soak::CloseAdvert(d);
                }
                // The last tap has changed the table since it was read, so it is read again. After
                // a death `now` is already empty and leads straight to the failure below.
                if (!died) now = table();
                if (!now) {
                    Fail(tally, "the game died in play (level " + std::to_string(level) + ")");
                } else if (how <= 4) {  // in the middle of a command: a tap or a frame run
                    const std::string card = soak::PlayableCard(*now);
                    d.Post({{"cmd", "tap"}, {"node", card.empty() ? soak::PathOf(d, "DrawBtn") : card}});
                    d.Post({{"cmd", "advance"}, {"seconds", 0.5}});
                    // The two posted commands are not waited for here; the random pause of 0 to 30
                    // ms decides how far the game gets with them before the kill.
                    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
                    d.Kill();
                    tally.midCommand++;
                } else {  // between commands: what was shown last must come back
                    t = *now;
                    // An ended or unsaved game sets no expectation, and the next restart is then
                    // checked only for its full deck.
                    if (!t["isEndGame"].get<bool>() && t["saved"].get<bool>()) expected = soak::Position(t);
                    d.Kill();
                }
            }
        }
        tally.kills++;
        ++kills;
        // Checked outside the block above, when the Session is gone and no longer has the store in
        // use.
        if (!StoreSound(dir + "/data/prefs.db")) Fail(tally, "prefs.db fails its integrity check after a kill");
        tally.sanitizer += soak::SanitizerReports(err);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: rankfall_kill BINARY KILLS [WORKERS] [SEED]\n");
        return 2;
    }
    const std::string binary = argv[1];
    std::atomic<long> left{std::atol(argv[2])};
    const int workers = argc > 3 ? std::atoi(argv[3]) : 4;
    const unsigned seed = argc > 4 ? unsigned(std::atol(argv[4])) : unsigned(std::random_device{}());
    const auto root = std::filesystem::temp_directory_path() / ("rankfall-kill-" + std::to_string(::getpid()));
    Tally tally;
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            // Gives each worker its own random sequence: seed 10 yields 10, 7929 and 15848 for the
            // first three. The seed is printed at the end, so that the same draws can be asked for
            // again.
            std::mt19937 rng(seed + unsigned(w) * 7919u);
            const std::string dir = (root / ("w" + std::to_string(w))).string();
            std::filesystem::create_directories(dir);
            long kills = 0;
            Worker(binary, kills, rng, tally, dir, left);
        });
    // The threads hold references to locals of main and work inside `root`, so they must be
    // finished before the folder is removed and the counters are read.
    for (auto& t : threads) t.join();
    std::filesystem::remove_all(root);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("kill-test: %ld kills (%ld mid-command, %ld during start-up) in %.0f s (seed %u)\n", tally.kills.load(),
                tally.midCommand.load(), tally.startUp.load(), s, seed);
    std::printf("kill-test: restarts after a kill between commands: %ld exact resumes, %ld fresh deals\n", tally.exact.load(),
                tally.fresh.load());
    std::printf("kill-test: %ld inconsistencies, %ld sanitizer reports\n", tally.inconsistent.load(), tally.sanitizer.load());
    return tally.inconsistent || tally.sanitizer ? 1 : 0;
}
