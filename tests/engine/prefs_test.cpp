/*
 * Exercises the key-value store on SQLite, from typed reads to damaged files and killed processes.
 * Type tests use an in-memory database, the others a file in a temporary directory made by
 * PrefsFileTest. The usual pattern is to write through one store, close it or kill its process,
 * then open a second store on the same path, so that the answer comes from disk and not from the
 * first store's memory. Tables of cases carry their actions as functions, which one test body runs
 * in a fixed order.
 */
#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using eng::PrefsStore;
using Kind = PrefsStore::Kind;

// Built by append: g++ 12 at -O3 warns falsely (-Wrestrict) on a literal + std::to_string.
std::string Key(char prefix, int i) {
    std::string k(1, prefix);
    k += std::to_string(i);
    return k;
}

// Gives each test its own directory, so no test sees another's database or the files SQLite puts
// beside it.
class PrefsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "rf_prefs_XXXXXX").string();
        // Checked fatally, because dir_ is what TearDown deletes with all its contents.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "nested" / "prefs.db").string();  // parent missing on purpose
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string path_;
};

// --- Types and defaults ------------------------------------------------------------------

struct TypeCase {
    const char* name;
    std::function<void(PrefsStore&)> write;
    Kind kind;
    int intRead;           // GetInt("k", -5)
    std::string textRead;  // GetString("k", "dflt")
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class PrefsTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PrefsTypes, ReadsTheStoredTypeOnlyAndDefaultsOtherwise) {
    const TypeCase& c = GetParam();
    // SQLite's name for a database held in memory: it starts empty and vanishes with the store.
    PrefsStore store(":memory:");
    c.write(store);
    EXPECT_EQ(store.KindOf("k"), c.kind);
    // Has to agree with KindOf: a stored 0 or "" counts as present.
    EXPECT_EQ(store.HasKey("k"), c.kind != Kind::Missing);
    EXPECT_EQ(store.GetInt("k", -5), c.intRead);
    EXPECT_EQ(store.GetString("k", "dflt"), c.textRead);
    // The reader's default is not stored.
    EXPECT_EQ(store.KindOf("k"), c.kind);
    // Without a default argument the readers fall back to 0 and "". The case of a matching type is
    // left out, since there the stored value comes back.
    if (c.kind != Kind::Int) {
        EXPECT_EQ(store.GetInt("k"), 0);
    }
    if (c.kind != Kind::Text) {
        EXPECT_EQ(store.GetString("k"), "");
    }
}

// A key has one type at a time, set by the last write. Text "12" is not converted, so GetInt
// returns the default -5, and writing an int over text makes the text unreadable, as the reverse
// does.
INSTANTIATE_TEST_SUITE_P(
    All, PrefsTypes,
    ::testing::Values(
        TypeCase{"Missing", [](PrefsStore&) {}, Kind::Missing, -5, "dflt"},
        TypeCase{"Int", [](PrefsStore& s) { s.SetInt("k", 42); }, Kind::Int, 42, "dflt"},
        TypeCase{"IntZeroIsNotMissing", [](PrefsStore& s) { s.SetInt("k", 0); }, Kind::Int, 0, "dflt"},
        TypeCase{"IntMin", [](PrefsStore& s) { s.SetInt("k", INT_MIN); }, Kind::Int, INT_MIN, "dflt"},
        TypeCase{"Text", [](PrefsStore& s) { s.SetString("k", "hi"); }, Kind::Text, -5, "hi"},
        TypeCase{"NumericTextIsNoInt", [](PrefsStore& s) { s.SetString("k", "12"); }, Kind::Text, -5, "12"},
        TypeCase{"EmptyTextIsNotMissing", [](PrefsStore& s) { s.SetString("k", ""); }, Kind::Text, -5, ""},
        TypeCase{"TextOverInt", [](PrefsStore& s) { s.SetInt("k", 3); s.SetString("k", "x"); }, Kind::Text, -5,
                 "x"},
        TypeCase{"IntOverText", [](PrefsStore& s) { s.SetString("k", "x"); s.SetInt("k", 3); }, Kind::Int, 3,
                 "dflt"},
        TypeCase{"Deleted", [](PrefsStore& s) { s.SetInt("k", 3); s.DeleteKey("k"); }, Kind::Missing, -5,
                 "dflt"},
        TypeCase{"DeleteAll", [](PrefsStore& s) { s.SetString("k", "x"); s.DeleteAll(); }, Kind::Missing, -5,
                 "dflt"}),
    [](const auto& p) { return std::string(p.param.name); });

