// The lessons and the settings screen through the real binary, as a new player meets them:
// the hint lesson revealing the hint control on the third level and its free first press,
// and the settings screen over the table and over home, the hand choice moving the piles and
// kept by a new process, and main menu leading home.
#include <gtest/gtest.h>

#include "driver_process.h"

using nlohmann::json;

namespace {

json Game(DriverProcess& d) { return d.Send({{"cmd", "state"}})["game"]; }

void Advance(DriverProcess& d, double s) { d.Send({{"cmd", "advance"}, {"seconds", s}}); }

json Tap(DriverProcess& d, const std::string& node) { return d.Send({{"cmd", "tap"}, {"node", node}}); }

double CentreX(DriverProcess& d, const std::string& name) {
    const json r = d.Send({{"cmd", "find"}, {"name", name}})["rect"];
    return r["x"].get<double>() + r["w"].get<double>() / 2;
}

// A fresh data folder whose player agreed to consent, with the map and the two board lessons
// behind them; the undo and hint lessons still to come.
std::string NewPlayerPastTheFirstLessons(const char* name) {
    const std::string data = TempDir(name);
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--size", "390x844"});
    Advance(d, 2);
    EXPECT_TRUE(AgreeToConsent(d));
    for (const char* t : {"MAP", "FIRST_LEVEL", "SECOND_LEVEL"})
        d.Send({{"cmd", "prefs.set"}, {"key", std::string("tutorial_") + t}, {"value", 1}});
    return data;
}

constexpr const char* kSetting = "Canvas/PlayGame/BottomBar/btnSetting";
constexpr const char* kPanel = "Canvas/MainSetting/Panel/";

TEST(LessonsThroughDriver, TheHintLessonRevealsTheHintControlOnTheThirdLevelAndItsPressIsFree) {
    const std::string data = NewPlayerPastTheFirstLessons("hint-lesson");
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--size", "390x844", "--level", "2", "--seed", "3"});
    Advance(d, 2.5);
    EXPECT_FALSE(d.Send({{"cmd", "find"}, {"name", "btnHint"}})["active"].get<bool>()) << "hidden at first";
    Advance(d, 5.5);
    json t = Game(d)["tutorial"];
    ASSERT_EQ(t["shown"], json::array({"EVENT_NO_ACTION"}));
    ASSERT_EQ(t["lifted"].size(), 1u);
    EXPECT_EQ(t["lifted"][0]["control"], "HintButton");
    EXPECT_TRUE(t["lessons"]["EVENT_NO_ACTION"]["dim"].get<bool>());
    EXPECT_EQ(t["lessons"]["EVENT_NO_ACTION"]["hand"]["alpha"], 1.0);

    const std::string button = t["lifted"][0]["button"];
    // The press ends the lesson: the control is back in its bar by the time the reply is written.
    EXPECT_EQ(Tap(d, button)["clicked"], "Canvas/PlayGame/BottomBar/btnHint");
    const json g = Game(d);
    EXPECT_TRUE(g["table"]["isHinting"].get<bool>());
    EXPECT_EQ(g["ads"]["showing"], "none") << "the lesson's hint costs no video";
    EXPECT_TRUE(g["tutorial"]["lifted"].empty());
    EXPECT_TRUE(g["tutorial"]["shown"].empty());
    EXPECT_EQ(g["tutorial"]["lessons"]["EVENT_NO_ACTION"]["state"], 1);
}

TEST(SettingsThroughDriver, OverTheTableTheLeftHandMovesThePilesAndIsKeptAndMainMenuGoesHome) {
    std::string data = NewPlayerPastTheFirstLessons("settings");
    {
        DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--size", "390x844"});
        d.Send({{"cmd", "prefs.set"}, {"key", "tutorial_EVENT_NO_ACTION"}, {"value", 1}});
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "a new process");
        DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--size", "390x844", "--level", "4", "--seed", "3"});
        Advance(d, 2.5);
        const double bankX = CentreX(d, "CardLeft");
        EXPECT_EQ(bankX > 0, run == 0) << "right hand first, then the left hand kept";

        ASSERT_EQ(Tap(d, kSetting)["clicked"], kSetting);
        Advance(d, 0.4);
        json g = Game(d);
        json s = g["settings"];
        ASSERT_TRUE(s["shown"].get<bool>());
        EXPECT_TRUE(s["mainMenu"].get<bool>());
        EXPECT_EQ(g["navigator"]["modals"], json::array({"MainSetting"}));
        EXPECT_EQ(s["hand"], run == 0 ? "right" : "left");
        EXPECT_EQ(s["stored"]["ISLEFT"], run == 0 ? 1 : 0);
        if (run == 1) {
            // Main menu leaves the board for home; from home the panel has no main menu.
            Tap(d, std::string(kPanel) + "UIBox/MainMenuBtn");
            Advance(d, 2.5);
            g = Game(d);
            EXPECT_TRUE(g["home"]["shown"].get<bool>());
            EXPECT_FALSE(g["settings"]["shown"].get<bool>());
            EXPECT_FALSE(g["table"]["shown"].get<bool>());
            Tap(d, "Canvas/Home/SafeArea/TitleBlock/SettingsBtn");
            Advance(d, 0.4);
            s = Game(d)["settings"];
            EXPECT_TRUE(s["shown"].get<bool>());
            EXPECT_FALSE(s["mainMenu"].get<bool>());
            d.Send({{"cmd", "key"}, {"key", "back"}});
            g = Game(d);
            EXPECT_FALSE(g["settings"]["shown"].get<bool>());
            EXPECT_TRUE(g["home"]["shown"].get<bool>()) << "back closed the panel only";
            break;
        }
        Tap(d, std::string(kPanel) + "Hand/HandLeftBtn");
        s = Game(d)["settings"];
        EXPECT_EQ(s["hand"], "left");
        EXPECT_EQ(s["stored"]["ISLEFT"], 0);
        d.Send({{"cmd", "key"}, {"key", "back"}});
        Advance(d, 1);
        g = Game(d);
        EXPECT_FALSE(g["settings"]["shown"].get<bool>());
        EXPECT_TRUE(g["table"]["shown"].get<bool>()) << "back closed the panel only";
        EXPECT_LT(CentreX(d, "CardLeft"), 0) << "the bank went to the left";
        EXPECT_LT(CentreX(d, "CardRight"), 0) << "and the waste with it";
    }
}

}  // namespace
