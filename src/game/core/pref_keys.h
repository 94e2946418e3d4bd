// Every preference key the game stores, defined once: its text, value type, the value a
// reader gets when it is missing, and the subsystems that write it. Nothing else in the game
// spells a key: code uses the constants and builders of `keys` below.
//
// Sections: row types | key names | numbered-key builders | the table.
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rf {

// ---- row types ----

enum class PrefType : std::uint8_t { Int, Text };

// How a stored key is formed from its row's name.
enum class KeyForm : std::uint8_t {
    Plain,      // the name itself
    Number,     // name + decimal number: "status_level_" + 7 -> status_level_7
    NumberOne,  // name + decimal number + "1": "best_time_level_" + 4 -> best_time_level_41
    Name,       // name + an upper-case tag: "tutorial_" + "MAP" -> tutorial_MAP
};

// Subsystems that write a key; a key may have several, or none (read but never written).
enum class PrefOwner : std::uint16_t {
    None = 0,
    Shell = 1 << 0,
    Table = 1 << 1,
    Map = 1 << 2,
    Daily = 1 << 3,
    Dialogs = 1 << 4,
    Economy = 1 << 5,
    Customize = 1 << 6,
    Services = 1 << 7,
};
constexpr PrefOwner operator|(PrefOwner a, PrefOwner b) {
    return static_cast<PrefOwner>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr bool WrittenBy(PrefOwner owners, PrefOwner one) {
    return (static_cast<std::uint16_t>(owners) & static_cast<std::uint16_t>(one)) != 0;
}

// Who writes a missing key without the player doing anything. The reader's default is never
// stored; a seed is.
enum class PrefSeed : std::uint8_t {
    None,
    SceneCreation,  // the scene manager's creation writes `seedValue` (USER_DATA: a fresh progress text)
    SceneStart,     // the scene manager's start creates it with the empty text
    OwnerStart,     // the owning screen creates it when it starts
};

struct PrefKey {
    std::string_view name;  // the key, or the fixed part of a numbered key
    PrefType type;
    KeyForm form;
    int intDefault;                // what a missing Int key reads as
    std::string_view textDefault;  // what a missing Text key reads as
    PrefOwner owners;
    PrefSeed seed;
    int seedValue;  // Int keys seeded at creation
    // What the game ever stores; a stored value outside reads as the default (logged once).
    // Keys without a range are read safely whatever they hold (flags test for exactly 1,
    // board positions are checked where they are used).
    int intMin = INT_MIN, intMax = INT_MAX;

    constexpr PrefKey In(int lo, int hi) const {
        PrefKey k = *this;
        k.intMin = lo;
        k.intMax = hi;
        return k;
    }
};

// ---- key names ----
namespace keys {

// Shell and map progress
inline constexpr std::string_view USER_DATA = "USER_DATA";
inline constexpr std::string_view LEVEL_MAX = "LevelMax";
inline constexpr std::string_view LAST_LEVEL_PLAY = "last_level_play";
inline constexpr std::string_view ORIENT_MODE = "ORIENT_MODE";
inline constexpr std::string_view ISLEFT = "ISLEFT";
inline constexpr std::string_view HAND_MODE = "HAND_MODE";
inline constexpr std::string_view GAME_MODE = "GAME_MODE";
inline constexpr std::string_view DATA_GAME = "DATA_GAME";
inline constexpr std::string_view DATA_GAME_ARCADE = "DATA_GAME_ARCADE";
inline constexpr std::string_view DATA_GAME_DAILY = "DATA_GAME_DAILY";
inline constexpr std::string_view DATA_GAME_CLASSIS = "DATA_GAME_CLASSIS";
inline constexpr std::string_view BEST_SCORE = "BEST_SCORE";
inline constexpr std::string_view RATE_DATA = "RATE_DATA";
inline constexpr std::string_view LEVEL_RATING = "LEVEL_RATING";
inline constexpr std::string_view GAME_CONFIG = "game_config";

// Level map
inline constexpr std::string_view REWARD_DATA = "REWARD_DATA";

// Table
inline constexpr std::string_view LOAD_MAP_FOR_LEVELS = "load_map_for_levels";
inline constexpr std::string_view LAST_GAME_BOARD = "last_game_board";

// Daily challenge
inline constexpr std::string_view CALENDAR = "Calendar";
inline constexpr std::string_view KEY_CURRENT_YEAR = "KEY_CURRENT_YEAR";
inline constexpr std::string_view FIRST_INSTALL = "FirstInstall";
inline constexpr std::string_view SET_DATE = "setDate";

// Tutorial, settings and sound
inline constexpr std::string_view STEP_TUTORIAL = "step_tutorial";
inline constexpr std::string_view IS_OFF_MUSIC = "IS_OFF_MUSIC";

// Economy and customisation
inline constexpr std::string_view CHEST_GAME_KEY_COUNT = "ChestGameKeyCount";
inline constexpr std::string_view CHEST_MONEY_COUNT = "ChestMoneyCount";
inline constexpr std::string_view CARD_BACK = "CARD_BACK";
inline constexpr std::string_view CARD_FACE = "CARD_FACE";
inline constexpr std::string_view BACK_GROUND = "BACK_GROUND";
inline constexpr std::string_view CB_REWARD = "CB_REWARD";
inline constexpr std::string_view CF_REWARD = "CF_REWARD";
inline constexpr std::string_view BG_REWARD = "BG_REWARD";
inline constexpr std::string_view CARDS_OPEN = "cards_open";
inline constexpr std::string_view FOCUS_CARD = "focus_card";
inline constexpr std::string_view IS_NEW_CARDBACKS = "is_new_cardbacks";
inline constexpr std::string_view FIRST_OPEN_APP = "first_open_app";

// Adverts and outside services
inline constexpr std::string_view ADS_DISABLE = "ads_disable";
inline constexpr std::string_view RATEUS_CLOSE = "rateus_close";
inline constexpr std::string_view USER_ACCEPT_GDPR = "TumblequillUserAcceptGDPR";
inline constexpr std::string_view ACCEPT_GDPR = "accept_gdpr";
inline constexpr std::string_view RATEUS_ESTIMATE = "rateus_estimate";
inline constexpr std::string_view RATEUS_LASTSHOW = "rateus_lastshow";
inline constexpr std::string_view CURRENT_RATE_US_RATING = "current_rate_us_rating";

// Fixed parts of numbered keys. Use the builders below rather than joining these by hand.
namespace prefix {
inline constexpr std::string_view TOP_SCORE = "TOP_SCORE";
inline constexpr std::string_view STATUS_LEVEL = "status_level_";
inline constexpr std::string_view STAR_COUNT_LEVEL = "star_count_level_";
inline constexpr std::string_view BEST_TIME_LEVEL = "best_time_level_";
inline constexpr std::string_view GET_GIFT = "get_gift_";
inline constexpr std::string_view SAVE = "SAVE";
inline constexpr std::string_view MOVE = "MOVE";
inline constexpr std::string_view TIMEPLAY = "TIMEPLAY";
inline constexpr std::string_view CARDLEFT = "CARDLEFT";
inline constexpr std::string_view CARDRIGHT = "CARDRIGHT";
inline constexpr std::string_view CARDALL = "CARDALL";
inline constexpr std::string_view MAPLEVEL = "MAPLEVEL";
inline constexpr std::string_view UNDODATA = "UNDODATA";
inline constexpr std::string_view LAST_GAME_BOARD = "last_game_board_";
inline constexpr std::string_view TUTORIAL = "tutorial_";
inline constexpr std::string_view TUTORIAL_STAGE = "tutorial_stage_";
inline constexpr std::string_view CARD_CUSTOMIZE = "card_customize_";
}  // namespace prefix

// ---- numbered-key builders ----
// n is a level index from 0, m the saved-game mode number (0 arcade, 2 daily), k 1..3.

std::string TopScore(int k);        // TOP_SCORE1..3
std::string StatusLevel(int n);     // status_level_n
std::string StarCountLevel(int n);  // star_count_level_n
std::string BestTimeLevel(int n);   // best_time_level_n1: the digit 1 follows the index
std::string GetGift(int n);         // get_gift_n
std::string Save(int m);            // SAVEm: the game-in-progress flag
std::string Move(int m);
std::string TimePlay(int m);
std::string CardLeft(int m);
std::string CardRight(int m);
std::string CardAll(int m);
std::string MapLevel(int m);
std::string UndoData(int m);
std::string LastGameBoard(int n);  // last_game_board_n; "last_game_board" alone is LAST_GAME_BOARD
std::string Tutorial(std::string_view tutorialName);       // tutorial_MAP, tutorial_EVENT_SKIP, ...
std::string TutorialStage(std::string_view tutorialName);  // tutorial_stage_MAP, ...
std::string CardCustomize(int i);                          // card_customize_i

}  // namespace keys

// ---- the table ----

// All rows, grouped by the subsystem that owns the format.
std::span<const PrefKey> PrefKeyTable();

// The row a stored key belongs to (plain keys by name, numbered keys by their fixed part and
// a suffix of the row's form); null for a key the table does not know.
const PrefKey* FindPrefKey(std::string_view storedKey);

}  // namespace rf
