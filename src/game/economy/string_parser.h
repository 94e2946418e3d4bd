// Numbers and durations as the economy's labels show them: gold in groups of three
// ("12 345"), durations with units ("1h 05m 09s") or as a clock ("01:05:09"), and the few
// readers of such texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rf {

class StringParser {
public:
    using Log = std::function<void(const std::string&)>;

    // Digits in groups of three separated by single spaces; 0 gives "0".
    static std::string GetMoneyStringFormat(int64_t money);
    // t seconds: "1h 00m 00s" when there are hours, else "00m 59s" (or with milliseconds
    // "00m 59s 50ms", the last number being milliseconds / 10). Whole days are not shown.
    static std::string GetTimeString(double t, bool isNeedMilli = false);
    // "hh:mm:ss", or with isNeedMilli "mm:ss:cc" (cc = milliseconds / 10).
    static std::string GetTimeStringNoUnit(double t, bool isNeedMilli = false);
    // The hours (within the day), minutes and seconds of t seconds.
    static void GetTime(double t, int& hours, int& minutes, int& seconds);
    // Seconds in a text such as "1h:30m" (the first two parts added) or "45m"; -1, with the
    // problem logged, when the text is not one.
    static int GetSeconds(const std::string& time, const Log& log = {});
    // "2h" -> 7200, "45m" -> 2700. Throws std::invalid_argument with the message
    // "Неверный формат времени: " + text for any other text.
    static int GetTime(const std::string& text);
    // f in its shortest text form, cut to maxLenght characters, a trailing "." dropped.
    static std::string GetPercentString(int maxLenght, float f);
    static std::string GetPercentString(float f) { return GetPercentString(3, f); }
};

}  // namespace rf
