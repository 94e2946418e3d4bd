// The simulated ad network: latency and fill, the full-screen advert's countdown and close,
// the reward only for a video watched to the end, and the banner.
#include "engine/ads.h"

#include "engine_fixture.h"

namespace {

using eng::AdEvent;
using eng::AdEventType;
using eng::AdFormat;

// Eighty-six letters is the exact length SdkKeyWellFormed accepts, so Make initialises the network
// unless a test passes another key.
const std::string kKey(86, 'k');
constexpr double kFrame = 1.0 / 60;

// Make builds the network on a node of its own and records every event in seen, which the tests
// clear before the step they measure. The node owns the component: net only points at it, and is
// stale once a test destroys the node until Make runs again.
struct AdNetworkTest : EngineTest {
    eng::SimulatedAdNetwork* net = nullptr;
    struct Seen {
        AdEventType type;
        AdFormat format;
        int error;
        double at;  // real seconds
    };
    std::vector<Seen> seen;

    // Subscribing comes before Initialize so that the Initialized event is recorded too. The
    // advance outlasts the configured latency by 0.1 s, so on return a network with a good key is
    // ready to load.
    void Make(eng::SimulatedAdConfig config = {}, const std::string& key = kKey) {
        net = &engine.CreateNode("AdNetwork")->AddComponent<eng::SimulatedAdNetwork>(config);
        net->Subscribe([this](const AdEvent& e) {
            seen.push_back({e.type, e.format, e.errorCode, engine.Time().unscaledTime});
        });
        net->SetSdkKey(key);
        net->Initialize();
        engine.Advance(config.initLatency + 0.1);
    }
    // AdFormat::None acts as a wildcard here and counts the event for all formats. Each match adds
    // a bool as 0 or 1.
    int Count(AdEventType t, AdFormat f = AdFormat::None) const {
        int n = 0;
        for (const Seen& s : seen) n += s.type == t && (f == AdFormat::None || s.format == f);
        return n;
    }
    std::vector<AdEventType> Types() const {
        std::vector<AdEventType> t;
        for (const Seen& s : seen) t.push_back(s.type);
        return t;
    }
    // Waits by the network's own latency, so it works with a changed config, but it needs a load
    // that fills. A failed ASSERT leaves only this helper, and the calling test runs on.
    void LoadRewarded() {
        net->LoadRewarded("r");
        engine.Advance(net->Config().loadLatency + 0.1);
        ASSERT_TRUE(net->IsRewardedReady("r"));
    }
};

TEST(SdkKey, OnlyEightySixLettersDigitsDashesAndUnderscores) {
    // 43 + 40 + 3 = 86 characters, with letters, digits, a dash and an underscore all present.
    EXPECT_TRUE(eng::SdkKeyWellFormed(std::string(43, 'a') + std::string(40, '9') + "-_Z"));
    EXPECT_FALSE(eng::SdkKeyWellFormed(std::string(85, 'a')));
    EXPECT_FALSE(eng::SdkKeyWellFormed(std::string(87, 'a')));
    // The length is right here, so only the check on characters can refuse the key.
    EXPECT_FALSE(eng::SdkKeyWellFormed(std::string(85, 'a') + "+"));
    EXPECT_FALSE(eng::SdkKeyWellFormed(""));
}

TEST_F(AdNetworkTest, AMalformedKeyNeverInitialisesAndTheLogNeverShowsIt) {
    const std::string secret = "short-secret-key";
    Make({}, secret);
    EXPECT_FALSE(net->IsInitialized());
    EXPECT_EQ(Count(AdEventType::Initialized), 0);
    // Without initialisation the failure comes within a single frame, with no load latency to wait
    // for.
    net->LoadInterstitial("i");
    engine.Frame(kFrame);
    ASSERT_EQ(Count(AdEventType::LoadFailed), 1);
    EXPECT_EQ(seen.back().error, eng::kAdErrorNotInitialized);
    bool said = false;
    // Every line is searched for the key, while at least one must mention the SDK key, so silence
    // does not pass either.
    for (const auto& line : platform.TakeLog()) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
        said |= line.find("SDK key") != std::string::npos;
    }
    EXPECT_TRUE(said);
}

