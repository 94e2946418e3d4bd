// One chest of the chest screen: it appears, idles, opens for a key and sends its coins to
// the gold counter; the gold it credits is the reward drawn when it was opened.
#pragma once

#include <functional>

#include "engine/engine.h"
#include "engine/skeleton.h"

namespace rf {

struct GameContext;
class ChestGameManager;

class ChestGameButton final : public eng::Behaviour {
public:
    ChestGameButton(GameContext& ctx, ChestGameManager& manager) : ctx(ctx), manager(manager) {}
    GameContext& ctx;
    ChestGameManager& manager;

    // ---- the chest's parts (built with it)
    eng::Node* needAKeyText = nullptr;       // the hint over the chest; fades by its group
    eng::CanvasGroup* needAKeyGroup = nullptr;
    eng::Button* chestGameButton = nullptr;  // the chest's touch area
    eng::SkeletonAnimation* skeleton = nullptr;  // "transition2", "idle_chest2", "open_chest"
    eng::Node* moneyIcon = nullptr;          // where its coins start
    int minReward = 3, maxReward = 5;        // coins that fly, inclusive

    // ---- state
    bool isOpened = false;
    std::function<void(bool)> updateInfoAction;
    std::function<void()> getRewardAction;
    eng::Node* flyMoneyEndPoint = nullptr;
    int chestReward = 0;  // gold credited when its coins land: the reward drawn at its opening

    void Init(std::function<void(bool)> updateInfo, std::function<void()> getReward, eng::Node* endPoint);
    void UpdateInfo();
    void PlayScaleUp();
    void PlayIdle();
    void CheckShowNeedAKeyText();
    void PlayOpenChest();
    void PlayMoneyAnimation();
    void DisableSubstibtion();
    void AddMoney();

private:
    int completeListener_ = 0;
    static constexpr int kIdleRounds = 3;  // of the idle breath, before the chest rests
    eng::TweenId hintTween_ = 0;
};

}  // namespace rf
