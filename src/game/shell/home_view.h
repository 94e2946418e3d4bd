// The home screen as built nodes: the level journey filling the screen under a safe-area
// panel with the title, the side buttons and the play row. Lays itself out for portrait
// (800 x 1280) and landscape (1280 x 800); every button is at least 96 units tall.
#pragma once

#include <array>

#include "engine/engine.h"
#include "game/core/menu_widgets.h"
#include "game/map/level_slider_view.h"

namespace rf {

class SafeAreaPanel;

struct HomeView {
    eng::Node* root = nullptr;  // "Home"
    eng::CanvasGroup* Alpha = nullptr;
    eng::Node* background = nullptr;
    LevelSliderView journey;
    eng::Node* panel = nullptr;  // "SafeArea": what the buttons are placed in
    SafeAreaPanel* safeArea = nullptr;

    // The four main blocks, placed by the layout: title, left column, right column, play row.
    std::array<eng::Node*, 4> AllObject{};
    eng::Node* topShade = nullptr;     // darkens the journey under the title
    eng::Node* bottomShade = nullptr;  // and under the play row
    eng::Text* title = nullptr;
    eng::Text* subtitle = nullptr;
    ui::UiButton playBtn, dailyBtn, mapBtn, settingsBtn, customizeBtn, rateBtn, moreBtn, quitBtn;
    static constexpr float kPlayLabelEms = 5;  // "Level 100" in the play button's bold face, in ems
    eng::Node* customizeBadge = nullptr;         // child 1 of the customise button: new items
    eng::Node* customizeAttention = nullptr;     // child 2: the attention mark
    eng::Animator* customizeAnimator = nullptr;  // "CustmizeAttenionView"
    eng::Node* toast = nullptr;
    eng::CanvasGroup* toastGroup = nullptr;
    eng::Text* toastText = nullptr;
    eng::Node* debugPanel = nullptr;  // development builds only

    void Build(GameContext& ctx, eng::Node* parent);
    // Places everything for the canvas inside the panel's current rectangle.
    void Layout(const eng::CanvasInfo& canvas, bool bannerRoom);
};

}  // namespace rf
