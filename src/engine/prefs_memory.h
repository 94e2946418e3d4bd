// What both PrefsStore backends (SQLite, the browser's localStorage) keep in memory: the
// values as the game last set them, which every read answers from whatever the disk did,
// and the store's log lines and player notice until someone takes them.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs.h"

namespace eng {

struct PrefsMemory {
    using Kind = PrefsStore::Kind;
    struct Entry {
        Kind kind = Kind::Missing;
        int intValue = 0;
        std::string textValue;
    };

    std::map<std::string, Entry, std::less<>> cache;
    std::function<void(const std::string&)> sink;
    std::vector<std::string> pending;  // told before the sink was set
    std::string notice;
    bool writeFailureTold = false;
    std::set<std::string, std::less<>> reported;
    std::function<void(std::string_view)> writeObserver;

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

    int GetInt(std::string_view key, int def) const {
        const Entry* e = Find(key);
        return e && e->kind == Kind::Int ? e->intValue : def;
    }

    std::string GetString(std::string_view key, std::string_view def) const {
        const Entry* e = Find(key);
        return e && e->kind == Kind::Text ? e->textValue : std::string(def);
    }

    Kind KindOf(std::string_view key) const {
        const Entry* e = Find(key);
        return e ? e->kind : Kind::Missing;
    }

    void Forget(std::string_view key) {
        if (auto it = cache.find(key); it != cache.end()) cache.erase(it);
    }

    // A log line to the sink, or held for it.
    void Deliver(const std::string& line) {
        if (sink)
            sink(line);
        else
            pending.push_back(line);
    }

    void SetSink(std::function<void(const std::string&)> s) {
        sink = std::move(s);
        if (!sink) return;
        for (const std::string& line : pending) sink(line);
        pending.clear();
    }

    // True the first time a topic is reported in this run.
    bool FirstReport(std::string_view topic) {
        if (reported.count(topic)) return false;
        reported.emplace(topic);
        return true;
    }

    std::string TakeNotice() {
        std::string out;
        out.swap(notice);
        return out;
    }
};

}  // namespace eng
