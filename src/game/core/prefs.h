// The game's view of the preferences store: reads take their default from the key table, so
// no caller repeats a default, and the few keys the game treats as settings have properties.
// One instance wraps the engine's store for the whole game (the game's context holds it); tests
// wrap a store of their own.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs.h"

namespace rf {

struct PrefKey;

class Prefs {
public:
    explicit Prefs(eng::PrefsStore& store) : store_(store) {}

    // `key` must belong to the key table (debug builds assert it) and hold the row's type. A
    // stored number outside the row's range reads as the default (logged once per key).
    int GetInt(std::string_view key) const;
    int GetInt(std::string_view key, int def) const;  // for readers that pass their own default
    std::string GetString(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const { return store_.HasKey(key); }
    void DeleteKey(std::string_view key) { store_.DeleteKey(key); }
    void Save() { store_.Save(); }
    // Several keys committed together: all or none survive a crash.
    void SetMany(const std::vector<std::pair<std::string, std::string>>& texts,
                 const std::vector<std::pair<std::string, int>>& ints);
    eng::PrefsStore& Store() { return store_; }  // tools

    // Properties: the getter reads, the overload taking a value stores it. Flags count as set
    // only when the stored value is exactly 1.
    int lastLevelPlay() const;  // "last_level_play"
    void lastLevelPlay(int level);
    bool IsCloseRateUs() const;  // "rateus_close"
    void IsCloseRateUs(bool closed);
    bool IsAdsDisable() const;  // "ads_disable"
    void IsAdsDisable(bool disabled);
    bool isNewCardBacks() const;  // "is_new_cardbacks"
    void isNewCardBacks(bool isNew);
    int StepTutorial() const;  // "step_tutorial", 1 before the first step
    void StepTutorial(int step);
    bool IsOnAudio() const;           // "IS_OFF_MUSIC" is not "TRUE"
    void IsOnAudio(bool on);          // stores "FALSE" (on) or "TRUE" (off)
    bool isFirstOpenApp() const;      // "first_open_app", true until set otherwise
    void isFirstOpenApp(bool first);  // stores 1 for true, 0 for false, so it reads back as set

private:
    int Checked(std::string_view key, const PrefKey* row, int def) const;
    bool Flag(std::string_view key) const { return GetInt(key) == 1; }
    void SetFlag(std::string_view key, bool on) { SetInt(key, on ? 1 : 0); }

    eng::PrefsStore& store_;
};

}  // namespace rf
