// The shell through the driver: the scene and ads sections of `state`, the banner on screen
// and the --no-ads switch.
#include <gtest/gtest.h>

#include "driver_process.h"

using nlohmann::json;

namespace {

// Compares each node's full path with the wanted one, so false means only that the reply of `tree`
// lists no such path, whether the node is hidden or was not made.
bool Visible(DriverProcess& d, const std::string& path) {
    const json tree = d.Send({{"cmd", "tree"}});
    for (const auto& n : tree["nodes"])
        if (n["path"] == path) return true;
    return false;
}

TEST(ShellThroughDriver, TheBannerShowsInPortraitAndNeverWithAdvertsOff) {
    // Each pass gets its own data folder, so the ads_disable value stored under --no-ads cannot
    // reach the other pass.
    for (bool noAds : {false, true}) {
        std::vector<std::string> args = {"--data-dir", TempDir(noAds ? "shell-noads" : "shell-ads"),
                                         "--seed",     "3",
                                         "--level",    "10",
                                         "--size",     "540x864"};
        if (noAds) args.push_back("--no-ads");
        DriverProcess d(RANKFALL_BIN, args);
        d.Send({{"cmd", "advance"}, {"seconds", 3}});
        const json game = d.Send({{"cmd", "state"}})["game"];
        EXPECT_EQ(game["scene"]["currentLevel"], 10);
        EXPECT_EQ(game["scene"]["currentMap"], 1);
        EXPECT_EQ(game["scene"]["mode"], "Arcade");
        EXPECT_EQ(game["scene"]["orientMode"], "Portrait");
        EXPECT_EQ(game["ads"]["initialized"], true);
        EXPECT_EQ(game["ads"]["interstitialReady"], true);
        EXPECT_EQ(game["ads"]["bannerShown"], !noAds);
        EXPECT_EQ(Visible(d, "Canvas/AdNetwork/Banner"), !noAds);
        // The switch ends up in the store as 1. Without it the key has no value and the reply
        // holds null, not 0.
        EXPECT_EQ(d.Send({{"cmd", "prefs.get"}, {"key", "ads_disable"}})["value"],
                  noAds ? json(1) : json(nullptr));

        // Width and height swap, so the reference resolution turns from portrait to 1280 by 800.
        // With adverts off the banner was already absent, so only the first pass shows it leaving.
        d.Send({{"cmd", "resize"}, {"w", 864}, {"h", 540}});
        d.Send({{"cmd", "advance"}, {"seconds", 3}});
        EXPECT_FALSE(Visible(d, "Canvas/AdNetwork/Banner")) << "no banner in landscape";
        EXPECT_EQ(d.Send({{"cmd", "state"}})["game"]["scene"]["referenceResolution"], json({1280.0, 800.0}));
        EXPECT_EQ(d.Finish(), 0);
    }
}

}  // namespace
