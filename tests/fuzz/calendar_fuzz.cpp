// The stored daily calendar: any text under "Calendar" (the first line; the second, when
// given, is "FirstInstall"). Loading always leaves the year's number of sound entries, stores
// what it mended so the next load mends nothing, and a win recorded on it reads back.
#include <algorithm>
#include <charconv>

#include "engine/prefs.h"
#include "fuzz_support.h"
#include "game/core/prefs.h"
#include "game/daily/daily_calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rf;
    auto lines = fuzz::Lines(fuzz::Text(data, size));
    lines.resize(std::max<size_t>(lines.size(), 2));
    eng::PrefsStore store(":memory:");
    Prefs prefs(store);
    prefs.SetString("Calendar", lines[0]);
    prefs.SetInt("KEY_CURRENT_YEAR", 2028);
    int first = 0;
    std::from_chars(lines[1].data(), lines[1].data() + lines[1].size(), first);
    if (!lines[1].empty()) prefs.SetInt("FirstInstall", first);

    eng::LocalDateTime today;
    today.year = 2028;  // a leap year: 366 entries
    today.month = 7;
    today.day = 4;
    DailyCalendar c(prefs);
    c.Load(today);
    RF_FUZZ_CHECK(c.totalDay() == 366);
    for (const auto& e : c.mData) RF_FUZZ_CHECK(DayEntry::Parse(e).has_value());
    const int month = c.getFirstInstall();
    RF_FUZZ_CHECK(month >= 1 && month <= 12);
    int sum = 0;
    for (int m = 1; m <= 12; ++m) {
        const auto [solved, cup, days] = c.getNumOfGameInMonth(m);
        RF_FUZZ_CHECK(solved >= 0 && solved <= days && cup >= 1 && cup <= 4);
        sum += solved;
    }
    RF_FUZZ_CHECK(sum == c.getTotalGameComplete());

    DailyCalendar again(prefs);
    RF_FUZZ_CHECK(again.Load(today) == DailyCalendar::LoadReport{});
    RF_FUZZ_CHECK(again.mData == c.mData);
    const int day = DayOfYear(2028, 7, 4);
    const int stars = c.Entry(day).stars;
    again.saveDaily(day, 77, 2);
    DailyCalendar third(prefs);
    third.Load(today);
    RF_FUZZ_CHECK(third.Entry(day).solved && third.Entry(day).time == 77 && third.Entry(day).stars == std::max(stars, 2));
    return 0;
}
