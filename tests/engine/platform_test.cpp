/*
 * Checks the platform layer in isolation: calendar arithmetic on LocalDateTime, the fixed and real
 * clocks, seeded random numbers, merged JSON settings, the data directory and the opening of
 * addresses. Most tests walk a table of inputs and expected results and print the input on
 * failure. Tests that touch the process environment or the disk do it through ScopedEnv and
 * TempDir, whose destructors undo the change even when an ASSERT leaves the test early. The
 * desktop opener is exercised for real, with a child process and a script standing in for the
 * system command.
 */
#include "engine/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using eng::LocalDateTime;

// Parses a date the test relies on. A bad one is reported but does not stop the test, which goes
// on with a default LocalDateTime instead of reading an empty optional.
LocalDateTime At(const std::string& text) {
    auto t = LocalDateTime::Parse(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(LocalDateTime{});
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // A null value means the variable is to be unset for the scope. The old value is copied into a
    // string because the pointer from getenv may no longer be valid after setenv.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a pointer, not a copy, so the name must outlive the object; the tests pass literals.
    const char* name_;
    // Empty when the variable did not exist, which differs from one set to "": the destructor
    // unsets the first and restores the second.
    std::optional<std::string> old_;
};

// A fresh directory that is removed with all its contents at the end of the scope.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "rf_platform_XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable string. The path is taken over
        // only when the directory was really made.
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }
    std::string Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before its path is handed out.
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }

private:
    fs::path path_;
};

// --- Calendar ----------------------------------------------------------------------------

TEST(LocalDateTime, ParsesDatesAndTimesAndRoundTrips) {
    struct Case {
        const char* text;
        const char* canonical;
    };
    // A missing time reads as midnight and missing seconds as zero, and ToString writes the full
    // form whatever the input left out.
    for (const Case& c : {Case{"2024-02-29", "2024-02-29T00:00:00"}, Case{"2026-12-31T23:59", "2026-12-31T23:59:00"},
                          Case{"2026-01-05T07:08:09", "2026-01-05T07:08:09"}}) {
        auto t = LocalDateTime::Parse(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->ToString(), c.canonical);
    }
    auto t = LocalDateTime::Parse("2026-01-05T07:08:09");
    ASSERT_TRUE(t);
    EXPECT_EQ(std::tie(t->year, t->month, t->day, t->hour, t->minute, t->second),
              std::make_tuple(2026, 1, 5, 7, 8, 9));
}

