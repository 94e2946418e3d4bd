// The economy: the key balance (capped at three, kept as "ChestGameKeyCount"), the gold
// balance (kept as "ChestMoneyCount", written with every change), the gold listeners, the
// chest rewards, and the chest screen it opens and closes. One per game, in its context.
// Sections: listeners -> keys -> the chest screen -> rewards -> gold.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "content/economy_config.h"
#include "engine/engine.h"

namespace rf {

struct GameContext;
class ChestGameScreen;

// Told the new and the old gold balance after every change.
class IMoneyListener {
public:
    virtual ~IMoneyListener() = default;
    virtual void OnMoneyChange(int64_t newMoney, int64_t oldMoney) = 0;
};

class ChestGameManager final : public eng::Behaviour {
public:
    ChestGameManager(GameContext& ctx, EconomyConfig config);
    GameContext& ctx;
    const EconomyConfig config;

    // ---- designer values
    int keyNeedCount = 3;
    int defaultAddedGold = 1;
    float planeChance = 25;
    ChestGameScreen* chestScreen = nullptr;  // the screen this manager opens and closes

    // ---- state
    int currentKeyCount = 0;  // 0..3
    bool IsGetKeyAds = false; // the video keys of this visit were offered and taken or refused
    int ChestMoney = 0;
    int ChestLastMoney = 0;   // the balance before the most recent credit
    int RewardValue = 0;      // the last GenerateReward
    int MoneyBestReward = 0;  // cap of the next generated reward
    bool isCloseScreen = false;

    void Awake() override;  // reads both balances

    // ---- listeners. Each dies with its owner; a listener is held once.
    void AddMoneyListener(IMoneyListener* listener, eng::Owner owner);
    void RemoveMoneyListener(IMoneyListener* listener);
    // NewKeyAction: after every change of the key balance (even to the same value).
    void AddNewKeyListener(std::function<void()> fn, eng::Owner owner);
    // ChestOpenedMoneyAnimation: the one-shot hook of the chest being opened.
    std::function<void()> ChestOpenedMoneyAnimation;
    void RaiseChestOpenedMoneyAnimation();

    // ---- keys
    void AddKey(int value);  // capped at 3; written, flushed, announced
    void RemoveKey();        // floored at 0; written, flushed, announced
    // A win's key: the balance it makes, stored by the win's own transaction, then taken in
    // (announced, not written again).
    int KeysAfter(int value) const;
    void KeysStored(int count);
    bool IsCanOpenChest() const { return currentKeyCount > 0; }
    int GetCurrentKey() const { return currentKeyCount; }

    // ---- the chest screen
    // With at least keyNeedCount keys: clears both visit flags, opens the screen, true.
    bool CheckShowChestMiniGame(bool& isShowMiniGame);
    void TestShow();     // three keys and the screen, at any time (development, driver)
    void TestAddKey() { AddKey(3); }
    void ChestScreenClose();
    bool ScreenOpen() const;

    // ---- rewards
    void GenerateChanceBestReward(bool& isPlaneBestReward, bool& isDanceBestReward);
    int GenerateReward(int& reward);
    float GetChancePlane() const { return planeChance; }

    // ---- gold. The balance stays within 0..2147483647.
    void AddGold(int64_t value);
    // Spends `value` when the balance holds it (true); otherwise changes nothing (false).
    bool RemoveGold(int64_t value);
    // A chest's coins have landed: its reward is credited and the listeners told.
    void CreditChest(int reward);
    void ChestReward();  // tells every listener (ChestMoney, ChestLastMoney); the automatic close

private:
    void KeysChanged();
    void StoreMoney();
    void TellMoney(int64_t now, int64_t before);
    struct MoneyEntry {
        IMoneyListener* listener;
        eng::Owner owner;
    };
    struct KeyEntry {
        std::function<void()> fn;
        eng::Owner owner;
    };
    std::vector<MoneyEntry> moneyListener;
    std::vector<KeyEntry> newKeyAction_;
};

}  // namespace rf
