/*
 * Assembles the managers, the configuration and the ad layer, and reports their state as JSON.
 * BuildShell creates the managers node asleep, publishes the scene manager and the configuration
 * in the context, and then gives the ad network and the ads manager nodes of their own.
 * FinishShell wakes the managers node once the caller has built everything that must start
 * earlier. The JSON functions take live objects by const reference and can be called whenever
 * those exist.
 */
#include "game/shell/shell_scene.h"

#include "engine/platform.h"
#include "game/core/config_controller.h"
#include "game/core/prefs.h"
#include "game/core/scene_manager.h"
#include "game/services/kelp_ads_manager.h"

namespace rf {
namespace {

const char* OrientName(SceneManager::GameOrient o) {
    switch (o) {
        case SceneManager::GameOrient::Auto:
            return "Auto";
        case SceneManager::GameOrient::Portrait:
            return "Portrait";
        case SceneManager::GameOrient::Landscape:
            return "Landscape";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator is left out.
    return "";
}

const char* FormatName(eng::AdFormat f) {
    switch (f) {
        case eng::AdFormat::None:
            return "none";
        case eng::AdFormat::Interstitial:
            return "interstitial";
        case eng::AdFormat::Rewarded:
            return "rewarded";
        case eng::AdFormat::Banner:
            return "banner";
    }
    return "";
}

}  // namespace

ShellParts BuildShell(GameContext& ctx) {
    ShellParts parts;
    eng::Engine& engine = ctx.engine;
    eng::Platform& platform = engine.GetPlatform();

    parts.managers = engine.CreateNode("Managers");
    // The node goes to sleep before it receives components; the other way round, they could start
    // ahead of the screens.
    parts.managers->SetActive(false);
    parts.scene = &parts.managers->AddComponent<SceneManager>(ctx);
    parts.scene->widthSize = 800;
    // Published before the configuration is created, so that component can already reach the scene
    // manager, with its width set, through the context.
    ctx.scene = parts.scene;
    ctx.config = &parts.managers->AddComponent<ConfigController>(ctx);
    // The start option only switches ads off; starting without it leaves the preference as it was.
    if (ctx.start.noAds) ctx.prefs.IsAdsDisable(true);

    // The network is the SDK's stand-in; the ads manager only knows the interface.
    eng::Node* networkNode = engine.CreateNode("AdNetwork");
    parts.network = &networkNode->AddComponent<eng::SimulatedAdNetwork>(
        eng::SimulatedAdConfig::FromSettings(platform.GetSettings(), &platform));
    eng::Node* adsNode = engine.CreateNode("KelpAdsManager");
    // The network has to exist first, since the manager's constructor takes both a pointer to it
    // and an owner made from it.
    parts.ads = &adsNode->AddComponent<KelpAdsManager>(ctx, parts.network, eng::Owner(parts.network));
    return parts;
}

void FinishShell(const ShellParts& parts) {
    // A default ShellParts has no managers node, and then this does nothing.
    if (parts.managers) parts.managers->SetActive(true);
}

nlohmann::json SceneStateJson(const SceneManager& s) {
    // Level, map and mode are read from the progress and the navigator; the remaining values come
    // from the scene manager's own fields.
    return {
        {"currentLevel", s.ctx.progress.CurrentLevel()},
        {"currentMap", s.ctx.progress.CurrentMap()},
        {"mode", ModeName(s.ctx.navigator.Mode())},
        {"gameModeSave", s.ctx.navigator.GameModeSave()},
        {"orientMode", OrientName(s.OrientMode)},
        {"IsS8_1", s.IsS8_1},
        {"IsS8_2", s.IsS8_2},
        {"IsS8_3", s.IsS8_3},
        {"referenceResolution", {s.ReferenceResolution.x, s.ReferenceResolution.y}},
        {"startShowBanner", s.StartShowBanner},
        {"lastBanner", s.lastBanner},
        {"timedInterstitial",
         {{"secondsCounted", s._preTimeShowAds},
          {"interval", s.TimeShowInterstitial},
          {"isShowInterstitial", s.isShowInterstitial},
          {"isLoadBanner", s.isLoadBanner}}},
    };
}

nlohmann::json AdsStateJson(const KelpAdsManager& a, const eng::SimulatedAdNetwork* n) {
    // The keys do not all match the member spelling: rewardCompleted, for one, reads
    // rewardComplited. Renaming a member need not change what readers of the report see.
    nlohmann::json pending = {
        {"interstitialCompleted", bool(a.interstitialCompleted)},
        {"interstitialClicked", bool(a.interstitialClicked)},
        {"rewardCompleted", bool(a.rewardComplited)},
        {"rewardUnCompleted", bool(a.rewardUnComplited)},
        {"rewardClicked", bool(a.rewardClicked)},
    };
    nlohmann::json j = {
        {"initialized", a.SdkInitialized()},
        {"interstitialReady", a.IsAvailableInterstitialAds()},
        {"rewardedReady", a.IsAvailableRewardedAds()},
        {"fullscreen", a.FullscreenShowing()},
        {"bannerCreated", a.BannerCreated()},
        {"fakeAd", a.FakeAdMessage()},
        {"pending", std::move(pending)},
        {"disabled", a.ctx.prefs.IsAdsDisable()},
    };
    // Without a simulated network these five keys are absent, not false or null, so a reader must
    // test for their presence.
    if (n) {
        j["showing"] = FormatName(n->Showing());
        j["showSeconds"] = n->ShowElapsed();
        j["canClose"] = n->CanClose();
        j["rewardEarned"] = n->RewardEarned();
        j["bannerShown"] = n->BannerVisible();
    }
    return j;
}

}  // namespace rf
