// The end of a game and the saved game through the driver: the popup of the outcome and its
// button, and a game quit (or killed) in the middle that a new process resumes.
#include <gtest/gtest.h>

#include "driver_process.h"

using nlohmann::json;

namespace {

// Each call asks the process for a new state, and the returned json is a copy that later commands
// do not change. Read it again after every move or advance.
json Table(DriverProcess& d) {
    return d.Send({{"cmd", "state"}})["game"]["table"];
}


TEST(TableEndThroughDriver, TheOutcomesPopupOpensAndItsButtonGoesOn) {
    // The test does not fix which seed wins. It branches on isWin, and both branches must end on a
    // fresh deal with t read again for the shared checks below.
    for (const char* seed : {"1", "3"}) {
        std::string data = TempDir(std::string("end") + seed);
        DriverProcess d(RANKFALL_BIN,
                        {"--data-dir", data, "--seed", seed, "--level", "3", "--size", "540x864"});
        d.Send({{"cmd", "advance"}, {"seconds", 6}});
        json t;
        // The assignment inside the condition refreshes t before every move, so the loop leaves t
        // holding the ended game. The cap of 200 moves keeps a game that never ends from hanging
        // the test, and the assert below then names the seed.
        for (int i = 0; i < 200 && !(t = Table(d))["isEndGame"].get<bool>(); ++i) PlayOneMove(d);
        ASSERT_TRUE(t["isEndGame"].get<bool>()) << seed;
        EXPECT_FALSE(t["saved"].get<bool>()) << "an ended game is not kept";
        d.Send({{"cmd", "advance"}, {"seconds", 1}});
        if (t["isWin"].get<bool>()) {
            EXPECT_TRUE(t["winPopup"].get<bool>());
            EXPECT_FALSE(t["losePopup"].get<bool>());
            // Winning level 3 opens the one after it, so the key to look at is that of level 4.
            EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "status_level_4"}})["value"], 1);
            json r = d.Send({{"cmd", "tap"}, {"node", "Canvas/PopupWin/Panel/btnNext"}});
            EXPECT_EQ(r["clicked"], "Canvas/PopupWin/Panel/btnNext");
            d.Send({{"cmd", "advance"}, {"seconds", 1}});
            json g = d.Send({{"cmd", "state"}})["game"];
            EXPECT_TRUE(g["home"]["shown"].get<bool>()) << "Next leads home at once";
            EXPECT_FALSE(g["table"]["winAnim"].get<bool>());
            // With the second above, three seconds have passed since Next, enough for the marker
            // to reach level 4. Play is pressed only then, and must deal that same level.
            d.Send({{"cmd", "advance"}, {"seconds", 2}});
            EXPECT_EQ(d.Send({{"cmd", "state"}})["game"]["marker"]["level"], 4) << "the marker walked on";
            r = d.Send({{"cmd", "tap"}, {"node", "Canvas/Home/SafeArea/PlayBlock/PlayBtn"}});
            EXPECT_EQ(r["clicked"], "Canvas/Home/SafeArea/PlayBlock/PlayBtn");
            d.Send({{"cmd", "advance"}, {"seconds", 6}});
            t = Table(d);
            EXPECT_EQ(t["level"], 4) << "the next level is dealt";
        } else {
            EXPECT_TRUE(t["losePopup"].get<bool>());
            json r = d.Send({{"cmd", "tap"}, {"node", "Canvas/LosePopUp/Panel/btnRetry"}});
            EXPECT_EQ(r["clicked"], "Canvas/LosePopUp/Panel/btnRetry");
            d.Send({{"cmd", "advance"}, {"seconds", 6}});
            t = Table(d);
            EXPECT_EQ(t["level"], 3);
        }
        // Next deals level 4 and Retry deals level 3 again, but either way no popup may stay open
        // and the move count must be back at 1.
        EXPECT_FALSE(t["isEndGame"].get<bool>()) << seed;
        EXPECT_FALSE(t["winPopup"].get<bool>() || t["losePopup"].get<bool>()) << seed;
        EXPECT_EQ(t["moves"], 1) << seed << ": a fresh deal";
        std::filesystem::remove_all(data);
    }
}

TEST(TableEndThroughDriver, AGameQuitOrKilledInTheMiddleResumesInANewProcess) {
    std::string data = TempDir("resume");
    // All three processes share the folder, seed and level, so nothing but the stored game can
    // make the second and third start in the middle.
    const std::vector<std::string> args = {"--data-dir", data, "--seed", "4",
                                           "--level",    "6",  "--size", "540x864"};
    // Everything a player sees and can do; a played card's face shows nowhere.
    auto position = [](const json& t) {
        // A copy is edited because t is const. Clearing faceUp on removed cards keeps a difference
        // no player could see from failing the comparison.
        json cards = t["cards"];
        for (auto& c : cards)
            if (c["removed"].get<bool>()) c["faceUp"] = false;
        // The order matters: undoCount sits at index 4, which the last block reads back as
        // before[4].
        return json{t["bank"], t["waste"], cards, t["moves"], t["undoCount"]};
    };
    json before;
    int savedTime = 0;
    {
        DriverProcess d(RANKFALL_BIN, args);
        d.Send({{"cmd", "advance"}, {"seconds", 6}});
        for (int i = 0; i < 6; ++i) PlayOneMove(d);
        json t = Table(d);
        ASSERT_FALSE(t["isEndGame"].get<bool>());
        before = position(t);
        // The clock is read from the store, not from the table, since the stored value is what the
        // next process starts from.
        savedTime = d.Send({{"cmd", "prefs.get"}, {"key", "TIMEPLAY0"}})["value"].get<int>();
        d.Send({{"cmd", "quit"}});
    }
    {
        DriverProcess d(RANKFALL_BIN, args);
        // A tenth of a second is far less than the six seconds given to a new deal, so a settled
        // table this early has been restored.
        d.Send({{"cmd", "advance"}, {"seconds", 0.1}});
        json t = Table(d);
        EXPECT_FALSE(t["isAnimDraw"].get<bool>()) << "resumed, not dealt";
        EXPECT_EQ(position(t), before);
        EXPECT_EQ(t["time"], savedTime);
        // One more move takes the game past what the quit left behind. The next process can match
        // this position only if the move was stored as it was played.
        PlayOneMove(d);
        before = position(Table(d));
        // Killed without a chance to write anything more.
    }
    {
        DriverProcess d(RANKFALL_BIN, args);
        d.Send({{"cmd", "advance"}, {"seconds", 0.1}});
        json t = Table(d);
        EXPECT_EQ(position(t), before);
        // On the table btnRetry takes back the last action. The undo itself counts as a move, so
        // moves rises by one while undoCount falls by one.
        const int moves = t["moves"].get<int>();
        d.Send({{"cmd", "tap"}, {"node", "Canvas/PlayGame/BottomBar/btnRetry"}});
        d.Send({{"cmd", "advance"}, {"seconds", 0.5}});
        t = Table(d);
        EXPECT_EQ(t["moves"], moves + 1) << "the last action is undone after resuming";
        EXPECT_EQ(t["undoCount"].get<int>(), before[4].get<int>() - 1);
    }
    std::filesystem::remove_all(data);
}

}  // namespace
