// The rate-us popup, offered after a won level every NumberLevelShowPopUp levels until the
// player rates the game: Rate opens the store's rating page and stops it for good, Not now
// (or back) only closes it. Either way the game goes on as the level's win would have: the
// one who opened it hands over the way back.
#pragma once

#include <functional>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/rate_us_service.h"
#include "game/services/service_view.h"

namespace rf {

class KelpSocialButtons;

// Whether the prompt is due after the win of level index `level` (RateUsFrom says where).
bool RateUsDue(RateUsFrom from, int level, int every, bool closedForGood);

class PopUpRateController final : public eng::Behaviour, public RateUsService {
public:
    PopUpRateController(GameContext& ctx, ServicePopupFrame frame) : ctx(ctx), frame(frame) {}
    // Builds the popup (hidden) under `parent`.
    static PopUpRateController& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    ServicePopupFrame frame;
    eng::CanvasGroup* Alpha = nullptr;
    bool isSHow = false;
    eng::Button* btnRate = nullptr;
    eng::Button* btnNotNow = nullptr;
    KelpSocialButtons* social = nullptr;
    eng::Node* socialCaption = nullptr;

    void Start() override;

    // The one call after a won level (RateUsService): shows the popup when it is due there
    // and answers true; `wayBack` runs when it closes. Not due: false, nothing shown.
    bool ShowAfterWin(RateUsFrom from, int level, std::function<void()> wayBack) override;

    void ShowPopUpRate();
    void HidePopUpRate();
    void OnButtonNotNowClick();
    void OnButtonRateClick();
    int TimesShown() const { return timesShown_; }

private:
    std::function<void()> wayBack_;
    int timesShown_ = 0;
};

}  // namespace rf
