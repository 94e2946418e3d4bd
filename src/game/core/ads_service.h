// What the game asks of advertising. The ads manager (services) serves it; a test may put a
// stand-in of its own into the game's context instead. Callbacks run at most once each.
#pragma once

#include <functional>

#include "engine/handle.h"

namespace rf {

class AdsService {
public:
    using Callback = std::function<void()>;
    virtual ~AdsService() = default;

    // A rewarded video: `completed` only when the reward was earned, `uncompleted` when it
    // was closed early or could not show.
    virtual void ShowRewarded(Callback completed, Callback uncompleted, Callback clicked) = 0;
    virtual void ShowInterstitial(Callback completed, Callback clicked) = 0;
    virtual bool IsAvailableRewardedAds() const = 0;
    virtual bool IsAvailableInterstitialAds() const = 0;

    virtual void ShowBanner() = 0;  // a moment from now
    virtual void HideBanner() = 0;  // at once
    virtual bool BannerCreated() const = 0;
    // Told whenever the banner comes or goes; dropped with `owner`.
    virtual void AddBannerListener(std::function<void(bool shown)> fn, eng::Owner owner) = 0;

    // A full-screen advert is up: the game is frozen under it and back does nothing.
    virtual bool FullscreenShowing() const = 0;
};

}  // namespace rf
