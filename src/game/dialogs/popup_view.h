// The result popups as built nodes: a dim over the table, a panel, the times, the stars and
// the buttons. Both fit the portrait (800 x 1280) and the landscape (1280 x 800) canvas at
// scale 1; every button is 104 units tall.
#pragma once

#include <array>
#include <string>

#include "engine/engine.h"

namespace rf {

struct PopupButton {
    eng::Node* node = nullptr;
    eng::Button* button = nullptr;
    eng::Text* caption = nullptr;
};

// The win popup.
struct PopupView {
    static constexpr float kPanelW = 600, kPanelH = 680;

    eng::Node* root = nullptr;  // "PopupWin": the whole popup, shown by its group
    eng::CanvasGroup* Alpha = nullptr;
    eng::Animator* animator = nullptr;  // "WinScreenShow", "HidenWinPopup"
    eng::Node* Panel = nullptr;
    eng::Text* title = nullptr;
    eng::Text* LevelText = nullptr;
    std::array<eng::Image*, 3> stars{};  // left to right
    eng::Text* currentTime = nullptr;
    eng::Text* bestTime = nullptr;
    eng::Node* cupBest = nullptr;          // shown on a new best time
    eng::Animator* cupAnimator = nullptr;  // "CupBest"
    PopupButton btnRetry, btnNext;

    // The daily board's result: the day instead of the level, the time as MM:SS, Menu in
    // place of Next (Retry stays).
    eng::Node* starRow = nullptr;
    eng::Text* DailyText = nullptr;
    eng::Node* dailyTime = nullptr;
    std::array<eng::Text*, 4> TimeScore{};  // tens and units of minutes, tens and units of seconds
    PopupButton btnMenu;

    void Build(eng::Node* parent);
};

// The lose popup.
struct LosePopupView {
    static constexpr float kPanelW = 600, kPanelH = 560;

    eng::Node* root = nullptr;  // "LosePopUp"
    eng::CanvasGroup* Alpha = nullptr;
    eng::Animator* animator = nullptr;  // "LoseScreenShow", "HidenWinPopup"
    eng::Node* Panel = nullptr;
    eng::Text* title = nullptr;
    eng::Text* LevelText = nullptr;
    eng::Text* currentTime = nullptr;
    eng::Text* bestTime = nullptr;
    PopupButton btnRetry;

    void Build(eng::Node* parent);
};

}  // namespace rf
