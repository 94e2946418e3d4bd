// The customise popup as built nodes: a dim, a panel with the title, a grid of every card
// back (each with its picture, padlock and focus frame, in that order), the close button
// and a row of ways to the catalogues. The grid takes four columns in portrait and eight in
// landscape; the panel stays inside the safe area on every screen shape.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "game/core/menu_widgets.h"

namespace rf {

struct CustmizePopupView {
    eng::Node* root = nullptr;  // "CustmizePopup"
    eng::CanvasGroup* group = nullptr;
    eng::Animator* animator = nullptr;  // "CustomizeShow", "CustomizeHide" (ends with "Hidden")
    eng::Node* holder = nullptr;  // placed and scaled to the screen
    eng::Node* panel = nullptr;   // animated inside it
    eng::Node* gridCards = nullptr;  // the cards' parent, laid out by `grid`
    eng::GridLayout* grid = nullptr;
    ui::UiButton closeBtn;
    ui::UiButton moreBacks, cardFaces, backgrounds;  // the catalogues
    eng::Text* title = nullptr;
    eng::Text* subtitle = nullptr;

    void Build(eng::Node* parent);
    // One card of the grid: children 0 the picture, 1 the padlock, 2 the focus frame.
    eng::Node* MakeCard(int index, const std::string& sprite);
    void Layout(const eng::CanvasInfo& canvas, int cardCount);
};

}  // namespace rf
