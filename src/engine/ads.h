// Advertising: the interface a game talks to (AdSdk), and SimulatedAdNetwork, the network
// this build plays against: load latency, fill and failure, a full-screen advert with a
// countdown and a close button, and a banner strip. Nothing here knows a game rule; who
// shows what and when is the game's business.
// Sections: events -> AdSdk -> simulator settings -> SimulatedAdNetwork.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace eng {

// ---- events

enum class AdFormat : uint8_t { None, Interstitial, Rewarded, Banner };  // None: the SDK itself

enum class AdEventType : uint8_t {
    Initialized,     // once, after Initialize with a usable key
    Loaded,          // a unit has an advert ready (banner: it has something to show)
    LoadFailed,      // errorCode says why
    Displayed,       // a full-screen advert is on screen
    DisplayFailed,   // a show call could not present an advert
    Clicked,         // the player tapped the advert
    Hidden,          // a full-screen advert was closed
    RewardReceived,  // rewarded only: watched to the end; raised at the close, right before Hidden
};

// Error codes the simulator reports; a game should not depend on their values.
enum AdError : int {
    kAdErrorNone = 0,
    kAdErrorNotInitialized = -1,
    kAdErrorNoFill = 204,
    kAdErrorNotReady = -24,
    kAdErrorDisplay = -23,
};

struct AdEvent {
    AdEventType type = AdEventType::Initialized;
    AdFormat format = AdFormat::None;
    std::string unit;
    int errorCode = kAdErrorNone;
    std::string rewardLabel;  // RewardReceived
    int rewardAmount = 0;     // RewardReceived
};

enum class BannerPosition : uint8_t { BottomCenter, TopCenter };

// ---- AdSdk: what a game may ask of an advertising network. Main thread only; every event
// arrives later through the subscribers, never from inside the call that caused it.
class AdSdk {
public:
    virtual ~AdSdk() = default;

    // Account key; must be given before Initialize. Never logged.
    virtual void SetSdkKey(const std::string& key) = 0;
    // Starts the SDK; Initialized follows once when the key is usable.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    // Load: a Loaded or LoadFailed event follows. A unit already loading or ready ignores it.
    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual void LoadRewarded(const std::string& unit) = 0;
    // True only when a show call for the unit would present an advert now.
    virtual bool IsInterstitialReady(const std::string& unit) const = 0;
    virtual bool IsRewardedReady(const std::string& unit) const = 0;
    // Show: Displayed then Hidden, or DisplayFailed. Rewarded adds RewardReceived before
    // Hidden when the video was watched to the end.
    virtual void ShowInterstitial(const std::string& unit) = 0;
    virtual void ShowRewarded(const std::string& unit) = 0;

    // Banner: created hidden at a position, then shown; Loaded / LoadFailed follow creation.
    virtual void CreateBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void DestroyBanner(const std::string& unit) = 0;

    // Subscribers run in the order added; each dies with its owner.
    int Subscribe(std::function<void(const AdEvent&)> fn, Owner owner = {});
    void Unsubscribe(int id);

protected:
    void Raise(const AdEvent& e);  // to every live subscriber

private:
    struct Subscriber {
        int id;
        Owner owner;
        std::function<void(const AdEvent&)> fn;
    };
    std::vector<Subscriber> subscribers_;
    int nextId_ = 1;
};

// True for a key of 86 letters, digits, "-" and "_": the form the network hands out.
bool SdkKeyWellFormed(const std::string& key);

// ---- simulator settings. Read from the platform settings ("ads.sim.*", texts holding
// numbers) or set through the API. Rates are percent chances: 100 always, 0 never.
struct SimulatedAdConfig {
    double initLatency = 0.3;        // real seconds from Initialize to Initialized
    double loadLatency = 1.0;        // real seconds from a load to its result
    int fillRate = 100;              // chance a load gets an advert
    int displayFailRate = 0;         // chance a show fails to display
    double interstitialSeconds = 5;  // before an interstitial may be closed
    double rewardedSeconds = 15;     // length of a rewarded video
    double bannerRetrySeconds = 10;  // after a banner found no advert
    int rewardAmount = 1;
    std::string rewardLabel = "reward";

    // Starts from the defaults and overrides every "ads.sim.*" key present. A value that
    // is not a number is logged (by key) and ignored.
    static SimulatedAdConfig FromSettings(const Settings& settings, Platform* log = nullptr);
};

