// Key-value preferences store of int and text values.
// Backend: SQLite in WAL mode, one committed write per Set, so a process killed right after
// a Set loses nothing. Open(":memory:") gives a private in-memory store for tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class PrefsStore {
public:
    // Opens (creating if needed) the store at `path`. Throws std::runtime_error with the
    // path and SQLite's message when the file cannot be opened.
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
