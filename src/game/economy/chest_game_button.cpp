/*
 * Runs one chest from its entrance to its payout. A tap enters PlayOpenChest, which spends a key
 * and calls getRewardAction; the screen's callback draws the reward and raises the manager's
 * one-shot hook, which leads back here to PlayMoneyAnimation. The coins then fly, and their
 * landing credits the gold through the manager. The hook therefore has to be set before
 * getRewardAction is called, because it fires inside that call.
 */
#include "game/economy/chest_game_button.h"

#include "game/core/game_context.h"
#include "game/dialogs/audio_controller.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/chest_game_view.h"
#include "game/economy/fly_currency.h"

namespace rf {

void ChestGameButton::Init(std::function<void(bool)> updateInfo, std::function<void()> getReward,
                           eng::Node* endPoint) {
    updateInfoAction = std::move(updateInfo);
    getRewardAction = std::move(getReward);
    flyMoneyEndPoint = endPoint;
    if (!chestGameButton) chestGameButton = GetNode().GetComponent<eng::Button>();
    if (chestGameButton) chestGameButton->AddListener([this] { PlayOpenChest(); }, this);
}

void ChestGameButton::UpdateInfo() {
    if (updateInfoAction) updateInfoAction(true);
}

void ChestGameButton::PlayScaleUp() {
    if (chestGameButton) chestGameButton->SetInteractable(false);
    if (!skeleton || !skeleton->HasClip("transition2")) {
        PlayIdle();  // a rig without its entrance still takes touches
        return;
    }
    // The entrance is replayed on later visits, so the previous listener goes first; otherwise
    // each replay would add another one.
    if (completeListener_) skeleton->RemoveCompleteListener(completeListener_);
    completeListener_ = skeleton->OnComplete(
        [this](const std::string& clip) {
            if (clip == "transition2") PlayIdle();
        },
        this);
    skeleton->Play("transition2", 1, 1);
}

void ChestGameButton::PlayIdle() {
    // Touch returns before the skeleton is looked at, so a chest with no rig or no idle clip can
    // still be tapped.
    if (chestGameButton) chestGameButton->SetInteractable(true);
    if (!skeleton) return;
    if (completeListener_) skeleton->RemoveCompleteListener(completeListener_);
    completeListener_ = 0;
    if (!skeleton->HasClip("idle_chest2")) return;
    IdleThenRest(*skeleton, "idle_chest2", kIdleRounds, completeListener_, this);
}

void ChestGameButton::CheckShowNeedAKeyText() {
    if (!needAKeyText || !needAKeyGroup) return;
    eng::Tweens& tw = GetEngine().Tweens();
    // One id serves both halves of the hint, the fade in and the fade out that follows it, so this
    // cancel reaches whichever is running.
    if (hintTween_) tw.Cancel(hintTween_);
    hintTween_ = 0;
    if (manager.GetCurrentKey() > 0) {
        needAKeyGroup->SetAlpha(0);
        needAKeyText->SetActive(false);
        return;
    }
    needAKeyText->SetActive(true);
    needAKeyGroup->SetAlpha(0);
    hintTween_ = tw.Fade(*needAKeyGroup, 1, 1)
                     .OnComplete([this] {
                         hintTween_ = GetEngine()
                                          .Tweens()
                                          .Fade(*needAKeyGroup, 0, 1)
                                          .OnComplete([this] {
                                              hintTween_ = 0;
                                              needAKeyText->SetActive(false);
                                          })
                                          .Id();
                     })
                     .Id();
}

void ChestGameButton::PlayOpenChest() {
    CheckShowNeedAKeyText();
    // The hint check above runs first, so a tap without a key still gets an answer. An opened
    // chest stops here even when keys are left.
    if (manager.GetCurrentKey() <= 0 || isOpened) return;
    if (needAKeyText) needAKeyText->SetActive(false);
    eng::Owner self(this);
    manager.ChestOpenedMoneyAnimation = [this, self] {
        if (self.Alive()) PlayMoneyAnimation();
    };
    // The key is spent before the reward is raised: with one key left, the UpdateInfo call in
    // PlayMoneyAnimation then sees 0 and can offer the video.
    manager.RemoveKey();
    PlaySound(ctx, "open_chest");
    // Set ahead of the reward because without a coin effect the credit lands inside the next call,
    // and the manager then asks whether all chests are open.
    isOpened = true;
    if (getRewardAction) getRewardAction();
}

void ChestGameButton::PlayMoneyAnimation() {
    if (skeleton && skeleton->HasClip("open_chest")) skeleton->Play("open_chest", 2, 1);
    if (updateInfoAction) updateInfoAction(true);
    // The reward drawn for this chest, kept with it: a second chest opened before these
    // coins land draws its own.
    chestReward = manager.RewardValue;
    // The upper bound is exclusive, hence the + 1: 3 and 5 give 3, 4 or 5 coins. This is only how
    // many fly, not the gold paid.
    const int count = GetEngine().GetPlatform().RandomInt(minReward, maxReward + 1);
    eng::Node* container = &GetNode();
    for (int i = 0; i < 3 && container->Parent(); ++i) container = container->Parent();
    eng::Owner self(this);
    const int reward = chestReward;
    ChestGameManager* m = &manager;
    if (ctx.coins) {
        ctx.coins->OnRewardTween(
            [self, this, m, reward] {
                // The credit never depends on this chest still being there.
                if (self.Alive()) AddMoney();
                else m->CreditChest(reward);
            },
            moneyIcon, flyMoneyEndPoint, container, count, false);
    } else {
        AddMoney();
    }
    DisableSubstibtion();
}

void ChestGameButton::DisableSubstibtion() {
    manager.ChestOpenedMoneyAnimation = nullptr;
}

void ChestGameButton::AddMoney() {
    PlaySound(ctx, "success");
    manager.CreditChest(chestReward);
}

}  // namespace rf
