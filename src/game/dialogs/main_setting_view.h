// The settings screen as built nodes: a dim over whatever lies under it and a panel with the
// sound switch, the orientation and hand choices, the three looks (card faces, card backs,
// the table) and the way out (our page, main menu, back). Lays itself out as a column in
// portrait and as two columns in landscape; every control is at least 100 units tall.
#pragma once

#include <string>

#include "engine/engine.h"
#include "game/core/menu_widgets.h"

namespace rf {

struct MainSettingView {
    eng::Node* root = nullptr;  // "MainSetting"
    eng::CanvasGroup* group = nullptr;
    eng::Animator* animator = nullptr;  // "ViewSetting", "HideSetting"
    eng::Node* dim = nullptr;
    eng::Node* panel = nullptr;
    eng::Text* title = nullptr;

    // The rows the layout moves.
    eng::Node* Sound = nullptr;
    eng::Node* Orient = nullptr;
    eng::Node* Hand = nullptr;
    eng::Node* CardFace = nullptr;
    eng::Node* CardBack = nullptr;
    eng::Node* Background = nullptr;
    eng::Node* UIBox = nullptr;
    eng::Node* looksCaption = nullptr;

    eng::Button* soundButton = nullptr;  // the whole row flips the switch
    eng::Image* SoundToggle = nullptr;   // "ui/switch/on" or "ui/switch/off"
    eng::Image* soundIcon = nullptr;
    eng::Button* orientButton = nullptr;
    eng::Image* Auto = nullptr;  // tick of rotating with the device
    eng::Button* leftButton = nullptr;
    eng::Button* rightButton = nullptr;
    eng::Image* HandLeft = nullptr;  // ticks of the two hands
    eng::Image* HandRight = nullptr;
    eng::Button* cardFaceButton = nullptr;
    eng::Button* cardBackButton = nullptr;
    eng::Button* backgroundButton = nullptr;
    eng::Image* CardFaceImg = nullptr;
    eng::Image* CardPackImg = nullptr;
    eng::Image* BackGroundImg = nullptr;
    ui::UiButton facebookBtn, btnMainMenu, backBtn;

    eng::Node* toast = nullptr;
    eng::CanvasGroup* toastGroup = nullptr;
    eng::Text* toastText = nullptr;

    void Build(eng::Node* parent);
    // Places the panel and its rows for the canvas; `portrait` picks the column layout.
    // `bottomInset`: room a banner takes along the bottom of an upright screen.
    void Layout(const eng::CanvasInfo& canvas, bool portrait, float bottomInset = 0);
};

}  // namespace rf
