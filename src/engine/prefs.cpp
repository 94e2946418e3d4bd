// Preferences on SQLite. Reads come from a map that mirrors the table (loaded at open);
// every write goes straight to the database as its own committed transaction, so nothing
// waits in memory for a flush that a killed process would never do.
#include "engine/prefs.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace eng {

namespace {

// Stored in the `kind` column; keep the numbers stable, they are on players' disks.
constexpr int kKindInt = 1;
constexpr int kKindText = 2;

struct Entry {
    PrefsStore::Kind kind = PrefsStore::Kind::Missing;
    int intValue = 0;
    std::string textValue;
};

// A writer from another process (the driver poking prefs) holds the lock for microseconds;
// waiting a little beats failing the set.
constexpr int kBusyTimeoutMs = 200;

// ":memory:" and URI names are no files of ours: no parent directory to create.
bool IsPseudoPath(const std::string& path) {
    return path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0;
}

}  // namespace

struct PrefsStore::Impl {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    std::map<std::string, Entry, std::less<>> cache;
    std::string lastError;

    ~Impl() {
        for (sqlite3_stmt* s : {upsert, erase, eraseAll, begin, commit, rollback}) sqlite3_finalize(s);
        sqlite3_close(db);  // cannot be refused: every statement is finalized above
    }

    [[noreturn]] void FailOpen(const std::string& what) const {
        std::string msg = "prefs: cannot open '" + path + "': " + what;
        if (db) msg += std::string(" (") + sqlite3_errmsg(db) + ")";
        throw std::runtime_error(msg);
    }

    void Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) FailOpen(sql);
    }

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            FailOpen(std::string("prepare ") + sql);
        return s;
    }

    void Report(const std::string& what) const {
        std::fprintf(stderr, "prefs: %s: %s failed: %s\n", path.c_str(), what.c_str(), lastError.c_str());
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
        return Run(upsert);
    }

    bool WriteText(std::string_view key, std::string_view value) {
        sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, kKindText);
        sqlite3_bind_null(upsert, 3);
        sqlite3_bind_text(upsert, 4, value.data(), int(value.size()), SQLITE_STATIC);
        return Run(upsert);
    }

    // The game never sees a failed write: it keeps playing with what it set this session.
    void CacheInt(std::string_view key, int value) {
        Entry& e = Slot(key);
        e.kind = Kind::Int;
        e.intValue = value;
        e.textValue.clear();
    }

    void CacheText(std::string_view key, std::string_view value) {
        Entry& e = Slot(key);
        e.kind = Kind::Text;
        e.intValue = 0;
        e.textValue.assign(value);
    }

    Entry& Slot(std::string_view key) {
        auto it = cache.find(key);
        if (it == cache.end()) it = cache.emplace(std::string(key), Entry{}).first;
        return it->second;
    }

    const Entry* Find(std::string_view key) const {
        auto it = cache.find(key);
        return it == cache.end() ? nullptr : &it->second;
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
        if (rc != SQLITE_DONE) FailOpen("reading the table");
    }
};

PrefsStore::PrefsStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.path = path;
    if (!IsPseudoPath(path)) {
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (ec) m.FailOpen("cannot create directory '" + parent.string() + "': " + ec.message());
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (path.rfind("file:", 0) == 0) flags |= SQLITE_OPEN_URI;
    if (sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &m.db, flags, nullptr) != SQLITE_OK)
        m.FailOpen("sqlite3_open");
    sqlite3_extended_result_codes(m.db, 1);
    sqlite3_busy_timeout(m.db, kBusyTimeoutMs);
    // WAL + NORMAL: a commit is in the WAL (the OS has it) when Set returns, which is what a
    // killed process needs; only a power cut can lose the last sets.
    m.Exec("PRAGMA journal_mode=WAL");
    m.Exec("PRAGMA synchronous=NORMAL");
    m.Exec(
        "CREATE TABLE IF NOT EXISTS prefs ("
        " key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, tval TEXT"
        ") WITHOUT ROWID");
    m.upsert = m.Prepare(
        "INSERT INTO prefs (key, kind, ival, tval) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival,"
        " tval = excluded.tval");
    m.erase = m.Prepare("DELETE FROM prefs WHERE key = ?1");
    m.eraseAll = m.Prepare("DELETE FROM prefs");
    m.begin = m.Prepare("BEGIN IMMEDIATE");
    m.commit = m.Prepare("COMMIT");
    m.rollback = m.Prepare("ROLLBACK");
    m.Load();
}

PrefsStore::~PrefsStore() = default;

int PrefsStore::GetInt(std::string_view key, int def) const {
    const Entry* e = impl_->Find(key);
    return e && e->kind == Kind::Int ? e->intValue : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    const Entry* e = impl_->Find(key);
    return e && e->kind == Kind::Text ? e->textValue : std::string(def);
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

PrefsStore::Kind PrefsStore::KindOf(std::string_view key) const {
    const Entry* e = impl_->Find(key);
    return e ? e->kind : Kind::Missing;
}

void PrefsStore::DeleteKey(std::string_view key) {
    Impl& m = *impl_;
    if (auto it = m.cache.find(key); it != m.cache.end()) m.cache.erase(it);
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
