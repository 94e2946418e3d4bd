// The economy and the looks through the real binary: the gift of the tenth level worn on the
// table, three keys won on the table bringing the chest screen, gold that survives a restart,
// and a face set and a background bought and seen on the table.
#include <gtest/gtest.h>

#include "driver_process.h"

using nlohmann::json;

namespace {

// Returned by value, so a held copy shows one moment and does not follow later taps; the tests ask
// again after a step that changes something.
json Game(DriverProcess& d) {
    return d.Send({{"cmd", "state"}})["game"];
}

void Advance(DriverProcess& d, double s) {
    d.Send({{"cmd", "advance"}, {"seconds", s}});
}

// The reply goes back unchecked. A caller that must know the tap landed compares "clicked" with
// the node; the others rely on the state they check next.
json Tap(DriverProcess& d, const std::string& node) {
    return d.Send({{"cmd", "tap"}, {"node", node}});
}

// The path must match in full. A node missing from the tree gives "", so a comparison with a
// sprite name fails there instead of throwing.
std::string SpriteAt(DriverProcess& d, const std::string& path) {
    // Kept in a named value: before C++23, looping over Send(...)["nodes"] directly would refer
    // into a temporary already gone when the loop starts.
    const json tree = d.Send({{"cmd", "tree"}});
    for (const json& n : tree["nodes"])
        if (n["path"] == path) return n["sprite"].get<std::string>();
    return "";
}

// A data folder past the lessons, with levels 0 .. level - 1 won and `level` to play.
void Prepare(const std::string& data, int level, std::vector<std::pair<std::string, int>> extra = {}) {
    // A process of its own writes the prefs and has ended when Prepare returns, so the run under
    // test meets them as a stored past.
    DriverProcess d(RANKFALL_BIN, {"--data-dir", data, "--size", "390x844"});
    Advance(d, 1.5);
    d.Send({{"cmd", "prefs.set"}, {"key", "TumblequillUserAcceptGDPR"}, {"value", 1}});  // consent answered
    for (const char* t : {"MAP", "FIRST_LEVEL", "SECOND_LEVEL", "EVENT_SKIP", "EVENT_NO_ACTION"}) {
        d.Send({{"cmd", "prefs.set"}, {"key", std::string("tutorial_") + t}, {"value", 1}});
        d.Send({{"cmd", "prefs.set"}, {"key", std::string("tutorial_stage_") + t}, {"value", 1}});
    }
    // The bound is inclusive, so the level to play gets an entry too: with level 4, levels 0 to 3
    // are stored as 3 and level 4 as 1.
    for (int i = 0; i <= level; ++i)
        d.Send({{"cmd", "prefs.set"}, {"key", "status_level_" + std::to_string(i)}, {"value", i < level ? 3 : 1}});
    d.Send({{"cmd", "prefs.set"}, {"key", "last_level_play"}, {"value", level}});
    // Written last, so a key given by the caller wins over the same key set above.
    for (const auto& [k, v] : extra) d.Send({{"cmd", "prefs.set"}, {"key", k}, {"value", v}});
    d.Send({{"cmd", "quit"}});
}

std::vector<std::string> Args(const std::string& data) {
    // Adverts off: no interstitial in the way; rewarded videos are still the player's to watch.
    return {"--data-dir", data, "--size", "390x844", "--seed", "5", "--no-ads"};
}

// From home: Play, then a simple player until the board is won (a lost board is dealt again).
void WinTheLevel(DriverProcess& d, int level) {
    Tap(d, PathOf(d, "PlayBtn"));
    Advance(d, 6);
    // A failed ASSERT leaves this helper, not the calling test, and needs the void return type.
    ASSERT_EQ(Game(d)["table"]["level"], level);
    // Both loops are bounded, so a board that cannot be won ends in the FAIL below instead of
    // running for ever.
    for (int attempt = 0; attempt < 12; ++attempt) {
        json t;
        // The state is read again inside the condition, before each move, so no move is played
        // once the board has ended.
        for (int i = 0; i < 300 && !(t = Game(d)["table"])["isEndGame"].get<bool>(); ++i) PlayOneMove(d);
        // Callers look at or tap the win popup right after the return, so the time it needs is
        // spent here.
        Advance(d, 1.2);
        if (Game(d)["table"]["isWin"].get<bool>()) return;
        Tap(d, "Canvas/LosePopUp/Panel/btnRetry");
        Advance(d, 6);
    }
    FAIL() << "level " << level << " never won";
}

// Level indexes count from 0: the tenth level is 9 in Prepare, in the table state and in the key
// get_gift_9.
TEST(EconomyThroughDriver, TheTenthLevelsGiftIsCollectedAndWornOnTheTable) {
    const std::string data = TempDir("gift");
    Prepare(data, 9);
    DriverProcess d(RANKFALL_BIN, Args(data));
    Advance(d, 2.5);
    WinTheLevel(d, 9);
    ASSERT_TRUE(Game(d)["table"]["winPopup"].get<bool>());
    Tap(d, "Canvas/PopupWin/Panel/btnNext");
    Advance(d, 1);
    json g = Game(d);
    ASSERT_TRUE(g["economy"]["gift"]["shown"].get<bool>());
    EXPECT_EQ(g["economy"]["afterWin"], "gift");
    // The gift is already marked at this point, before it is opened or collected.
    EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "get_gift_9"}})["value"], 1);

    // Open for a video: the simulated advert plays to its end and is closed.
    Advance(d, 2);  // the advert network has a video ready
    EXPECT_EQ(Tap(d, "Canvas/GiftPopup/Holder/Panel/btnGet")["clicked"], "Canvas/GiftPopup/Holder/Panel/btnGet");
    EXPECT_EQ(Game(d)["ads"]["showing"], "rewarded");
    Advance(d, 16);
    Tap(d, "Canvas/AdNetwork/Fullscreen/Panel/CloseButton");
    Advance(d, 2.5);
    g = Game(d);
    // 1 is the index of the back won. The same index returns below as open[1], Card1, the worn
    // back and the sprite card/back/1.
    EXPECT_EQ(g["economy"]["gift"]["wonBack"], 1);
    ASSERT_TRUE(g["economy"]["gift"]["collectEnabled"].get<bool>());
    EXPECT_TRUE(g["customize"]["isNewCardBacks"].get<bool>());
    Tap(d, "Canvas/GiftPopup/Holder/Panel/btnCollect");
    Advance(d, 3);
    g = Game(d);
    EXPECT_FALSE(g["economy"]["gift"]["shown"].get<bool>());
    EXPECT_EQ(g["navigator"]["side"], "home") << "the gift ends on the way back home";
    EXPECT_TRUE(g["customize"]["popup"]["open"][1].get<bool>());

    // On the next level's table: the customise control, the won back, and the table wears it.
    Advance(d, 3);  // the marker's walk
    Tap(d, PathOf(d, "PlayBtn"));
    Advance(d, 6);
    ASSERT_EQ(Game(d)["table"]["level"], 10);
    // Collecting the gift opens the back but does not put it on: the table still shows back 0
    // until Card1 is tapped.
    EXPECT_EQ(SpriteAt(d, "Canvas/PlayGame/Bank/CardLeft/CardBack"), "card/back/0");
    Tap(d, "Canvas/PlayGame/BottomBar/btnCustomize");
    Advance(d, 1);
    ASSERT_TRUE(Game(d)["customize"]["popup"]["shown"].get<bool>());
    // The mark for new backs was set when the gift was won; opening the popup has cleared it.
    EXPECT_FALSE(Game(d)["customize"]["isNewCardBacks"].get<bool>());
    Tap(d, "Canvas/CustmizePopup/Holder/Panel/gridCards/Card1");
    d.Send({{"cmd", "key"}, {"key", "back"}});
    Advance(d, 0.5);
    g = Game(d);
    EXPECT_FALSE(g["customize"]["popup"]["shown"].get<bool>());
    EXPECT_EQ(g["customize"]["worn"]["back"], 1);
    EXPECT_EQ(SpriteAt(d, "Canvas/PlayGame/Bank/CardLeft/CardBack"), "card/back/1");
    // A face-down card draws the back on its Face node. The loop stops at the first one, as
    // SpriteAt fetches the whole tree for every call.
    for (const json& c : g["table"]["cards"])
        if (!c["removed"].get<bool>() && !c["faceUp"].get<bool>()) {
            EXPECT_EQ(SpriteAt(d, c["path"].get<std::string>() + "/Face"), "card/back/1");
            break;
        }
    std::filesystem::remove_all(data);
}

