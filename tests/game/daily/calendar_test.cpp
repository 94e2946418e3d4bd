// The stored daily year: leap years, the year change, repairs of a damaged text, recording a
// win, the cup rule, the month grid and the day the calendar opens on.
#include "game/daily/daily_calendar.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/prefs.h"
#include "game/core/prefs.h"
#include "game/daily/cups.h"

namespace {

using rf::DailyCalendar;

// Only the calendar date is set; the other fields keep their defaults, since the tests below vary
// nothing but the day.
eng::LocalDateTime Date(int y, int m, int d) {
    eng::LocalDateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    return t;
}

// Builds the stored form of n equal days. The separator goes before every entry but the first, so
// there is none at the end: Entries(2) is "0-0-0*0-0-0", and Entries(0) is empty.
std::string Entries(int n, const std::string& e = "0-0-0") {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "*" : "") + e;
    return s;
}

// One player's storage, held in memory and new for each Store. The order of the members matters:
// prefs is built from store, so store must be declared first. A second DailyCalendar on the same
// prefs stands for the next start of the game.
struct Store {
    eng::PrefsStore store{":memory:"};
    rf::Prefs prefs{store};
    std::string Calendar() const { return store.GetString("Calendar"); }
};

// Solves days [first, last] of the calendar's year.
void Solve(DailyCalendar& c, int first, int last) {
    // Both ends are included, so the count is last - first + 1. The fixed time of 100 and two
    // stars do not matter to the callers, which only look at whether a day is solved.
    for (int d = first; d <= last; ++d) c.saveDaily(d, 100, 2);
}

TEST(DailyYear, LeapYearsHaveTheirDayAndTheNextYearStartsAfresh) {
    struct Case {
        int year;
        int days;
    };
    // 2100 divides by 100 but not by 400, so it has no leap day; 2000 divides by 400 and has one.
    for (const Case& k : {Case{2024, 366}, Case{2100, 365}, Case{2000, 366}, Case{2027, 365}}) {
        Store s;
        DailyCalendar c(s.prefs);
        const auto report = c.Load(Date(k.year, 3, 15));
        EXPECT_TRUE(report.created) << k.year;
        EXPECT_EQ(c.totalDay(), k.days) << k.year;
        EXPECT_EQ(s.Calendar(), Entries(k.days)) << k.year;
        EXPECT_EQ(s.store.GetInt("KEY_CURRENT_YEAR"), k.year);
        EXPECT_EQ(s.store.GetInt("FirstInstall"), 3) << "the month of the first start";
        EXPECT_EQ(rf::DayOfYear(k.year, 12, 31), k.days) << "31 December is the last entry";
    }

    // A leap year played to its end, then the first start of the next year.
    Store s;
    DailyCalendar c(s.prefs);
    c.Load(Date(2024, 3, 15));
    // Day 366 exists only in a leap year, so the shorter year that follows has no place for this
    // entry.
    c.saveDaily(366, 90, 3);
    EXPECT_TRUE(c.isPlayCompleteDaily(366));
    // These two keys describe an unfinished daily game on day 366. The year change has to clear
    // both, or the new year would offer a game for a day it does not have.
    s.prefs.SetInt("SAVE2", 1);
    s.prefs.SetInt("setDate", 366);

    DailyCalendar next(s.prefs);
    const auto report = next.Load(Date(2025, 1, 2));
    EXPECT_TRUE(report.yearChanged);
    EXPECT_EQ(next.totalDay(), 365);
    EXPECT_EQ(s.Calendar(), Entries(365));
    EXPECT_EQ(s.store.GetInt("KEY_CURRENT_YEAR"), 2025);
    EXPECT_EQ(s.store.GetInt("FirstInstall"), 1) << "every month of the new year may be browsed";
    EXPECT_EQ(s.store.GetInt("SAVE2"), 0) << "last year's daily game is not resumed";
    EXPECT_EQ(s.store.GetInt("setDate"), 0);

    // Later starts in the same year change nothing.
    next.saveDaily(2, 50, 3);
    const std::string kept = s.Calendar();
    DailyCalendar again(s.prefs);
    // A default report means that nothing was created, changed over, repaired or dropped.
    EXPECT_EQ(again.Load(Date(2025, 6, 1)), DailyCalendar::LoadReport{});
    EXPECT_EQ(s.Calendar(), kept);
    EXPECT_EQ(s.store.GetInt("FirstInstall"), 1);
}

