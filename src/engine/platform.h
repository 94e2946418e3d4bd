// Platform services a game asks of the machine it runs on. One instance per run; the front
// end fills in the window facts, tests and the driver set them directly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class OrientationLock { Auto, Portrait, Landscape };

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y = lower-left corner unless stated otherwise
    bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    bool operator==(const Rect&) const = default;
};

struct LocalDateTime {
    int year = 2026, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    int DayOfWeek() const;  // 0 = Sunday
    int DayOfYear() const;  // 1..366
    static bool IsLeapYear(int y);
    static int DaysInMonth(int y, int m);
    // Parses "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM[:SS]"; nullopt when malformed or out of range.
    static std::optional<LocalDateTime> Parse(const std::string& text);
    std::string ToString() const;  // "YYYY-MM-DDTHH:MM:SS"
    // Adds seconds, carrying into minutes, days, months and years.
    LocalDateTime PlusSeconds(int64_t s) const;
};

// Settings of a build: addresses, store ids, ad keys. Read from a flat JSON object of
// text values; a later file overrides keys of an earlier one.
class Settings {
public:
    // Merges `path` when it exists. Returns false and fills `error` (with the path) when the
    // file exists but is not a JSON object of texts; the settings already held stay.
    bool MergeFile(const std::string& path, std::string* error = nullptr);
    // The same for a text read elsewhere; `source` starts the error.
    bool MergeText(std::string_view text, const std::string& source, std::string* error = nullptr);
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }
    std::string Get(const std::string& key, const std::string& def = "") const;
    bool Has(const std::string& key) const { return values_.count(key) != 0; }

private:
    std::map<std::string, std::string> values_;
};

class Platform {
public:
    Platform();

    // Window / screen, in physical pixels.
    int ScreenWidth() const { return screenW_; }
    int ScreenHeight() const { return screenH_; }
    void SetScreenSize(int w, int h) { screenW_ = w; screenH_ = h; }
    // Safe area in physical pixels, lower-left origin; defaults to the whole screen.
    Rect SafeArea() const;
    void SetSafeArea(std::optional<Rect> r) { safeArea_ = r; }

    OrientationLock Orientation() const { return orientation_; }
    void SetOrientation(OrientationLock o) { orientation_ = o; }

    // Local date and time: the real clock unless fixed (driver, tests); a fixed clock moves
    // on with game time advanced through AdvanceClock.
    LocalDateTime Now() const;
    void FixClock(const LocalDateTime& t) { fixed_ = t; fixedOffset_ = 0; }
    bool ClockFixed() const { return fixed_.has_value(); }
    void AdvanceClock(double seconds);

    // Seeded random source. RandomInt(min, max) is max-exclusive, like the engines games expect.
    void Seed(uint64_t seed) { rng_.seed(seed); }
    int RandomInt(int minInclusive, int maxExclusive);
    float RandomFloat(float minInclusive, float maxInclusive);

    // Opens an address whose scheme is http, https, mailto or market; any other is logged
    // and refused. Opened addresses are recorded (TakeOpenedUrls) and passed to the handler;
    // with no handler set nothing is launched. The desktop front end sets OpenUrlWithDesktop.
    void OpenURL(const std::string& url);
    void SetUrlHandler(std::function<void(const std::string&)> h) { urlHandler_ = std::move(h); }
    std::vector<std::string> TakeOpenedUrls();

    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    bool DevBuild() const { return devBuild_; }
    void SetDevBuild(bool d) { devBuild_ = d; }

    std::string DataDir() const { return dataDir_; }
    void SetDataDir(std::string d) { dataDir_ = std::move(d); }
    // Where made sounds are kept between runs: set, else $RANKFALL_SOUND_CACHE, else
    // <data>/sound-cache, else none. Runs that share one (the test suite does) make each
    // sound once between them.
    std::string SoundCacheDir() const;
    void SetSoundCacheDir(std::string d) { soundCacheDir_ = std::move(d); }
    std::string AssetsDir() const { return assetsDir_; }
    void SetAssetsDir(std::string d) { assetsDir_ = std::move(d); }

    Settings& GetSettings() { return settings_; }
    const Settings& GetSettings() const { return settings_; }

    // Engine log: plain lines. Kept for the driver and echoed to stderr when asked.
    void Log(const std::string& line);
    void LogError(const std::string& line) { Log(line); }
    std::vector<std::string> TakeLog();
    void SetEchoLog(bool e) { echoLog_ = e; }

private:
    int screenW_ = 800, screenH_ = 1280;
    std::optional<Rect> safeArea_;
    OrientationLock orientation_ = OrientationLock::Auto;
    std::optional<LocalDateTime> fixed_;
    double fixedOffset_ = 0;
    std::mt19937_64 rng_;
    std::function<void(const std::string&)> urlHandler_;
    std::vector<std::string> urls_;
    bool quitRequested_ = false;
    bool devBuild_ = false;
    std::string dataDir_, assetsDir_, soundCacheDir_;
    Settings settings_;
    std::vector<std::string> log_;
    bool echoLog_ = false;
};

// Default per-user data directory: $XDG_DATA_HOME/rankfall or ~/.local/share/rankfall.
std::string DefaultDataDir();

// True when the address has one of the schemes the game may open (http, https, mailto, market).
bool UrlSchemeAllowed(const std::string& url);

// Launches `xdg-open` (found on PATH) with the address as its one argument, never through a
// shell, and returns at once; refuses addresses UrlSchemeAllowed rejects. Errors go to stderr.
void OpenUrlWithDesktop(const std::string& url);

// Reaps openers that have exited, without waiting; returns how many still run. Every
// OpenUrlWithDesktop call does this too, so at most the last opener waits as a zombie.
int ReapUrlOpeners();

}  // namespace eng
