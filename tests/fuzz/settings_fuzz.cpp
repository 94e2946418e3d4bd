// A settings file: a bad one changes nothing and its message names the file; the advert
// network reads numbers only within their ranges.
#include "engine/ads.h"
#include "engine/platform.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = rf::fuzz::Text(data, size);
    eng::Settings settings;
    settings.Set("ads.sdk_key", "kept");
    std::string error;
    const bool ok = settings.MergeText(text, "settings.json", &error);
    if (!ok) {
        RF_FUZZ_CHECK(settings.Get("ads.sdk_key") == "kept");
        RF_FUZZ_CHECK(error.rfind("settings.json: ", 0) == 0);
    }
    eng::Platform platform;
    const auto c = eng::SimulatedAdConfig::FromSettings(settings, &platform);
    RF_FUZZ_CHECK(c.interstitialSeconds >= 0 && c.interstitialSeconds <= 60);
    RF_FUZZ_CHECK(c.rewardedSeconds >= 0 && c.rewardedSeconds <= 120);
    RF_FUZZ_CHECK(c.initLatency >= 0 && c.initLatency <= 30 && c.loadLatency >= 0 && c.loadLatency <= 60);
    RF_FUZZ_CHECK(c.bannerRetrySeconds >= 1 && c.bannerRetrySeconds <= 600);
    RF_FUZZ_CHECK(c.fillRate >= 0 && c.fillRate <= 100 && c.displayFailRate >= 0 && c.displayFailRate <= 100);
    return 0;
}
