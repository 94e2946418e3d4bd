// The customise popup: every card back the game can give, as a grid. Back 0 is always open;
// the others open as gifts are collected (or are bought in the card-back catalogue). A touch
// on an open back puts the focus frame on it and the table's face-down cards wear it at once.
// Opened from the home screen, the table and the settings' shortcut (through the navigator,
// as Screen::Customize); it leads on to the three catalogues.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/customize/custmize_popup_view.h"

namespace rf {

class CustmizePopup;

// One card of the grid.
class CustomizeCard final : public eng::Component {
public:
    CustomizeCard(CustmizePopup& popup, int index) : popup(popup), indexIdCard(index) {}
    CustmizePopup& popup;
    int indexIdCard;
    void OnClickFocus();
};

class CustmizePopup final : public eng::Behaviour {
public:
    CustmizePopup(GameContext& ctx, std::unique_ptr<CustmizePopupView> view);
    // Builds the popup (hidden) under `parent`, with a card per back.
    static CustmizePopup& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    CustmizePopupView* view = nullptr;
    std::vector<std::string> listImageCardBacks;  // index = card-back number
    std::vector<eng::Node*> listCardBacks;
    bool isPlayGame = false;  // opened from the table

    void Awake() override;  // creation: the cards, back 0 open, the stored focus

    void Show(bool fromTable = false);
    void Hide();     // the close button and back
    void HideNow();  // gone at once (another screen takes over)
    bool IsShown() const { return view->group->Alpha() == 1.f; }

    void LockedCard(int indexCardCustomize);
    void DefaultFocusCard();
    void FocusCard(int indexCardCustomize);
    bool UnfocusCard(int indeUnfocusCard, int indexFocusCard);
    std::string GetSpriteBack() const;
    eng::Routine ShowItems();

private:
    void Repaint();  // padlocks and the focus frame from the store
    std::unique_ptr<CustmizePopupView> ownedView_;
    eng::RoutineId showItems_;
};

}  // namespace rf
