// The popup that says the connectivity check failed. Nothing else is blocked: the game plays
// offline, and OK (or back) dismisses it for good.
#pragma once

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/services/service_view.h"

namespace rf {

class NoInternetPopup final : public eng::Behaviour {
public:
    NoInternetPopup(GameContext& ctx, ServicePopupFrame frame) : ctx(ctx), frame(frame) {}
    // Builds it under `parent`, shown.
    static NoInternetPopup& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    ServicePopupFrame frame;
    eng::Button* okButton = nullptr;

    void Start() override;
    void Close();
    bool IsShown() const { return shown_; }

private:
    bool shown_ = true;
};

}  // namespace rf