TEST(DailyYear, DamagedCalendarTextsAreRepairedAndWrittenBackOnlyWhenChanged) {
    const std::string good = "1-75-3";
    struct Case {
        const char* what;
        std::string stored;
        int repaired, dropped;
    };
    // One solved day and 364 blank ones: exactly the 365 entries of 2027.
    const std::string full = good + "*" + Entries(364);
    // Repaired counts entries that were missing or unreadable, dropped counts those past the
    // year's end. The short text has 1 + 99 = 100 entries, so 265 are filled in. The garbage text
    // has 1 + 8 + 356 = 365, so its eight bad entries are mended in place. A trailing separator
    // makes an empty 366th entry, which is dropped.
    const Case cases[] = {
        {"short", good + "*" + Entries(99), 265, 0},
        {"long", full + "*1-1-1*0-0-0", 0, 2},
        {"empty", "", 365, 0},
        {"garbage entries", good + "*x*1-2*1-2-3-4*2-0-0*1--3*1-5-4*1-+5-1*1- 5-1*" + Entries(356), 8, 0},
        {"a separator too many", good + "*" + Entries(364) + "*", 0, 1},
    };
    for (const Case& k : cases) {
        Store s;
        s.prefs.SetString("Calendar", k.stored);
        // The stored year matches the date passed to Load, so the year change stays out of the way
        // and only the repair is measured.
        s.prefs.SetInt("KEY_CURRENT_YEAR", 2027);
        s.prefs.SetInt("FirstInstall", 1);
        DailyCalendar c(s.prefs);
        const auto report = c.Load(Date(2027, 5, 5));
        EXPECT_EQ(report.repaired, k.repaired) << k.what;
        EXPECT_EQ(report.dropped, k.dropped) << k.what;
        EXPECT_EQ(c.totalDay(), 365) << k.what;
        ASSERT_EQ(c.mData.size(), 365u);
        for (const auto& e : c.mData) EXPECT_TRUE(rf::DayEntry::Parse(e)) << k.what << ": " << e;
        if (!k.stored.empty()) {
            EXPECT_TRUE(c.isPlayCompleteDaily(1)) << k.what << ": a good entry survives";
        }
        // A second calendar reads the store and not the first one's memory, so an empty report
        // here proves that the mended text was written back.
        DailyCalendar reread(s.prefs);
        EXPECT_EQ(reread.Load(Date(2027, 5, 6)), DailyCalendar::LoadReport{}) << k.what << ": stored mended";
        EXPECT_EQ(reread.mData, c.mData) << k.what;
    }

    // A sound text is not rewritten.
    Store s;
    s.prefs.SetString("Calendar", full);
    s.prefs.SetInt("KEY_CURRENT_YEAR", 2027);
    s.prefs.SetInt("FirstInstall", 4);
    int writes = 0;
    // The observer is set after the preparing writes, so it counts only what Load itself writes to
    // the calendar key.
    s.store.SetWriteObserver([&](std::string_view key) { writes += key == "Calendar"; });
    DailyCalendar c(s.prefs);
    EXPECT_EQ(c.Load(Date(2027, 5, 5)), DailyCalendar::LoadReport{});
    EXPECT_EQ(writes, 0);
}

TEST(DailyYear, RecordingAWinKeepsTheBestStarsAndTheLatestTime) {
    Store s;
    DailyCalendar c(s.prefs);
    c.Load(Date(2027, 8, 7));
    const int day = rf::DayOfYear(2027, 8, 7);
    EXPECT_FALSE(c.isPlayCompleteDaily(day));
    c.saveDaily(day, 95, 3);
    // The second win is slower and has fewer stars: the time goes from 95 to 200, while the stars
    // stay at 3.
    c.saveDaily(day, 200, 1);
    EXPECT_EQ(c.Entry(day), (rf::DayEntry{true, 200, 3}));
    // Days count from 1 and mData from 0.
    EXPECT_EQ(c.mData[size_t(day - 1)], "1-200-3");
    EXPECT_EQ(c.getTotalGameComplete(), 1);

    // The stored text is what the next start reads.
    DailyCalendar reread(s.prefs);
    reread.Load(Date(2027, 8, 8));
    EXPECT_EQ(reread.Entry(day), (rf::DayEntry{true, 200, 3}));
    // The days before this one are blank, and each takes five characters and a separator. 7 August
    // is day 219, so its entry starts at 218 * 6 = 1308.
    EXPECT_EQ(s.Calendar().find("1-200-3"), size_t(day - 1) * 6);

    c.saveDaily(0, 10, 3);    // outside the year: nothing
    c.saveDaily(366, 10, 3);
    EXPECT_EQ(c.getTotalGameComplete(), 1);
}

