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
#include "game/core/ads_service.h"
#include "game/core/game_context.h"

namespace rf {

class KelpAdsManager final : public eng::Behaviour, public AdsService {
public:
    using Callback = AdsService::Callback;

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
    // The first ads manager of a game serves it (it becomes the context's ads); another one
    // removes itself.
    explicit KelpAdsManager(GameContext& ctx, eng::AdSdk* sdk = nullptr, eng::Owner sdkLifetime = {});
    GameContext& ctx;

    void Awake() override;
    void Start() override;
    void Update() override;  // keeps the placeholder over every screen while it shows

    // ---- operations
    bool IsAvailableRewardedAds() const override;
    bool IsAvailableInterstitialAds() const override;
    void ShowInterstitial(Callback completed, Callback clicked) override;
    void ShowRewarded(Callback completed, Callback uncompleted, Callback clicked) override;
    void ShowBanner() override;  // creates and shows the banner 1 s (game time) later
    void CreateBanner();         // at once
    void HideBanner() override;  // destroys it at once; a creation already due still happens
    void ShowFakeAd(const std::string& message);
    void CloseFakeAd();
    void ClearRewardEvents();
    void ClearInterstitialEvents();

    // ---- what the driver reads
    bool SdkInitialized() const { return initialized_; }
    bool FullscreenShowing() const override { return fullscreen_; }  // the game is frozen for it
    bool BannerCreated() const override { return bannerCreated_; }
    // Called with the new state whenever the banner comes or goes; dropped with `owner`.
    void AddBannerListener(std::function<void(bool shown)> fn, eng::Owner owner) override;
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
