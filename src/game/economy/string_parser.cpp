/*
 * Writes gold, durations and fractions as label text, and reads short duration texts back. Every
 * duration formatter goes through Split, so they agree on rounding and on wrapping at a day.
 * Reading runs from GetSeconds through GetTime to ParseWhole; the inner two throw on bad text, and
 * GetSeconds turns that into -1.
 */
#include "game/economy/string_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace rf {
namespace {

// A duration's parts the way a clock shows them: days dropped, milliseconds kept.
struct Parts {
    int hours = 0, minutes = 0, seconds = 0, millis = 0;
};

Parts Split(double t) {
    // Negative or unreadable durations show as nothing elapsed.
    if (!(t > 0)) return {};
    // Rounding comes before the split so that it carries over: 59.9996 s becomes 60000 ms, shown
    // as one minute. The cap keeps huge or infinite values within int64_t for the cast.
    const double ms = std::min(std::round(t * 1000.0), 9.0e15);
    const int64_t total = int64_t(ms);
    Parts p;
    p.millis = int(total % 1000);
    p.seconds = int(total / 1000 % 60);
    p.minutes = int(total / 60000 % 60);
    // Wraps at a day: 90000 s is 25 hours and gives 1.
    p.hours = int(total / 3600000 % 24);
    return p;
}

std::string Two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// A whole number the way the stored texts write it: optional spaces and sign around digits.
int ParseWhole(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    const char* first = s.data() + a;
    const char* last = s.data() + b;
    // from_chars takes a minus but not a plus, so the plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    int v = 0;
    const auto r = std::from_chars(first, last, v);
    // The end check refuses leftovers such as "12x"; a number too large for int arrives as an
    // error code.
    if (first == last || r.ec != std::errc() || r.ptr != last)
        throw std::invalid_argument("not a whole number: " + s);
    return v;
}

// Strips every c at both ends, not just one: "2hh" with 'h' gives "2".
std::string Trim(const std::string& s, char c) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == c) ++a;
    while (b > a && s[b - 1] == c) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::string StringParser::GetMoneyStringFormat(int64_t money) {
    // Widened first, so the most negative balance keeps its digits.
    const bool negative = money < 0;
    uint64_t v = negative ? uint64_t(0) - uint64_t(money) : uint64_t(money);
    const std::string digits = std::to_string(v);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever the digits left are a multiple of three: in "12345" before the
        // 3, giving "12 345". The i > 0 test keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string StringParser::GetTimeString(double t, bool isNeedMilli) {
    const Parts p = Split(t);
    // Once there are hours, isNeedMilli has no effect.
    if (p.hours > 0) return std::to_string(p.hours) + "h " + Two(p.minutes) + "m " + Two(p.seconds) + "s";
    if (isNeedMilli) return Two(p.minutes) + "m " + Two(p.seconds) + "s " + Two(p.millis / 10) + "ms";
    return Two(p.minutes) + "m " + Two(p.seconds) + "s";
}

std::string StringParser::GetTimeStringNoUnit(double t, bool isNeedMilli) {
    const Parts p = Split(t);
    // This form leaves the hours out: 3661.5 s gives "01:01:50".
    if (isNeedMilli) return Two(p.minutes) + ":" + Two(p.seconds) + ":" + Two(p.millis / 10);
    return Two(p.hours) + ":" + Two(p.minutes) + ":" + Two(p.seconds);
}

void StringParser::GetTime(double t, int& hours, int& minutes, int& seconds) {
    const Parts p = Split(t);
    hours = p.hours;
    minutes = p.minutes;
    seconds = p.seconds;
}

int StringParser::GetTime(const std::string& text) {
    if (!text.empty() && text.back() == 'h') return ParseWhole(Trim(text, 'h')) * 3600;
    if (!text.empty() && text.back() == 'm') return ParseWhole(Trim(text, 'm')) * 60;
    throw std::invalid_argument("Неверный формат времени: " + text);
}

int StringParser::GetSeconds(const std::string& time, const Log& log) {
    try {
        std::vector<std::string> parts;
        size_t start = 0;
        // Runs one past the end so the last part is stored without a closing colon. Empty text
        // still yields one empty part, so parts[0] exists, and GetTime refuses it.
        for (size_t i = 0; i <= time.size(); ++i)
            if (i == time.size() || time[i] == ':') {
                parts.push_back(time.substr(start, i - start));
                start = i + 1;
            }
        if (parts.size() == 1) return GetTime(parts[0]);
        // Added in long long, since two int values can pass the int range together. "1h:30m" gives
        // 3600 + 1800 = 5400.
        const long long sum = (long long)GetTime(parts[0]) + GetTime(parts[1]);
        if (sum > 2147483647LL || sum < -2147483648LL) throw std::invalid_argument("too long: " + time);
        return int(sum);
    } catch (const std::exception& e) {
        // The default log is an empty function, and calling that would throw.
        if (log) log(e.what());
        return -1;
    }
}

std::string StringParser::GetPercentString(int maxLenght, float f) {
    // The shortest text that reads back as the same float ("12.5", not "12.500000").
    char buf[64] = "0";
    // Nine significant digits are enough for any finite float to read back unchanged; 0.1f already
    // stops at one.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    std::string s(buf);
    // Cuts without rounding: 12.57 at three characters becomes "12.", then "12". A negative
    // maxLenght means no cut.
    if (maxLenght >= 0 && int(s.size()) > maxLenght) s.resize(size_t(maxLenght));
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace rf
