// The designer's numbers for keys, gold, chests, the gift and the three look catalogues.
// Loaded from assets/economy.json; a missing or damaged file keeps these defaults and says
// what was wrong, field by field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rf {

struct EconomyConfig {
    static constexpr int kKeyCap = 3;  // keys are capped here, whatever keyNeedCount says

    // Keys and chests
    int keyNeedCount = 3;      // keys before the chest screen may be shown
    int defaultAddedGold = 20; // gold unit of a chest's reward
    float planeChance = 25;
    int chestCount = 6;                // chests on the screen: three keys, three more for a video
    int minReward = 3, maxReward = 5;  // coins that fly from one chest (inclusive)
    // Coin flights
    float flyTime = 1;
    int minFlyCount = 2, maxFlyCount = 4;
    // The gift once every card back it can give is open
    int giftGold = 100;
    // Price of item i of each catalogue (item 0 is free), in catalogue order.
    std::vector<int> cardBackPrices, cardFacePrices, backgroundPrices;
};

// How many items each catalogue has: the painter's card backs, face sets and backgrounds.
inline constexpr int kCardBackCount = 16;
inline constexpr int kCardFaceCount = 16;
inline constexpr int kBackgroundCount = 5;

struct EconomyLoad {
    EconomyConfig config;             // the defaults, with every field that read well
    std::vector<std::string> errors;  // "<file>: <field>: <problem>"
    bool Ok() const { return errors.empty(); }
};

// Fields that are missing keep their defaults without complaint; wrong ones are reported
// and keep their defaults too. A keyNeedCount above the key cap is reported and capped,
// since the chest screen could never open.
EconomyLoad ParseEconomyConfig(std::string_view text, const std::string& fileLabel);
EconomyLoad LoadEconomyConfig(const std::string& assetsDir);  // <assetsDir>/economy.json

// The prices the game ships with when the file gives none.
EconomyConfig DefaultEconomyConfig();

}  // namespace rf
