// The shell in the whole game: where the table opens, the banner and the timed interstitial
// against the simulated network, the adverts switch, and the key that never shows.
#include <gtest/gtest.h>

#include "engine/ads.h"
#include "game/core/config_controller.h"
#include "game/core/prefs.h"
#include "game/game_fixture.h"
#include "game/services/kelp_ads_manager.h"

namespace rf::test {
namespace {

// A test must call BootWith before Ads or Net, since both look things up in the running game. The
// 800 by 1280 screen is portrait, which the banner needs in order to show.
struct ShellGame : GameTest {
    // As GameTest::Boot, with the shipped settings and the whole start-up choice open.
    void BootWith(const GameStart& start, uint64_t seed = 11) {
        platform.SetAssetsDir(RF_ASSETS_DIR);
        platform.SetScreenSize(800, 1280);
        platform.Seed(seed);
        std::string error;
        EXPECT_TRUE(platform.GetSettings().MergeFile(std::string(RF_ASSETS_DIR) + "/settings.json", &error))
            << error;
        engine = std::make_unique<eng::Engine>(platform, prefs, audio);
        hooks = BuildGame(*engine, start);
        engine->Frame(0);
    }
    KelpAdsManager& Ads() { return *Ctx().adsManager; }
    eng::SimulatedAdNetwork& Net() {
        return *engine->Find("Canvas/AdNetwork")->GetComponent<eng::SimulatedAdNetwork>();
    }
    // Real seconds with the game frozen or not (the network's countdown runs on real time).
    void Watch(double seconds) { engine->Advance(seconds); }
};

// Without --level the start goes through the loading screen with the level to play next;
// with it the table opens at once on that level.
TEST_F(ShellGame, TheStartPlaysTheAskedTheRestoredOrTheLastLevel) {
    // An empty option or lastPlayed, or a null arcade, leaves that source unset. The rows add one
    // stronger source at a time: the last level beats the default 0, a game in progress beats the
    // last level, and --level beats both, so 45 wins over 37 and 7.
    struct Case {
        const char* what;
        std::optional<int> option;
        std::optional<int> lastPlayed;
        const char* arcade;
        int level;
    } cases[] = {
        {"a first run", std::nullopt, std::nullopt, nullptr, 0},
        {"the last level played", std::nullopt, 7, nullptr, 7},
        {"a game in progress", std::nullopt, 7, "37*1*2", 37},
        {"--level beats them all", 45, 7, "37*1*2", 45},
        {"--level 0", 0, std::nullopt, nullptr, 0},
    };
    for (const Case& c : cases) {
        // The prefs outlive the engine, so without this a case would inherit the level or saved
        // game of the one before.
        prefs.DeleteAll();
        if (c.lastPlayed) prefs.SetInt("last_level_play", *c.lastPlayed);
        if (c.arcade) {
            // All three keys are blanked first and the arcade one then gets its text. The loop
            // must run before that write, or it would wipe the game in progress.
            for (const char* k : {"DATA_GAME_ARCADE", "DATA_GAME_DAILY", "DATA_GAME_CLASSIS"})
                prefs.SetString(k, "");
            prefs.SetString("DATA_GAME_ARCADE", c.arcade);
        }
        GameStart start;
        start.level = c.option;
        BootWith(start);
        EXPECT_EQ(Ctx().progress.CurrentLevel(), c.level) << c.what;
        EXPECT_EQ(hooks.state()["scene"]["currentLevel"], c.level) << c.what;
        // An option of 0 still holds a value, so the --level 0 row takes this branch, while the
        // first run, also at level 0, waits behind the loading screen.
        if (c.option) {
            EXPECT_TRUE(Table().isShow) << c.what;
            EXPECT_EQ(Table().LevelIndex(), c.level) << c.what;
            // A map holds twenty levels and maps count from 1: level 7 gives 7 / 20 + 1 = 1, and
            // level 45 gives 2 + 1 = 3.
            EXPECT_EQ(Ctx().progress.CurrentMap(), c.level / 20 + 1) << c.what;
            EXPECT_TRUE(Scene().StartShowBanner) << c.what << ": start-up ends on the table";
        } else {
            EXPECT_FALSE(Table().isShow) << c.what << ": every screen is hidden at the start";
            EXPECT_TRUE(Ctx().navigator.IsOpen(Screen::Loading)) << c.what;
            EXPECT_EQ(Ctx().progress.CurrentMap(), c.level / 20 + 1) << c.what << ": the map of the level";
        }
        engine.reset();
    }
}

TEST_F(ShellGame, TheBannerComesASecondAfterStartUnlessAdvertsAreOff) {
    for (bool noAds : {false, true}) {
        prefs.DeleteAll();
        GameStart start;
        start.noAds = noAds;
        BootWith(start);
        EXPECT_EQ(prefs.GetInt("ads_disable", 0), noAds ? 1 : 0);
        Advance(3);
        EXPECT_EQ(Net().BannerVisible(), !noAds) << (noAds ? "--no-ads" : "adverts on");
        EXPECT_EQ(hooks.state()["ads"]["bannerShown"], !noAds);
        platform.SetScreenSize(1280, 800);
        Advance(2);
        EXPECT_FALSE(Net().BannerVisible()) << "not in landscape";
        platform.SetScreenSize(800, 1280);
        Advance(2.5);  // 1 s to its creation, then the network's load
        EXPECT_EQ(Net().BannerVisible(), !noAds) << "back in portrait";
        engine.reset();
    }
}

TEST_F(ShellGame, ATimedInterstitialShowsAtMostOncePerNinetySecondsOfPlay) {
    BootWith({});
    auto offer = [this] {  // what the table does at every deal and resume
        Scene().ShowIntertitialBanner();
        return Net().Showing() == eng::AdFormat::Interstitial;
    };
    Advance(89);
    EXPECT_TRUE(Scene().isLoadBanner) << "the loaded flag follows the ads manager";
    EXPECT_FALSE(offer()) << "89 s";
    Advance(1);
    ASSERT_TRUE(offer()) << "90 s";
    EXPECT_FALSE(Net().BannerExists()) << "the banner makes way";
    // Thirty real seconds pass under the advert while the time scale is 0, so none of them may
    // count towards the next 90.
    Watch(30);
    EXPECT_EQ(engine->Time().timeScale, 0);
    Net().Close();
    Advance(0.1);
    EXPECT_EQ(engine->Time().timeScale, 1);
    EXPECT_FALSE(Scene().isShowInterstitial);
    EXPECT_FALSE(offer()) << "right after the last one";
    Advance(2.5);
    EXPECT_TRUE(Net().BannerVisible()) << "the banner is back";

    // Time under a rewarded video is not play.
    Ads().ShowRewarded(nullptr, nullptr, nullptr);
    const double counted = Scene()._preTimeShowAds;
    Watch(60);
    EXPECT_EQ(Scene()._preTimeShowAds, counted);
    Net().Close();
    Advance(0.1);

    // Played so far: 0.1 + 2.5 + 0.1 = 2.7 s. Adding 87.2 makes 89.9, just short, and the 0.2
    // below makes 90.1. Had the minute under the video counted, the first of these two offers
    // would already succeed.
    Advance(90 - 2.8);  // about 2.7 s were played since the close
    EXPECT_FALSE(offer()) << "not yet 90 s of play";
    Advance(0.2);
    EXPECT_TRUE(offer()) << "90 s of play later";
}

TEST_F(ShellGame, AVideoPaysOnlyWatchedToTheEndAndLeavesTheSoundAsThePlayerSetIt) {
    // Set before the boot, so that the game starts muted and the volume checks show whether an
    // advert turns the sound back on.
    prefs.SetString("IS_OFF_MUSIC", "TRUE");
    BootWith({});
    Advance(2);
    ASSERT_TRUE(Ads().IsAvailableRewardedAds());
    EXPECT_EQ(audio.MasterVolume(), 0);
    int paid = 0, notPaid = 0;
    // Five seconds closes the video early and 15 is exactly where the reward is earned, so one
    // pass must pay and the other must not.
    for (double watch : {5.0, 15.0}) {
        Advance(3.5);  // the next video loads
        ASSERT_TRUE(Ads().IsAvailableRewardedAds()) << watch;
        Ads().ShowRewarded([&] { ++paid; }, [&] { ++notPaid; }, nullptr);
        Watch(watch);
        EXPECT_EQ(engine->Time().timeScale, 0);
        EXPECT_EQ(Net().RewardEarned(), watch >= 15) << watch;
        // Clicks the button a player would press instead of calling Close on the network, so the
        // path from the panel to the callbacks is tested too.
        engine->Find("Canvas/AdNetwork/Fullscreen/Panel/CloseButton")->GetComponent<eng::Button>()->Click();
        Advance(0.1);
        EXPECT_EQ(audio.MasterVolume(), 0) << "sound stays off after an advert";
        EXPECT_EQ(engine->Time().timeScale, 1);
    }
    // Counters rather than flags, so a callback that runs twice, or both callbacks for one video,
    // would fail here.
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(notPaid, 1);
}

TEST_F(ShellGame, ADevelopmentBuildShowsThePlaceholderAndNoAdvert) {
    platform.SetDevBuild(true);
    BootWith({});
    Advance(2);
    int paid = 0;
    Ads().ShowRewarded([&] { ++paid; }, nullptr, nullptr);
    // No time is advanced after the request, so the reward must be paid within the call itself.
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Ads().FakeAdMessage(), "Rewarded Video Ads");
    EXPECT_EQ(Net().Showing(), eng::AdFormat::None);
    eng::Node* root = &engine->Root();
    EXPECT_EQ(root->Child(root->ChildCount() - 1), &Ads().GetNode())
        << "the placeholder lies over every screen";
}

TEST_F(ShellGame, TheSettingsCarryTheAddressesAndTheKeyThatNeverShows) {
    BootWith({});
    const eng::Settings& s = platform.GetSettings();
    const std::string key = s.Get("ads.sdk_key");
    EXPECT_TRUE(eng::SdkKeyWellFormed(key));
    for (const char* k : {"ads.interstitial_unit", "ads.rewarded_unit", "ads.banner_unit", "store.rate_url",
                          "store.more_games_url", "social.page_id", "store.android_package_id"})
        EXPECT_FALSE(s.Get(k).empty()) << k;
    EXPECT_EQ(Ctx().config->Config().facebookPageID, s.Get("social.page_id"));
    EXPECT_EQ(Scene().RateURL, s.Get("store.rate_url"));
    EXPECT_EQ(GameData::TIMERATE, 60);

    Advance(3);
    EXPECT_TRUE(Ads().SdkInitialized()) << "the shipped key is accepted";
    // The whole state is searched as text, so the key is found in whatever field it turned up.
    EXPECT_EQ(hooks.state().dump().find(key), std::string::npos);
    for (const std::string& line : platform.TakeLog()) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

}  // namespace
}  // namespace rf::test
