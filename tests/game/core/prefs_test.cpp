/*
 * Checks the table of stored keys and the typed Prefs layer that reads and writes through it.
 * Instances turns a table row into sample stored keys, which the first two tests look up and read
 * back. The later tests work from both ends: they put raw numbers into a PrefsStore and read them
 * through Prefs, or set through Prefs and look in the store under the literal key. Stores are in
 * memory and made inside each test, so nothing carries over and the tests can run in any order.
 */
#include "game/core/prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/pref_keys.h"

namespace {

using rf::FindPrefKey;
using rf::KeyForm;
using rf::PrefKey;
using rf::PrefKeyTable;
using rf::Prefs;
using rf::PrefType;

// Stored keys a row stands for: the name itself, or a few numbered/tagged instances.
std::vector<std::string> Instances(const PrefKey& row) {
    const std::string n(row.name);
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new form here.
    switch (row.form) {
        case KeyForm::Plain:
            return {n};
        case KeyForm::Number:
            return {n + "0", n + "2", n + "12", n + "99"};
        case KeyForm::NumberOne:
            // The number comes first and a fixed 1 follows it: 0 gives "01", 4 gives "41" and 12
            // gives "121".
            return {n + "01", n + "41", n + "121"};
        case KeyForm::Name:
            return {n + "MAP", n + "FIRST_LEVEL", n + "EVENT_NO_ACTION"};
    }
    // Reached only by a form the switch doesn't list. Such a row yields no keys, so the loops over
    // its instances would check nothing.
    return {};
}

TEST(PrefKeyTable, EveryStoredKeyBelongsToExactlyOneRow) {
    std::set<std::string_view> names;
    for (const PrefKey& row : PrefKeyTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
        // A numbered instance that another row also claims (a shared prefix) would resolve
        // to the wrong row and read the wrong type or default.
        for (const std::string& key : Instances(row)) {
            // Compares addresses, so the lookup must return this very row of the table and not one
            // that merely looks alike.
            EXPECT_EQ(FindPrefKey(key), &row) << key;
        }
    }
    // Near misses that must not resolve: a prefix without its number, a letter or a leading zero
    // in the number's place, a best time without the closing 1, wrong case, a trailing space.
    for (const char* stray : {"", "status_level_", "status_level_x", "status_level_07", "SAVE", "TOP_SCORE",
                              "best_time_level_4", "tutorial_", "tutorial_map", "user_data", "USER_DATA "}) {
        EXPECT_EQ(FindPrefKey(stray), nullptr) << '"' << stray << '"';
    }
}

TEST(PrefKeyTable, EmptyStoreReadsEveryKeyAsItsDefaultWithoutStoringIt) {
    // The readers' defaults other than 0 / "", and the keys that hold text.
    const std::map<std::string_view, int> nonZero = {
        {"step_tutorial", 1},     {"first_open_app", 1},  {"cards_open", 1},
        {"last_game_board_", -1}, {"rateus_estimate", 1}, {"accept_gdpr", 1},
    };
    const std::set<std::string_view> textKeys = {
        "USER_DATA",   "DATA_GAME",   "DATA_GAME_ARCADE", "DATA_GAME_DAILY", "DATA_GAME_CLASSIS",
        "game_config", "REWARD_DATA", "CARDLEFT",         "CARDRIGHT",       "CARDALL",
        "UNDODATA",    "Calendar",    "IS_OFF_MUSIC",     "rateus_lastshow",
    };
    // Guards the two lists above: a misspelt name there would match no row, and its expectation
    // would silently never be tested.
    std::set<std::string_view> rowNames;
    for (const PrefKey& row : PrefKeyTable()) rowNames.insert(row.name);
    for (std::string_view name : textKeys) EXPECT_EQ(rowNames.count(name), 1u) << name;
    for (const auto& [name, def] : nonZero) EXPECT_EQ(rowNames.count(name), 1u) << name;

    eng::PrefsStore store(":memory:");
    const Prefs prefs(store);
    for (const PrefKey& row : PrefKeyTable()) {
        // The list decides the expected type both ways, so a new text key must be added to it, and
        // any row not listed must be an Int.
        const bool isText = textKeys.count(row.name) != 0;
        EXPECT_EQ(row.type, isText ? PrefType::Text : PrefType::Int) << row.name;
        const auto def = nonZero.find(row.name);
        for (const std::string& key : Instances(row)) {
            if (row.type == PrefType::Text) {
                EXPECT_EQ(prefs.GetString(key), "") << key;
            } else {
                // Rows missing from nonZero must read 0. A listed default holds for every
                // instance, so last_game_board_0 and last_game_board_99 both read -1.
                EXPECT_EQ(prefs.GetInt(key), def == nonZero.end() ? 0 : def->second) << key;
            }
            // Reading must not write the default back, or a key never set would look like one that
            // was.
            EXPECT_FALSE(store.HasKey(key)) << key;
        }
    }
}

TEST(PrefKeys, NumberedKeysAppendTheNumberWithNoSeparator) {
    namespace k = rf::keys;
    // The expected names are spelled out because they are what stores already hold: if a builder
    // changed its spelling, values saved under the old key would no longer be found.
    const std::pair<std::string, const char*> cases[] = {
        {k::StatusLevel(12), "status_level_12"},
        {k::StarCountLevel(12), "star_count_level_12"},
        {k::GetGift(12), "get_gift_12"},
        {k::BestTimeLevel(12), "best_time_level_121"},
        {k::BestTimeLevel(4), "best_time_level_41"},
        {k::StatusLevel(0), "status_level_0"},
        {k::TopScore(3), "TOP_SCORE3"},
        {k::Save(2), "SAVE2"},
        {k::UndoData(0), "UNDODATA0"},
        {k::LastGameBoard(4), "last_game_board_4"},
        {k::Tutorial("MAP"), "tutorial_MAP"},
        {k::TutorialStage("EVENT_SKIP"), "tutorial_stage_EVENT_SKIP"},
        {k::CardCustomize(7), "card_customize_7"},
        {k::TimePlay(2), "TIMEPLAY2"},
    };
    for (const auto& [built, expected] : cases) {
        EXPECT_EQ(built, expected);
        EXPECT_NE(FindPrefKey(built), nullptr) << built;
    }
}

// ---- Prefs properties ----

struct FlagCase {
    const char* key;
    // Getter and setter share one name as overloads, so each is wrapped in a lambda to be held
    // here.
    std::function<bool(const Prefs&)> get;
    std::function<void(Prefs&, bool)> set;
    bool unset;  // read on an empty store
};

TEST(PrefsProperties, FlagsCountOnlyAStoredOne) {
    const FlagCase cases[] = {
        {"rateus_close", [](const Prefs& p) { return p.IsCloseRateUs(); },
         [](Prefs& p, bool v) { p.IsCloseRateUs(v); }, false},
        {"ads_disable", [](const Prefs& p) { return p.IsAdsDisable(); },
         [](Prefs& p, bool v) { p.IsAdsDisable(v); }, false},
        {"is_new_cardbacks", [](const Prefs& p) { return p.isNewCardBacks(); },
         [](Prefs& p, bool v) { p.isNewCardBacks(v); }, false},
        {"first_open_app", [](const Prefs& p) { return p.isFirstOpenApp(); },
         [](Prefs& p, bool v) { p.isFirstOpenApp(v); }, true},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.key);
        eng::PrefsStore store(":memory:");
        Prefs prefs(store);
        EXPECT_EQ(c.get(prefs), c.unset);
        // Only 1 counts as on; 2 and -1 read as off, so this is not a test for non-zero. A stored
        // 0 also turns off first_open_app, which is on while unset.
        for (const auto& [stored, on] : {std::pair{1, true}, {2, false}, {-1, false}, {0, false}}) {
            store.SetInt(c.key, stored);
            EXPECT_EQ(c.get(prefs), on) << "stored " << stored;
        }
        c.set(prefs, true);
        // The fallback of -7 tells a value really stored from a missing key, which matters most
        // for the 0 below.
        EXPECT_EQ(store.GetInt(c.key, -7), 1);
        c.set(prefs, false);
        EXPECT_EQ(store.GetInt(c.key, -7), 0);
        EXPECT_FALSE(c.get(prefs));
    }
}

