// The command line, one argument per line, and --date texts: options parse or give a
// message; a date that parses prints back to itself and moves through the calendar.
#include "app/runtime/options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> args = rf::fuzz::Lines(rf::fuzz::Text(data, size));
    std::string error;
    const auto options = app::ParseOptions(args, &error);
    RF_FUZZ_CHECK(options.has_value() == error.empty());
    if (options) RF_FUZZ_CHECK(options->width >= 64 && options->height >= 64 && options->width <= 16384 && options->height <= 16384);
    for (const std::string& a : args) {
        const auto t = eng::LocalDateTime::Parse(a);
        if (!t) continue;
        const auto again = eng::LocalDateTime::Parse(t->ToString());
        RF_FUZZ_CHECK(again && again->ToString() == t->ToString());
        // The fixed clock moves by game time: up to years, forwards and back.
        const int64_t step = int64_t(size) * 86'400'331 * (a.size() % 2 ? 1 : -1);
        const auto moved = t->PlusSeconds(step);
        RF_FUZZ_CHECK(moved.PlusSeconds(-step).ToString() == t->ToString());
        RF_FUZZ_CHECK(moved.DayOfWeek() >= 0 && moved.DayOfWeek() < 7 && moved.DayOfYear() >= 1 && moved.DayOfYear() <= 366);
    }
    return 0;
}
