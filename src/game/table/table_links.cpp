/*
 * Passes the table's questions and requests on to the scene manager, the ads manager and
 * analytics. The managers are looked up on each call, and a missing one gives a fixed answer or no
 * action. An Ads object set with UseAds takes rewarded videos and interstitials ahead of
 * KelpAdsManager.
 */
#include "game/table/table_links.h"

#include "engine/analytics.h"
#include "engine/platform.h"
#include "game/services/kelp_ads_manager.h"
#include "game/shell/pref_keys.h"
#include "game/shell/prefs.h"
#include "game/shell/scene_manager.h"

namespace rf::links {
namespace {

SceneManager* Scene() {
    return SceneManager::instance;
}

// Not owned: call UseAds(nullptr) before the object is destroyed.
Ads* testAds = nullptr;

}  // namespace

int CurrentLevel() {
    return Scene() ? std::max(0, Scene()->CurrentLevel) : 0;
}
void SetCurrentLevel(int level) {
    if (Scene()) {
        Scene()->CurrentLevel = level;
        // Kept in step with the level, so set both through here.
        Scene()->CurrentMap = MapOfLevel(level);
    }
}
int GameModeSave() {
    return Scene() ? Scene()->GameModeSave : 0;
}
bool IsArcade() {
    // Without a scene manager the mode counts as arcade.
    return !Scene() || Scene()->m_GameMode == SceneManager::GameMode::Arcade;
}
bool IsS8_2() {
    return Scene() && Scene()->IsS8_2;
}

void UseAds(Ads* ads) {
    testAds = ads;
}

void ShowRewarded(eng::Owner owner, std::function<void()> rewardCompleted) {
    auto guarded = [owner, fn = std::move(rewardCompleted)] {
        // The owner is tested when the reward arrives, not when the video is requested.
        if (owner.Alive() && fn) fn();
    };
    if (testAds) {
        testAds->ShowRewarded(guarded);
        return;
    }
    if (KelpAdsManager::Instance) KelpAdsManager::Instance->ShowRewarded(guarded, nullptr, nullptr);
}

void ShowInterstitial() {
    if (testAds) {
        testAds->ShowInterstitial();
        return;
    }
    if (KelpAdsManager::Instance) KelpAdsManager::Instance->ShowInterstitial(nullptr, nullptr);
}

void ShowIntertitialBanner() {
    if (Scene()) Scene()->ShowIntertitialBanner();
}

MapData GetMapData(int level) {
    return Scene() ? Scene()->GetMapData(level) : MapData(999, 1, 1, 1);
}

void SavePoint(const MapData& record) {
    if (!Scene()) return;
    // Set first, because SavePoint takes no record as an argument.
    Scene()->CurrentMapData = record;
    Scene()->SavePoint();
}

void LogLevelUp(eng::Engine& engine, int levelNumber) {
    eng::Analytics analytics(engine.GetPlatform());
    // Read for each event, so a changed consent counts from the next one.
    analytics.SetEnabled(Prefs(engine.Prefs()).GetInt(keys::USER_ACCEPT_GDPR) > 0);
    analytics.LogEvent("level_up", {{"level", static_cast<long long>(levelNumber)}});
}

}  // namespace rf::links
