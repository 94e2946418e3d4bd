// Preferences on SQLite. Reads come from a map that mirrors the table (loaded at open);
// every write goes straight to the database as its own committed transaction, so nothing
// waits in memory for a flush that a killed process would never do.
#include "engine/prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/prefs_memory.h"

namespace eng {

namespace {

// Stored in the `kind` column; keep the numbers stable, they are on players' disks.
constexpr int kKindInt = 1;
constexpr int kKindText = 2;

// A writer from another process (the driver poking prefs) holds the lock for microseconds;
// waiting a little beats failing the set.
constexpr int kBusyTimeoutMs = 200;

// ":memory:" and URI names are no files of ours: no parent directory to create.
bool IsPseudoPath(const std::string& path) {
    return path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0;
}

// Short: the home screen's note is one line.
constexpr const char* kNoticeUnread = "Progress could not be read";
constexpr const char* kNoticeNotSaved = "Progress cannot be saved";

struct OpenError {
    std::string what;
    int code;
};

// What the file itself is to blame for: set aside and start afresh. Anything else (no
// permission, a lock, a failing disk) leaves the file where it is.
bool IsDamage(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_ERROR:  // another schema: statements of ours do not prepare
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
        case SQLITE_TOOBIG: return true;  // a damaged record claiming more than any value holds
        default: return code == SQLITE_IOERR_SHORT_READ;
    }
}

bool Exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames the damaged store (and its log) to "<path>.damaged-<local date and time>".
std::string SetAside(const std::string& path, std::string* error) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string target = path + ".damaged-" + stamp;
    for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) {
        *error = ec.message();
        return "";
    }
    if (Exists(path + "-wal")) std::filesystem::rename(path + "-wal", target + "-wal", ec);
    std::filesystem::remove(path + "-shm", ec);  // rebuilt from the log by whoever opens it
    return std::filesystem::path(target).filename().string();
}

}  // namespace

struct PrefsStore::Impl : PrefsMemory {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    std::string lastError;

    ~Impl() {
        Close();
        for (const std::string& line : pending) std::fprintf(stderr, "%s\n", line.c_str());  // nobody took them
    }

    void Close() {
        for (sqlite3_stmt** s : {&upsert, &erase, &eraseAll, &begin, &commit, &rollback}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close(db);  // cannot be refused: every statement is finalized above
        db = nullptr;
        cache.clear();
    }

    void Tell(std::string line) {
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';  // SQLite's reports span lines; the log's don't
        Deliver(line);
    }

    [[noreturn]] void Fail(const std::string& what, int code) const {
        throw OpenError{what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string()), code};
    }

    void Exec(const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail(sql, rc);
    }

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) Fail(std::string("prepare ") + sql, rc);
        return s;
    }

    // A damaged page can sit where the table scan never looks; the check reads every page.
    // The full check: the quick one misses keys out of order, which lets a set miss the row
    // it replaces while the next start reads the old one (the store is a few pages).
    void IntegrityCheck() {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr);
        if (rc != SQLITE_OK) Fail("integrity_check", rc);
        rc = sqlite3_step(s);
        const auto* text = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : nullptr;
        const std::string result = text ? text : "";
        sqlite3_finalize(s);
        if (rc != SQLITE_ROW) Fail("integrity_check", rc);
        if (result != "ok") throw OpenError{"damaged: " + result, SQLITE_CORRUPT};
    }

    // Throws OpenError; the caller closes what was opened.
    void OpenAt(const std::string& where) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (where.rfind("file:", 0) == 0) flags |= SQLITE_OPEN_URI;
        const int rc = sqlite3_open_v2(where.empty() ? ":memory:" : where.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) Fail("sqlite3_open", rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // A header that marks the store as written by a later format opens read-only: every
        // set would fail for good, though nothing keeps us from writing the file. Reading the
        // header first tells, before putting the store in WAL would fail as a mere write.
        Exec("PRAGMA schema_version");
        if (!IsPseudoPath(where) && sqlite3_db_readonly(db, "main") == 1 && ::access(where.c_str(), W_OK) == 0)
            throw OpenError{"the file opens read-only though it may be written", SQLITE_CORRUPT};
        // WAL + NORMAL: a commit is in the WAL (the OS has it) when Set returns, which is what a
        // killed process needs; only a power cut can lose the last sets.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        IntegrityCheck();
        Exec(
            "CREATE TABLE IF NOT EXISTS prefs ("
            " key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, tval TEXT"
            ") WITHOUT ROWID");
        upsert = Prepare(
            "INSERT INTO prefs (key, kind, ival, tval) VALUES (?1, ?2, ?3, ?4)"
            " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival,"
            " tval = excluded.tval");
        erase = Prepare("DELETE FROM prefs WHERE key = ?1");
        eraseAll = Prepare("DELETE FROM prefs");
        begin = Prepare("BEGIN IMMEDIATE");
        commit = Prepare("COMMIT");
        rollback = Prepare("ROLLBACK");
        Load();
    }

    bool TryOpen(const std::string& where, std::string* why, bool* damaged) {
        try {
            OpenAt(where);
            return true;
        } catch (const OpenError& e) {
            Close();
            *why = e.what;
            *damaged = IsDamage(e.code);
            return false;
        }
    }

    // The game keeps playing on what it set; the player hears of it once, not at every set.
    void Report(const std::string& what) {
        if (writeFailureTold) return;
        writeFailureTold = true;
        Tell("prefs: " + path + ": " + what + " failed: " + lastError + "; the game goes on, progress may not be kept");
        notice = kNoticeNotSaved;
    }

    // Runs a prepared statement to completion and leaves it ready for the next use.
    bool Run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!ok) lastError = sqlite3_errmsg(db);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return ok;
    }

    bool WriteInt(std::string_view key, int value) {
        sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, kKindInt);
        sqlite3_bind_int64(upsert, 3, value);
        sqlite3_bind_null(upsert, 4);
        return Written(key, Run(upsert));
    }

    bool WriteText(std::string_view key, std::string_view value) {
        sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, kKindText);
        sqlite3_bind_null(upsert, 3);
        sqlite3_bind_text(upsert, 4, value.data(), int(value.size()), SQLITE_STATIC);
        return Written(key, Run(upsert));
    }

    bool Written(std::string_view key, bool ok) const {
        if (ok && writeObserver) writeObserver(key);
        return ok;
    }

    void Load() {
        sqlite3_stmt* s = Prepare("SELECT key, kind, ival, tval FROM prefs");
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string key(k ? k : "", size_t(sqlite3_column_bytes(s, 0)));
            int kind = sqlite3_column_int(s, 1);
            if (kind == kKindInt) {
                CacheInt(key, int(sqlite3_column_int64(s, 2)));
            } else if (kind == kKindText) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
                CacheText(key, std::string_view(t ? t : "", size_t(sqlite3_column_bytes(s, 3))));
            }
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) Fail("reading the table", rc);
    }
};

