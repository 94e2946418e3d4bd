// The lose popup: this board's time, the level's best winning time (or a dash), and Retry.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/table_screen.h"
#include "game/dialogs/popup_view.h"

namespace rf {

class LosePopup final : public eng::Behaviour {
public:
    LosePopup(GameContext& ctx, std::unique_ptr<LosePopupView> view);
    // Builds the popup (hidden) under `parent`; it lies over the table.
    static LosePopup& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    LosePopupView* view = nullptr;
    TableScreen* table = nullptr;

    void Start() override;

    void ShowTimes(int current, int best);  // best 0: none yet
    void Show();                            // shown, playing "LoseScreenShow"
    void Hide();
    bool IsShown() const { return view->Alpha->Alpha() == 1.f; }
    void OnBtnRetry();
    void ShowWindow();  // cue of the show animation

private:
    int Level() const;
    std::unique_ptr<LosePopupView> ownedView_;
};

}  // namespace rf
