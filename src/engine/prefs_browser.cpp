// Preferences in the browser, over the page's localStorage (the web build links this file
// instead of the SQLite one). localStorage writes are synchronous, so a set is stored
// before it returns and a closed tab loses nothing acknowledged.
//
// Layout under the store's path P: "P|k:<key>" holds "i:<int>" or "t:<text>"; "P|journal"
// exists only while a SetMany is being applied, so a page killed half-way is rolled
// forward at the next open. A value in neither form reads as missing, as a row of an
// unknown kind does on the desktop.
#include "engine/prefs.h"

#include <emscripten.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/prefs_memory.h"

// 1 when localStorage can be written (private modes and blocked storage throw).
EM_JS(int, rf_ls_available, (), {
    try {
        var probe = "rankfall-probe";
        window.localStorage.setItem(probe, "1");
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});

// Every "P|k:" entry as a JSON object {key: stored value}, after rolling a left-over
// journal forward. The caller frees the result.
EM_JS(char*, rf_ls_load, (const char* prefixPtr), {
    var ls = window.localStorage;
    var prefix = UTF8ToString(prefixPtr) + "|";
    var journal = ls.getItem(prefix + "journal");
    if (journal !== null) {
        try {
            JSON.parse(journal).forEach(function(e) { ls.setItem(prefix + "k:" + e[0], e[1]); });
        } catch (e) {
            console.warn("prefs: dropping an unreadable journal: " + e);
        }
        ls.removeItem(prefix + "journal");
    }
    var out = {};
    for (var i = 0; i < ls.length; ++i) {
        var k = ls.key(i);
        if (k !== null && k.startsWith(prefix + "k:")) out[k.substring(prefix.length + 2)] = ls.getItem(k);
    }
    var text = JSON.stringify(out);
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

// 1 when stored; 0 when the browser refused (quota).
EM_JS(int, rf_ls_set, (const char* prefixPtr, const char* keyPtr, const char* valuePtr), {
    try {
        window.localStorage.setItem(UTF8ToString(prefixPtr) + "|k:" + UTF8ToString(keyPtr), UTF8ToString(valuePtr));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, rf_ls_remove, (const char* prefixPtr, const char* keyPtr), {
    window.localStorage.removeItem(UTF8ToString(prefixPtr) + "|k:" + UTF8ToString(keyPtr));
});

EM_JS(void, rf_ls_clear, (const char* prefixPtr), {
    var ls = window.localStorage;
    var prefix = UTF8ToString(prefixPtr) + "|";
    var doomed = [];
    for (var i = 0; i < ls.length; ++i) {
        var k = ls.key(i);
        if (k !== null && k.startsWith(prefix)) doomed.push(k);
    }
    doomed.forEach(function(k) { ls.removeItem(k); });
});

// Writes [[key, value], ...] all or none: the journal first, then the entries; on a refusal
// the old values come back. 1 when stored.
EM_JS(int, rf_ls_set_many, (const char* prefixPtr, const char* journalPtr), {
    var ls = window.localStorage;
    var prefix = UTF8ToString(prefixPtr) + "|";
    var text = UTF8ToString(journalPtr);
    var entries = JSON.parse(text);
    var old = entries.map(function(e) { return ls.getItem(prefix + "k:" + e[0]); });
    try {
        ls.setItem(prefix + "journal", text);
    } catch (e) {
        return 0;
    }
    var done = 0;
    try {
        for (; done < entries.length; ++done) ls.setItem(prefix + "k:" + entries[done][0], entries[done][1]);
    } catch (e) {
        for (var i = 0; i < done; ++i) {
            if (old[i] === null) ls.removeItem(prefix + "k:" + entries[i][0]);
            else ls.setItem(prefix + "k:" + entries[i][0], old[i]);
        }
        ls.removeItem(prefix + "journal");
        return 0;
    }
    ls.removeItem(prefix + "journal");
    return 1;
});

namespace {

constexpr const char* kNoticeUnread = "Progress could not be read";
constexpr const char* kNoticeNotSaved = "Progress cannot be saved";

std::string IntValue(int v) { return "i:" + std::to_string(v); }
std::string TextValue(std::string_view v) { return "t:" + std::string(v); }

}  // namespace

namespace eng {

struct PrefsStore::Impl : PrefsMemory {
    std::string path;
    bool stored = false;  // false: localStorage refused, this session keeps values in memory

    void Tell(const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        Deliver(line);
    }

    // The game keeps playing on what it set; the player hears of it once, not at every set.
    void Report(const std::string& what) {
        if (writeFailureTold) return;
        writeFailureTold = true;
        Tell("prefs: " + path + ": " + what + " failed: the browser refused to store it; the game goes on, progress may not be kept");
        notice = kNoticeNotSaved;
    }

    void Written(std::string_view key) const {
        if (writeObserver) writeObserver(key);
    }

    // Reads one stored value; false for anything this file never wrote.
    bool Decode(const std::string& key, const std::string& v) {
        if (v.rfind("t:", 0) == 0) {
            CacheText(key, std::string_view(v).substr(2));
            return true;
        }
        if (v.rfind("i:", 0) != 0) return false;
        long long n = 0;
        const char* first = v.data() + 2;
        const char* last = v.data() + v.size();
        auto [end, ec] = std::from_chars(first, last, n);
        if (ec != std::errc() || end != last || first == last || n < INT_MIN || n > INT_MAX) return false;
        CacheInt(key, int(n));
        return true;
    }

    void Load() {
        char* text = rf_ls_load(path.c_str());
        const nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
        std::free(text);
        if (!all.is_object()) return;
        for (const auto& [key, value] : all.items()) {
            if (value.is_string() && Decode(key, value.get<std::string>())) continue;
            Tell("prefs: " + path + ": the value of '" + key + "' could not be read; it is left out");
            notice = kNoticeUnread;
        }
    }

    void Write(std::string_view key, const std::string& value) {
        if (!stored) return;
        if (rf_ls_set(path.c_str(), std::string(key).c_str(), value.c_str())) Written(key);
        else Report("set '" + std::string(key) + "'");
    }
};

PrefsStore::PrefsStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->stored = rf_ls_available() != 0;
    if (!impl_->stored) {
        impl_->Tell("prefs: " + path + ": the browser keeps no storage for this page; progress is kept in memory only this time");
        impl_->notice = kNoticeNotSaved;
        return;
    }
    impl_->Load();
}

PrefsStore::~PrefsStore() = default;

int PrefsStore::GetInt(std::string_view key, int def) const { return impl_->GetInt(key, def); }

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    return impl_->GetString(key, def);
}

void PrefsStore::SetInt(std::string_view key, int value) {
    impl_->CacheInt(key, value);
    impl_->Write(key, IntValue(value));
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    impl_->CacheText(key, value);
    impl_->Write(key, TextValue(value));
}

bool PrefsStore::HasKey(std::string_view key) const { return impl_->Find(key) != nullptr; }

PrefsStore::Kind PrefsStore::KindOf(std::string_view key) const { return impl_->KindOf(key); }

void PrefsStore::DeleteKey(std::string_view key) {
    impl_->Forget(key);
    if (impl_->stored) rf_ls_remove(impl_->path.c_str(), std::string(key).c_str());
}

void PrefsStore::DeleteAll() {
    impl_->cache.clear();
    if (impl_->stored) rf_ls_clear(impl_->path.c_str());
}

void PrefsStore::Save() {}  // every set is already stored

void PrefsStore::SetMany(const std::vector<std::pair<std::string, std::string>>& texts,
                         const std::vector<std::pair<std::string, int>>& ints) {
    Impl& m = *impl_;
    nlohmann::json journal = nlohmann::json::array();
    for (const auto& [k, v] : texts) {
        m.CacheText(k, v);
        journal.push_back({k, TextValue(v)});
    }
    for (const auto& [k, v] : ints) {
        m.CacheInt(k, v);
        journal.push_back({k, IntValue(v)});
    }
    if (!m.stored) return;
    const std::string text = journal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!rf_ls_set_many(m.path.c_str(), text.c_str())) {
        m.Report("set of " + std::to_string(texts.size() + ints.size()) + " keys");
        return;
    }
    for (const auto& [k, v] : texts) m.Written(k);
    for (const auto& [k, v] : ints) m.Written(k);
}

void PrefsStore::SetLog(std::function<void(const std::string&)> sink) { impl_->SetSink(std::move(sink)); }

void PrefsStore::SetWriteObserver(std::function<void(std::string_view key)> observer) {
    impl_->writeObserver = std::move(observer);
}

void PrefsStore::ReportOnce(std::string_view topic, const std::string& line) {
    if (impl_->FirstReport(topic)) impl_->Tell(line);
}

std::string PrefsStore::TakePlayerNotice() { return impl_->TakeNotice(); }

}  // namespace eng
