// The ads manager against an SDK the test drives: callbacks at most once, the reload
// timings, the frozen game, the banner's delayed creation and the development build.
#include "game/services/kelp_ads_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/audio.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "game/core/game_context.h"
#include "game/core/pref_keys.h"
#include "game/dialogs/sound_manager.h"
#include "game/services/fake_ad_sdk.h"

namespace rf::test {
namespace {

using eng::AdEventType;
using eng::AdFormat;

// Runs the ads manager inside a real engine with headless audio, and plays the SDK's part by hand.
// The fixture builds the engine and context, Make adds the manager and brings the SDK up, and the
// tests then call the manager, raise SDK events and look at the call log, callback counters,
// master volume or game time. Ready flags must be set before a show, because a show with nothing
// ready takes another path. Time moves only through Frame and Advance, which is what lets delays
// be checked to a single frame.
constexpr double kFrame = 1.0 / 60;
const char* kInter = "inter-1";
const char* kReward = "reward-1";

struct AdsManagerTest : ::testing::Test {
    eng::Platform platform;
    eng::PrefsStore prefs{":memory:"};
    eng::Audio audio{eng::MakeHeadlessAudioBackend()};
    std::unique_ptr<FakeAdSdk> sdkOwned = std::make_unique<FakeAdSdk>();  // outlives the engine
    std::unique_ptr<eng::Engine> engineOwned = std::make_unique<eng::Engine>(platform, prefs, audio);
    FakeAdSdk& sdk = *sdkOwned;
    eng::Engine& engine = *engineOwned;
    GameContext ctx{engine, GameStart{}};
    KelpAdsManager* ads = nullptr;

    // The context is declared after the engine and would be destroyed first, while components
    // holding a reference to it still exist. Dropping the engine here ends them while the context
    // and the SDK are alive.
    void TearDown() override { engineOwned.reset(); }