TEST_F(AdNetworkTest, ALoadAnswersAfterTheLatencyWithFillOrNoFill) {
    struct Case {
        int fill;
        AdEventType want;
    } cases[] = {{100, AdEventType::Loaded}, {0, AdEventType::LoadFailed}};
    for (const Case& c : cases) {
        eng::SimulatedAdConfig cfg;
        cfg.fillRate = c.fill;
        cfg.loadLatency = 0.5;
        seen.clear();
        Make(cfg);
        ASSERT_EQ(Types(), std::vector{AdEventType::Initialized});
        const double t0 = engine.Time().unscaledTime;
        net->LoadInterstitial("i");
        net->LoadInterstitial("i");  // already loading: one answer
        // One frame short of the latency, seen still holds only Initialized. The next advance
        // crosses the half second, and the two requests together add one answer.
        engine.Advance(0.5 - kFrame);
        EXPECT_EQ(seen.size(), 1u) << "fill " << c.fill;
        engine.Advance(0.5);
        ASSERT_EQ(seen.size(), 2u) << "fill " << c.fill;
        EXPECT_EQ(seen[1].type, c.want);
        EXPECT_NEAR(seen[1].at - t0, 0.5, 1e-6);
        EXPECT_EQ(net->IsInterstitialReady("i"), c.fill == 100);
        // The next case builds another node of the same name, so this one has to go first.
        engine.Destroy(&net->GetNode());
        engine.Frame(kFrame);
    }
}

TEST_F(AdNetworkTest, PartialFillFollowsTheSeededPlatformRandom) {
    // Seeds the platform again before building a new network, so each call starts from the same
    // random sequence. Each load has its own id and is waited out before the next, which makes
    // seen.back() the answer to that load.
    auto outcomes = [this](uint64_t seed) {
        platform.Seed(seed);
        eng::SimulatedAdConfig cfg;
        cfg.fillRate = 50;
        seen.clear();
        Make(cfg);
        std::vector<AdEventType> got;
        for (int i = 0; i < 12; ++i) {
            net->LoadRewarded("r" + std::to_string(i));
            engine.Advance(cfg.loadLatency + kFrame);
            got.push_back(seen.back().type);
        }
        engine.Destroy(&net->GetNode());
        engine.Frame(kFrame);
        return got;
    };
    const auto a = outcomes(7), b = outcomes(7);
    EXPECT_EQ(a, b);
    // Two equal runs would prove little if every load ended alike, so both outcomes must occur
    // among the twelve.
    EXPECT_NE(std::count(a.begin(), a.end(), AdEventType::Loaded), 0);
    EXPECT_NE(std::count(a.begin(), a.end(), AdEventType::LoadFailed), 0);
}

// Closed before its end a video pays nothing; watched to the end, the reward comes at the
// close, right before Hidden. Real time counts, so a frozen game does not stop the video.
TEST_F(AdNetworkTest, ARewardOnlyForAVideoWatchedToTheEnd) {
    // The default video lasts 15 s. Two frames short, about 14.97 s, still pays nothing; 15 s
    // pays, and staying for 40 s pays just once.
    struct Case {
        double watch;
        std::vector<AdEventType> after;
    } cases[] = {
        {3, {AdEventType::Hidden}},
        {15 - 2 * kFrame, {AdEventType::Hidden}},
        {15, {AdEventType::RewardReceived, AdEventType::Hidden}},
        {40, {AdEventType::RewardReceived, AdEventType::Hidden}},
    };
    Make();
    // Scaled time stands still from here on, yet the loads and the video must go on.
    engine.SetTimeScale(0);
    for (const Case& c : cases) {
        LoadRewarded();
        net->ShowRewarded("r");
        EXPECT_EQ(net->Showing(), AdFormat::Rewarded);
        EXPECT_TRUE(net->CanClose()) << "a video may be left at any time";
        engine.Advance(c.watch);
        // Drops the events of loading and showing, so Types() below holds only what the close
        // caused.
        seen.clear();
        net->Close();
        engine.Frame(kFrame);
        EXPECT_EQ(Types(), c.after) << "watched " << c.watch << " s";
        EXPECT_EQ(net->Showing(), AdFormat::None);
        EXPECT_FALSE(net->FullscreenNode()->ActiveSelf());
    }
}

