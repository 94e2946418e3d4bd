// Platform services: calendar arithmetic, clock, random source, settings file, URL opening,
// data directory and the engine log.
#include "engine/platform.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/json_read.h"

namespace eng {

// --- Calendar ---------------------------------------------------------------------------
// Days are counted from 1970-01-01 in the proleptic Gregorian calendar, so month and year
// carries are plain integer arithmetic.

namespace {

// C++ division truncates toward zero, while eras and days before the epoch need rounding down, so
// one is subtracted when a remainder exists and the signs differ: -1 / 400 is 0 but gives -1 here.
// b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps it from shifting the months before it.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;                                   // 0..399
    // 1 March gives 0; 29 February has month index 11, so (153 * 11 + 2) / 5 + 28 = 337 + 28 =
    // 365.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // 0..365, from March
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 from 0000-03-01 to
    // 1970-01-01.
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: it finds the 400-year era, then the year in it, the day counted from
// March and at last the month. The same constants must be used in both.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // Gives January and February back the calendar year that DaysFromCivil took from them.
    y = int(yoe + era * 400 + (m <= 2));
}

// Reads exactly `n` digits at `pos`; false on anything else.
bool ReadDigits(const std::string& s, size_t pos, size_t n, int& out) {
    // Checked before any indexing, so callers may pass a position past the end of a short text.
    if (pos + n > s.size()) return false;
    // Filled digit by digit, so a failed read can leave part of a number here; use it only when
    // the result is true.
    out = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

bool LocalDateTime::IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int LocalDateTime::DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for an unknown month means that no day number fits it, and the table is not read
    // out of bounds.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// The second + 7 and % 7 are for dates before 1970, where % can be negative: 1969-12-27 is day -5,
// so (-5 + 4) % 7 = -1 becomes 6, a Saturday.
int LocalDateTime::DayOfWeek() const {
    // 1970-01-01 was a Thursday (4).
    return int(((DaysFromCivil(year, month, day) + 4) % 7 + 7) % 7);
}

// Both day counts include the leap day where there is one, so 1 March is 61 in 2024 and 60 in
// 2023.
int LocalDateTime::DayOfYear() const {
    return int(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1)) + 1;
}

std::optional<LocalDateTime> LocalDateTime::Parse(const std::string& text) {
    LocalDateTime t;
    t.hour = t.minute = t.second = 0;
    // The length test must come before text[4] and text[7] are read.
    if (!ReadDigits(text, 0, 4, t.year) || text.size() < 10 || text[4] != '-' ||
        !ReadDigits(text, 5, 2, t.month) || text[7] != '-' || !ReadDigits(text, 8, 2, t.day))
        return std::nullopt;
    if (text.size() > 10) {
        const bool hm = text.size() >= 16 && text[10] == 'T' && ReadDigits(text, 11, 2, t.hour) &&
                        text[13] == ':' && ReadDigits(text, 14, 2, t.minute);
        // Only lengths 10, 16 and 19 get through: a text of 16 has no seconds, and any other
        // length over 10 must satisfy this test.
        const bool sec = text.size() == 19 && text[16] == ':' && ReadDigits(text, 17, 2, t.second);
        if (!hm || (text.size() != 16 && !sec)) return std::nullopt;
    }
    // ReadDigits cannot yield a negative number, so the time fields need only upper limits.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

std::string LocalDateTime::ToString() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

// Goes through one count of seconds since 1970. Flooring keeps the rest within 0..86399 for a
// negative s too: midnight on 2026-01-01 plus -1 becomes the day before with 86399 left, which is
// 2025-12-31T23:59:59.
LocalDateTime LocalDateTime::PlusSeconds(int64_t s) const {
    const int64_t total =
        DaysFromCivil(year, month, day) * 86400 + int64_t(hour) * 3600 + minute * 60 + second + s;
    const int64_t days = FloorDiv(total, 86400);
    const int64_t rest = total - days * 86400;
    LocalDateTime r;
    CivilFromDays(days, r.year, r.month, r.day);
    r.hour = int(rest / 3600);
    r.minute = int(rest / 60 % 60);
    r.second = int(rest % 60);
    return r;
}

// --- Settings ---------------------------------------------------------------------------

bool Settings::MergeFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;  // an optional layer
    std::string text;
    if (!ReadTextFile(path, text)) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    return MergeText(text, path, error);
}

bool Settings::MergeText(std::string_view text, const std::string& source, std::string* error) {
    // Returns false so that each check can report and leave in one statement; error may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = source + ": " + why;
        return false;
    };
    // The reader's messages name the field and the place, never the text: a broken key
    // must not end up in the log.
    JsonError jerr;
    const auto parsed = ParseJson(text, &jerr);
    if (!parsed) return fail((jerr.field.empty() ? "" : "field \"" + jerr.field + "\": ") + "not valid JSON: " + jerr.problem);
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) return fail("expected a JSON object of text values");
    // Check every field before taking any, so a bad file changes nothing.
    for (const auto& [key, value] : doc.items())
        if (!value.is_string()) return fail("field \"" + key + "\" is not a text value");
    // Keys the document does not mention keep their earlier values.
    for (const auto& [key, value] : doc.items()) values_[key] = value.get<std::string>();
    return true;
}