TEST(EconomyThroughDriver, ThreeWonKeysBringTheChestScreenAndItsGoldOutlivesTheProcess) {
    const std::string data = TempDir("chests");
    Prepare(data, 4);
    int gold = 0;
    {
        // The block ends this process before another opens the same folder. The gold is declared
        // outside it, to be compared with what the next run reads.
        DriverProcess d(RANKFALL_BIN, Args(data));
        Advance(d, 2.5);
        for (int level = 4; level < 7; ++level) {
            WinTheLevel(d, level);
            // Levels 4, 5 and 6 give 1, 2 and 3 keys, so the third win is the one that brings the
            // chests.
            EXPECT_EQ(Game(d)["economy"]["keys"], level - 3) << "a key with every win";
            Tap(d, "Canvas/PopupWin/Panel/btnNext");
            Advance(d, 1);
            // After levels 4 and 5 the way leads home, and 3 s pass before the next Play. After
            // level 6 no further time may pass, as the chest screen is checked next.
            if (level < 6) {
                EXPECT_FALSE(Game(d)["economy"]["chestScreen"]["shown"].get<bool>());
                Advance(d, 3);
            }
        }
        json e = Game(d)["economy"];
        ASSERT_TRUE(e["chestScreen"]["shown"].get<bool>()) << "three keys: the chests after Next";
        EXPECT_EQ(e["afterWin"], "chest");
        EXPECT_EQ(Game(d)["navigator"]["side"], "table") << "home waits for the chests";

        // Three chests use up the three keys. No time is advanced between the taps, so the keys
        // must be gone before the coins have finished.
        for (int i = 0; i < 3; ++i) Tap(d, "Canvas/ChestGame/Stage/Chests/Slot" + std::to_string(i) + "/Chest");
        EXPECT_EQ(Game(d)["economy"]["keys"], 0);
        // The counter rolls up to the balance once the coins are in.
        bool rolled = false;
        // Steps of 1/30 s, at most 120 or 4 s in all, let the test catch the counter while it is
        // still below the balance; one long advance would show just the final number.
        for (int f = 0; f < 120; ++f) {
            Advance(d, 1.0 / 30);
            e = Game(d)["economy"];
            if (e["gold"].get<int>() > 0 && e["chestScreen"]["counter"].get<int>() < e["gold"].get<int>()) rolled = true;
            if (rolled && e["bursts"] == 0) break;
        }
        EXPECT_TRUE(rolled);
        Advance(d, 3);
        e = Game(d)["economy"];
        // The amount is not fixed by the test: it is taken from the state, must be above 0, and
        // serves as the expected value for the counter and the next run.
        gold = e["gold"].get<int>();
        EXPECT_GT(gold, 0);
        EXPECT_EQ(e["chestScreen"]["counter"], gold);
        ASSERT_TRUE(e["chestScreen"]["closeButton"].get<bool>());
        Tap(d, "Canvas/ChestGame/Stage/Footer/CloseBtn");
        Advance(d, 1.5);
        EXPECT_EQ(Game(d)["navigator"]["side"], "home");
        d.Send({{"cmd", "quit"}});
    }
    DriverProcess d(RANKFALL_BIN, Args(data));
    Advance(d, 2.5);
    EXPECT_EQ(Game(d)["economy"]["gold"], gold) << "kept across the restart";
    // The keys are spent, so the screen is opened by a call. Its counter has to stand at the
    // stored gold after 0.2 s, not start from 0.
    d.Send({{"cmd", "call"}, {"name", "chest.show"}});
    Advance(d, 0.2);
    EXPECT_EQ(Game(d)["economy"]["chestScreen"]["counter"], gold);
    std::filesystem::remove_all(data);
}