TEST(PrefsProperties, IntPropertiesDefaultAndStore) {
    eng::PrefsStore store(":memory:");
    Prefs prefs(store);
    EXPECT_EQ(prefs.lastLevelPlay(), 0);
    EXPECT_EQ(prefs.StepTutorial(), 1);
    prefs.lastLevelPlay(37);
    prefs.StepTutorial(4);
    // Read from the store by literal key, which a round trip through Prefs alone would not verify.
    EXPECT_EQ(store.GetInt("last_level_play"), 37);
    EXPECT_EQ(store.GetInt("step_tutorial"), 4);
    EXPECT_EQ(prefs.lastLevelPlay(), 37);
    EXPECT_EQ(prefs.StepTutorial(), 4);
}

// A number outside what the game ever stores (a damaged or edited store) reads as the
// default, once logged per key; the ends of each range still read as they are.
TEST(PrefsRanges, ANumberOutsideItsRangeReadsAsTheDefaultLoggedOnce) {
    // Where reads equals stored, the number is accepted and nothing may be logged; where they
    // differ, it was refused in favour of the default.
    struct Case {
        std::string key;
        int stored, reads;
    } cases[] = {
        {"last_level_play", INT_MIN, 0}, {"last_level_play", -5, 0}, {"last_level_play", 1000000, 0},
        {"last_level_play", 99, 99},     {"TIMEPLAY0", 2147483000, 0}, {"MOVE2", INT_MAX, 0},
        {"star_count_level_7", 4, 0},    {"status_level_3", -1, 0},    {"best_time_level_51", 100000000, 100000000},
        {"CARD_FACE", 16, 0},            {"step_tutorial", INT_MIN, INT_MIN},  // no range: read as stored
    };
    {
        // A reader's own default is the reader's business, in range or not.
        eng::PrefsStore store(":memory:");
        std::vector<std::string> log;
        store.SetLog([&log](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(Prefs(store).GetInt("star_count_level_4", -1), -1);
        EXPECT_TRUE(log.empty());
    }
    for (const Case& c : cases) {
        // last_level_play comes up in four cases, so each case has its own store and log, and its
        // line count starts from zero.
        eng::PrefsStore store(":memory:");
        std::vector<std::string> log;
        store.SetLog([&log](const std::string& line) { log.push_back(line); });
        Prefs prefs(store);
        store.SetInt(c.key, c.stored);
        EXPECT_EQ(prefs.GetInt(c.key), c.reads) << c.key << " = " << c.stored;
        // The second read must give the same value without adding a second line to the log.
        EXPECT_EQ(prefs.GetInt(c.key), c.reads);
        // Works because no case stores a refused number equal to its default; such a row would be
        // taken for an accepted one.
        const bool outside = c.reads != c.stored;
        // An ASSERT, since log[0] below needs the entry to exist.
        ASSERT_EQ(log.size(), outside ? 1u : 0u) << c.key << " = " << c.stored;
        if (outside) {
            EXPECT_NE(log[0].find(c.key), std::string::npos) << log[0];
        }
    }
}

TEST(PrefsDeathTest, KeysOutsideTheTableOrOfTheWrongTypeAreCaughtInDebugBuilds) {
    // This style runs the test program afresh for the child process instead of only forking, which
    // avoids trouble with threads already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    eng::PrefsStore store(":memory:");
    Prefs prefs(store);
    // The misspelt key is deliberate: it must match no row. In builds with NDEBUG the macro just
    // runs the statement and expects no death.
    EXPECT_DEBUG_DEATH(prefs.GetInt("status_levle_3"), "key table");
    // USER_DATA is a text key, so storing an integer under it must be caught.
    EXPECT_DEBUG_DEATH(prefs.SetInt(rf::keys::USER_DATA, 1), "wrong type");
}

}  // namespace
