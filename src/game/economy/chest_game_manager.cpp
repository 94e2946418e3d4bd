/*
 * Keeps the key and gold balances, clamping each change and announcing it to the listeners.
 * Changes are saved before they are announced; KeysStored is the exception, as it takes in a count
 * its caller has stored. A visit first draws a cap into MoneyBestReward, each opened chest draws
 * its reward under that cap, and CreditChest pays it once the coins land. That payment also
 * decides whether a visit that used the video keys should close by itself.
 */
#include "game/economy/chest_game_manager.h"

#include <algorithm>
#include <limits>

#include "game/core/game_context.h"
#include "game/core/pref_keys.h"
#include "game/economy/chest_game_screen.h"

namespace rf {
namespace {

constexpr int64_t kMaxGold = std::numeric_limits<int32_t>::max();

// Takes the sum in 64 bits so it cannot wrap before it is limited: 2147483647 + 5 comes in as
// 2147483652 and leaves as 2147483647.
int ClampGold(int64_t v) {
    return int(std::clamp<int64_t>(v, 0, kMaxGold));
}

}  // namespace

// The three designer values read the member config, not cfg, which has been moved from by then.
// This works because config is declared before them.
ChestGameManager::ChestGameManager(GameContext& c, EconomyConfig cfg)
    : ctx(c),
      config(std::move(cfg)),
      keyNeedCount(config.keyNeedCount),
      defaultAddedGold(config.defaultAddedGold),
      planeChance(config.planeChance) {}

void ChestGameManager::Awake() {
    // A stored balance outside what a balance can be reads as the nearest one that can.
    currentKeyCount = std::clamp(ctx.prefs.GetInt(keys::CHEST_GAME_KEY_COUNT), 0, EconomyConfig::kKeyCap);
    ChestMoney = ClampGold(ctx.prefs.GetInt(keys::CHEST_MONEY_COUNT));
    // Starts equal to the balance, so an announcement made before any credit reports no change.
    ChestLastMoney = ChestMoney;
}

// ---------------------------------------------------------------- listeners

void ChestGameManager::AddMoneyListener(IMoneyListener* listener, eng::Owner owner) {
    if (!listener) return;
    // Dead entries go before the duplicate check: a new listener may sit at the address of a freed
    // one and would otherwise be turned away.
    std::erase_if(moneyListener, [](const MoneyEntry& e) { return !e.owner.Alive(); });
    for (const MoneyEntry& e : moneyListener)
        if (e.listener == listener) return;
    moneyListener.push_back({listener, std::move(owner)});
}

void ChestGameManager::RemoveMoneyListener(IMoneyListener* listener) {
    std::erase_if(moneyListener, [listener](const MoneyEntry& e) { return e.listener == listener; });
}

void ChestGameManager::AddNewKeyListener(std::function<void()> fn, eng::Owner owner) {
    // Functions cannot be compared, so unlike money listeners a second registration is kept and
    // called as well.
    newKeyAction_.push_back({std::move(fn), std::move(owner)});
}

void ChestGameManager::TellMoney(int64_t now, int64_t before) {
    // A listener whose owner is gone is never called: its object may be freed already.
    std::erase_if(moneyListener, [](const MoneyEntry& e) { return !e.owner.Alive(); });
    // The round runs over a copy because a listener may add or remove entries while it is called.
    // Owners are checked again in the loop, since an earlier call may have destroyed a later one.
    const auto copy = moneyListener;
    for (const MoneyEntry& e : copy)
        if (e.owner.Alive()) e.listener->OnMoneyChange(now, before);
}

void ChestGameManager::RaiseChestOpenedMoneyAnimation() {
    if (ChestOpenedMoneyAnimation) ChestOpenedMoneyAnimation();
}

// ---------------------------------------------------------------- keys

void ChestGameManager::KeysChanged() {
    ctx.prefs.SetInt(keys::CHEST_GAME_KEY_COUNT, currentKeyCount);
    ctx.prefs.Save();
    KeysStored(currentKeyCount);
}

void ChestGameManager::AddKey(int value) {
    currentKeyCount = KeysAfter(value);
    KeysChanged();
}

int ChestGameManager::KeysAfter(int value) const {
    // With 2 keys, adding 3 makes 5 and is cut to the cap; adding -5 makes -3 and is raised to 0.
    return int(std::clamp<int64_t>(int64_t(currentKeyCount) + value, 0, EconomyConfig::kKeyCap));
}

void ChestGameManager::KeysStored(int count) {
    currentKeyCount = std::clamp(count, 0, EconomyConfig::kKeyCap);
    std::erase_if(newKeyAction_, [](const KeyEntry& e) { return !e.owner.Alive(); });
    const auto copy = newKeyAction_;
    for (const KeyEntry& e : copy)
        if (e.owner.Alive() && e.fn) e.fn();
}

void ChestGameManager::RemoveKey() {
    currentKeyCount = std::max(currentKeyCount - 1, 0);
    KeysChanged();
}

// ---------------------------------------------------------------- the chest screen

bool ChestGameManager::CheckShowChestMiniGame(bool& isShowMiniGame) {
    isShowMiniGame = currentKeyCount >= keyNeedCount && chestScreen;
    if (!isShowMiniGame) return false;
    // Closing the screen leaves this flag true, and ChestReward skips the automatic close while it
    // is set, so it is cleared for each visit.
    isCloseScreen = false;
    IsGetKeyAds = false;
    chestScreen->Open();
    return true;
}

void ChestGameManager::TestShow() {
    AddKey(3);
    // Both visit flags go, so a visit opened here closes by itself like any other.
    IsGetKeyAds = false;
    isCloseScreen = false;
    if (chestScreen) chestScreen->Open();
}

void ChestGameManager::ChestScreenClose() {
    if (chestScreen) chestScreen->CloseScreen();
}

bool ChestGameManager::ScreenOpen() const {
    return chestScreen && chestScreen->IsOpen();
}

// ---------------------------------------------------------------- rewards

void ChestGameManager::GenerateChanceBestReward(bool& isPlaneBestReward, bool& isDanceBestReward) {
    // The upper bound is exclusive, so the cap is 3 or 4 times defaultAddedGold.
    MoneyBestReward = defaultAddedGold * GetEngine().GetPlatform().RandomInt(3, 5);
    isPlaneBestReward = false;
    isDanceBestReward = false;
}

int ChestGameManager::GenerateReward(int& reward) {
    // The cap counted in units of defaultAddedGold, or 10 when no cap has been drawn. With a unit
    // of 10 and a cap of 40, n is 4, the draw below gives 1 to 3, and the reward is 10, 20 or 30.
    const int n = MoneyBestReward != 0 ? MoneyBestReward / std::max(1, defaultAddedGold) : 10;
    // A cap below two units leaves a single choice rather than an empty range.
    const int a = n > 2 ? GetEngine().GetPlatform().RandomInt(1, n) : 1;
    reward = defaultAddedGold * a;
    if (MoneyBestReward >= 1 && reward > MoneyBestReward) reward = MoneyBestReward;
    RewardValue = reward;
    return reward;
}

// ---------------------------------------------------------------- gold

void ChestGameManager::StoreMoney() {
    ctx.prefs.SetInt(keys::CHEST_MONEY_COUNT, ChestMoney);
    ctx.prefs.Save();
}

void ChestGameManager::AddGold(int64_t value) {
    ChestLastMoney = ChestMoney;
    ChestMoney = ClampGold(int64_t(ChestMoney) + value);
    StoreMoney();
    TellMoney(ChestMoney, ChestLastMoney);
}

bool ChestGameManager::RemoveGold(int64_t value) {
    // A negative amount is refused too, as subtracting it would add gold.
    if (value < 0 || value > ChestMoney) return false;
    // Kept in a local so that ChestLastMoney goes on meaning the balance before the last credit.
    const int before = ChestMoney;
    ChestMoney = ClampGold(int64_t(ChestMoney) - value);
    StoreMoney();
    TellMoney(ChestMoney, before);
    return true;
}

void ChestGameManager::CreditChest(int reward) {
    ChestLastMoney = ChestMoney;
    ChestMoney = ClampGold(int64_t(ChestMoney) + reward);
    StoreMoney();
    ChestReward();
}

void ChestGameManager::ChestReward() {
    // The screen also calls this without a new credit, after video keys arrive with every chest
    // open; listeners then hear the last pair again.
    TellMoney(ChestMoney, ChestLastMoney);
    // After the video keys, the visit ends by itself once nothing is left to open.
    if (!chestScreen || !chestScreen->IsOpen() || !IsGetKeyAds || isCloseScreen) return;
    // The visit goes on only while there is both a key and a closed chest. One key left over with
    // all chests open still ends it.
    if (currentKeyCount > 0 && !chestScreen->AllOpened()) return;
    // Set before the delay starts, so coins landing during the 1.5 seconds do not schedule a
    // second close.
    isCloseScreen = true;
    Invoke([this] { ChestScreenClose(); }, 1.5);
}

}  // namespace rf
