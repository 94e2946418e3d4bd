// Numbers a damaged or edited store may hold, through the real binary: each is clamped or
// refused when the game reads it, with one log line, and the game plays on (the sanitizers
// of the debug build report any overflow they would have caused).
#include <gtest/gtest.h>

#include <climits>

#include "driver_process.h"

using nlohmann::json;

namespace {

struct Stored {
    const char* name;
    std::vector<std::pair<std::string, json>> keys;  // set in a first run
    std::vector<std::string> args;                   // of the second run
    const char* logged;                              // a log line of the second run holds this
};

void PrintTo(const Stored& s, std::ostream* os) { *os << s.name; }

class StoredNumbers : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredNumbers, AreClampedOrRefusedOnReadAndTheGamePlaysOn) {
    const Stored& c = GetParam();
    const std::string data = TempDir(std::string("stored-") + c.name);
    {
        // A first run makes the store (and, with --level, a game in progress), then the keys.
        std::vector<std::string> args = {"--data-dir", data, "--seed", "4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        DriverProcess d(RANKFALL_BIN, args);
        d.Send({{"cmd", "advance"}, {"seconds", 4}});
        d.Send({{"cmd", "prefs.set"}, {"key", "tutorial_MAP"}, {"value", 1}});  // not a new player
        d.Send({{"cmd", "prefs.set"}, {"key", "TumblequillUserAcceptGDPR"}, {"value", 1}});
        for (const auto& [key, value] : c.keys)
            ASSERT_TRUE(d.Send({{"cmd", "prefs.set"}, {"key", key}, {"value", value}})["ok"].get<bool>()) << key;
        d.Send({{"cmd", "quit"}});
        ASSERT_EQ(d.Finish(), 0);
    }
    std::vector<std::string> args = {"--data-dir", data, "--seed", "4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    DriverProcess d(RANKFALL_BIN, args);
    d.Send({{"cmd", "advance"}, {"seconds", 2}});
    json g = d.Send({{"cmd", "state"}})["game"];
    if (c.args.empty()) {
        ASSERT_TRUE(g["home"]["shown"].get<bool>());
        const std::string play = g["home"]["playText"];
        const int shown = std::stoi(play.substr(play.find(' ') + 1));
        EXPECT_GE(shown, 1) << play;
        EXPECT_LE(shown, 100) << play;
        d.Send({{"cmd", "tap"}, {"node", "Canvas/Home/SafeArea/PlayBlock/PlayBtn"}});
    }
    d.Send({{"cmd", "advance"}, {"seconds", 4}});
    g = d.Send({{"cmd", "state"}})["game"];
    ASSERT_TRUE(g["table"]["shown"].get<bool>());
    EXPECT_GE(g["table"]["level"].get<int>(), 0);
    EXPECT_LT(g["table"]["level"].get<int>(), 100);
    EXPECT_GE(g["table"]["time"].get<int>(), 0);
    EXPECT_LT(g["table"]["time"].get<int>(), 100);
    EXPECT_GE(g["table"]["moves"].get<int>(), 0);
    EXPECT_LT(g["table"]["moves"].get<int>(), 100);

    const json log = d.Send({{"cmd", "log"}});
    int lines = 0;
    for (const auto& line : log["lines"]) lines += line.get<std::string>().find(c.logged) != std::string::npos;
    EXPECT_EQ(lines, 1) << log.dump(1);
    d.Send({{"cmd", "quit"}});
    EXPECT_EQ(d.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Driver, StoredNumbers,
    ::testing::Values(
        Stored{"LastLevelMin", {{"last_level_play", INT_MIN}}, {}, "last_level_play"},
        Stored{"LastLevelNegative", {{"last_level_play", -5}}, {}, "last_level_play"},
        Stored{"LastLevelMillion", {{"last_level_play", 1000000}}, {}, "last_level_play"},
        Stored{"LastLevelMax", {{"last_level_play", INT_MAX}}, {}, "last_level_play"},
        Stored{"ArcadeTextOverflow",
               {{"DATA_GAME_ARCADE", "2147483647*"}, {"DATA_GAME_DAILY", ""}, {"DATA_GAME_CLASSIS", ""}},
               {},
               "DATA_GAME_ARCADE"},
        Stored{"ClockNearTheTop", {{"TIMEPLAY0", 2147483000}}, {"--level", "5"}, "TIMEPLAY"},
        Stored{"ClockBelowZero", {{"TIMEPLAY0", -2147483000}}, {"--level", "5"}, "TIMEPLAY"},
        Stored{"MovesAtTheTop", {{"MOVE0", INT_MAX}}, {"--level", "5"}, "MOVE"},
        Stored{"StarsAndStatus",
               {{"star_count_level_0", 1000}, {"status_level_0", -7}, {"LevelMax", INT_MIN}},
               {},
               "star_count_level_0"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
