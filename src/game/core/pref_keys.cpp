/*
 * Describes the stored preference keys as one compile-time table and converts between the rows and
 * the key strings. The small functions in keys go from a number or tag to a stored key by
 * appending it to a fixed prefix. FindPrefKey goes the other way: it takes a stored key and finds
 * the row whose fixed part and suffix form both fit. The two directions have to agree, so a change
 * to how a key is built needs the matching change in its row's form and in SuffixFits.
 */
#include "game/core/pref_keys.h"

#include <array>

namespace rf {
namespace {

using enum KeyForm;
using enum PrefSeed;
using O = PrefOwner;

// def and seedValue are separate values: ORIENT_MODE has default 0 but seed value 1. A row that
// names no seed gets None and 0.
constexpr PrefKey IntKey(std::string_view name, KeyForm form, int def, PrefOwner owners, PrefSeed seed = None,
                         int seedValue = 0) {
    // The values are positional, so they must keep the order in which PrefKey takes them.
    return {name, PrefType::Int, form, def, "", owners, seed, seedValue};
}
// There is no seed value parameter here: a seeded text row such as USER_DATA records which seed
// applies, while the text itself is not kept in the row.
constexpr PrefKey TextKey(std::string_view name, KeyForm form, PrefOwner owners, PrefSeed seed = None) {
    return {name, PrefType::Text, form, 0, "", owners, seed, 0};
}

namespace k = keys;
namespace p = keys::prefix;

// Bounds of the ranges below: the levels of the game, and a count (seconds, moves,
// scores) far beyond any game that still leaves room to add to it. Gold and keys are any
// count; the economy adds to them in 64 bits.
constexpr int kLevels = 100;
// With a 32-bit int, whose maximum is 2,147,483,647, twenty-one such counts can still be summed
// without overflow.
constexpr int kCount = 100'000'000;

// clang-format off
constexpr std::array kTable{
    // Shell and map progress
    TextKey(k::USER_DATA,         Plain,  O::Shell | O::Map, SceneCreation),
    IntKey (k::LEVEL_MAX,         Plain,  0, O::Map).In(0, kLevels),
    IntKey (k::LAST_LEVEL_PLAY,   Plain,  0, O::Table | O::Map).In(0, kLevels - 1),
    IntKey (k::ORIENT_MODE,       Plain,  0, O::Shell | O::Dialogs, SceneCreation, 1),
    IntKey (k::ISLEFT,            Plain,  0, O::Shell | O::Dialogs, SceneCreation, 1),
    IntKey (k::HAND_MODE,         Plain,  0, O::Shell, SceneCreation, 1),
    IntKey (k::GAME_MODE,         Plain,  0, O::None),
    TextKey(k::DATA_GAME,         Plain,  O::None),  // a scene-manager constant no rule stores
    TextKey(k::DATA_GAME_ARCADE,  Plain,  O::Shell, SceneStart),
    TextKey(k::DATA_GAME_DAILY,   Plain,  O::Shell, SceneStart),
    TextKey(k::DATA_GAME_CLASSIS, Plain,  O::Shell, SceneStart),
    IntKey (p::TOP_SCORE,         Number, 0, O::Shell, SceneCreation, 10000).In(0, kCount),
    IntKey (k::BEST_SCORE,        Plain,  0, O::Shell | O::Dialogs, SceneCreation, 0).In(-kCount, kCount),
    IntKey (k::RATE_DATA,         Plain,  0, O::Shell | O::Services, SceneCreation, 0),
    IntKey (k::LEVEL_RATING,      Plain,  0, O::Shell | O::Services, SceneCreation, 0),  // only with RATE_DATA
    TextKey(k::GAME_CONFIG,       Plain,  O::None),  // the configuration holder's key; nothing stores it

    // Level map
    IntKey (p::STATUS_LEVEL,      Number,    0, O::Table | O::Map | O::Dialogs).In(0, 3),
    IntKey (p::STAR_COUNT_LEVEL,  Number,    0, O::Table).In(0, 3),
    IntKey (p::BEST_TIME_LEVEL,   NumberOne, 0, O::Table | O::Dialogs).In(0, kCount),
    IntKey (p::GET_GIFT,          Number,    0, O::Dialogs | O::Map),
    TextKey(k::REWARD_DATA,       Plain,     O::None),

    // Table: the game in progress of each mode, and the board choice
    IntKey (p::SAVE,              Number, 0, O::Table | O::Map | O::Daily | O::Dialogs | O::Economy),
    IntKey (p::MOVE,              Number, 0, O::Table).In(0, kCount),
    IntKey (p::TIMEPLAY,          Number, 0, O::Table).In(0, kCount),
    TextKey(p::CARDLEFT,          Number, O::Table),
    TextKey(p::CARDRIGHT,         Number, O::Table),
    TextKey(p::CARDALL,           Number, O::Table),
    IntKey (p::MAPLEVEL,          Number, 0, O::Table),
    TextKey(p::UNDODATA,          Number, O::Table),
    IntKey (k::LOAD_MAP_FOR_LEVELS, Plain, 0, O::Table),
    IntKey (p::LAST_GAME_BOARD,   Number, -1, O::Table),
    IntKey (k::LAST_GAME_BOARD,   Plain,  0, O::Table),

    // Daily challenge
    TextKey(k::CALENDAR,          Plain,  O::Daily, OwnerStart),
    IntKey (k::KEY_CURRENT_YEAR,  Plain,  0, O::Daily, OwnerStart).In(0, 9999),
    IntKey (k::FIRST_INSTALL,     Plain,  0, O::Daily, OwnerStart),
    IntKey (k::SET_DATE,          Plain,  0, O::Daily | O::Table),

    // Tutorial, settings and sound
    IntKey (p::TUTORIAL,          Name,   0, O::Dialogs | O::Table),
    IntKey (p::TUTORIAL_STAGE,    Name,   0, O::Dialogs),
    IntKey (k::STEP_TUTORIAL,     Plain,  1, O::Dialogs),
    TextKey(k::IS_OFF_MUSIC,      Plain,  O::Dialogs),

    // Economy and customisation
    IntKey (k::CHEST_GAME_KEY_COUNT, Plain, 0, O::Economy).In(0, INT_MAX),
    IntKey (k::CHEST_MONEY_COUNT, Plain,  0, O::Economy).In(0, INT_MAX),  // the gold balance
    IntKey (k::CARD_BACK,         Plain,  0, O::Shell | O::Customize, SceneCreation, 0).In(0, 15),
    IntKey (k::CARD_FACE,         Plain,  0, O::Shell | O::Customize, SceneCreation, 0).In(0, 15),
    IntKey (k::BACK_GROUND,       Plain,  0, O::Shell | O::Customize, SceneCreation, 0).In(0, 4),
    IntKey (k::CB_REWARD,         Plain,  0, O::Customize),
    IntKey (k::CF_REWARD,         Plain,  0, O::Customize),
    IntKey (k::BG_REWARD,         Plain,  0, O::Customize),
    IntKey (p::CARD_CUSTOMIZE,    Number, 0, O::Customize),
    IntKey (k::CARDS_OPEN,        Plain,  1, O::Customize),
    IntKey (k::FOCUS_CARD,        Plain,  0, O::Customize),
    IntKey (k::IS_NEW_CARDBACKS,  Plain,  0, O::Economy | O::Shell | O::Table),
    IntKey (k::FIRST_OPEN_APP,    Plain,  1, O::Customize),

    // Adverts and outside services
    IntKey (k::ADS_DISABLE,       Plain,  0, O::Services),  // the --no-ads switch until settings has one
    IntKey (k::RATEUS_CLOSE,      Plain,  0, O::Services),
    IntKey (k::USER_ACCEPT_GDPR,  Plain,  0, O::Shell),
    IntKey (k::ACCEPT_GDPR,       Plain,  1, O::None),
    IntKey (k::RATEUS_ESTIMATE,   Plain,  1, O::None),
    TextKey(k::RATEUS_LASTSHOW,   Plain,  O::None),
    IntKey (k::CURRENT_RATE_US_RATING, Plain, 0, O::None).In(0, 5),
};
// clang-format on

bool IsDecimal(std::string_view s) {
    // Only one minus is dropped, so "-1" goes on as "1", while "--1" fails in the digit loop and
    // "-" fails as empty.
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    // Numbers must look the way std::to_string writes them: "0" and "10" pass, "07" does not. This
    // also keeps one number from having several spellings of its key.
    if (s.empty() || (s.size() > 1 && s.front() == '0')) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    // Only the spelling is checked, not the size: a digit string too long for an int passes too.
    return true;
}

bool SuffixFits(KeyForm form, std::string_view s) {
    switch (form) {
        case Plain:
            return s.empty();
        case Number:
            return IsDecimal(s);
        case NumberOne:
            // The last '1' is a fixed ending and not part of the number: "121" is level 12 and
            // "11" is level 1. A lone "1" has no number before it and is refused.
            return s.size() >= 2 && s.back() == '1' && IsDecimal(s.substr(0, s.size() - 1));
        case Name:
            // A bare prefix is no key of this form; at least one capital letter or underscore must
            // follow, and digits or small letters are refused.
            if (s.empty()) return false;
            for (char c : s) {
                if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
            }
            return true;
    }
    // Reached only by a form value that has no case above; such a row then matches no key.
    return false;
}

// A negative n keeps its minus sign, so -1 gives the suffix "-1", which IsDecimal accepts. The
// number is not checked against any range.
std::string Join(std::string_view fixed, int n) {
    std::string key(fixed);
    key += std::to_string(n);
    return key;
}

// The tag is appended as given. One with a digit or a small letter still makes a key, but its
// suffix does not fit the Name form, so the tutorial rows will not match it.
std::string Join(std::string_view fixed, std::string_view tag) {
    std::string key(fixed);
    key += tag;
    return key;
}

}  // namespace

namespace keys {
std::string TopScore(int k) {
    return Join(prefix::TOP_SCORE, k);
}
std::string StatusLevel(int n) {
    return Join(prefix::STATUS_LEVEL, n);
}
std::string StarCountLevel(int n) {
    return Join(prefix::STAR_COUNT_LEVEL, n);
}
// The closing "1" is what the NumberOne form expects: level 12 gives the prefix followed by "121".
std::string BestTimeLevel(int n) {
    return Join(prefix::BEST_TIME_LEVEL, n) + "1";
}
std::string GetGift(int n) {
    return Join(prefix::GET_GIFT, n);
}
// A game in progress is spread over several keys, from this one to UndoData, so the same m must be
// used for all of them to address one game.
std::string Save(int m) {
    return Join(prefix::SAVE, m);
}
std::string Move(int m) {
    return Join(prefix::MOVE, m);
}
std::string TimePlay(int m) {
    return Join(prefix::TIMEPLAY, m);
}
std::string CardLeft(int m) {
    return Join(prefix::CARDLEFT, m);
}
std::string CardRight(int m) {
    return Join(prefix::CARDRIGHT, m);
}
std::string CardAll(int m) {
    return Join(prefix::CARDALL, m);
}
std::string MapLevel(int m) {
    return Join(prefix::MAPLEVEL, m);
}
std::string UndoData(int m) {
    return Join(prefix::UNDODATA, m);
}
// The numbered keys have their own row with default -1, apart from the Plain keys::LAST_GAME_BOARD
// row, whose default is 0.
std::string LastGameBoard(int n) {
    return Join(prefix::LAST_GAME_BOARD, n);
}
std::string Tutorial(std::string_view tutorialName) {
    return Join(prefix::TUTORIAL, tutorialName);
}
std::string TutorialStage(std::string_view tutorialName) {
    return Join(prefix::TUTORIAL_STAGE, tutorialName);
}
std::string CardCustomize(int i) {
    return Join(prefix::CARD_CUSTOMIZE, i);
}
}  // namespace keys

// The span points into the constant table itself, so it stays valid for the whole run and gives
// the rows in table order.
std::span<const PrefKey> PrefKeyTable() {
    return kTable;
}

// Returns a pointer into the table that the caller must not free, or nullptr when no row fits.
const PrefKey* FindPrefKey(std::string_view storedKey) {
    // Longest fixed part wins, so tutorial_stage_MAP is not read as tutorial_ + "stage_MAP".
    const PrefKey* best = nullptr;
    for (const PrefKey& row : kTable) {
        if (!storedKey.starts_with(row.name)) continue;
        // A matching start is not enough: a Plain name followed by more text is refused here. The
        // substr cannot go out of range, because starts_with has already shown the key is at least
        // that long.
        if (!SuffixFits(row.form, storedKey.substr(row.name.size()))) continue;
        // Two candidates of equal length must share the same fixed text, since both begin the key;
        // the strict comparison then keeps the earlier row.
        if (best == nullptr || row.name.size() > best->name.size()) best = &row;
    }
    return best;
}

}  // namespace rf
