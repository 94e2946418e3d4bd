/*
 * Keeps one year of daily results as a single '*'-joined text in the preferences and answers
 * questions about it. Load must run first: it sets the year and fills mData, mending the text so
 * that the index is always the day of year minus one. The counts, the grid and the choice of the
 * next day all go through Entry, which parses an entry each time it is asked. A win replaces one
 * entry and writes the whole text back.
 */
#include "game/daily/daily_calendar.h"

#include <algorithm>
#include <charconv>

#include "game/core/pref_keys.h"
#include "game/core/prefs.h"

namespace rf {
namespace {

// A plain decimal: digits only, no sign, fits an int.
std::optional<int> ReadDecimal(std::string_view s) {
    // Nine digits at most keep the value at 999999999 or below, which fits an int.
    if (s.empty() || s.size() > 9) return std::nullopt;
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer must reach the end of the text: from_chars alone would accept "12a" as 12.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0 || s[0] == '+') return std::nullopt;
    return v;
}

// Keeps empty parts: "a**b" gives three, and an empty text gives one empty part. Load therefore
// sees a doubled separator as a bad entry in its place and not as a shift of the days after it.
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

std::string Join(const std::vector<std::string>& entries) {
    std::string out;
    // Six characters are a fresh entry of five plus its separator; longer entries only make the
    // string grow.
    out.reserve(entries.size() * 6);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out += '*';
        out += entries[i];
    }
    return out;
}

std::string FreshCalendar(int days) {
    return Join(std::vector<std::string>(size_t(days), std::string(kFreshEntry)));
}

}  // namespace

// ---------------------------------------------------------------- dates

int DaysInYear(int year) {
    return eng::LocalDateTime::IsLeapYear(year) ? 366 : 365;
}

int DayOfYear(int year, int month, int day) {
    eng::LocalDateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    return t.DayOfYear();
}

int FirstDayOfMonth(int year, int month) {
    return DayOfYear(year, month, 1);
}

eng::LocalDateTime DateOfDay(int year, int dayOfYear) {
    eng::LocalDateTime t;
    t.year = year;
    t.month = 1;
    t.day = 1;
    t.hour = t.minute = t.second = 0;
    // Day 1 adds nothing; day 32 adds 31 days to 1 January and lands on 1 February, so month
    // lengths and leap days need no table here.
    return t.PlusSeconds(int64_t(dayOfYear - 1) * 86400);
}

const std::array<std::string, 12>& MonthList() {
    static const std::array<std::string, 12> kNames = {"January", "February", "March",     "April",
                                                       "May",     "June",     "July",      "August",
                                                       "September", "October", "November", "December"};
    return kNames;
}

const std::string& MonthName(int month) {
    // Out-of-range months are clamped, so 0 reads as January and 13 as December.
    return MonthList()[size_t(std::clamp(month, 1, 12) - 1)];
}

// ---------------------------------------------------------------- cups

CUPTYPE CupOf(int solved, int daysInMonth) {
    // Gold is tested first because a full month also passes the 20 test: 28 of 28 would otherwise
    // be silver.
    if (solved >= daysInMonth) return CUPTYPE::Gold;
    if (solved >= 20) return CUPTYPE::Silver;
    if (solved >= 10) return CUPTYPE::Brone;
    return CUPTYPE::None;
}

// ---------------------------------------------------------------- one day's entry

std::optional<DayEntry> DayEntry::Parse(std::string_view text) {
    // A minus sign counts as a separator, so "1--5-2" splits into four parts and is refused.
    // "1-75-3" reads as solved, 75 seconds, 3 stars.
    const std::vector<std::string> f = Split(text, '-');
    if (f.size() != 3 || (f[0] != "0" && f[0] != "1")) return std::nullopt;
    const auto t = ReadDecimal(f[1]);
    const auto r = ReadDecimal(f[2]);
    if (!t || !r || *r > 3) return std::nullopt;
    return DayEntry{f[0] == "1", *t, *r};
}

std::string DayEntry::ToString() const {
    return std::string(solved ? "1" : "0") + "-" + std::to_string(time) + "-" + std::to_string(stars);
}

// ---------------------------------------------------------------- loading

DailyCalendar::LoadReport DailyCalendar::Load(const eng::LocalDateTime& today) {
    LoadReport report;
    year_ = today.year;
    const int totalDays = DaysInYear(today.year);

    // The first start stores a fresh year; a key lost on its own is stored again.
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, int>> ints;
    if (!prefs_.HasKey(keys::CALENDAR)) {
        texts.emplace_back(keys::CALENDAR, FreshCalendar(totalDays));
        report.created = true;
    }
    if (!prefs_.HasKey(keys::KEY_CURRENT_YEAR)) ints.emplace_back(keys::KEY_CURRENT_YEAR, today.year);
    if (!prefs_.HasKey(keys::FIRST_INSTALL)) ints.emplace_back(keys::FIRST_INSTALL, today.month);
    // Missing keys are written before the year check, so that check finds a stored year. A
    // calendar that lost only its year key is thereby taken as this year's and kept.
    if (!texts.empty() || !ints.empty()) prefs_.SetMany(texts, ints);

    // The first start in a later year begins the calendar again, from January.
    if (prefs_.GetInt(keys::KEY_CURRENT_YEAR) < today.year) {
        // The year, the calendar and the keys tied to it change in one call, so the new year is
        // never stored beside the old entries. A stored year later than today's does not come
        // here; its entries are kept and only fitted to the length below.
        prefs_.SetMany({{std::string(keys::CALENDAR), FreshCalendar(totalDays)}},
                       {{std::string(keys::KEY_CURRENT_YEAR), today.year},
                        {std::string(keys::FIRST_INSTALL), 1},
                        // A daily game of last year cannot be resumed on this year's calendar.
                        {keys::Save(2), 0},
                        {std::string(keys::SET_DATE), 0}});
        report.yearChanged = true;
    }

    const std::string stored = prefs_.GetString(keys::CALENDAR);
    mData = Split(stored, '*');
    // A text of 366 entries in a 365-day year loses its last one and reports 1 dropped.
    if (int(mData.size()) > totalDays) {
        report.dropped = int(mData.size()) - totalDays;
        mData.resize(size_t(totalDays));
    }
    // A bad entry is replaced where it stands, so the entries after it keep their days.
    for (auto& e : mData) {
        if (!DayEntry::Parse(e)) {
            e = std::string(kFreshEntry);
            ++report.repaired;
        }
    }
    // Missing days are added at the end and counted as repaired: 360 entries in a 365-day year add
    // 5.
    if (int(mData.size()) < totalDays) {
        report.repaired += totalDays - int(mData.size());
        mData.resize(size_t(totalDays), std::string(kFreshEntry));
    }
    // Only a text that needed mending is written back.
    if (report.repaired || report.dropped) Store();
    return report;
}

