/*
 * Checks keys against the key table before typed reads and writes reach the engine's store. Row
 * finds the key's row and asserts on an unknown key or wrong type; the reads then take their
 * default from that row unless the caller passes one. Number reads also go through Checked, which
 * filters by range, whereas writes hand the value on as it is. The named properties further down
 * rest on these calls, so their keys get the same checks.
 */
#include "game/core/prefs.h"

#include <cassert>

#include "game/core/pref_keys.h"

namespace rf {
namespace {

// A key outside the table is a spelling that bypassed `keys`; catch it where it is read.
const PrefKey* Row(std::string_view key, PrefType type) {
    const PrefKey* row = FindPrefKey(key);
    assert(row != nullptr && "preference key missing from the key table");
    assert((row == nullptr || row->type == type) && "preference key read or written as the wrong type");
    (void)type;
    return row;
}

}  // namespace

// A stored number outside its row's range was never written by the game: it reads as the
// default, and the log hears of the key once.
int Prefs::Checked(std::string_view key, const PrefKey* row, int def) const {
    // Covers a missing key as well as one stored as another kind, so GetInt below runs only on a
    // real number.
    if (store_.KindOf(key) != eng::PrefsStore::Kind::Int) return def;  // the caller's default is never checked
    const int v = store_.GetInt(key, def);
    // Both bounds are inclusive. Without a row there is no range to test, so the stored number
    // passes through.
    if (!row || (v >= row->intMin && v <= row->intMax)) return v;
    store_.ReportOnce(key, "prefs: " + std::string(key) + " holds " + std::to_string(v) + ", outside " +
                               std::to_string(row->intMin) + ".." + std::to_string(row->intMax) + "; read as " +
                               std::to_string(def));
    return def;
}

int Prefs::GetInt(std::string_view key) const {
    const PrefKey* row = Row(key, PrefType::Int);
    // With asserts compiled out an unknown key gets this far, and 0 stands in for the row's
    // default.
    return Checked(key, row, row != nullptr ? row->intDefault : 0);
}

int Prefs::GetInt(std::string_view key, int def) const {
    return Checked(key, Row(key, PrefType::Int), def);
}

std::string Prefs::GetString(std::string_view key) const {
    const PrefKey* row = Row(key, PrefType::Text);
    return store_.GetString(key, row != nullptr ? row->textDefault : std::string_view{});
}

void Prefs::SetInt(std::string_view key, int value) {
    // The result is dropped on purpose: the call is made for its asserts.
    Row(key, PrefType::Int);
    store_.SetInt(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Row(key, PrefType::Text);
    store_.SetString(key, value);
}

void Prefs::SetMany(const std::vector<std::pair<std::string, std::string>>& texts,
                    const std::vector<std::pair<std::string, int>>& ints) {
    // All keys are checked before the single store call, so an assert fires with nothing written.
    for (const auto& t : texts) Row(t.first, PrefType::Text);
    for (const auto& i : ints) Row(i.first, PrefType::Int);
    store_.SetMany(texts, ints);
}

int Prefs::lastLevelPlay() const {
    return GetInt(keys::LAST_LEVEL_PLAY);
}
void Prefs::lastLevelPlay(int level) {
    SetInt(keys::LAST_LEVEL_PLAY, level);
}
bool Prefs::IsCloseRateUs() const {
    return Flag(keys::RATEUS_CLOSE);
}
void Prefs::IsCloseRateUs(bool closed) {
    SetFlag(keys::RATEUS_CLOSE, closed);
}
bool Prefs::IsAdsDisable() const {
    return Flag(keys::ADS_DISABLE);
}
void Prefs::IsAdsDisable(bool disabled) {
    SetFlag(keys::ADS_DISABLE, disabled);
}
bool Prefs::isNewCardBacks() const {
    return Flag(keys::IS_NEW_CARDBACKS);
}
void Prefs::isNewCardBacks(bool isNew) {
    SetFlag(keys::IS_NEW_CARDBACKS, isNew);
}
int Prefs::StepTutorial() const {
    return GetInt(keys::STEP_TUTORIAL);
}
void Prefs::StepTutorial(int step) {
    SetInt(keys::STEP_TUTORIAL, step);
}
bool Prefs::IsOnAudio() const {
    // The key stores "off", so the test is inverted: any text but the exact "TRUE" means sound on.
    return GetString(keys::IS_OFF_MUSIC) != "TRUE";
}
void Prefs::IsOnAudio(bool on) {
    SetString(keys::IS_OFF_MUSIC, on ? "FALSE" : "TRUE");
}
bool Prefs::isFirstOpenApp() const {
    return Flag(keys::FIRST_OPEN_APP);
}
void Prefs::isFirstOpenApp(bool first) {
    SetFlag(keys::FIRST_OPEN_APP, first);
}

}  // namespace rf
