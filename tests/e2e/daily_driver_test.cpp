// The daily challenge through the real binary on a fixed date: the calendar from home, today's
// board won by taps, the result view, the day ticked, the month before, the trophy room, and
// the day still solved in the next run.
#include <gtest/gtest.h>

#include "driver_process.h"

using nlohmann::json;

namespace {

json Game(DriverProcess& d) {
    return d.Send({{"cmd", "state"}})["game"];
}

void Tap(DriverProcess& d, const std::string& node, double wait) {
    const json r = d.Send({{"cmd", "tap"}, {"node", node}});
    ASSERT_EQ(r["clicked"], node) << "hit " << r["hit"];
    d.Send({{"cmd", "advance"}, {"seconds", wait}});
}

// A player past the lessons, on level index 12, who started in January.
void Prepare(const std::string& data) {
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--date", "2027-02-28", "--size", "390x844"});
    d.Send({{"cmd", "advance"}, {"seconds", 1.5}});
    d.Send({{"cmd", "prefs.set"}, {"key", "last_level_play"}, {"value", 12}});
    for (const char* lesson : {"MAP", "FIRST_LEVEL", "SECOND_LEVEL", "EVENT_SKIP", "EVENT_NO_ACTION"})
        d.Send({{"cmd", "prefs.set"}, {"key", std::string("tutorial_") + lesson}, {"value", 1}});
    d.Send({{"cmd", "prefs.set"}, {"key", "FirstInstall"}, {"value", 1}});
    d.Send({{"cmd", "prefs.set"}, {"key", "TumblequillUserAcceptGDPR"}, {"value", 1}});  // answered long ago
    EXPECT_EQ(d.Finish(), 0);
}

TEST(DailyThroughDriver, TodaysBoardWonByTapsIsTickedInTheCalendar) {
    const std::string data = TempDir("daily");
    Prepare(data);
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--date", "2027-02-28", "--size", "390x844", "--seed", "3"});
    d.Send({{"cmd", "advance"}, {"seconds", 2.5}});
    Tap(d, "Canvas/Home/SafeArea/LeftBlock/DailyBtn", 0.3);
    json g = Game(d)["daily"];
    ASSERT_TRUE(g["shown"].get<bool>());
    EXPECT_EQ(g["selectedDate"], "February 28");
    EXPECT_EQ(g["selectedDay"], 59);
    EXPECT_EQ(g["play"], "Play");
    EXPECT_EQ(g["monthSolved"], 0);

    Tap(d, "Canvas/Daily/BGBottom/ButtonPlay", 5);
    g = Game(d);
    ASSERT_TRUE(g["table"]["shown"].get<bool>());
    EXPECT_EQ(g["table"]["mode"], "Daily");
    EXPECT_EQ(g["table"]["level"], 12);
    ASSERT_TRUE(g["daily"]["deal"]["proven"].get<bool>());

    // The proven line, tap by tap; its first step is the deal's own draw.
    const json line = g["daily"]["deal"]["line"];
    const json cards = g["table"]["cards"];
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == "draw")
            Tap(d, "Canvas/PlayGame/Bank/DrawBtn", 0.35);
        else
            Tap(d, cards[line[i].get<size_t>()]["path"].get<std::string>(), 0.15);
    }
    d.Send({{"cmd", "advance"}, {"seconds", 1.5}});
    g = Game(d);
    ASSERT_TRUE(g["table"]["isWin"].get<bool>());
    ASSERT_TRUE(g["table"]["winPopup"].get<bool>());
    EXPECT_EQ(d.Send({{"cmd", "find"}, {"name", "DailyText"}})["text"], "Daily Challenge  28/2/2027");
    EXPECT_EQ(g["home"]["playText"], "Level 13") << "the level to play is unchanged";

    Tap(d, "Canvas/PopupWin/Panel/btnMenu", 1.2);
    g = Game(d);
    EXPECT_TRUE(g["home"]["shown"].get<bool>());
    EXPECT_FALSE(g["table"]["shown"].get<bool>());
    ASSERT_TRUE(g["daily"]["shown"].get<bool>());
    EXPECT_EQ(g["daily"]["monthSolved"], 1);
    EXPECT_EQ(g["daily"]["selectedDate"], "February 27") << "it opens on the latest unsolved day";
    // February 2027 starts on a Monday: the 28th is tile 28, its tick showing.
    bool ticked = false;
    const json tree = d.Send({{"cmd", "tree"}});
    for (const json& n : tree["nodes"])
        ticked |= n["path"] == "Canvas/Daily/PopUp/AllDayHolder/Day28/Tick" && n["sprite"] == "daily/tick";
    EXPECT_TRUE(ticked);

    Tap(d, "Canvas/Daily/PopUp/Left", 0.3);
    g = Game(d)["daily"];
    EXPECT_EQ(g["monthName"], "January");
    EXPECT_EQ(g["monthSolved"], 0);
    Tap(d, "Canvas/Daily/Header/TrophyBtn", 0.3);
    g = Game(d)["daily"];
    EXPECT_TRUE(g["trophyShown"].get<bool>());
    EXPECT_EQ(g["trophyMonth"], 1);
    EXPECT_EQ(Game(d)["navigator"]["modals"], json::array({"Trophy"}));
    d.Send({{"cmd", "key"}, {"key", "back"}});
    d.Send({{"cmd", "key"}, {"key", "back"}});
    g = Game(d);
    EXPECT_FALSE(g["daily"]["shown"].get<bool>());
    EXPECT_EQ(g["navigator"]["mode"], "Arcade");
    EXPECT_EQ(d.Finish(), 0);

    // The next run finds the day solved.
    DriverProcess again(RANKFALL_BIN, {"--data-dir", data, "--date", "2027-02-28", "--size", "390x844"});
    again.Send({{"cmd", "advance"}, {"seconds", 2.5}});
    Tap(again, "Canvas/Home/SafeArea/LeftBlock/DailyBtn", 0.3);
    Tap(again, "Canvas/Daily/PopUp/AllDayHolder/Day28/Face", 0.1);
    g = Game(again)["daily"];
    EXPECT_EQ(g["solved"], "Solved");
    EXPECT_EQ(g["play"], "Replay");
    EXPECT_EQ(g["entry"].get<std::string>().substr(0, 2), "1-");
    EXPECT_EQ(again.Finish(), 0);
}

}  // namespace