void DailyCalendar::Store() {
    prefs_.SetString(keys::CALENDAR, Join(mData));
}

// ---------------------------------------------------------------- days

DayEntry DailyCalendar::Entry(int dayOfYear) const {
    // Before Load has run totalDay() is 0, so every day gives the empty entry here.
    if (dayOfYear < 1 || dayOfYear > totalDay()) return {};
    // mData is public, so an entry may have changed since Load checked it; text that no longer
    // parses reads as unsolved.
    return DayEntry::Parse(mData[size_t(dayOfYear - 1)]).value_or(DayEntry{});
}

int DailyCalendar::getFirstInstall() const {
    return std::clamp(prefs_.GetInt(keys::FIRST_INSTALL), 1, 12);
}

// ---------------------------------------------------------------- counts

int DailyCalendar::getNumberGameInMonth(int month) const {
    if (month < 1 || month > 12) return 0;
    const int first = FirstDayOfMonth(year_, month);
    const int days = eng::LocalDateTime::DaysInMonth(year_, month);
    int solved = 0;
    // Days of the year are walked, not days of the month: February starts at 32 and, with 28 days,
    // ends at 59.
    for (int d = first; d < first + days; ++d) solved += isPlayCompleteDaily(d) ? 1 : 0;
    return solved;
}

std::array<int, 3> DailyCalendar::getNumOfGameInMonth(int month) const {
    const int solved = getNumberGameInMonth(month);
    // A month outside 1..12 counts no solved days but borrows the length of the nearest month, so
    // month 0 gives 0 solved, no cup and 31 days.
    const int days = eng::LocalDateTime::DaysInMonth(year_, std::clamp(month, 1, 12));
    return {solved, int(CupOf(solved, days)), days};
}

int DailyCalendar::getTotalGameComplete() const {
    int solved = 0;
    for (int d = 1; d <= totalDay(); ++d) solved += isPlayCompleteDaily(d) ? 1 : 0;
    return solved;
}

// ---------------------------------------------------------------- recording a win

void DailyCalendar::saveDaily(int dayOfYear, int time, int star) {
    if (dayOfYear < 1 || dayOfYear > totalDay()) return;
    DayEntry e = Entry(dayOfYear);
    e.solved = true;
    // A negative time would add a '-' to the entry and make it unreadable to Parse.
    e.time = std::max(0, time);
    // The time is always replaced while the stars only rise: "1-80-3" won again in 95 seconds with
    // 2 stars becomes "1-95-3".
    e.stars = std::max(e.stars, std::clamp(star, 0, 3));
    mData[size_t(dayOfYear - 1)] = e.ToString();
    Store();
}

// ---------------------------------------------------------------- choosing the next day

int DailyCalendar::NextDaily(int month, int today) const {
    const int first = FirstDayOfMonth(year_, std::clamp(month, 1, 12));
    // The walk starts at `today` even when `month` is an earlier one. If `today` lies before the
    // month's first day the loop does not run and `today` comes back.
    for (int d = today; d >= first; --d)
        if (!isPlayCompleteDaily(d)) return d;
    return today;
}

std::array<DayCell, kGridCells> DailyCalendar::MonthGrid(int month, bool isMaxMonth, int todayOfMonth) const {
    std::array<DayCell, kGridCells> cells{};
    month = std::clamp(month, 1, 12);
    eng::LocalDateTime firstDay;
    firstDay.year = year_;
    firstDay.month = month;
    firstDay.day = 1;
    const int offset = firstDay.DayOfWeek();
    const int days = eng::LocalDateTime::DaysInMonth(year_, month);
    const int first = firstDay.DayOfYear();
    for (int i = 0; i < kGridCells; ++i) {
        // With an offset of 3, cells 0 to 2 give days -2 to 0 and stay hidden, and cell 3 is the
        // 1st. The longest case, offset 6 with 31 days, needs 37 of the 42 cells.
        const int day = i - offset + 1;
        if (day < 1 || day > days) continue;
        DayCell& c = cells[size_t(i)];
        c.shown = true;
        c.day = day;
        // The same shift in days of the year: in February, where `first` is 32, cell 5 with offset
        // 3 is the 3rd, day 34.
        c.date = first + i - offset;
        c.future = isMaxMonth && todayOfMonth < day;
        c.solved = isPlayCompleteDaily(c.date);
    }
    return cells;
}

}  // namespace rf
