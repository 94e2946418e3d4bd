// The win popup: this board's time, the level's best winning time with a cup for a new best,
// the stars of the win, and Next and Retry. Next decides what follows a won level.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/table_screen.h"
#include "game/dialogs/popup_view.h"

namespace rf {

// An interstitial goes with Next and Retry after level index 6, unless adverts are off.
bool WantsInterstitial(int levelIndex, bool adsDisabled);
// A time label, or a dash for "no time yet" (0 seconds).
std::string TimeOrDash(int seconds);
// Stars of a daily board won in `seconds`: three under two time steps, two under three, else one.
int DailyStars(int seconds, int timeRate);
// The daily time's four digits, minutes and seconds; 99:59 from 100 minutes on.
std::array<int, 4> DailyTimeDigits(int seconds);

class PopupController final : public eng::Behaviour {
public:
    PopupController(GameContext& ctx, std::unique_ptr<PopupView> view);
    // Builds the popup (hidden) under `parent`; it lies over the table.
    static PopupController& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    PopupView* view = nullptr;
    eng::Node* PopUpLose = nullptr;  // the lose popup, sized by the same rule
    TableScreen* table = nullptr;
    int _time = 0;  // the last Arcade time shown
    // Records a won daily board (seconds, stars 1..3): set by the daily calendar.
    std::function<void(int time, int star)> saveDaily;

    void Start() override;

    void ShowPopup(int time, bool isNormal, const std::string& daily);
    void ReShowDialog();
    void NextLevel();     // btnNext: the steps after a won level (gift, rate-us, chest), then the way back
    void WayBackToMap();  // the one way back from a won level: home, where the marker walks on
    void OnBtnRetry();  // btnRetry
    void HidePopup();
    // The daily board's result: the stars by its time, the best daily time, and the day
    // recorded in the calendar. `daily` is the day as the table keeps it.
    void showPopupDaily(int time, int dailyscore, const std::string& daily);
    void OnMenuClick();        // Menu: leaves the board by mode (the daily board for the calendar)
    void OnButtonNextClick();  // the next board, by mode
    bool IsDailyView() const { return dailyView_; }
    bool IsShown() const { return view->Alpha->Alpha() == 1.f; }

    void ConfetiSound();
    void StarSound();
    void WindowWinSound();
    void CheckRotate();  // the screen-size rule, while shown
    void CheckLoseUI();  // the same rule, whatever the opacity

private:
    void Open();
    void ShowPopUpModeArcade(int time);
    void ApplySizeRule();
    void MaybeInterstitial();
    int Level() const;  // the level index in play

    void ShowArcadeView(bool arcade);

    std::unique_ptr<PopupView> ownedView_;
    bool dailyView_ = false;
};

}  // namespace rf
