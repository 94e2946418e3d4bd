// A gold counter: a text label that rolls towards each new balance rather than jumping.
#pragma once

#include "engine/engine.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/smooth_int64_changer.h"

namespace rf {

class MoneyUpdate final : public eng::Behaviour, public IMoneyListener {
public:
    MoneyUpdate(ChestGameManager* manager, eng::Text* goldValue) : manager(manager), goldValue(goldValue) {}
    ChestGameManager* manager;
    eng::Text* goldValue;  // the label
    SmoothInt64Changer smoothMoney;

    void Start() override;
    void FixedUpdate() override;
    void OnMoneyChange(int64_t newMoney, int64_t oldMoney) override;
    int64_t Shown() const { return smoothMoney.CurValue(); }

private:
    void Show();
};

}  // namespace rf
