// The real binary started on a data folder a crash, a full disk or a person damaged.
#include <gtest/gtest.h>

#include <fstream>

#include "driver_process.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Texts the player can see now.
std::vector<std::string> VisibleTexts(DriverProcess& d) {
    std::vector<std::string> out;
    const json tree = d.Send({{"cmd", "tree"}});
    for (const auto& n : tree["nodes"])
        if (n.contains("text") && n["alpha"].get<double>() > 0) out.push_back(n["text"]);
    return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// A damaged store once ended every start ("prefs: cannot open ... malformed", exit 1). The game
// now keeps the file beside, starts fresh, logs it and tells the player once on the home screen.
TEST(DamagedDataThroughDriver, ADamagedStoreIsSetAsideAndThePlayerToldOnce) {
    const std::string data = TempDir("damaged-prefs");
    {
        std::ofstream out(data + "/prefs.db", std::ios::binary);
        out << "SQLite format 3";
        out << std::string(4000, '\x5a');
    }
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--seed", "3", "--size", "540x864"});
    d.Send({{"cmd", "advance"}, {"seconds", 2}});
    const json g = d.Send({{"cmd", "state"}})["game"];
    ASSERT_TRUE(g["home"]["shown"].get<bool>());
    EXPECT_EQ(g["home"]["playText"], "Level 1");
    EXPECT_TRUE(Contains(VisibleTexts(d), "Progress could not be read"));

    bool logged = false;
    const json log = d.Send({{"cmd", "log"}});
    for (const auto& line : log["lines"])
        logged = logged || line.get<std::string>().find("prefs.db could not be read") != std::string::npos;
    EXPECT_TRUE(logged);
    int kept = 0;
    for (const auto& e : fs::directory_iterator(data))
        kept += e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0;
    EXPECT_EQ(kept, 1);

    // Once: not again after the note faded, nor when home shows again.
    d.Send({{"cmd", "advance"}, {"seconds", 6}});
    EXPECT_FALSE(Contains(VisibleTexts(d), "Progress could not be read"));
    ASSERT_TRUE(AgreeToConsent(d)) << "a store set aside asks for consent again";
    d.Send({{"cmd", "tap"}, {"node", PathOf(d, "PlayBtn")}});  // a fresh store: the map lesson lifted it
    d.Send({{"cmd", "advance"}, {"seconds", 3}});
    ASSERT_TRUE(d.Send({{"cmd", "state"}})["game"]["table"]["shown"].get<bool>());
    d.Send({{"cmd", "key"}, {"key", "back"}});
    d.Send({{"cmd", "advance"}, {"seconds", 2}});
    ASSERT_TRUE(d.Send({{"cmd", "state"}})["game"]["home"]["shown"].get<bool>());
    EXPECT_FALSE(Contains(VisibleTexts(d), "Progress could not be read"));
    EXPECT_EQ(d.Send({{"cmd", "prefs.set"}, {"key", "probe"}, {"value", 7}})["ok"], true);
    d.Send({{"cmd", "quit"}});
    EXPECT_EQ(d.Finish(), 0);

    // The fresh store keeps what the game set.
    DriverProcess again(RANKFALL_BIN, {"--data-dir", data, "--seed", "3", "--size", "540x864"});
    EXPECT_EQ(again.Send({{"cmd", "prefs.get"}, {"key", "probe"}})["value"], 7);
    again.Send({{"cmd", "advance"}, {"seconds", 2}});
    EXPECT_FALSE(Contains(VisibleTexts(again), "Progress could not be read"));
}

// A player's settings copy with a broken advert key: the game starts on the shipped settings
// and the log line names the file and the place, never the key's text.
TEST(DamagedDataThroughDriver, ABrokenSettingsFileIsLoggedWithoutItsText) {
    for (const char* text : {"{\"ads.sdk_key\": \"kS-_f8h_o9g2SECRETtail\n}", "{\"ads.sdk_key\": \"kS-_f8h_o9g2SECRET\\qtail\"}"}) {
        SCOPED_TRACE(text);
        const std::string data = TempDir("broken-settings");
        std::ofstream(data + "/settings.json") << text;
        DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--seed", "3", "--size", "540x864"});
        d.Send({{"cmd", "advance"}, {"seconds", 2}});
        EXPECT_TRUE(d.Send({{"cmd", "state"}})["game"]["home"]["shown"].get<bool>());
        int named = 0;
        const json log = d.Send({{"cmd", "log"}});
        for (const auto& line : log["lines"]) {
            const std::string l = line.get<std::string>();
            named += l.find(data + "/settings.json") != std::string::npos && l.find("line ") != std::string::npos;
            EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
            EXPECT_EQ(l.find("tail"), std::string::npos) << l;
        }
        EXPECT_EQ(named, 1);
        d.Send({{"cmd", "quit"}});
        EXPECT_EQ(d.Finish(), 0);
    }
}

}  // namespace
