// The gift popup as built nodes: a dim, a panel with the title, the royal chest's rig with
// the flying card above it, the gold counter a spent gift pays into, and the three buttons.
#pragma once

#include "engine/engine.h"
#include "engine/skeleton.h"
#include "game/core/menu_widgets.h"

namespace rf {

struct GiftPopupView {
    eng::Node* root = nullptr;  // "GiftPopup"
    eng::Animator* animator = nullptr;  // "GiftShow", "HideGiftPopup" (ends with "Hidden")
    eng::Node* holder = nullptr;  // placed and scaled to the screen
    eng::Node* panel = nullptr;
    eng::Text* title = nullptr;
    eng::Text* subtitle = nullptr;
    eng::Node* chest = nullptr;
    eng::SkeletonAnimation* skeleton = nullptr;  // "open_chest", "idle_chest"
    eng::Node* animationContainer = nullptr;  // the flying card: "CardInChest", "CardCollect"
    eng::Animator* cardAnimator = nullptr;
    eng::Image* cardBackAnimated = nullptr;   // the won back (or the gold)
    eng::Text* cardCaption = nullptr;         // "+100" when the gift pays gold
    eng::Node* goldCounter = nullptr;
    eng::Text* goldValue = nullptr;
    eng::Node* coinTarget = nullptr;
    ui::UiButton btnGet, btnCollect, btnNoThanks;
    eng::Text* textNoThanks = nullptr;
    eng::Animator* noThanksAnimator = nullptr;  // "NoThanksFade"

    void Build(eng::Node* parent, const eng::SkeletonData& rig);
    void Layout(const eng::CanvasInfo& canvas, float bottomInset);
};

}  // namespace rf