TEST(DailyCups, ThresholdsColoursAndTexts) {
    struct Case {
        int solved, days;
        rf::CUPTYPE cup;
        const char* info[3];
        const char* result;
    };
    using C = rf::CUPTYPE;
    // Bronze needs 10 days and silver 20, but gold needs the whole month, so 27 of 28 is still
    // silver. The counts stop at 0 once a cup is reached, and the result line names the next cup:
    // 10 of 30 gives "10 until Silver".
    const Case cases[] = {
        {0, 31, C::None, {"10 until Bronze", "20 until Silver", "31 until Gold"}, "Solved 0 out of 31\n10 until Bronze"},
        {9, 30, C::None, {"1 until Bronze", "11 until Silver", "21 until Gold"}, "Solved 9 out of 30\n1 until Bronze"},
        {10, 30, C::Brone, {"0 until Bronze", "10 until Silver", "20 until Gold"}, "Solved 10 out of 30\n10 until Silver"},
        {19, 30, C::Brone, {"0 until Bronze", "1 until Silver", "11 until Gold"}, "Solved 19 out of 30\n1 until Silver"},
        {20, 30, C::Silver, {"0 until Bronze", "0 until Silver", "10 until Gold"}, "Solved 20 out of 30\n10 until Gold"},
        {27, 28, C::Silver, {"0 until Bronze", "0 until Silver", "1 until Gold"}, "Solved 27 out of 28\n1 until Gold"},
        {28, 28, C::Gold, {"0 until Bronze", "0 until Silver", "0 until Gold"}, "Solved 28 out of 28\nGold is earned"},
        {31, 31, C::Gold, {"0 until Bronze", "0 until Silver", "0 until Gold"}, "Solved 31 out of 31\nGold is earned"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(rf::CupOf(k.solved, k.days), k.cup) << k.solved << "/" << k.days;
        const auto lines = rf::CupInfoLines(k.solved, k.days);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[size_t(i)], k.info[i]) << k.solved << "/" << k.days;
        EXPECT_EQ(rf::MonthResultText(k.solved, k.days), k.result);
    }
    // The numbers matter as well as the names: MonthCupColour takes a plain int, and
    // getNumOfGameInMonth returns the cup as one.
    EXPECT_EQ(int(C::None), 1);
    EXPECT_EQ(int(C::Gold), 4);

    // The badge: a shadow until bronze, then bronze, silver and white.
    const auto rgba = [](eng::Color c) {
        return std::to_string(int(c.r * 255 + .5f)) + "," + std::to_string(int(c.g * 255 + .5f)) + "," +
               std::to_string(int(c.b * 255 + .5f)) + "," + std::to_string(int(c.a * 255 + .5f));
    };
    EXPECT_EQ(rgba(rf::CupBadgeColour(9, 30)), "0,0,0,114");
    EXPECT_EQ(rgba(rf::CupBadgeColour(10, 30)), "120,76,76,255");
    EXPECT_EQ(rgba(rf::CupBadgeColour(29, 30)), "199,178,178,255");
    EXPECT_EQ(rgba(rf::CupBadgeColour(30, 30)), "255,255,255,255");
    EXPECT_EQ(rgba(rf::MonthCupColour(1)), "255,255,255,110");
    EXPECT_EQ(rgba(rf::MonthCupColour(2)), "255,133,0,255");
    EXPECT_EQ(rgba(rf::MonthCupColour(3)), "255,255,255,255");
    EXPECT_EQ(rgba(rf::MonthCupColour(4)), "228,248,104,255");
    EXPECT_EQ(rgba(rf::MonthCupColour(7)), "228,248,104,255") << "any other value is gold";
    // The argument here is the number of wins that earns the cup, not the cup's number: 10 gives
    // the colour of cup 2, and 20 that of cup 3.
    EXPECT_EQ(rgba(rf::CupWinColour(10)), "255,133,0,255");
    EXPECT_EQ(rgba(rf::CupWinColour(20)), "255,255,255,255");

    // Counting a month of the calendar: 19, 20 and every day of a 30-day month.
    Store s;
    DailyCalendar c(s.prefs);
    c.Load(Date(2027, 12, 1));
    const int june = rf::FirstDayOfMonth(2027, 6);
    Solve(c, june, june + 18);
    // The three values are days solved, the cup's number and days in the month: 19 solved is
    // bronze, 2. One more day makes it silver, 3, and all 30 make it gold, 4.
    EXPECT_EQ(c.getNumOfGameInMonth(6), (std::array<int, 3>{19, 2, 30}));
    Solve(c, june + 19, june + 19);
    EXPECT_EQ(c.getNumOfGameInMonth(6), (std::array<int, 3>{20, 3, 30}));
    Solve(c, june + 20, june + 29);
    EXPECT_EQ(c.getNumOfGameInMonth(6), (std::array<int, 3>{30, 4, 30}));
    EXPECT_EQ(c.getNumberGameInMonth(5), 0) << "the day before June is May's";
    EXPECT_EQ(c.getNumberGameInMonth(7), 0);
}

