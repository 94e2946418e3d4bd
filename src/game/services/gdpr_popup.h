// The consent popup: what the game does with the player's data, a link to the privacy page
// and one answer, Agree. It is made for each asking and goes when its hide has played. Back
// does nothing while it shows: the question must be answered.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/services/service_view.h"

namespace rf {

class GDPRPopup final : public eng::Behaviour {
public:
    using OnAccept = std::function<void(bool userClick, bool result)>;

    GDPRPopup(GameContext& ctx, ServicePopupFrame frame) : ctx(ctx), frame(frame) {}
    // Builds the popup under `parent`, hidden until Init.
    static GDPRPopup& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    ServicePopupFrame frame;
    eng::Button* buttonAgree = nullptr;
    eng::Button* termsButton = nullptr;    // optional; none in this layout
    eng::Button* privacyButton = nullptr;  // optional; hidden without an address
    std::string url;                       // the privacy page
    OnAccept onAccept;

    // Keeps both the answer's callback and the privacy address, and shows the popup.
    void Init(OnAccept accept, std::string gdprUrl);
    void Start() override;
    void DestroyCompleteAnimation();  // the end of "HideGDPR"
    bool IsShown() const { return shown_; }

private:
    void OnAgree();
    void OpenPrivacy();
    void WireLinks();
    bool shown_ = false, answered_ = false, started_ = false;
};

}  // namespace rf
