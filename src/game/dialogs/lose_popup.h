// The lose popup: this board's time, the level's best winning time (or a dash), and Retry.
#pragma once

#include "engine/engine.h"
#include "game/dialogs/popup_view.h"

namespace rf {

class PlayGameController;

class LosePopup final : public eng::Behaviour {
public:
    LosePopupView* view = nullptr;
    PlayGameController* table = nullptr;

    void Start() override;

    void ShowTimes(int current, int best);  // best 0: none yet
    void Show();                            // shown, playing "LoseScreenShow"
    void Hide();
    bool IsShown() const { return view->Alpha->Alpha() == 1.f; }
    void OnBtnRetry();
    void ShowWindow();  // cue of the show animation
};

}  // namespace rf
