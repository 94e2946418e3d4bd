// Writes the fuzz targets' seed corpora from what the game itself writes and reads: progress
// texts after wins, saves of played games, the shipped content, a sound cache file, driver
// sessions, command lines and a played game's store. Run from the repository root:
//   build/debug/tests/fuzz/fuzz_seeds tests/fuzz/corpus
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "content/board_layout.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/json_read.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/synth.h"
#include "game/core/map_data.h"
#include "game/core/prefs.h"
#include "game/core/progress.h"
#include "game/game.h"
#include "game/table/generator.h"
#include "game/table/saved_game.h"

namespace fs = std::filesystem;
using namespace rf;

namespace {

// Corpus directory from the command line. Put builds each path from it, so main sets it before the
// first writer runs.
fs::path root;
const std::string assets = RF_ASSETS_DIR;

// Replaces an input of the same name but clears nothing else, so inputs under names no longer
// written stay in the corpus. Binary mode keeps line ends as given on platforms that would
// translate them.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const fs::path& p) {
    std::string text;
    eng::ReadTextFile(p.string(), text);
    return text;
}

// The wins pile up in one in-memory store, so each text builds on the one before: won-3 is taken
// after wins at level indexes 0, 1, 2 and 18.
void ProgressTexts() {
    eng::PrefsStore store(":memory:");
    Prefs prefs(store);
    rf::Progress progress(prefs);
    progress.CreateNewDataUser();
    progress.LoadUserData();
    Put("progress", "fresh", prefs.GetString("USER_DATA"));
    int n = 0;
    // With 20 levels to a map, 18, 19 and 20 straddle the step from the first map to the second,
    // and 99 is the last level.
    for (int level : {0, 1, 2, 18, 19, 20, 45, 99}) {
        progress.RecordWin(level, 100 + 37 * level);
        Put("progress", "won-" + std::to_string(n++), prefs.GetString("USER_DATA"));
    }
    // A negative score puts two dashes in a row into the text, the field separator and then the
    // sign, as in "--100".
    MapData slow = progress.GetMapData(46);
    slow.Score = -100;
    progress.SavePoint(46, slow);
    Put("progress", "won-slow", prefs.GetString("USER_DATA"));
}

// Plays one board from each group for up to 40 steps and saves after steps 0, 7, 14, 21, 28 and
// 35, or fewer if the game ends sooner.
void SavedGames() {
    const BoardLibrary lib = LoadBoardLibrary(assets).library;
    std::mt19937 rng(3);
    // The range is half open, while the distribution includes both ends, hence hi - 1: (0, 52)
    // gives 0 to 51. An empty range returns lo, since the distribution needs its lower end not to
    // exceed its upper.
    RandomInt random = [&rng](int lo, int hi) { return lo >= hi ? lo : std::uniform_int_distribution<int>(lo, hi - 1)(rng); };
    int n = 0;
    for (int g = 0; g < kGroupCount; ++g) {
        // Takes board g of group g, wrapping round in a group with fewer boards: index 4 among 3
        // boards becomes 1. A group must hold at least one board for the modulo.
        const BoardLayout& board = lib.randomLevels[size_t(g)][size_t(g) % lib.randomLevels[size_t(g)].size()];
        TableState t(random);
        GenerationSettings s;
        s.chanceBank = 60;
        t.SetBoard(FillListCard(board), s);
        t.NewGame();
        for (int step = 0; step < 40 && t.Outcome() == GameOutcome::Playing; ++step) {
            const int p = t.FirstPlayableCard();
            // Steps 8, 17, 26 and 35 undo. Step 35 is also a saving step, so that save follows an
            // undo directly.
            if (step % 9 == 8) {
                const UndoResult u = t.Undo();
                if (u.kind == UndoKind::Draw) t.FinishUndoDraw();
                if (u.kind == UndoKind::Play) t.FinishUndoPlay();
            } else if (p >= 0) {
                // Every accepted move is finished at once by its matching call, so the save below
                // is taken between moves and not halfway through one.
                if (t.OnCardClick(p).accepted) t.EndTest();
            } else if (t.OnDrawClick().kind == DrawKind::Drawn) {
                t.OnDrawFinished();
            }
            if (step % 7 != 0) continue;
            const SavedGameTexts x = MakeSavedGame(t, 20 * g + 5);
            Put("saved_game", "save-" + std::to_string(n++),
                std::to_string(x.move) + "\n" + std::to_string(x.timePlay) + "\n" + x.cardLeft + "\n" + x.cardRight + "\n" +
                    x.cardAll + "\n" + std::to_string(x.mapLevel) + "\n" + x.undoData + "\n" + "\x01\x02\x00\x01\x01\x02");
        }
    }
}

void Content() {
    int n = 0;
    // The counter stands last in the condition, so only board files advance it and every third one
    // is kept. Directory order is unspecified, so the chosen third may differ between machines.
    for (const auto& e : fs::recursive_directory_iterator(fs::path(assets) / "boards"))
        if (e.is_regular_file() && e.path().filename() != "index.json" && n++ % 3 == 0)
            Put("board", e.path().stem().string(), Read(e.path()));
    Put("board_index", "shipped", Read(fs::path(assets) / "boards/index.json"));
    Put("difficulty", "shipped", Read(fs::path(assets) / "ConfigGameBoard.json"));
    for (const auto& e : fs::directory_iterator(fs::path(assets) / "skeletons"))
        Put("rig", e.path().stem().string(), Read(e.path()));
    Put("settings", "shipped", Read(fs::path(assets) / "settings.json"));
    Put("settings", "override", R"({"ads.sim.interstitial_seconds": "2", "ads.sim.fill_rate": "50"})");
    const auto bank = eng::ParseJson(Read(fs::path(assets) / "sounds.json"), nullptr);
    for (const auto& sound : (*bank)["sounds"]) Put("recipe", sound["id"].get<std::string>(), sound["recipe"].dump(1));
}