TEST_F(AdNetworkTest, AnInterstitialCoversEverythingAndClosesOnlyAfterItsCountdown) {
    Make();
    eng::Node* under = Box("GameButton", {0, 0}, {800, 1280});  // a screen built after the network
    net->LoadInterstitial("i");
    engine.Advance(1.1);
    net->ShowInterstitial("i");
    engine.Frame(kFrame);
    EXPECT_EQ(Types().back(), AdEventType::Displayed);
    EXPECT_EQ(engine.Root().Child(engine.Root().ChildCount() - 1), &net->GetNode()) << "drawn on top";
    // The point (0, -500) lies inside the 800 by 1280 button as well, so without the advert on top
    // the touch would land on the game.
    eng::Node* hit = engine.GetInput().HitTest(0, -500);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->IsDescendantOf(net->FullscreenNode())) << "touches stop at the advert";
    EXPECT_NE(hit, under);

    EXPECT_FALSE(net->CanClose());
    net->Close();  // refused: the countdown runs
    EXPECT_EQ(net->Showing(), AdFormat::Interstitial);
    eng::Node* close = engine.Find("Canvas/AdNetwork/Fullscreen/Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->ActiveSelf());
    // Five seconds see the default countdown out, and the close button, inactive until now,
    // appears. The test then closes through that button instead of calling Close itself.
    engine.Advance(5);
    EXPECT_TRUE(close->ActiveInHierarchy());
    close->GetComponent<eng::Button>()->Click();
    engine.Frame(kFrame);
    EXPECT_EQ(Types().back(), AdEventType::Hidden);
    EXPECT_FALSE(net->IsInterstitialReady("i")) << "an advert shows once";

    seen.clear();
    // The advert loaded above was used up by its one showing, so this request has nothing to show
    // and fails with the not-ready error.
    net->ShowInterstitial("i");  // nothing loaded
    engine.Frame(kFrame);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, AdEventType::DisplayFailed);
    EXPECT_EQ(seen[0].error, eng::kAdErrorNotReady);
}

TEST_F(AdNetworkTest, ADisplayFailureUsesUpTheAdvert) {
    eng::SimulatedAdConfig cfg;
    cfg.displayFailRate = 100;
    Make(cfg);
    // LoadRewarded asserts that the advert is ready, so the false at the end shows that the failed
    // display consumed it.
    LoadRewarded();
    seen.clear();
    net->ShowRewarded("r");
    engine.Frame(kFrame);
    EXPECT_EQ(Types(), std::vector{AdEventType::DisplayFailed});
    EXPECT_EQ(net->Showing(), AdFormat::None);
    EXPECT_FALSE(net->IsRewardedReady("r"));
}

TEST_F(AdNetworkTest, TheBannerShowsOnceLoadedAndGoesWhenDestroyed) {
    Make();
    net->CreateBanner("b", eng::BannerPosition::BottomCenter);
    // Showing before the load has finished is remembered: the banner appears when the load
    // completes, with no second call.
    net->ShowBanner("b");
    EXPECT_FALSE(net->BannerVisible()) << "still loading";
    engine.Advance(1);
    ASSERT_TRUE(net->BannerVisible());
    EXPECT_EQ(Count(AdEventType::Loaded, AdFormat::Banner), 1);
    const eng::Node* strip = net->BannerNode();
    // The origin is the middle of the screen, so a height of 1280 puts the bottom edge at -640,
    // and the strip's centre lies half its height above that.
    const eng::Rect bottom{-400, -640, 800, eng::SimulatedAdNetwork::kBannerHeight};
    EXPECT_EQ(strip->WorldPosition().y, bottom.y + bottom.h / 2) << "at the bottom edge";
    net->ClickAd();
    engine.Frame(kFrame);
    EXPECT_EQ(Count(AdEventType::Clicked, AdFormat::Banner), 1);

    // At a height of 800 the bottom edge moves to -400, and the strip must follow within one
    // frame.
    platform.SetScreenSize(1280, 800);  // landscape: still on the bottom edge
    engine.Frame(kFrame);
    EXPECT_EQ(strip->WorldPosition().y, -400 + eng::SimulatedAdNetwork::kBannerHeight / 2);

    net->DestroyBanner("b");
    EXPECT_FALSE(net->BannerVisible());
    EXPECT_FALSE(strip->ActiveSelf());
}

