// The chest screen: a row of closed chests, one key each. When the keys run out it offers
// three more for a rewarded video, once a visit, and a close button; after the video keys
// it closes by itself once nothing is left to open. It ends through the steps after a won
// level when that is how it was opened.
// Sections: opening and closing -> chests and keys -> the video keys -> timed effects.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/skeleton.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/chest_game_view.h"
#include "game/economy/smooth_int64_changer.h"

namespace rf {

struct GameContext;
class ChestGameButton;
class MoneyUpdate;

class ChestGameScreen final : public eng::Behaviour, public IMoneyListener {
public:
    ChestGameScreen(GameContext& ctx, ChestGameManager& manager, std::unique_ptr<ChestGameView> view,
                    eng::SkeletonData rig);
    // Builds the screen (closed) under `parent` and hands it to `manager`.
    static ChestGameScreen& Build(GameContext& ctx, ChestGameManager& manager, eng::Node* parent,
                                  const eng::SkeletonData& rig);

    GameContext& ctx;
    ChestGameManager& manager;
    ChestGameView* view = nullptr;
    MoneyUpdate* counter = nullptr;

    eng::Color keyEnableColor = eng::Color::Rgb(0xFFFFFF);
    eng::Color keyDisableColor = eng::Color{0.35f, 0.38f, 0.45f, 0.55f};
    float speedAnimation = 6;
    std::vector<ChestGameButton*> chestButtons;
    bool isStart = false;
    bool isPlaneBestReward = false, isDanceBest = false, isPlaneBestReceived = false;
    SmoothInt64Changer smoothMoney;  // a smoothed copy of the balance (not shown)

    void Start() override;     // the first opening: the chests are made
    void OnEnable() override;  // every later opening: the chests close and appear again
    void Update() override;    // the video button follows whether a video is ready

    // ---- opening and closing
    void Open();
    void CloseScreen();
    bool IsOpen() const;

    // ---- chests and keys
    void SetReward();
    void UpdateInfo(bool isMoney);
    void CheckKey();
    bool AllOpened() const;

    // ---- the video keys
    void AdsButtonsEnable(bool isEnable);
    void ShowRewardAds();
    void SetKeyAds();
    void CloseAfterAdKeys();

    void OnMoneyChange(int64_t newMoney, int64_t oldMoney) override;

private:
    eng::Routine ScaleObject(eng::NodeHandle object);
    void ShowCloseButton();
    eng::Routine AnimationColor();
    static constexpr int kCloseBreaths = 5;
    void ResetVisit();

    std::unique_ptr<ChestGameView> ownedView_;
    eng::SkeletonData rig_;
    eng::InvokeId closeCall_ = 0;
    eng::RoutineId blink_, scaleIn_;
};

}  // namespace rf
