// The arcade loop through the real binary from a fresh data folder, the way a player meets
// it: loading, home, Play, a won first level, Next, the marker's walk, Play on the next
// level; and the map boxes screen and the safe area through the driver.
#include <gtest/gtest.h>

#include "driver_process.h"

using nlohmann::json;

namespace {

constexpr const char* kPlay = "Canvas/Home/SafeArea/PlayBlock/PlayBtn";

json Game(DriverProcess& d) {
    return d.Send({{"cmd", "state"}})["game"];
}


TEST(HomeThroughDriver, AFirstLevelWonByTapsWalksTheMarkerOnToTheNextLevel) {
    const std::string data = TempDir("home-loop");
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--seed", "5", "--size", "540x864"});
    d.Send({{"cmd", "advance"}, {"seconds", 0.5}});
    json g = Game(d);
    EXPECT_TRUE(g["loading"]["shown"].get<bool>());
    EXPECT_FALSE(g["home"]["shown"].get<bool>());
    d.Send({{"cmd", "advance"}, {"seconds", 1.5}});
    g = Game(d);
    ASSERT_TRUE(g["home"]["shown"].get<bool>());
    EXPECT_FALSE(g["loading"]["shown"].get<bool>());
    EXPECT_EQ(g["home"]["playText"], "Level 1");
    EXPECT_EQ(g["marker"]["level"], 0);
    // A new player: consent first, and Agree leads into the map lesson, which points at
    // Play lifted over its dim.
    EXPECT_TRUE(g["services"]["consentShown"].get<bool>());
    ASSERT_TRUE(AgreeToConsent(d));
    g = Game(d);
    EXPECT_EQ(g["tutorial"]["shown"], json::array({"MAP"}));
    const std::string lifted = PathOf(d, "PlayBtn");
    EXPECT_EQ(g["tutorial"]["lifted"][0]["path"], lifted);
    EXPECT_NE(lifted, kPlay);

    // The press ends the lesson: the button is back home by the time the reply is written.
    EXPECT_EQ(d.Send({{"cmd", "tap"}, {"node", lifted}})["clicked"], kPlay);
    d.Send({{"cmd", "advance"}, {"seconds", 3}});
    g = Game(d);
    ASSERT_TRUE(g["table"]["shown"].get<bool>());
    EXPECT_FALSE(g["home"]["shown"].get<bool>());
    EXPECT_EQ(g["table"]["level"], 0);

    for (int i = 0; i < 200 && !Game(d)["table"]["isEndGame"].get<bool>(); ++i) PlayOneMove(d);
    ASSERT_TRUE(Game(d)["table"]["isWin"].get<bool>()) << "the first level is won by taps";
    d.Send({{"cmd", "advance"}, {"seconds", 1}});
    EXPECT_EQ(d.Send({{"cmd", "tap"}, {"node", "Canvas/PopupWin/Panel/btnNext"}})["clicked"],
              "Canvas/PopupWin/Panel/btnNext");

    // Home at once through the fader, the marker's walk a second after Next.
    double waited = 0;
    for (; waited < 15 && !(g = Game(d))["home"]["shown"].get<bool>(); waited += 0.05)
        d.Send({{"cmd", "advance"}, {"seconds", 0.05}});
    ASSERT_TRUE(g["home"]["shown"].get<bool>()) << "Next leads back home";
    EXPECT_LE(waited, 1.0) << "home within the fade, not after a win animation";
    EXPECT_FALSE(g["table"]["shown"].get<bool>());
    EXPECT_EQ(g["home"]["playText"], "Level 2") << "the win made level 2 the one to play";
    d.Send({{"cmd", "advance"}, {"seconds", 1.2 - waited}});
    g = Game(d);
    EXPECT_TRUE(g["marker"]["walking"].get<bool>());
    EXPECT_EQ(g["marker"]["target"], 1);
    d.Send({{"cmd", "advance"}, {"seconds", 1.0}});
    g = Game(d);
    EXPECT_FALSE(g["marker"]["walking"].get<bool>());
    EXPECT_EQ(g["marker"]["level"], 1);
    EXPECT_EQ(g["home"]["playText"], "Level 2");
    EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "status_level_1"}})["value"], 2);
    EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "last_level_play"}})["value"], 1);

    EXPECT_EQ(d.Send({{"cmd", "tap"}, {"node", kPlay}})["clicked"], kPlay);
    d.Send({{"cmd", "advance"}, {"seconds", 3}});
    g = Game(d);
    EXPECT_TRUE(g["table"]["shown"].get<bool>());
    EXPECT_EQ(g["table"]["level"], 1) << "Play deals the level the marker walked to";
    EXPECT_EQ(d.Finish(), 0);
}

TEST(HomeThroughDriver, TheMapScreenOpensAndTheSafeAreaMovesThePanel) {
    const std::string data = TempDir("home-map");
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--size", "800x1280"});
    d.Send({{"cmd", "prefs.set"}, {"key", "tutorial_MAP"}, {"value", 1}});  // not a new player
    d.Send({{"cmd", "advance"}, {"seconds", 2}});
    ASSERT_TRUE(AgreeToConsent(d));
    json r = d.Send({{"cmd", "safearea"}, {"x", 0}, {"y", 0}, {"w", 800}, {"h", 1180}});
    EXPECT_EQ(r["safeArea"]["h"], 1180);
    json panel = d.Send({{"cmd", "find"}, {"name", "SafeArea"}});
    EXPECT_EQ(panel["rect"]["h"], 1180);
    EXPECT_EQ(panel["rect"]["y"], -640) << "a notch at the top: the panel keeps its bottom";
    d.Send({{"cmd", "safearea"}});
    EXPECT_EQ(d.Send({{"cmd", "find"}, {"name", "SafeArea"}})["rect"]["h"], 1280);

    d.Send({{"cmd", "tap"}, {"node", "Canvas/Home/SafeArea/LeftBlock/MapBtn"}});
    d.Send({{"cmd", "advance"}, {"seconds", 0.6}});
    json g = Game(d);
    EXPECT_TRUE(g["map"]["shown"].get<bool>());
    EXPECT_FALSE(g["home"]["shown"].get<bool>());
    EXPECT_EQ(g["map"]["map"], 1);
    r = d.Send({{"cmd", "tap"}, {"node", "Canvas/MapBoxes/Stage/SafeArea/Boxes/MapBox1/Grid/Level0"}});
    d.Send({{"cmd", "advance"}, {"seconds", 3}});
    g = Game(d);
    EXPECT_FALSE(g["map"]["shown"].get<bool>());
    EXPECT_TRUE(g["table"]["shown"].get<bool>());
    EXPECT_EQ(g["table"]["level"], 0);
    d.Send({{"cmd", "key"}, {"key", "back"}});
    EXPECT_TRUE(Game(d)["home"]["shown"].get<bool>());
    EXPECT_EQ(d.Finish(), 0);
}

}  // namespace