TEST(DailyGrid, MonthsStartOnTheirWeekdayAndTheFutureIsGrey) {
    Store s;
    DailyCalendar c(s.prefs);
    c.Load(Date(2027, 5, 12));
    // May 2027 begins on a Saturday: six hidden cells, then 31 days, then the rest hidden.
    const auto may = c.MonthGrid(5, true, 12);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(may[size_t(i)].shown) << i;
    EXPECT_EQ(may[6].day, 1);
    // The date field counts from 1 January, unlike day: 1 May 2027 is 121.
    EXPECT_EQ(may[6].date, rf::DayOfYear(2027, 5, 1));
    EXPECT_EQ(may[36].day, 31);
    EXPECT_FALSE(may[37].shown);
    EXPECT_FALSE(may[6 + 11].future) << "today is playable";
    EXPECT_TRUE(may[6 + 12].future) << "the 13th is tomorrow";
    // An earlier month has no future days; February 2027 begins on a Monday.
    const auto feb = c.MonthGrid(2, false, 12);
    EXPECT_FALSE(feb[0].shown);
    EXPECT_EQ(feb[1].day, 1);
    EXPECT_EQ(feb[28].day, 28);
    EXPECT_FALSE(feb[29].shown);
    for (const auto& cell : feb) EXPECT_FALSE(cell.future);

    c.saveDaily(rf::DayOfYear(2027, 5, 3), 80, 3);
    // The grid is asked for again because may was taken before the save.
    EXPECT_TRUE(c.MonthGrid(5, true, 12)[6 + 2].solved);
}

TEST(DailyGrid, TheCalendarOpensOnTheLatestUnsolvedDayUpToToday) {
    Store s;
    DailyCalendar c(s.prefs);
    c.Load(Date(2027, 3, 12));
    // 1 March 2027 is day 60, so today, the 12th, is first + 11 = 71. NextDaily takes today as a
    // day of the year, whereas MonthGrid takes a day of the month.
    const int first = rf::FirstDayOfMonth(2027, 3);
    Solve(c, first, first + 8);  // the 1st to the 9th
    EXPECT_EQ(c.NextDaily(3, first + 11), first + 11) << "the 12th";
    Solve(c, first + 11, first + 11);
    // With the 12th solved the search steps back to the 11th, and then to the 10th, the last gap
    // left after the 1st to the 9th.
    EXPECT_EQ(c.NextDaily(3, first + 11), first + 10);
    Solve(c, first + 10, first + 10);
    EXPECT_EQ(c.NextDaily(3, first + 11), first + 9);
    Solve(c, first + 9, first + 9);
    EXPECT_EQ(c.NextDaily(3, first + 11), first + 11) << "all solved: today";
    // The result is day 59, 28 February: the last day of the month asked for, and still unsolved.
    EXPECT_EQ(c.NextDaily(2, first + 11), first - 1) << "from an earlier month it walks back into it";
}

}  // namespace