TEST(EconomyThroughDriver, AFaceSetAndABackgroundBoughtWithGoldAreOnTheTable) {
    const std::string data = TempDir("looks");
    // 400 pays for a face set at 150 and a background at 200 and leaves 50, which the refused
    // purchase further down needs.
    Prepare(data, 4, {{"ChestMoneyCount", 400}});
    DriverProcess d(RANKFALL_BIN, Args(data));
    Advance(d, 2.5);
    Tap(d, PathOf(d, "CustomizeBtn"));
    Advance(d, 1);
    const std::string panel = "Canvas/CustmizePopup/Holder/Panel/";
    Tap(d, panel + "Catalogues/CardFaces");
    Advance(d, 0.5);
    json c = Game(d)["customize"]["catalogues"];
    ASSERT_TRUE(c["CardFace"]["shown"].get<bool>());
    EXPECT_EQ(c["CardFace"]["price"], 150);
    Tap(d, "Canvas/CardFace/Footer/BuyBtn");
    // Closes the face catalogue, so that the tap on Backgrounds reaches the panel beneath it.
    d.Send({{"cmd", "key"}, {"key", "back"}});
    Tap(d, panel + "Catalogues/Backgrounds");
    Advance(d, 0.5);
    Tap(d, "Canvas/BackGround/Footer/BuyBtn");
    json g = Game(d);
    EXPECT_EQ(g["economy"]["gold"], 400 - 150 - 200);
    EXPECT_EQ(g["customize"]["worn"]["face"], 1);
    EXPECT_EQ(g["customize"]["worn"]["background"], 1);
    EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "CF_REWARD"}})["value"], 1);
    EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "BG_REWARD"}})["value"], 1);
    // Not enough for a second background: refused, nothing spent.
    Tap(d, "Canvas/BackGround/Footer/BuyBtn");
    EXPECT_EQ(Game(d)["economy"]["gold"], 50);
    // Two layers are open: the first back closes the background catalogue, the second the
    // customise popup, and then Play can be reached.
    d.Send({{"cmd", "key"}, {"key", "back"}});
    d.Send({{"cmd", "key"}, {"key", "back"}});
    Advance(d, 0.5);
    Tap(d, PathOf(d, "PlayBtn"));
    Advance(d, 6);
    g = Game(d);
    ASSERT_TRUE(g["table"]["shown"].get<bool>());
    EXPECT_EQ(SpriteAt(d, "Canvas/PlayGame/Background"), "bg/1");
    int faces = 0;
    for (const json& card : g["table"]["cards"])
        if (!card["removed"].get<bool>() && card["faceUp"].get<bool>()) {
            // rfind from position 0 tests the beginning alone; what follows the set's folder
            // differs from card to card.
            EXPECT_EQ(SpriteAt(d, card["path"].get<std::string>() + "/Face").rfind("card/face/1/", 0), 0u);
            ++faces;
        }
    // Without this, a table with no face-up card would pass with nothing compared.
    EXPECT_GT(faces, 0);
    std::filesystem::remove_all(data);
}

}  // namespace