// One key is a prefix of the other, so a delete that matched by prefix would remove both. Deleting
// an unknown key does nothing.
TEST(Prefs, DeleteTouchesOnlyItsKey) {
    PrefsStore store(":memory:");
    store.SetInt("status_level_1", 1);
    store.SetInt("status_level_12", 3);
    store.DeleteKey("status_level_1");
    store.DeleteKey("never_set");
    EXPECT_FALSE(store.HasKey("status_level_1"));
    EXPECT_EQ(store.GetInt("status_level_12"), 3);
}

// --- Files -------------------------------------------------------------------------------

TEST_F(PrefsFileTest, EverythingSurvivesReopening) {
    // Multi-byte UTF-8 characters along with asterisks, a pipe and both quote marks: the text must
    // come back byte for byte, with nothing escaped or cut.
    const std::string unicode = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x99\xA0*1*2*|\"'";
    {
        // The inner scope closes the store before the file is opened again.
        PrefsStore store(path_);
        store.SetInt("LevelMax", 41);
        store.SetInt("neg", -7);
        store.SetString("USER_DATA", unicode);
        store.SetString("empty", "");
        store.SetString("switched", "text first");
        store.SetInt("switched", 9);
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        // Sets texts and numbers in one call and also replaces a value written earlier: LevelMax
        // goes from 41 to 42.
        store.SetMany({{"Calendar", "1,2,3"}}, {{"KEY_CURRENT_YEAR", 2026}, {"LevelMax", 42}});
    }
    PrefsStore store(path_);
    EXPECT_EQ(store.GetInt("LevelMax"), 42);
    EXPECT_EQ(store.GetInt("neg"), -7);
    EXPECT_EQ(store.GetString("USER_DATA"), unicode);
    EXPECT_EQ(store.KindOf("empty"), Kind::Text);
    EXPECT_EQ(store.KindOf("switched"), Kind::Int);
    EXPECT_EQ(store.GetInt("switched"), 9);
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetString("Calendar"), "1,2,3");
    EXPECT_EQ(store.GetInt("KEY_CURRENT_YEAR"), 2026);

    store.DeleteAll();
    // Opened while the first store is still open, so the deletion has to be in the database and
    // not just in that store's memory.
    PrefsStore again(path_);
    EXPECT_FALSE(again.HasKey("LevelMax"));
    EXPECT_FALSE(again.HasKey("USER_DATA"));
}

TEST_F(PrefsFileTest, SaveFoldsTheLogIntoTheMainFile) {
    PrefsStore store(path_);
    store.SetString("USER_DATA", "progress");
    store.Save();
    // The main file alone, without its write-ahead log, must now hold the value.
    const std::string copy = (dir_ / "copy.db").string();
    // The store is still open, so closing it cannot have folded the log in; Save must have done
    // that by itself.
    fs::copy_file(path_, copy);
    PrefsStore fromCopy(copy);
    EXPECT_EQ(fromCopy.GetString("USER_DATA"), "progress");
}

