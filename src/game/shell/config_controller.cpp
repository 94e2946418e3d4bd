/*
 * Reads the advert units and the store and social identifiers from the settings once, in Awake,
 * and serves them through a static accessor. While no controller is registered, Config answers a
 * default-made configuration instead of failing.
 */
#include "game/shell/config_controller.h"

namespace rf {

ConfigController* ConfigController::instance = nullptr;

GameConfig GameConfig::FromSettings(const eng::Settings& settings) {
    GameConfig c;
    c.advert.interstitialUnit = settings.Get("ads.interstitial_unit");
    c.advert.rewardedUnit = settings.Get("ads.rewarded_unit");
    c.advert.bannerUnit = settings.Get("ads.banner_unit");
    c.androidPackageID = settings.Get("store.android_package_id");
    c.iosAppID = settings.Get("store.ios_app_id");
    c.macAppID = settings.Get("store.mac_app_id");
    c.facebookPageID = settings.Get("social.page_id");
    return c;
}

const GameConfig& ConfigController::Config() {
    static const GameConfig none;
    return instance ? instance->config : none;
}

ConfigController::~ConfigController() {
    // A later controller may have taken the slot already, so only the current holder clears it.
    if (instance == this) instance = nullptr;
}

void ConfigController::Awake() {
    instance = this;
    config = GameConfig::FromSettings(GetEngine().GetPlatform().GetSettings());
}

}  // namespace rf