void SoundCache() {
    const fs::path dir = fs::temp_directory_path() / "rf-fuzz-seeds-cache";
    fs::remove_all(dir);
    // The same sound and rate as in the sound_cache target, so the seed is a file that target
    // takes for its own. Change them together.
    const auto bank = nlohmann::json::parse(R"({"sounds": [{"id": "tick",
        "recipe": {"voices": [{"wave": "triangle", "note": "A5", "env": {"attack": 0.002, "decay": 0.05}}]}}]})");
    std::string error;
    // Called for its side effect: with an empty cache directory it has to render the sound and
    // write the file.
    eng::ParseSoundBank(bank, 8000, "bank", &error, dir.string());
    // The directory was emptied first and the bank has one sound, so the first entry is the file
    // wanted.
    Put("sound_cache", "tick", Read(fs::directory_iterator(dir)->path()));
    fs::remove_all(dir);
}

void DriverAndCommandLine() {
    Put("driver_lines", "session",
        R"({"cmd":"advance","seconds":1}
{"cmd":"advance","seconds":1}
{"cmd":"state"}
{"cmd":"tap","node":"Canvas/Home/SafeArea/PlayBlock/PlayBtn"}
{"cmd":"advance","seconds":1}
{"cmd":"advance","seconds":1}
{"cmd":"advance","seconds":1}
{"cmd":"tap","x":400,"y":300}
{"cmd":"key","key":"back"}
{"cmd":"find","name":"DrawBtn"}
{"cmd":"prefs.set","key":"LevelMax","value":3}
{"cmd":"prefs.get","key":"LevelMax"}
{"cmd":"prefs.delete","key":"LevelMax"}
{"cmd":"resize","w":390,"h":844}
{"cmd":"safearea","x":0,"y":34,"w":390,"h":766}
{"cmd":"safearea"}
{"cmd":"tree"}
{"cmd":"log"}
{"cmd":"sounds"}
{"cmd":"urls"}
)");
    // One departure from the normal form per line, among them an array in place of an object, a
    // tap with no target, and 4294967296, which is 2^32 and too big for a 32-bit integer.
    Put("driver_lines", "refused", "{\"cmd\":\"bogus\"}\n[1,2]\n{\"cmd\":\"tap\"}\n{\"cmd\":\"advance\",\"seconds\":-1}\nnot json\n"
                                   "{\"cmd\":\"prefs.set\",\"key\":\"k\",\"value\":4294967296}\n{\"cmd\":\"screenshot\",\"path\":\"/dev/null\"}\n");
    // One argument to a line, so an option and its value take two.
    Put("command_line", "full", "--headless\n--seed\n42\n--date\n2026-03-01T09:30:00\n--data-dir\n/tmp/x\n--size\n390x844\n--level\n7\n--dev-build\n--no-ads\n--assets\nassets");
    Put("command_line", "date", "--date\n2024-02-29");
    Put("command_line", "bad", "--size\n12\n--seed\n-1\n--bogus");
}

// A played game's store, as rows "i KEY VALUE" / "s KEY TEXT", and its file.
void GameStore() {
    const fs::path dir = fs::temp_directory_path() / "rf-fuzz-seeds-store";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    // The first pass starts from an empty store, the second reopens the saved file and starts at
    // level 6. The objects live inside the loop body, so the engine is destroyed before the audio,
    // store and platform it was built on, and the file is reopened only after that.
    for (int pass = 0; pass < 2; ++pass) {
        eng::Platform platform;
        platform.SetAssetsDir(assets);
        platform.SetScreenSize(540, 864);
        platform.Seed(5);
        eng::PrefsStore store(path);
        eng::Audio audio(eng::MakeHeadlessAudioBackend());
        eng::Engine engine(platform, store, audio);
        GameStart start;
        if (pass == 1) start.level = 6;
        BuildGame(engine, start);
        engine.Frame(0);
        engine.Advance(6, 30);
        store.Save();
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    // Sorting by key keeps the order of the rows independent of how the table is laid out.
    sqlite3_prepare_v2(db, "SELECT key, kind, ival, tval FROM prefs ORDER BY key", -1, &s, nullptr);
    std::string rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // Kind 1 keeps its number in ival; other rows are read as text from tval. A LevelMax of 3
        // becomes "i LevelMax 3".
        if (sqlite3_column_int(s, 1) == 1)
            rows += "i " + key + " " + std::to_string(sqlite3_column_int64(s, 2)) + "\n";
        else
            rows += "s " + key + " " + reinterpret_cast<const char*>(sqlite3_column_text(s, 3)) + "\n";
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(s);
    sqlite3_close(db);
    Put("game_prefs", "played", rows);
    Put("game_prefs", "empty", "");
    Put("prefs_file", "played", Read(path));
    // Only the 15 visible characters of the SQLite header, without the zero byte that ends it in a
    // real file.
    Put("prefs_file", "not-a-store", "SQLite format 3");
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_DIR\n");
        return 2;
    }
    root = argv[1];
    ProgressTexts();
    SavedGames();
    Content();
    SoundCache();
    DriverAndCommandLine();
    GameStore();
    // Counts whatever the corpus directory holds, earlier inputs included. Each entry is opened as
    // a directory, so a plain file directly under root would make the iterator throw.
    for (const auto& e : fs::directory_iterator(root))
        std::printf("%-14s %zu inputs\n", e.path().filename().c_str(),
                    size_t(std::distance(fs::directory_iterator(e.path()), fs::directory_iterator{})));
    return 0;
}
