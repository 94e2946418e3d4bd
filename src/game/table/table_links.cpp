#include "game/table/table_links.h"

#include "engine/analytics.h"
#include "engine/platform.h"
#include "game/shell/pref_keys.h"
#include "game/shell/prefs.h"
#include "game/shell/scene_manager.h"

#if __has_include("game/services/kelp_ads_manager.h")
#include "game/services/kelp_ads_manager.h"
#define RF_HAS_ADS_MANAGER 1
#endif

namespace rf::links {
namespace {

SceneManager* Scene() { return SceneManager::instance; }

Ads* testAds = nullptr;

// The scene manager grows its progress and advert operations beside the table; until they
// are there, the progress table is reached through the store and the advert is skipped.
template <class S>
MapData MapDataOf(S* s, eng::Engine& engine, int level) {
    if constexpr (requires { s->GetMapData(level); }) {
        if (s) return s->GetMapData(level);
    }
    Prefs prefs(engine.Prefs());
    MapProgress progress(prefs);
    progress.LoadUserData();
    return progress.GetMapData(level);
}

template <class S>
void SavePointOf(S* s, eng::Engine& engine, int level, const MapData& record) {
    if constexpr (requires { s->CurrentMapData = record; s->SavePoint(); }) {
        if (s) {
            s->CurrentMapData = record;
            s->SavePoint();
            return;
        }
    }
    Prefs prefs(engine.Prefs());
    MapProgress progress(prefs);
    progress.LoadUserData();
    int map = 0;
    progress.SavePoint(level, map, record);
    if (s) s->CurrentMap = map;
}

template <class S>
void TimedInterstitialOf(S* s) {
    if constexpr (requires { s->ShowIntertitialBanner(); }) {
        if (s) s->ShowIntertitialBanner();
    }
}

template <class S>
bool IsS8_2Of(S* s) {
    if constexpr (requires { bool(s->IsS8_2); }) {
        if (s) return s->IsS8_2;
    }
    if (!s) return false;
    // The scene's rule: screens of 2 : 1 or longer, either way up.
    const eng::Platform& p = s->GetEngine().GetPlatform();
    const float w = float(p.ScreenWidth()), h = float(p.ScreenHeight());
    return w > 0 && h > 0 && (w / h <= 0.5f || h / w <= 0.5f);
}

#ifdef RF_HAS_ADS_MANAGER
template <class M>
M* AdsManager() {
    if constexpr (requires { M::Instance; }) return M::Instance;
    else return M::instance;
}
#endif

}  // namespace

int CurrentLevel() { return Scene() ? std::max(0, Scene()->CurrentLevel) : 0; }
void SetCurrentLevel(int level) {
    if (Scene()) {
        Scene()->CurrentLevel = level;
        Scene()->CurrentMap = MapOfLevel(level);
    }
}
int GameModeSave() { return Scene() ? Scene()->GameModeSave : 0; }
bool IsArcade() { return !Scene() || Scene()->m_GameMode == SceneManager::GameMode::Arcade; }
bool IsS8_2() { return IsS8_2Of(Scene()); }

void UseAds(Ads* ads) { testAds = ads; }

void ShowRewarded(eng::Owner owner, std::function<void()> rewardCompleted) {
    auto guarded = [owner, fn = std::move(rewardCompleted)] {
        if (owner.Alive() && fn) fn();
    };
    if (testAds) {
        testAds->ShowRewarded(guarded);
        return;
    }
#ifdef RF_HAS_ADS_MANAGER
    if (auto* m = AdsManager<KelpAdsManager>()) m->ShowRewarded(guarded, nullptr, nullptr);
#endif
}

void ShowInterstitial() {
    if (testAds) {
        testAds->ShowInterstitial();
        return;
    }
#ifdef RF_HAS_ADS_MANAGER
    if (auto* m = AdsManager<KelpAdsManager>()) m->ShowInterstitial(nullptr, nullptr);
#endif
}

void ShowIntertitialBanner() { TimedInterstitialOf(Scene()); }

MapData GetMapData(eng::Engine& engine, int level) { return MapDataOf(Scene(), engine, level); }

void SavePoint(eng::Engine& engine, int level, const MapData& record) { SavePointOf(Scene(), engine, level, record); }

void LogLevelUp(eng::Engine& engine, int levelNumber) {
    eng::Analytics analytics(engine.GetPlatform());
    analytics.SetEnabled(Prefs(engine.Prefs()).GetInt(keys::USER_ACCEPT_GDPR) > 0);
    analytics.LogEvent("level_up", {{"level", static_cast<long long>(levelNumber)}});
}

}  // namespace rf::links
