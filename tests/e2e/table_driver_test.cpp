// The real game through the driver: deal a level and play it to its end with taps only.
#include <gtest/gtest.h>

#include "driver_process.h"

using nlohmann::json;

namespace {

// Plays until the game ends; returns the taps it took, or -1 when it did not end.
int PlayToTheEnd(DriverProcess& d, json& last) {
    for (int step = 0; step < 400; ++step) {
        last = d.Send({{"cmd", "state"}})["game"]["table"];
        if (last["isEndGame"].get<bool>()) return step;
        PlayOneMove(d);
    }
    return -1;
}

TEST(TableThroughDriver, ALevelIsDealtAndPlayedToItsEndWithTaps) {
    std::string data = TempDir("table");
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--seed", "21", "--level", "2", "--size", "540x864"});
    d.Send({{"cmd", "advance"}, {"seconds", 6}});
    json t = d.Send({{"cmd", "state"}})["game"]["table"];
    ASSERT_EQ(t["level"], 2);
    EXPECT_EQ(t["moves"], 1);
    EXPECT_EQ(t["waste"].size(), 1u);
    EXPECT_FALSE(t["isAnimDraw"].get<bool>());
    // A tap on a covered card is refused: nothing moves.
    for (const auto& c : t["cards"])
        if (!c["clickable"].get<bool>()) {
            d.Send({{"cmd", "sounds"}});
            d.Send({{"cmd", "tap"}, {"node", c["path"].get<std::string>() + "/Face"}});
            EXPECT_EQ(d.Send({{"cmd", "state"}})["game"]["table"]["moves"], 1);
            break;
        }
    json last;
    int taps = PlayToTheEnd(d, last);
    ASSERT_GE(taps, 1) << last.dump();
    EXPECT_TRUE(last["isEndGame"].get<bool>());
    // Each of the 52 values is exactly once across board, bank and waste.
    std::vector<int> seen(52, 0);
    for (const auto& c : last["cards"])
        if (!c["removed"].get<bool>()) ++seen[size_t(c["value"].get<int>())];
    for (const auto& v : last["bank"]) ++seen[size_t(v.get<int>())];
    for (const auto& v : last["waste"]) ++seen[size_t(v.get<int>())];
    for (int v = 0; v < 52; ++v) EXPECT_EQ(seen[size_t(v)], 1) << "value " << v;
    std::filesystem::remove_all(data);
}

}  // namespace