    // A started manager whose SDK has come up (its first loads made).
    void Make(bool devBuild = false, bool soundOn = true) {
        // Build flag, settings and the saved sound choice go in before the manager exists, so that
        // its first frame already sees them.
        platform.SetDevBuild(devBuild);
        platform.GetSettings().Set("ads.interstitial_unit", kInter);
        platform.GetSettings().Set("ads.rewarded_unit", kReward);
        platform.GetSettings().Set("ads.banner_unit", "banner-1");
        platform.GetSettings().Set("ads.sdk_key", "key-from-settings");
        // The stored flag is inverted: "TRUE" means the sound is off.
        prefs.SetString(keys::IS_OFF_MUSIC, soundOn ? "FALSE" : "TRUE");
        engine.CreateNode("AudioController")->AddComponent<SoundManager>(ctx);
        audio.SetMasterVolume(soundOn ? 1 : 0);  // as the game sets it at start
        sdk.engine = &engine;
        ads = &engine.CreateNode("KelpAdsManager")->AddComponent<KelpAdsManager>(ctx, &sdk);
        // The order matters: this frame lets the manager start and initialise the SDK, the event
        // then reports the SDK up, and after the second frame the first loads have been made.
        engine.Frame(kFrame);
        sdk.Emit(AdEventType::Initialized, AdFormat::None);
        engine.Frame(kFrame);
        // Drops the initialize call and the first loads, so tests count from zero.
        sdk.calls.clear();
    }
    void Inter(AdEventType t) { sdk.Emit(t, AdFormat::Interstitial, kInter); }
    void Reward(AdEventType t) { sdk.Emit(t, AdFormat::Rewarded, kReward); }
};

// Built by hand rather than with Make, because Make clears the very log entries counted here.
TEST_F(AdsManagerTest, StartGivesTheSettingsKeyAndTheFirstLoadsFollowInitialisation) {
    sdk.engine = &engine;
    platform.GetSettings().Set("ads.sdk_key", "key-from-settings");
    engine.CreateNode("KelpAdsManager")->AddComponent<KelpAdsManager>(ctx, &sdk);
    engine.Frame(kFrame);
    EXPECT_EQ(sdk.key, "key-from-settings");
    EXPECT_EQ(sdk.Count("initialize"), 1);
    EXPECT_EQ(sdk.Count("loadInterstitial") + sdk.Count("loadRewarded"), 0) << "nothing before the SDK is up";
    sdk.Emit(AdEventType::Initialized, AdFormat::None);
    engine.Frame(kFrame);
    EXPECT_EQ(sdk.Count("loadInterstitial"), 1);
    EXPECT_EQ(sdk.Count("loadRewarded"), 1);
}

// Every use or failure asks again 2 s of game time later; a show with nothing ready, 3 s.
TEST_F(AdsManagerTest, ReloadsComeExactlyTwoOrThreeSecondsLater) {
    // Each trigger receives the fixture and reads ads only when it runs, so the table can be built
    // before Make has set that pointer.
    struct Case {
        const char* what;
        std::function<void(AdsManagerTest&)> trigger;
        const char* load;
        double delay;
    } cases[] = {
        {"interstitial load failed", [](AdsManagerTest& t) { t.Inter(AdEventType::LoadFailed); },
         "loadInterstitial", 2},
        {"interstitial display failed", [](AdsManagerTest& t) { t.Inter(AdEventType::DisplayFailed); },
         "loadInterstitial", 2},
        {"interstitial hidden", [](AdsManagerTest& t) { t.Inter(AdEventType::Hidden); }, "loadInterstitial",
         2},
        {"interstitial clicked", [](AdsManagerTest& t) { t.Inter(AdEventType::Clicked); }, "loadInterstitial",
         2},
        {"rewarded load failed", [](AdsManagerTest& t) { t.Reward(AdEventType::LoadFailed); }, "loadRewarded",
         2},
        {"rewarded display failed", [](AdsManagerTest& t) { t.Reward(AdEventType::DisplayFailed); },
         "loadRewarded", 2},
        {"rewarded displayed", [](AdsManagerTest& t) { t.Reward(AdEventType::Displayed); }, "loadRewarded",
         2},
        {"rewarded reward", [](AdsManagerTest& t) { t.Reward(AdEventType::RewardReceived); }, "loadRewarded",
         2},
        {"rewarded hidden", [](AdsManagerTest& t) { t.Reward(AdEventType::Hidden); }, "loadRewarded", 2},
        {"rewarded clicked", [](AdsManagerTest& t) { t.Reward(AdEventType::Clicked); }, "loadRewarded", 2},
        {"interstitial not ready", [](AdsManagerTest& t) { t.ads->ShowInterstitial(nullptr, nullptr); },
         "loadInterstitial", 3},
        {"rewarded not ready", [](AdsManagerTest& t) { t.ads->ShowRewarded(nullptr, nullptr, nullptr); },
         "loadRewarded", 3},
    };
    // Both ready flags stay false, which is what sends the last two cases down the 3 s path.
    Make();
    for (const Case& c : cases) {
        sdk.calls.clear();
        const double t0 = engine.Time().time;
        c.trigger(*this);
        // Stops one frame short of the delay, at about 1.983 s for a 2 s case, so the load has to
        // come in exactly the next frame.
        engine.Advance(c.delay - kFrame);
        EXPECT_EQ(sdk.Count(c.load), 0) << c.what << ": too early";
        engine.Frame(kFrame);
        ASSERT_EQ(sdk.Count(c.load), 1) << c.what;
        EXPECT_NEAR(sdk.Times(c.load)[0] - t0, c.delay, 1e-6) << c.what;
        // The log was cleared at the start of the pass, so a total of 1 also rules out a
        // duplicate, a load of the other format or a reload left over from the previous case.
        EXPECT_EQ(sdk.calls.size(), 1u) << c.what << ": one request of the one kind";
    }
}

TEST_F(AdsManagerTest, EachCallerHearsBackAtMostOnce) {
    Make();
    int completed = 0, uncompleted = 0, clicked = 0;
    // Each call hands over new callbacks that share the same counters, so the expected triples are
    // running totals, not results of one show: {1, 0, 1} after the first and {1, 1, 1} after the
    // second.
    auto show = [&] { ads->ShowRewarded([&] { ++completed; }, [&] { ++uncompleted; }, [&] { ++clicked; }); };
    sdk.rewardedReady = true;

    show();  // watched to the end: the reward, then the close finds nothing to run
    Reward(AdEventType::Clicked);
    Reward(AdEventType::RewardReceived);
    Reward(AdEventType::Hidden);
    EXPECT_EQ((std::vector{completed, uncompleted, clicked}), (std::vector{1, 0, 1}));

    show();  // closed early: only the uncompleted callback
    Reward(AdEventType::Hidden);
    // The second close must find the callback already used up, otherwise uncompleted would reach
    // 2.
    Reward(AdEventType::Hidden);
    EXPECT_EQ((std::vector{completed, uncompleted, clicked}), (std::vector{1, 1, 1}));

    int first = 0, second = 0;  // a second show overwrites the first caller's callbacks
    ads->ShowRewarded([&] { ++first; }, nullptr, nullptr);
    ads->ShowRewarded([&] { ++second; }, nullptr, nullptr);
    // One reward answers both shows: the first caller's callback is dropped, not run late.
    Reward(AdEventType::RewardReceived);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    sdk.rewardedReady = false;  // nothing ready: uncompleted at once, and no SDK show
    sdk.calls.clear();
    show();
    // Goes from 1 to 2 inside the call itself, with no frame run and no SDK event raised.
    EXPECT_EQ(uncompleted, 2);
    EXPECT_EQ(sdk.Count("showRewarded"), 0);

    int interDone = 0, interClicked = 0;
    sdk.interstitialReady = false;  // an interstitial with nothing ready runs nothing at all
    ads->ShowInterstitial([&] { ++interDone; }, [&] { ++interClicked; });
    // These events would run the callbacks if the refused show had kept them for later.
    Inter(AdEventType::Hidden);
    Inter(AdEventType::Clicked);
    EXPECT_EQ(interDone + interClicked, 0);

    sdk.interstitialReady = true;
    ads->ShowInterstitial([&] { ++interDone; }, [&] { ++interClicked; });
    // Click and close are each raised twice, and each has its own callback, so both counters must
    // stop at 1.
    Inter(AdEventType::Clicked);
    Inter(AdEventType::Clicked);
    Inter(AdEventType::Hidden);
    Inter(AdEventType::Hidden);
    EXPECT_EQ(interDone, 1);
    EXPECT_EQ(interClicked, 1);
}

// One way for a full-screen advert to end. volumeAfter is the master volume expected straight
// after the end event: the player's own setting, so 0 when the sound was off before the advert.
struct FreezeCase {
    bool soundOn;
    AdFormat format;
    AdEventType end;
    float volumeAfter;
};

struct AdsFreeze : AdsManagerTest, ::testing::WithParamInterface<FreezeCase> {};

TEST_P(AdsFreeze, AFullScreenAdvertFreezesTheGameAndGivesThePlayersSoundBack) {
    const FreezeCase c = GetParam();
    Make(false, c.soundOn);
    sdk.interstitialReady = sdk.rewardedReady = true;
    if (c.format == AdFormat::Rewarded)
        ads->ShowRewarded(nullptr, nullptr, nullptr);
    else
        ads->ShowInterstitial(nullptr, nullptr);
    // Silence comes inside the show call, whereas the stopped time scale is checked only after a
    // frame has run.
    EXPECT_EQ(audio.MasterVolume(), 0);
    EXPECT_TRUE(ads->FullscreenShowing());
    engine.Frame(kFrame);
    EXPECT_EQ(engine.Time().timeScale, 0);
    // Read once the scale is already 0, so the 5 s advance below must leave exactly this value and
    // no tolerance is needed.
    const double frozenAt = engine.Time().time;
    engine.Advance(5);
    EXPECT_EQ(engine.Time().time, frozenAt) << "game time stands still";

    sdk.Emit(c.end, c.format, c.format == AdFormat::Rewarded ? kReward : kInter);
    // The volume is back as soon as the event is raised; game time is seen moving again after the
    // next frame.
    EXPECT_EQ(audio.MasterVolume(), c.volumeAfter);
    engine.Frame(kFrame);
    EXPECT_EQ(engine.Time().timeScale, 1);
    EXPECT_GT(engine.Time().time, frozenAt);
    EXPECT_FALSE(ads->FullscreenShowing());
}

INSTANTIATE_TEST_SUITE_P(
    EndsOfAnAdvert, AdsFreeze,
    ::testing::Values(FreezeCase{true, AdFormat::Interstitial, AdEventType::Hidden, 1},
                      FreezeCase{false, AdFormat::Interstitial, AdEventType::Hidden,
                                 0},  // sound off stays off
                      FreezeCase{false, AdFormat::Interstitial, AdEventType::DisplayFailed, 0},
                      FreezeCase{true, AdFormat::Rewarded, AdEventType::RewardReceived, 1},
                      FreezeCase{false, AdFormat::Rewarded, AdEventType::Hidden, 0},
                      // never shown: the game is not left frozen and silent
                      FreezeCase{true, AdFormat::Rewarded, AdEventType::DisplayFailed, 1}));

TEST_F(AdsManagerTest, TheBannerIsMadeOneSecondAfterShowBannerEvenWhenHiddenAtOnce) {
    Make();
    ads->ShowBanner();
    ads->HideBanner();
    // The hide reaches the SDK at once, although no banner has been created yet, and it does not
    // cancel the creation that is still pending.
    EXPECT_EQ(sdk.Count("destroyBanner"), 1);
    engine.Advance(1 - kFrame);
    EXPECT_EQ(sdk.Count("createBanner"), 0);
    engine.Frame(kFrame);
    EXPECT_EQ(sdk.Count("createBanner"), 1);
    EXPECT_EQ(sdk.Count("showBanner"), 1);
    EXPECT_TRUE(ads->BannerCreated());

    ads->isNeedBanner = false;  // a game without banners never makes one
    // Waits twice the creation delay. The count stays at 1 because of the banner made earlier in
    // this test.
    ads->ShowBanner();
    engine.Advance(2);
    EXPECT_EQ(sdk.Count("createBanner"), 1);
}

TEST_F(AdsManagerTest, ADevelopmentBuildPaysAtOnceAndShowsThePlaceholder) {
    Make(/*devBuild=*/true);
    sdk.rewardedReady = sdk.interstitialReady = true;
    struct Case {
        bool rewarded;
        const char* message;
    } cases[] = {{true, "Rewarded Video Ads"}, {false, "Interstitial Ads"}};
    for (const Case& c : cases) {
        // Starts as true so that the check below fails both when the callback never runs and when
        // it runs with the placeholder already up.
        bool shownWhenPaid = true;
        int paid = 0;
        auto pay = [&] {
            ++paid;
            shownWhenPaid = ads->FakeAdShown();
        };
        if (c.rewarded)
            ads->ShowRewarded(pay, nullptr, nullptr);
        else
            ads->ShowInterstitial(pay, nullptr);
        // Paid within the show call: no frame has run and no SDK event was raised.
        EXPECT_EQ(paid, 1) << c.message;
        EXPECT_FALSE(shownWhenPaid) << "paid before the placeholder shows";
        EXPECT_EQ(ads->FakeAdMessage(), c.message);
        EXPECT_EQ(sdk.Count("showRewarded") + sdk.Count("showInterstitial"), 0) << "the SDK is never asked";
        EXPECT_EQ(audio.MasterVolume(), 1) << "nothing is frozen";

        eng::Node* canvas = ads->GetNode().Find("AdCanvas");
        ASSERT_NE(canvas, nullptr);
        eng::Node* close = canvas->FindByName("CloseButton");
        ASSERT_NE(close, nullptr);
        ASSERT_NE(canvas->FindByName("FakeMessageText"), nullptr);
        // Closing also prepares the next pass, whose callback must again find no placeholder
        // showing.
        close->GetComponent<eng::Button>()->Click();
        EXPECT_FALSE(ads->FakeAdShown());
    }
}

TEST_F(AdsManagerTest, ASecondManagerLeavesTheFirstInCharge) {
    Make();
    auto& second = engine.CreateNode("Another")->AddComponent<KelpAdsManager>(ctx, &sdk);
    EXPECT_EQ(ctx.adsManager, ads);
    EXPECT_EQ(ctx.ads, ads);
    // The spare node is already marked destroyed when AddComponent returns, without waiting for a
    // frame.
    EXPECT_TRUE(second.GetNode().IsDestroyed());
}

}  // namespace
}  // namespace rf::test
