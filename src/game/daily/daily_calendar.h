// The daily challenge's stored year: one "S-T-R" entry per day of the calendar year under
// "Calendar", the year it belongs to and the first month that may be browsed. Plain rules
// over the store and a date: no engine, no screen.
//
// Sections: dates | cups | one day's entry | a month on the grid | DailyCalendar (loading |
// days | counts | recording a win | choosing the next day).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"

namespace rf {

class Prefs;

// ---- dates ----
// Days of a year: 366 in a leap year (divisible by 400, or by 4 and not by 100), else 365.
int DaysInYear(int year);
// 1 for 1 January.
int DayOfYear(int year, int month, int day);
// Day of year of the first of `month`.
int FirstDayOfMonth(int year, int month);
// The date of day of year `dayOfYear` (1 .. DaysInYear).
eng::LocalDateTime DateOfDay(int year, int dayOfYear);
// "January" .. "December"; month 1..12.
const std::array<std::string, 12>& MonthList();
const std::string& MonthName(int month);

// ---- cups ----
// Numbers are stored and compared as integers; there is no 0.
enum class CUPTYPE : int { None = 1, Brone = 2, Silver = 3, Gold = 4 };
// The cup of a month with `solved` of its `daysInMonth` days won: bronze from 10, silver
// from 20, gold for every day.
CUPTYPE CupOf(int solved, int daysInMonth);

// ---- one day's entry ----
// "S-T-R": solved ("0" or "1"), seconds of the latest recorded win, best stars 0..3.
struct DayEntry {
    bool solved = false;
    int time = 0;
    int stars = 0;

    // Nullopt unless the text is exactly "S-T-R" in range.
    static std::optional<DayEntry> Parse(std::string_view text);
    std::string ToString() const;
    bool operator==(const DayEntry&) const = default;
};
inline constexpr std::string_view kFreshEntry = "0-0-0";

// ---- a month on the grid ----
// Six rows of seven cells from Sunday; what each cell shows.
inline constexpr int kGridCells = 42;
struct DayCell {
    bool shown = false;   // false before the 1st and after the last day
    int day = 0;          // day of month
    int date = 0;         // day of year
    bool future = false;  // a day after today: grey, not playable
    bool solved = false;
};

// ---- DailyCalendar ----
class DailyCalendar {
public:
    explicit DailyCalendar(Prefs& prefs) : prefs_(prefs) {}

    // What loading found, for the log.
    struct LoadReport {
        bool created = false;     // no calendar was stored: a fresh year
        bool yearChanged = false; // a calendar of an earlier year: started afresh
        int repaired = 0;         // entries that were malformed or missing
        int dropped = 0;          // entries past the year's last day
        bool operator==(const LoadReport&) const = default;
    };

    // ---- loading (every time the calendar opens, so a session that passes midnight at a
    // month's or year's end shows the new day). Stores the missing keys; a calendar of an
    // earlier year is replaced by a fresh one with "FirstInstall" = 1, all in one go. The
    // stored text is validated: exactly the year's number of entries, each "S-T-R"; a bad or
    // missing entry reads "0-0-0", extras go; it is written back only when that changed it.
    LoadReport Load(const eng::LocalDateTime& today);

    int Year() const { return year_; }
    int totalDay() const { return int(mData.size()); }
    // The entries, index = day of year - 1.
    std::vector<std::string> mData;

    // ---- days
    DayEntry Entry(int dayOfYear) const;  // "0-0-0" outside the year
    bool isPlayCompleteDaily(int dayOfYear) const { return Entry(dayOfYear).solved; }
    // First month that may be browsed, 1..12.
    int getFirstInstall() const;
    int getMonthFirstInstall() const { return getFirstInstall(); }

    // ---- counts
    int getNumberGameInMonth(int month) const;
    // Solved days, cup and days of `month`.
    std::array<int, 3> getNumOfGameInMonth(int month) const;
    int getTotalGameComplete() const;

    // ---- recording a win: S = 1, T = `time`, R raised to `star`; the whole calendar is
    // stored. A day outside the year records nothing.
    void saveDaily(int dayOfYear, int time, int star);

    // ---- choosing the next day: the most recent unsolved day from `today` (day of year)
    // back to the first of `month`; today when every one is solved.
    int NextDaily(int month, int today) const;

    // The grid of `month`. Days after `todayOfMonth` are future only when `month` is the
    // last month that may be browsed (`isMaxMonth`).
    std::array<DayCell, kGridCells> MonthGrid(int month, bool isMaxMonth, int todayOfMonth) const;

private:
    void Store();

    Prefs& prefs_;
    int year_ = 0;
};

}  // namespace rf
