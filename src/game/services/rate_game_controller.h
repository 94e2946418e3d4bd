// The store-rating panel: five stars and three answers. Rate now opens the game's rating page
// and counts as answered; Remind me later leaves it unanswered; Don't ask again answers it
// without rating. "RATE_DATA" keeps whether it was answered.
#pragma once

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/services/service_view.h"

namespace rf {

class RateGameController final : public eng::Behaviour {
public:
    RateGameController(GameContext& ctx, ServicePopupFrame frame) : ctx(ctx), frame(frame) {}
    // Builds the panel (hidden) under `parent`.
    static RateGameController& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    ServicePopupFrame frame;
    eng::Button* btnRateNow = nullptr;
    eng::Button* btnRemindLater = nullptr;
    eng::Button* btnDontAsk = nullptr;

    void Start() override;

    void Show();
    bool IsShown() const { return shown_; }
    bool Answered() const;  // "RATE_DATA" is 1

    void OnRateNow();
    void OnRemindMeLater();
    void DontAskAgain();

private:
    void Hide();
    bool shown_ = false;
};

}  // namespace rf
