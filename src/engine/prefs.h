// Key-value preferences store of int and text values.
// Backend: SQLite in WAL mode, one committed write per Set, so a process killed right after
// a Set loses nothing. Open(":memory:") gives a private in-memory store for tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class PrefsStore {
public:
    // Opens (creating if needed) the store at `path`; never fails. A file that is no sound
    // store (damaged, not a database, another schema, a directory) is renamed to
    // "<path>.damaged-YYYYMMDD-HHMMSS" and a fresh store takes its place; when no store can
    // be made there the game plays on an in-memory one. Either is logged and told to the
    // player once (TakePlayerNotice).
    explicit PrefsStore(const std::string& path);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int GetInt(std::string_view key, int def = 0) const;          // default when missing or text
    std::string GetString(std::string_view key, std::string_view def = "") const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Save();  // flush: checkpoints the WAL; every Set is already durable

    // Several sets committed together: all or none survive a crash.
    void SetMany(const std::vector<std::pair<std::string, std::string>>& texts,
                 const std::vector<std::pair<std::string, int>>& ints);

    // Which type a key holds, for tools and the driver.
    enum class Kind { Missing, Int, Text };
    Kind KindOf(std::string_view key) const;

    // Where the store's trouble goes (the engine log); lines from before are handed over at
    // once; lines no sink ever took go to stderr when the store closes. A failing write is
    // logged once, not per write.
    void SetLog(std::function<void(const std::string&)> sink);
    // A line about a stored value for the same log, given once per `topic` in a run (a value
    // read at every frame must not flood it).
    void ReportOnce(std::string_view topic, const std::string& line);
    // The note the player should see about their progress ("could not be read", "cannot be
    // saved"), once; empty when all is well or it was taken.
    std::string TakePlayerNotice();
    // Told the key of every row written, right after the write (inside a SetMany, before
    // its commit). For tests that stop the process in the middle of a write.
    void SetWriteObserver(std::function<void(std::string_view key)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
