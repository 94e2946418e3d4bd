// An ad SDK the test drives by hand: it records every call with the engine's game time and
// raises whatever event the test asks for.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/engine.h"

namespace rf::test {

// Stands in for the real ad SDK. Requests made of it are appended to one log with their unit id
// and game time, which tests read back through Count and Times, while events travel the other way,
// from Emit through the base class's Raise. Nothing links the two directions: a show raises no
// event by itself, and readiness is whatever the two flags say.
struct FakeAdSdk final : eng::AdSdk {
    struct Call {
        std::string what, unit;
        double time;  // game seconds when it was made
    };
    // Borrowed, not owned. While it is null, calls are still logged but stamped 0, so set it
    // before checking times.
    eng::Engine* engine = nullptr;
    std::vector<Call> calls;
    std::string key;
    bool interstitialReady = false, rewardedReady = false;

    void SetSdkKey(const std::string& k) override { key = k; }
    void Initialize() override { Record("initialize", ""); }
    // Derived from the log, so clearing calls turns this false again until the next Initialize.
    bool IsInitialized() const override { return Count("initialize") > 0; }
    void LoadInterstitial(const std::string& u) override { Record("loadInterstitial", u); }
    void LoadRewarded(const std::string& u) override { Record("loadRewarded", u); }
    bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
    bool IsRewardedReady(const std::string&) const override { return rewardedReady; }
    void ShowInterstitial(const std::string& u) override { Record("showInterstitial", u); }
    void ShowRewarded(const std::string& u) override { Record("showRewarded", u); }
    void CreateBanner(const std::string& u, eng::BannerPosition) override { Record("createBanner", u); }
    void ShowBanner(const std::string& u) override { Record("showBanner", u); }
    void DestroyBanner(const std::string& u) override { Record("destroyBanner", u); }

    void Emit(eng::AdEventType type, eng::AdFormat format, const std::string& unit = "") {
        Raise({type, format, unit});
    }
    int Count(const std::string& what) const {
        return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what; }));
    }
    std::vector<double> Times(const std::string& what) const {
        std::vector<double> t;
        for (const Call& c : calls)
            if (c.what == what) t.push_back(c.time);
        return t;
    }

private:
    void Record(const char* what, const std::string& unit) {
        calls.push_back({what, unit, engine ? engine->Time().time : 0.0});
    }
};

}  // namespace rf::test
