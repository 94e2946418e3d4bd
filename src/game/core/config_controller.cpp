/*
 * Copies the text fields of the configuration from the platform settings when the behaviour
 * awakes; numbers and flags keep the defaults of their structs.
 */
#include "game/core/config_controller.h"

namespace rf {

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

// Before this runs, config holds empty ids and default numbers.
void ConfigController::Awake() {
    config = GameConfig::FromSettings(GetEngine().GetPlatform().GetSettings());
}

}  // namespace rf