// A store the game wrote, then damaged the ways disks and people damage files.
struct Damage {
    const char* name;
    std::function<void(const std::string& path)> apply;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Joins the file fixture with a case parameter, so each damage gets a directory of its own.
class PrefsDamaged : public PrefsFileTest, public ::testing::WithParamInterface<Damage> {};

// Each damage once stopped the game for good ("prefs: cannot open ... malformed"). Now the
// damaged file is kept beside under a dated name, the game starts on a fresh store that
// keeps what it is given, and the player is told once.
TEST_P(PrefsDamaged, IsSetAsideAndAFreshStoreTakesItsPlace) {
    {
        PrefsStore store(path_);
        // 300 values of 100 characters make at least 30,000 bytes, so the database spans many
        // pages and the damage further in hits real data.
        for (int i = 0; i < 300; ++i) store.SetString(Key('k', i), std::string(100, char('a' + i % 26)));
        store.Save();
    }
    // The log files must go too, or SQLite could recover intact pages from them and hide the
    // damage.
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    GetParam().apply(path_);

    std::vector<std::string> log;
    {
        PrefsStore store(path_);
        // Attached after the constructor, yet the one line about the damaged file must still
        // arrive here.
        store.SetLog([&log](const std::string& line) { log.push_back(line); });
        // The key was in the damaged file; the store starts empty instead of rescuing part of the
        // data.
        EXPECT_FALSE(store.HasKey("k1"));
        // Taking the notice clears it, so the second call returns an empty string.
        const std::string notice = store.TakePlayerNotice();
        EXPECT_NE(notice.find("could not be read"), std::string::npos) << notice;
        EXPECT_EQ(store.TakePlayerNotice(), "") << "told once";
        store.SetInt("LevelMax", 4);
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(path_), std::string::npos) << log[0];
    std::vector<fs::path> kept;
    // rfind with position 0 tests whether the name starts with the prefix; what follows it varies.
    for (const auto& e : fs::directory_iterator(fs::path(path_).parent_path()))
        if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << "the damaged file stays beside the store";
    // The log names the file that was kept, so that it can be found later.
    EXPECT_NE(log[0].find(kept[0].filename().string()), std::string::npos) << log[0];

    // Shows that the replacement was written to disk under the normal path and is not itself taken
    // for damaged.
    PrefsStore reopened(path_);
    EXPECT_EQ(reopened.GetInt("LevelMax"), 4);
    EXPECT_EQ(reopened.TakePlayerNotice(), "") << "the fresh store is sound";
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsDamaged,
    ::testing::Values(
        Damage{"Truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 3); }},
        Damage{"TruncatedInsideTheHeader", [](const std::string& p) { fs::resize_file(p, 60); }},
        Damage{"RandomBytes",
               [](const std::string& p) {
                   std::ofstream out(p, std::ios::binary | std::ios::trunc);
                   // A fixed start value gives the same bytes on each run. The 32-bit arithmetic
                   // wraps by design, and the top byte of each step is written.
                   uint32_t x = 12345;
                   for (int i = 0; i < 16384; ++i) out.put(char((x = x * 1664525u + 1013904223u) >> 24));
               }},
        Damage{"DamagedPage",
               [](const std::string& p) {
                   // Opened for both reading and writing, since output mode alone would empty the
                   // file.
                   std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
                   // Byte 8200, which is 8 bytes into the third page at SQLite's default page size
                   // of 4096. The file header stays intact, so the damage lies in the content and
                   // not in the file's signature.
                   f.seekp(4096 * 2 + 8);
                   for (int i = 0; i < 600; ++i) f.put(char(0xA5));
               }},
        Damage{"WrongSchema",
               [](const std::string& p) {
                   fs::remove(p);
                   sqlite3* db = nullptr;
                   sqlite3_open(p.c_str(), &db);
                   // A sound SQLite file whose table has the expected name but not the store's
                   // columns, so opening it succeeds and the mismatch has to be noticed
                   // separately.
                   sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, value TEXT)", nullptr, nullptr, nullptr);
                   sqlite3_close(db);
               }},
        Damage{"HeaderOfALaterFormat",  // opens read-only: every set would fail for good
               [](const std::string& p) {
                   std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
                   // Offset 18 of an SQLite header holds the format version needed for writing. A
                   // number SQLite does not know lets it read the file but not write to it.
                   f.seekp(18);
                   f.put(char(0xA1));
               }},
        Damage{"HeaderOfALaterFormatOutOfWal",  // read-only before the store is even put in WAL
               [](const std::string& p) {
                   std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
                   f.seekp(18);
                   f.put(char(0xA1));
                   // The next byte, at offset 19, is the version needed for reading; 1 stands for
                   // the rollback journal and 2 for WAL.
                   f.put(char(0x01));
               }},
        Damage{"DirectoryInItsPlace",
               [](const std::string& p) {
                   fs::remove(p);
                   // The inner folder keeps the directory from being empty, so it cannot be dealt
                   // with by a plain remove.
                   fs::create_directories(p + "/inside");
               }}),
    [](const auto& param) { return std::string(param.param.name); });

// A store that cannot be made at all (its folder is a file) still lets the game play, in
// memory, and says so once.
TEST_F(PrefsFileTest, AStoreThatCannotBeMadeKeepsTheGameInMemory) {
    const std::string blocker = (dir_ / "blocker").string();
    std::ofstream(blocker) << "x";
    std::vector<std::string> log;
    // The parent of this path is a regular file, so neither the folder nor the database can be
    // created. Construction must succeed all the same.
    PrefsStore store(blocker + "/prefs.db");
    store.SetLog([&log](const std::string& line) { log.push_back(line); });
    store.SetInt("LevelMax", 3);
    EXPECT_EQ(store.GetInt("LevelMax"), 3);
    // As with a damaged file, the failure happens before the logger is attached and still has to
    // reach it, once.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(blocker), std::string::npos) << log[0];
    EXPECT_NE(store.TakePlayerNotice().find("cannot be saved"), std::string::npos);
    EXPECT_EQ(store.TakePlayerNotice(), "");
    EXPECT_TRUE(fs::is_regular_file(blocker)) << "nothing else is touched";
}

// While another connection holds the write lock every write fails: the game must go on
// (reads see what it set) and the failure is reported, not thrown.
TEST_F(PrefsFileTest, FailedWritesAreReportedAndDoNotThrow) {
    PrefsStore store(path_);
    store.SetInt("kept", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // Takes the write lock at once without changing anything. Other connections can go on reading,
    // but their writes fail until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    std::vector<std::string> log;
    store.SetLog([&log](const std::string& line) { log.push_back(line); });
    EXPECT_NO_THROW(store.SetInt("kept", 2));
    // The same failure through the batch call, which must also stay quiet after the first report.
    EXPECT_NO_THROW(store.SetMany({{"a", "x"}}, {{"b", 1}}));
    EXPECT_NO_THROW(store.SetInt("kept", 2));
    ASSERT_EQ(log.size(), 1u) << "said once, not at every write";
    EXPECT_NE(log[0].find(path_), std::string::npos) << log[0];
    // The report names the key of the first write that failed.
    EXPECT_NE(log[0].find("'kept'"), std::string::npos) << log[0];
    EXPECT_NE(store.TakePlayerNotice().find("cannot be saved"), std::string::npos);
    EXPECT_EQ(store.TakePlayerNotice(), "");
    // The store answers with the value it could not save, so the running game stays consistent
    // with itself.
    EXPECT_EQ(store.GetInt("kept"), 2);
    EXPECT_EQ(store.GetString("a"), "x");

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // A second store reads the file alone: it has the value from before the lock and nothing from
    // the failed batch.
    PrefsStore reopened(path_);
    EXPECT_EQ(reopened.GetInt("kept"), 1);
    EXPECT_FALSE(reopened.HasKey("a"));
    EXPECT_FALSE(reopened.HasKey("b"));
    // The store recovers once the lock is gone.
    store.SetInt("kept", 3);
    // Read through a new store, because the old one would return 3 from memory even if the write
    // had failed.
    EXPECT_EQ(PrefsStore(path_).GetInt("kept"), 3);
}

// --- Killed processes --------------------------------------------------------------------

struct CrashCase {
    const char* name;
    std::function<void(PrefsStore&)> before;  // by this process, store closed after
    std::function<void(PrefsStore&)> set;     // by the child, killed right after it returns
    std::function<void(const PrefsStore&)> check;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

// Each case runs in three steps: this process prepares the file, a child makes one change and is
// killed, and this process opens the file again and checks it.
class PrefsCrash : public PrefsFileTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(PrefsCrash, ASetSurvivesSigkillRightAfterItReturns) {
    const CrashCase& c = GetParam();
    {
        // Closed before the fork, because an SQLite connection must not be carried into a child
        // process.
        PrefsStore seed(path_);
        c.before(seed);
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            PrefsStore store(path_);
            c.set(store);
            // SIGKILL cannot be caught or delayed, so what the check finds later had reached the
            // file by the time the set returned.
            raise(SIGKILL);  // inside the scope: no destructor, no close, no checkpoint
        } catch (...) {
            // _exit ends the child without running the test program's exit handlers or flushing
            // its copied output buffers. Code 3 means that an exception was thrown, 4 below that
            // the signal did not end the process.
            _exit(3);
        }
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Makes sure the child died by the intended signal; otherwise a store that failed to open
    // would look like a lost write.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    // This open finds a database that was not closed properly and has to recover the change from
    // the write-ahead log.
    PrefsStore store(path_);
    c.check(store);
}

INSTANTIATE_TEST_SUITE_P(
    All, PrefsCrash,
    ::testing::Values(
        CrashCase{"Int", [](PrefsStore&) {}, [](PrefsStore& s) { s.SetInt("ChestGameKeyCount", 7); },
                  [](const PrefsStore& s) { EXPECT_EQ(s.GetInt("ChestGameKeyCount"), 7); }},
        CrashCase{"LongText", [](PrefsStore&) {},
                  [](PrefsStore& s) { s.SetString("USER_DATA", std::string(100000, 'u')); },
                  [](const PrefsStore& s) { EXPECT_EQ(s.GetString("USER_DATA"), std::string(100000, 'u')); }},
        CrashCase{"Overwrite", [](PrefsStore& s) { s.SetInt("LevelMax", 3); },
                  [](PrefsStore& s) { s.SetInt("LevelMax", 4); },
                  [](const PrefsStore& s) { EXPECT_EQ(s.GetInt("LevelMax"), 4); }},
        CrashCase{"TypeChange", [](PrefsStore& s) { s.SetInt("SAVE0", 1); },
                  [](PrefsStore& s) { s.SetString("SAVE0", ""); },
                  [](const PrefsStore& s) {
                      EXPECT_EQ(s.KindOf("SAVE0"), Kind::Text);
                      // The old number must be gone, not hidden behind the empty text.
                      EXPECT_EQ(s.GetInt("SAVE0", -1), -1);
                  }},
        CrashCase{"Delete", [](PrefsStore& s) { s.SetInt("get_gift_9", 1); },
                  [](PrefsStore& s) { s.DeleteKey("get_gift_9"); },
                  [](const PrefsStore& s) { EXPECT_FALSE(s.HasKey("get_gift_9")); }},
        CrashCase{"Many", [](PrefsStore&) {},
                  [](PrefsStore& s) { s.SetMany({{"DATA_GAME_ARCADE", "5*1*2"}}, {{"SAVE0", 1}, {"MOVE0", 12}}); },
                  [](const PrefsStore& s) {
                      EXPECT_EQ(s.GetString("DATA_GAME_ARCADE"), "5*1*2");
                      EXPECT_EQ(s.GetInt("SAVE0"), 1);
                      EXPECT_EQ(s.GetInt("MOVE0"), 12);
                  }}),
    [](const auto& p) { return std::string(p.param.name); });

// A child rewrites a batch of keys over and over and is killed at some point inside a
// batch: the file must show one whole batch, never a mix of two. The kill comes after a few
// different pauses so that it lands at different points of a batch.
TEST_F(PrefsFileTest, SetManyIsAllOrNothingUnderSigkill) {
    constexpr int kKeys = 300;
    // All rounds use the same file, so later ones start from a database that has already been
    // through a kill.
    for (int pauseMicros : {0, 100, 300, 700, 1500, 3000}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            try {
                PrefsStore store(path_);
                std::vector<std::pair<std::string, std::string>> texts;
                std::vector<std::pair<std::string, int>> ints;
                for (int i = 0; i < kKeys; ++i) {
                    texts.emplace_back(Key('t', i), "");
                    ints.emplace_back(Key('i', i), 0);
                }
                // Continues from the last stored number, or from 1 when the key is missing, so
                // each batch differs from whatever the file holds. The loop has no end of its own:
                // the child leaves it by the kill or through _exit and so does not reach the
                // parent's code below.
                for (int batch = store.GetInt("i0") + 1;; ++batch) {
                    for (int i = 0; i < kKeys; ++i) {
                        // Every key of a batch carries the batch number, as text or as an int,
                        // which makes a mix of two batches easy to detect.
                        texts[size_t(i)].second = std::to_string(batch);
                        ints[size_t(i)].second = batch;
                    }
                    // Announce the batch, then write it: the pause below starts at its start.
                    if (write(fds[1], "x", 1) != 1) _exit(5);
                    store.SetMany(texts, ints);
                }
            } catch (...) {
                _exit(3);
            }
        }
        // With the parent's copy of the write end closed, read returns 0 if the child dies early,
        // instead of waiting for ever.
        close(fds[1]);
        // The child announces a batch before writing it, so the third byte means that two batches
        // are already complete and the third is about to start.
        char buf[3];
        size_t got = 0;
        while (got < sizeof buf) {
            // A read may return fewer bytes than asked for, so the loop counts up to three.
            const ssize_t n = read(fds[0], buf, sizeof buf - got);
            ASSERT_GT(n, 0) << "child ended early";
            got += size_t(n);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child status " << status;

        PrefsStore store(path_);
        // One key serves as the reference for all the others. Whether the interrupted batch made
        // it or not is left open; both are right as long as the keys agree.
        const int batch = store.GetInt("i0");
        EXPECT_GT(batch, 0);
        int mixed = 0;
        for (int i = 0; i < kKeys; ++i) {
            // Each comparison adds 1 on a mismatch, so a torn batch gives one failure with a count
            // instead of hundreds of messages.
            mixed += store.GetInt(Key('i', i)) != batch;
            mixed += store.GetString(Key('t', i)) != std::to_string(batch);
        }
        EXPECT_EQ(mixed, 0) << "keys not from batch " << batch << " after a pause of " << pauseMicros << " us";
    }
}

}  // namespace