TEST(LocalDateTime, RejectsMalformedAndOutOfRange) {
    // The list covers days their month lacks (29 February 2023, 31 April), a month or day of zero,
    // a one-digit field, wrong separators, a sign in place of a digit, the first value past each
    // time limit (24:00, :60), an hour without minutes, and trailing characters such as a lone
    // colon or a Z.
    for (const char* bad : {"", "2026", "2023-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "2026-01-00",
                            "2026-1-01", "2026/01/01", "abcd-ef-gh", "+026-01-01", "2026-01-01T24:00",
                            "2026-01-01T12:60", "2026-01-01T12:00:60", "2026-01-01 12:00", "2026-01-01T12",
                            "2026-01-01T12:00:", "2026-01-01T12:00:00Z", "2026-01-01T1:00"}) {
        EXPECT_FALSE(LocalDateTime::Parse(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(LocalDateTime, PlusSecondsCarriesAcrossMonthsYearsAndLeapDays) {
    struct Case {
        const char* from;
        int64_t seconds;
        const char* to;
    };
    // Carries are tried in both directions. From 23:59:30, 45 seconds give 00:00:15 on the next
    // day, month and year at once; one second before 1 March 2024 is still 29 February. Whole
    // years are stepped by their own length: 365 days back over 2026, 366 forward over 2024.
    for (const Case& c : {
             Case{"2026-01-31T23:59:59", 1, "2026-02-01T00:00:00"},
             Case{"2024-02-28T12:00:00", 86400, "2024-02-29T12:00:00"},
             Case{"2023-02-28T12:00:00", 86400, "2023-03-01T12:00:00"},
             Case{"2000-02-28T00:00:00", 86400, "2000-02-29T00:00:00"},  // divisible by 400: leap
             Case{"1900-02-28T00:00:00", 86400, "1900-03-01T00:00:00"},  // by 100 only: not
             Case{"2026-12-31T23:59:30", 45, "2027-01-01T00:00:15"},
             Case{"2024-03-01T00:00:00", -1, "2024-02-29T23:59:59"},
             Case{"2027-01-01T00:00:00", -86400LL * 365, "2026-01-01T00:00:00"},
             Case{"2024-01-01T00:00:00", 86400LL * 366, "2025-01-01T00:00:00"},
             Case{"2026-06-15T10:20:30", 0, "2026-06-15T10:20:30"},
         }) {
        EXPECT_EQ(At(c.from).PlusSeconds(c.seconds).ToString(), c.to) << c.from << " + " << c.seconds;
    }
}

TEST(LocalDateTime, WeekdayYearDayAndMonthLengths) {
    struct Case {
        const char* date;
        int dayOfWeek;  // 0 = Sunday
        int dayOfYear;
    };
    // 29 February 2024 and 1 March 2026 are both day 60, as 31 + 29 and 31 + 28 + 1. 31 December
    // 1969 lies one day before the Unix epoch, a Thursday, so it checks that a negative day count
    // still gives a weekday from 0 to 6.
    for (const Case& c : {Case{"2026-01-01", 4, 1}, Case{"2024-02-29", 4, 60}, Case{"2024-12-31", 2, 366},
                          Case{"2000-01-01", 6, 1}, Case{"2023-12-31", 0, 365}, Case{"1969-12-31", 3, 365},
                          Case{"2026-03-01", 0, 60}}) {
        EXPECT_EQ(At(c.date).DayOfWeek(), c.dayOfWeek) << c.date;
        EXPECT_EQ(At(c.date).DayOfYear(), c.dayOfYear) << c.date;
    }
    struct Month {
        int y, m, days;
    };
    // Months 13 and 0 must give 0 days rather than the length of some other month.
    for (const Month& c : {Month{2024, 2, 29}, Month{2026, 2, 28}, Month{1900, 2, 28}, Month{2000, 2, 29},
                           Month{2026, 4, 30}, Month{2026, 12, 31}, Month{2026, 13, 0}, Month{2026, 0, 0}}) {
        EXPECT_EQ(LocalDateTime::DaysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
    }
}

// --- Clock and random source -------------------------------------------------------------

TEST(PlatformClock, FixedClockMovesOnlyWithAdvancedTime) {
    eng::Platform p;
    p.FixClock(At("2026-01-31T23:59:59"));
    EXPECT_TRUE(p.ClockFixed());
    EXPECT_EQ(p.Now().ToString(), "2026-01-31T23:59:59");
    p.AdvanceClock(0.6);
    EXPECT_EQ(p.Now().ToString(), "2026-01-31T23:59:59");  // part seconds add up, not round up
    // 0.6 + 0.6 makes 1.2 seconds: one whole second carries the clock over midnight into February,
    // and the remaining 0.2 does not show.
    p.AdvanceClock(0.6);
    EXPECT_EQ(p.Now().ToString(), "2026-02-01T00:00:00");
    p.AdvanceClock(86400.0 * 28);
    EXPECT_EQ(p.Now().ToString(), "2026-03-01T00:00:00");
    p.FixClock(At("2024-02-29"));  // fixing again starts from the new time
    EXPECT_EQ(p.Now().ToString(), "2024-02-29T00:00:00");
}

TEST(PlatformClock, RealClockIsTheLocalTime) {
    eng::Platform p;
    EXPECT_FALSE(p.ClockFixed());
    // Now() can be compared with time() only if both fall in the same second, so a try counts when
    // the second is unchanged after the call. Five tries make an unlucky tick on each of them very
    // unlikely.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const LocalDateTime now = p.Now();
        if (std::time(nullptr) != before) continue;  // a second ticked in between: try again
        std::tm tm{};
        localtime_r(&before, &tm);
        // struct tm counts years from 1900 and months from 0. Its seconds may reach 60 for a leap
        // second, which is capped at 59 here.
        EXPECT_EQ(now.ToString(), (LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                                 tm.tm_min, std::min(tm.tm_sec, 59)})
                                      .ToString());
        return;
    }
    FAIL() << "the second never held still";
}

TEST(PlatformRandom, SeededAndWithinBounds) {
    eng::Platform a, b;
    a.Seed(2026);
    b.Seed(2026);
    std::set<int> seen;
    // Both sources make the same calls in the same order, integer and float by turns, so a draw
    // that used up a different amount of random state in one of them would show up in the next
    // comparison.
    for (int i = 0; i < 2000; ++i) {
        const int x = a.RandomInt(-2, 3);
        ASSERT_EQ(x, b.RandomInt(-2, 3));
        ASSERT_GE(x, -2);
        // The upper bound is exclusive for integers, while the float check below allows it.
        ASSERT_LT(x, 3);
        seen.insert(x);
        const float f = a.RandomFloat(0.25f, 0.5f);
        ASSERT_EQ(f, b.RandomFloat(0.25f, 0.5f));
        ASSERT_GE(f, 0.25f);
        ASSERT_LE(f, 0.5f);
    }
    // Over 2000 draws from five values, each must have turned up, including both ends of the
    // range.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // An empty or reversed range returns its first argument instead of failing.
    EXPECT_EQ(a.RandomInt(5, 5), 5);
    EXPECT_EQ(a.RandomInt(7, 3), 7);
    EXPECT_EQ(a.RandomFloat(1.5f, 1.5f), 1.5f);
}

// --- Settings ----------------------------------------------------------------------------

TEST(Settings, LaterFilesOverrideEarlierKeys) {
    TempDir dir;
    eng::Settings s;
    s.Set("kept", "from code");
    std::string error;
    ASSERT_TRUE(s.MergeFile(dir.Write("a.json", R"({"store": "a-store", "privacy": "https://a/p"})"), &error))
        << error;
    ASSERT_TRUE(s.MergeFile(dir.Write("b.json", R"({"privacy": "https://b/p", "ad_key": ""})"), &error)) << error;
    // A file that does not exist counts as success and leaves the settings alone, so optional
    // files can be merged without looking for them first.
    EXPECT_TRUE(s.MergeFile((dir.Path() / "absent.json").string(), &error));
    EXPECT_EQ(s.Get("store"), "a-store");
    EXPECT_EQ(s.Get("privacy"), "https://b/p");
    EXPECT_TRUE(s.Has("ad_key"));
    // An empty string is a stored value: the later file set it, so the fallback must not be used.
    EXPECT_EQ(s.Get("ad_key", "fallback"), "");
    EXPECT_EQ(s.Get("kept"), "from code");
    EXPECT_EQ(s.Get("missing", "fallback"), "fallback");
}

TEST(Settings, BadFileChangesNothingAndIsNamedInTheError) {
    struct Case {
        const char* text;
        const char* mustMention;  // besides the path
    };
    TempDir dir;
    int n = 0;
    // In the object cases a valid "store" comes before the faulty part, so a reader that applied
    // keys as it met them would overwrite "before" and be caught. The faults are a number, a
    // nested object, an array at the top, a cut-off text and a number too large for a double.
    for (const Case& c : {Case{R"({"store": "x", "ad_units": 3})", "\"ad_units\""},
                          Case{R"({"store": "x", "nested": {"a": "b"}})", "\"nested\""},
                          Case{R"(["store", "x"])", "object"}, Case{R"({"store": "x",)", "JSON"},
                          Case{R"({"store": "x", "big": 1e999})", "big"}}) {
        eng::Settings s;
        s.Set("store", "before");
        const std::string path = dir.Write("bad" + std::to_string(n++) + ".json", c.text);
        std::string error;
        EXPECT_FALSE(s.MergeFile(path, &error)) << c.text;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.mustMention), std::string::npos) << error;
        EXPECT_EQ(s.Get("store"), "before") << c.text;
    }
}

// A broken settings file is logged (and the driver hands the log out): the message names the
// place, never the text around it, which may be the advert key.
TEST(Settings, ParseErrorsNeverQuoteTheText) {
    TempDir dir;
    // SECRET and tail sit beside the place where each text breaks, so a message that quoted what
    // comes before or after the error would contain one of them.
    const char* texts[] = {
        "{\"store\": \"x\",\n \"ads.sdk_key\": \"kS-_f8h_o9g2SECRETtail\n}",     // unterminated
        "{\"ads.sdk_key\": \"kS-_f8h_o9g2SECRET\\qtail\"}",                       // bad escape
        "{\"ads.sdk_key\": \"kS-_f8h_o9g2SECRET\\u12tail\"}",                     // short \\u
        "{\"ads.sdk_key\": \"kS-_f8h_o9g2SECRET\" \"tail\"}",                      // no colon
    };
    int n = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        eng::Settings s;
        std::string error;
        EXPECT_FALSE(s.MergeFile(dir.Write("k" + std::to_string(n++) + ".json", text), &error));
        // The message must still be useful, so it has to give the line.
        EXPECT_NE(error.find("line "), std::string::npos) << error;
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
        EXPECT_EQ(error.find("tail"), std::string::npos) << error;
    }
}

TEST(Platform, DefaultDataDirFollowsXdg) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An unset, empty or relative XDG_DATA_HOME falls back to the default under HOME; an absolute
    // one is used as it is.
    for (const Case& c : {Case{"/xdg/data", "/home/p", "/xdg/data/rankfall"},
                          Case{nullptr, "/home/p", "/home/p/.local/share/rankfall"},
                          Case{"", "/home/p", "/home/p/.local/share/rankfall"},
                          Case{"relative/dir", "/home/p", "/home/p/.local/share/rankfall"}}) {
        // Made anew in each round, so both variables are back to their real values before the next
        // case sets them.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // Streaming a null char pointer is undefined, hence the substitute text.
        EXPECT_EQ(eng::DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

// --- Opening addresses -------------------------------------------------------------------

TEST(PlatformOpenUrl, OpensOnlyWebMailAndStoreAddresses) {
    eng::Platform p;
    std::vector<std::string> handled;
    // Takes the place of a real opener, so the test sees which addresses get through without
    // starting anything.
    p.SetUrlHandler([&](const std::string& u) { handled.push_back(u); });
    // Upper-case HTTPS is among them because schemes are matched without regard to case, and each
    // address must reach the handler unchanged.
    const std::vector<std::string> allowed = {"https://example.org/privacy", "http://example.org",
                                              "HTTPS://EXAMPLE.ORG/", "mailto:hello@example.org",
                                              "market://details?id=com.example.rankfall"};
    for (const auto& u : allowed) p.OpenURL(u);
    // Besides other schemes, these include text with no scheme or an empty one, a leading dash
    // that a command could take for an option, and a web address with a line break inside.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)", "",
                                "example.org", ":no-scheme", "-https://x", "intent://x", "https://x/\nfile:/y",
                                "data:text/html,hi"})
        p.OpenURL(refused);
    EXPECT_EQ(handled, allowed);
    EXPECT_EQ(p.TakeOpenedUrls(), allowed);
    // Taking the list empties it.
    EXPECT_TRUE(p.TakeOpenedUrls().empty());
    const auto log = p.TakeLog();
    // One line for each of the ten refused addresses, in order, and none for those that were
    // opened.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[0], "OpenURL refused: file:///etc/passwd");
    // Entry 8 is the address with the line break, which is logged as a question mark so that it
    // cannot start a second line.
    EXPECT_EQ(log[8], "OpenURL refused: https://x/?file:/y");  // one line per refusal
}

// The desktop opener with a stand-in `xdg-open` first on PATH: the address must arrive as
// exactly one argument, with no shell having looked at it.
TEST(PlatformOpenUrl, DesktopOpenerPassesTheAddressAsOneArgument) {
    TempDir dir;
    const std::string out = (dir.Path() / "argv.txt").string();
    const std::string marker = (dir.Path() / "pwned").string();
    // The script writes its argument count and first argument to a temporary name and then renames
    // it. The final file therefore appears complete, and the wait below can go by its existence
    // alone.
    const std::string fake = dir.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$RF_FAKE_OPEN_OUT.tmp\"\n"
                                                   "mv \"$RF_FAKE_OPEN_OUT.tmp\" \"$RF_FAKE_OPEN_OUT\"\n");
    // Without the execute bit the script would be passed over in the PATH search.
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ScopedEnv path("PATH", (dir.Path().string() + ":" + oldPath).c_str());
    // Tells the script where to write, through the environment the child inherits.
    ScopedEnv target("RF_FAKE_OPEN_OUT", out.c_str());

    // Spaces, a semicolon, a command substitution, backquotes and both kinds of quotes: if a shell
    // read the address, one of the touch commands could create the marker file.
    const std::string url = "https://example.org/a b?x=1;touch " + marker + "&y=$(touch " + marker + ")`touch " +
                            marker + "`'\"";
    eng::OpenUrlWithDesktop(url);

    // Wait for the stand-in to finish (a deadline, not a timing check).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    // The leading 1 is the argument count, so the spaces did not split the address.
    EXPECT_EQ(got.str(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(marker));
    // The opener does not wait for its child, so finished ones have to be collected afterwards.
    // The same deadline applies to this loop.
    while (eng::ReapUrlOpeners() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(eng::ReapUrlOpeners(), 0);

    ::testing::internal::CaptureStderr();
    // The desktop opener is called directly here, so the refusal has to be its own and not that of
    // Platform::OpenURL.
    eng::OpenUrlWithDesktop("file://" + out);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
}

}  // namespace
