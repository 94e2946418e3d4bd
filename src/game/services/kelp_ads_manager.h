// The one door to advertising: a banner, interstitials between levels and rewarded videos.
// Keeps one interstitial and one rewarded video loaded by asking again after every use or
// failure, freezes the game and silences it while a full-screen advert is up, and hands each
// caller's callback back at most once. A development build shows a placeholder instead.
//
// Sections: settings -> callback slots -> operations -> what the driver reads.
#pragma once

#include <functional>
#include <string>

#include "engine/ads.h"
#include "engine/engine.h"

namespace rf {

class KelpAdsManager final : public eng::Behaviour {
public:
    using Callback = std::function<void()>;

    static KelpAdsManager* Instance;

    // ---- settings (designer switches; unit ids and the key come from the platform settings)
    bool isNeedBanner = true;
    bool sdkSwitch = true;  // initialise the SDK at start
    eng::BannerPosition bannerPosition = eng::BannerPosition::BottomCenter;
    std::string interstitialUnit;  // "ads.interstitial_unit"
    std::string rewardedUnit;      // "ads.rewarded_unit"
    std::string bannerUnit;        // "ads.banner_unit"

    // ---- callback slots: at most one pending request each; a new Show... overwrites them
    Callback rewardComplited, rewardUnComplited, rewardClicked;
    Callback interstitialCompleted, interstitialClicked;

    // ---- the placeholder of development builds: child "AdCanvas" with "FakeMessageText"
    // and "CloseButton"
    eng::Node* adCanvas = nullptr;
    eng::Text* fakeMessageText = nullptr;
    eng::Button* closeButton = nullptr;

    // `sdk` (may be null: no adverts at all) outlives this or dies with `sdkLifetime`.
    explicit KelpAdsManager(eng::AdSdk* sdk = nullptr, eng::Owner sdkLifetime = {});
    ~KelpAdsManager() override;

    void Awake() override;
    void Start() override;
    void Update() override;  // keeps the placeholder over every screen while it shows

    // ---- operations
    static bool IsAvailableRewarded();
    static bool IsAvailableInterstitial();
    bool IsAvailableRewardedAds() const;
    bool IsAvailableInterstitialAds() const;
    void ShowInterstitial(Callback completed, Callback clicked);
    void ShowRewarded(Callback completed, Callback uncompleted, Callback clicked);
    void ShowBanner();    // creates and shows the banner 1 s (game time) later
    void CreateBanner();  // at once
    void HideBanner();    // destroys it at once; a creation already due still happens
    void ShowFakeAd(const std::string& message);
    void CloseFakeAd();
    void ClearRewardEvents();
    void ClearInterstitialEvents();

    // ---- what the driver reads
    bool SdkInitialized() const { return initialized_; }
    bool FullscreenShowing() const { return fullscreen_; }  // the game is frozen for it
    bool BannerCreated() const { return bannerCreated_; }
    // Called with the new state whenever the banner comes or goes; dropped with `owner`.
    void AddBannerListener(std::function<void(bool shown)> fn, eng::Owner owner);
    bool FakeAdShown() const;
    std::string FakeAdMessage() const;
    eng::AdSdk* Sdk() const { return sdkLifetime_.Alive() ? sdk_ : nullptr; }

private:
    void OnSdkEvent(const eng::AdEvent& e);
    void OnInterstitialEvent(const eng::AdEvent& e);
    void OnRewardedEvent(const eng::AdEvent& e);
    void RequestInterstitial(double delay);
    void RequestRewarded(double delay);
    void Freeze();
    void Unfreeze();
    void BuildPlaceholder();

    eng::AdSdk* sdk_;
    eng::Owner sdkLifetime_;
    struct BannerListener {
        eng::Owner owner;
        std::function<void(bool)> fn;
    };
    std::vector<BannerListener> bannerListeners_;
    void NotifyBanner();
    bool duplicate_ = false, initialized_ = false, fullscreen_ = false, bannerCreated_ = false;
};

}  // namespace rf
