// Values fixed for a build: the designer's configuration record, held by ConfigController
// (the game constants are in game_data.h). Addresses and store ids come from the settings
// file, so no build carries them in code.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/game_data.h"
#include "game/core/pref_keys.h"

namespace rf {

// Ad units as the configuration record carries them (the SDK key stays with the ads manager).
struct AdvertSettings {
    std::string interstitialUnit, rewardedUnit, bannerUnit;
};

struct GameConfig {
    AdvertSettings advert;
    int adPeriod = 90;
    int rewardedVideoPeriod = 0;
    int rewardedVideoAmount = 1;
    std::string androidPackageID;
    std::string iosAppID;
    std::string macAppID;
    std::string facebookPageID;  // the social page's id; the settings screen opens it
    int fontSizeInDiskSelectLevel = 40;
    int fontSizeInDiskMainScene = 40;
    int fontSizeInCellMainScene = 32;
    bool isWordRightToLeft = false;

    // Fills the text fields from the settings ("store.*", "social.page_id", "ads.*_unit").
    static GameConfig FromSettings(const eng::Settings& settings);
};

// Reward amounts of the chest and gift rules, designer-set.
struct RewardConfig {
    int RewardForVideo = 0;
    int RewardForWinLevel = 0;
    int MinRewardForChestRoom = 0;
    int MaxRewardForChestRoom = 0;
    int MinRewardFromBigChest = 0;
    int MaxRewardFromBigChest = 0;
    int rewardExtraWords = 0;
    int HintPrice = 0;
};

class ConfigController final : public eng::Behaviour {
public:
    static constexpr std::string_view KeyPref = keys::GAME_CONFIG;

    explicit ConfigController(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;
    GameConfig config;
    RewardConfig rewardConfig;

    const GameConfig& Config() const { return config; }

    void Awake() override;  // reads the record from the platform settings
};

}  // namespace rf