PrefsStore::PrefsStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.path = path;
    std::string why;
    bool damaged = false;
    if (IsPseudoPath(path)) {
        if (m.TryOpen(path, &why, &damaged)) return;
    } else {
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        struct stat st{};
        if (ec) {
            why = "cannot create the folder " + parent.string() + ": " + ec.message();
        } else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            why = "not a file";
            damaged = true;
        } else if (m.TryOpen(path, &why, &damaged)) {
            return;
        }
        if (damaged) {
            std::string moveError;
            const std::string keptAs = SetAside(path, &moveError);
            if (keptAs.empty()) {
                why += "; cannot move it aside: " + moveError;
            } else if (std::string again; m.TryOpen(path, &again, &damaged)) {
                m.Tell("prefs: " + path + " could not be read (" + why + "); kept it as " + keptAs + " and started a fresh store");
                m.notice = kNoticeUnread;
                return;
            } else {
                why = again;
            }
        }
    }
    // Nowhere to keep progress: the game still plays, on a store in memory.
    std::string ignored;
    bool alsoIgnored = false;
    m.TryOpen(":memory:", &ignored, &alsoIgnored);
    m.Tell("prefs: cannot open " + path + " (" + why + "); progress is kept in memory only this time");
    m.notice = damaged ? "Progress could not be read, cannot be saved" : kNoticeNotSaved;
}

PrefsStore::~PrefsStore() = default;

int PrefsStore::GetInt(std::string_view key, int def) const { return impl_->GetInt(key, def); }

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    return impl_->GetString(key, def);
}

void PrefsStore::SetInt(std::string_view key, int value) {
    impl_->CacheInt(key, value);
    if (!impl_->WriteInt(key, value)) impl_->Report("set '" + std::string(key) + "'");
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    impl_->CacheText(key, value);
    if (!impl_->WriteText(key, value)) impl_->Report("set '" + std::string(key) + "'");
}

bool PrefsStore::HasKey(std::string_view key) const { return impl_->Find(key) != nullptr; }

PrefsStore::Kind PrefsStore::KindOf(std::string_view key) const { return impl_->KindOf(key); }

void PrefsStore::DeleteKey(std::string_view key) {
    Impl& m = *impl_;
    m.Forget(key);
    sqlite3_bind_text(m.erase, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (!m.Run(m.erase)) m.Report("delete '" + std::string(key) + "'");
}

void PrefsStore::DeleteAll() {
    impl_->cache.clear();
    if (!impl_->Run(impl_->eraseAll)) impl_->Report("delete all");
}

void PrefsStore::Save() {
    // Passive: never waits on readers; the WAL already holds every set, this only folds it
    // into the main file so the WAL stays short.
    int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        impl_->lastError = sqlite3_errmsg(impl_->db);
        impl_->Report("checkpoint");
    }
}

void PrefsStore::SetLog(std::function<void(const std::string&)> sink) { impl_->SetSink(std::move(sink)); }

void PrefsStore::SetWriteObserver(std::function<void(std::string_view key)> observer) {
    impl_->writeObserver = std::move(observer);
}

void PrefsStore::ReportOnce(std::string_view topic, const std::string& line) {
    if (impl_->FirstReport(topic)) impl_->Tell(line);
}

std::string PrefsStore::TakePlayerNotice() { return impl_->TakeNotice(); }

void PrefsStore::SetMany(const std::vector<std::pair<std::string, std::string>>& texts,
                         const std::vector<std::pair<std::string, int>>& ints) {
    Impl& m = *impl_;
    for (const auto& [k, v] : texts) m.CacheText(k, v);
    for (const auto& [k, v] : ints) m.CacheInt(k, v);

    bool ok = m.Run(m.begin);
    for (size_t i = 0; ok && i < texts.size(); ++i) ok = m.WriteText(texts[i].first, texts[i].second);
    for (size_t i = 0; ok && i < ints.size(); ++i) ok = m.WriteInt(ints[i].first, ints[i].second);
    if (ok) ok = m.Run(m.commit);
    if (ok) return;
    m.Report("set of " + std::to_string(texts.size() + ints.size()) + " keys");
    // Some errors end the transaction by themselves; only roll back one that is still open.
    if (!sqlite3_get_autocommit(m.db)) m.Run(m.rollback);
}

}  // namespace eng