// The simulated network, as a behaviour on its own node under the canvas root: its nodes
// (the full-screen advert and the banner) draw on top of everything, and its timers die
// with it. Time runs on the real clock: the game is usually frozen while an advert shows.
class SimulatedAdNetwork final : public Behaviour, public AdSdk {
public:
    static constexpr float kBannerHeight = 100;  // canvas units

    explicit SimulatedAdNetwork(SimulatedAdConfig config = {}) : config_(std::move(config)) {}

    void SetConfig(const SimulatedAdConfig& c) { config_ = c; }
    const SimulatedAdConfig& Config() const { return config_; }

    // AdSdk
    void SetSdkKey(const std::string& key) override { keyOk_ = SdkKeyWellFormed(key); }
    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    void LoadInterstitial(const std::string& unit) override { Load(AdFormat::Interstitial, unit); }
    void LoadRewarded(const std::string& unit) override { Load(AdFormat::Rewarded, unit); }
    bool IsInterstitialReady(const std::string& unit) const override {
        return Ready(AdFormat::Interstitial, unit);
    }
    bool IsRewardedReady(const std::string& unit) const override { return Ready(AdFormat::Rewarded, unit); }
    void ShowInterstitial(const std::string& unit) override { Show(AdFormat::Interstitial, unit); }
    void ShowRewarded(const std::string& unit) override { Show(AdFormat::Rewarded, unit); }
    void CreateBanner(const std::string& unit, BannerPosition position) override;
    void ShowBanner(const std::string& unit) override;
    void DestroyBanner(const std::string& unit) override;

    // --- what is on screen, for the driver and tests
    AdFormat Showing() const { return showing_; }  // None when no full-screen advert is up
    const std::string& ShowingUnit() const { return showingUnit_; }
    double ShowElapsed() const { return elapsed_; }  // real seconds the advert has been up
    bool RewardEarned() const { return rewardEarned_; }
    bool CanClose() const;  // the close button is offered
    bool BannerVisible() const;
    bool BannerExists() const { return banner_.has_value(); }
    // The player's actions, as taps on the close button and the advert would do.
    void Close();    // refused while the close button is not offered
    void ClickAd();  // the advert's call to action (full-screen advert, else the banner)

    // Node names, for the driver: "AdNetwork/Fullscreen/Panel/CloseButton", ...
    Node* FullscreenNode() const { return fullscreen_; }
    Node* BannerNode() const { return bannerNode_; }

    void Awake() override;
    void Update() override;

private:
    struct UnitState {
        bool loading = false, ready = false;
    };
    struct Banner {
        std::string unit;
        BannerPosition position = BannerPosition::BottomCenter;
        bool loaded = false, loading = false, shown = false;
    };
    void Load(AdFormat f, const std::string& unit);
    bool Ready(AdFormat f, const std::string& unit) const;
    void Show(AdFormat f, const std::string& unit);
    void Later(double seconds, std::function<void()> fn);  // real clock, owned by this
    void RaiseLater(AdEvent e);                            // next scheduler step
    bool Chance(int percent);
    void LoadBanner();
    void BuildNodes();
    void LayoutNodes(const CanvasInfo& canvas);
    void RefreshFullscreen();
    void RefreshBanner();
    void KeepOnTop();

    SimulatedAdConfig config_;
    bool keyOk_ = false, initStarted_ = false, initialized_ = false;
    std::map<std::pair<AdFormat, std::string>, UnitState> units_;
    std::optional<Banner> banner_;
    uint64_t bannerGeneration_ = 0;  // stale banner timers check it
    AdFormat showing_ = AdFormat::None;
    std::string showingUnit_;
    double elapsed_ = 0;
    bool rewardEarned_ = false;
    std::optional<std::mt19937> rng_;  // seeded from the platform on first use

    Node* fullscreen_ = nullptr;
    Node* panel_ = nullptr;
    Text* kindText_ = nullptr;
    Text* countdownText_ = nullptr;
    Text* headline_ = nullptr;
    Text* footer_ = nullptr;
    Image* creativeIcon_ = nullptr;
    Image* progressFill_ = nullptr;
    Node* closeButton_ = nullptr;
    Node* ctaButton_ = nullptr;
    Node* creative_ = nullptr;
    Node* progressBg_ = nullptr;
    Node* bannerNode_ = nullptr;
    Text* bannerText_ = nullptr;
};

}  // namespace eng