TEST_F(AdNetworkTest, ABannerWithoutFillTriesAgainWhileItExists) {
    eng::SimulatedAdConfig cfg;
    cfg.fillRate = 0;
    cfg.bannerRetrySeconds = 4;
    Make(cfg);
    net->CreateBanner("b", eng::BannerPosition::TopCenter);
    // The first load fails after 1 s, the retry waits 4 s and its load fails 1 s later, at 6 s.
    // The extra 0.1 s is a margin, well before a third failure at about 11 s.
    engine.Advance(1 + 4 + 1 + 0.1);
    EXPECT_EQ(Count(AdEventType::LoadFailed, AdFormat::Banner), 2);
    net->DestroyBanner("b");
    // With a cycle of about five seconds, these 20 s would bring further failures if the retries
    // were still running.
    engine.Advance(20);
    EXPECT_EQ(Count(AdEventType::LoadFailed, AdFormat::Banner), 2) << "no retries once destroyed";
}

TEST(SimulatedAdConfig, ReadsTheSettingsAndIgnoresWhatIsNotANumber) {
    eng::Platform platform;
    eng::Settings s;
    s.Set("ads.sim.load_latency", "2.5");
    s.Set("ads.sim.fill_rate", "40");
    s.Set("ads.sim.rewarded_seconds", "soon");
    const auto c = eng::SimulatedAdConfig::FromSettings(s, &platform);
    EXPECT_EQ(c.loadLatency, 2.5);
    EXPECT_EQ(c.fillRate, 40);
    EXPECT_EQ(c.rewardedSeconds, eng::SimulatedAdConfig{}.rewardedSeconds);
    const auto log = platform.TakeLog();
    // One line for three settings: the two good numbers are taken silently and only the unreadable
    // one is reported.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("ads.sim.rewarded_seconds"), std::string::npos);
}

// Every number has a range; outside it the default holds and the log says so. An advert
// of 1e300 seconds once never closed, freezing the game behind it.
TEST(SimulatedAdConfig, ANumberOutsideItsRangeKeepsTheDefault) {
    const eng::SimulatedAdConfig d;
    // Each case pairs one setting with the field it feeds; the lambdas return double so that
    // integer fields fit the same comparison. "nan" compares false with any bound, so a plain test
    // for too small or too large would let it through. 2147483648 is one more than a 32-bit int
    // can hold, so it has to be refused before it is narrowed.
    struct Case {
        const char* key;
        const char* value;
        std::function<double(const eng::SimulatedAdConfig&)> field;
    } cases[] = {
        {"ads.sim.interstitial_seconds", "1e300", [](const auto& c) { return c.interstitialSeconds; }},
        {"ads.sim.interstitial_seconds", "-1", [](const auto& c) { return c.interstitialSeconds; }},
        {"ads.sim.rewarded_seconds", "86400", [](const auto& c) { return c.rewardedSeconds; }},
        {"ads.sim.init_latency", "1e9", [](const auto& c) { return c.initLatency; }},
        {"ads.sim.load_latency", "nan", [](const auto& c) { return c.loadLatency; }},
        {"ads.sim.banner_retry_seconds", "0", [](const auto& c) { return c.bannerRetrySeconds; }},
        {"ads.sim.fill_rate", "140", [](const auto& c) { return c.fillRate; }},
        {"ads.sim.display_fail_rate", "-3", [](const auto& c) { return c.displayFailRate; }},
        {"ads.sim.display_fail_rate", "2147483648", [](const auto& c) { return c.displayFailRate; }},
    };
    for (const Case& c : cases) {
        // A new platform and new settings for each case keep the log to that case, so exactly one
        // line must name its key.
        eng::Platform platform;
        eng::Settings s;
        s.Set(c.key, c.value);
        EXPECT_EQ(c.field(eng::SimulatedAdConfig::FromSettings(s, &platform)), c.field(d)) << c.key << " = " << c.value;
        const auto log = platform.TakeLog();
        ASSERT_EQ(log.size(), 1u) << c.key << " = " << c.value;
        EXPECT_NE(log[0].find(c.key), std::string::npos) << log[0];
    }
}

}  // namespace