// A key held with an empty text returns that empty text, not def.
std::string Settings::Get(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

// --- Platform ---------------------------------------------------------------------------

Platform::Platform() : rng_(std::random_device{}()) {}

// The fallback is worked out at each call, so it follows SetScreenSize for as long as no area is
// set.
Rect Platform::SafeArea() const {
    return safeArea_ ? *safeArea_ : Rect{0, 0, float(screenW_), float(screenH_)};
}

LocalDateTime Platform::Now() const {
    // Only whole seconds show: after three advances of 0.4 the offset is 1.2 and the clock has
    // moved by one second.
    if (fixed_) return fixed_->PlusSeconds(int64_t(std::floor(fixedOffset_)));
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    LocalDateTime t;
    // std::tm counts years from 1900 and months from 0.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = std::min(tm.tm_sec, 59);  // a leap second reads as :59
    return t;
}

void Platform::AdvanceClock(double seconds) {
    if (fixed_) fixedOffset_ += seconds;  // the real clock moves by itself
}

int Platform::RandomInt(int minInclusive, int maxExclusive) {
    // An empty range returns its lower bound without drawing a number. The distribution requires
    // min <= max, and past this test maxExclusive - 1 cannot overflow.
    if (minInclusive >= maxExclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng_);
}

float Platform::RandomFloat(float minInclusive, float maxInclusive) {
    if (minInclusive >= maxInclusive) return minInclusive;
    // 24 random bits over 2^24 - 1 steps reach both ends exactly.
    const float u = float(rng_() >> 40) / float((1u << 24) - 1);
    // Rounding in the float arithmetic could land just above the upper bound, hence the cap.
    return std::min(maxInclusive, minInclusive + (maxInclusive - minInclusive) * u);
}

namespace {

// Log lines stay lines: control characters in an address become '?'.
std::string Printable(const std::string& s) {
    std::string out = s;
    // The unsigned cast keeps bytes of 0x80 and up, as in UTF-8 text, from comparing as negative
    // and turning into '?'.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace

// Collects the text before the first colon in lower case and compares it whole, so "HTTPS:" passes
// and "httpsx:" does not. The entire address is also searched for control characters, not just the
// scheme.
bool UrlSchemeAllowed(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        // The cctype functions are undefined for negative char values, so the byte is widened as
        // unsigned.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
        scheme += char(std::tolower(c));
    }
    // url[0] exists here, since the colon was found past position 0.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "market";
}

void Platform::OpenURL(const std::string& url) {
    if (!UrlSchemeAllowed(url)) {
        Log("OpenURL refused: " + Printable(url));
        return;
    }
    // Recorded before the handler runs and also without one; the list grows until TakeOpenedUrls
    // empties it.
    urls_.push_back(url);
    if (urlHandler_) urlHandler_(url);
}

std::vector<std::string> Platform::TakeOpenedUrls() {
    std::vector<std::string> out;
    out.swap(urls_);
    return out;
}

// Lines are kept whether or not they are echoed, until TakeLog swaps them out.
void Platform::Log(const std::string& line) {
    if (echoLog_) std::fprintf(stderr, "%s\n", line.c_str());
    log_.push_back(line);
}

std::vector<std::string> Platform::TakeLog() {
    std::vector<std::string> out;
    out.swap(log_);
    return out;
}

std::string Platform::SoundCacheDir() const {
    if (!soundCacheDir_.empty()) return soundCacheDir_;
    // A variable set to an empty text counts as unset.
    if (const char* env = std::getenv("RANKFALL_SOUND_CACHE"); env && *env) return env;
    return dataDir_.empty() ? std::string() : dataDir_ + "/sound-cache";
}

std::string DefaultDataDir() {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/rankfall";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        passwd pw{};
        passwd* found = nullptr;
        char buf[4096];
        // A zero result with found still null means that the user has no entry. pw_dir points into
        // buf, so it is copied to home while buf is alive.
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) home = ".";
    return home + "/.local/share/rankfall";
}

// --- Desktop URL opener -----------------------------------------------------------------
// Openers are spawned directly (no shell) and reaped by pid with WNOHANG, so neither a slow
// browser start nor someone else's SIGCHLD handling can stall the frame.

namespace {

std::vector<pid_t>& Openers() {
    static std::vector<pid_t> pids;  // main thread only
    return pids;
}

}  // namespace

int ReapUrlOpeners() {
    auto& pids = Openers();
    // waitpid returns 0 while the child runs, which keeps its pid in the list; an interrupted call
    // also keeps it, for the next round to try again.
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // ECHILD: already reaped (SIGCHLD ignored, or a wait(-1) elsewhere); nothing to keep.
        return r == pid || (r < 0 && errno != EINTR);
    });
    return int(pids.size());
}

void OpenUrlWithDesktop(const std::string& url) {
    ReapUrlOpeners();
    if (!UrlSchemeAllowed(url)) {
        std::fprintf(stderr, "open url: refused %s\n", Printable(url).c_str());
        return;
    }
    // The headless driver speaks JSON lines on stdin/stdout: the opener gets neither.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Standard error is not redirected, so the opener's own messages still appear there.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Ignored signals survive exec; a browser expects SIGPIPE back at its default.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The signal set above takes effect only with this flag.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    std::string prog = "xdg-open";
    std::string arg = url;
    // argv needs writable char pointers and a null at the end, so both texts are local strings
    // that outlive the spawn call.
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, which is why rc goes to
    // strerror.
    const int rc = posix_spawnp(&pid, prog.c_str(), &files, &attr, argv, environ);
    // Released before rc is checked, so the failure path frees them too.
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        std::fprintf(stderr, "open url: cannot start %s: %s\n", prog.c_str(), std::strerror(rc));
        return;
    }
    // Only a child that started is listed; ReapUrlOpeners needs its pid to collect it later.
    Openers().push_back(pid);
}

}  // namespace eng
