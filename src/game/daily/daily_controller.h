// The daily challenge calendar: one month of day tiles, the chosen day's panel with Play,
// the month arrows, and the cups of the month (badge, counters, cup-info popup, month-result
// popup and the cup-won flash). It is the daily screen of the navigator; Play enters the
// table through the navigator in the daily mode, and closing the calendar returns the mode
// to the levels.
//
// Sections: the stored year | screen state | opening and closing | the month | the day |
// Play and results | cups | layout.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/daily/daily_calendar.h"
#include "game/daily/daily_view.h"

namespace rf {

class DayController;
class TrophyController;
class DailyDeals;

class DailyController final : public eng::Behaviour {
public:
    static constexpr std::string_view KEY_CALENDAR = "Calendar";
    static constexpr std::string_view KEY_FIRSTINSTALL = "FirstInstall";
    static constexpr std::string_view KEY_CURRENT_YEAR = "KEY_CURRENT_YEAR";
    static constexpr const char* kWarningLeft = "You cannot view any additional months at this time.";
    static constexpr const char* kWarningRight = "You cannot view a month in the future.";
    static constexpr float kCupWinShow = 2.5f, kCupWinFade = 0.5f;

    DailyController(GameContext& ctx, std::unique_ptr<DailyView> view);
    ~DailyController() override;
    // Builds the calendar (hidden) under `parent`.
    static DailyController& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    DailyView* view = nullptr;
    TrophyController* trophy = nullptr;
    DailyDeals* deals = nullptr;

    // ---- the stored year
    DailyCalendar calendar;

    // ---- screen state
    int CurrentDaily = -1;  // the chosen day, day of year
    int CurrentMonth = 1;   // the month on show
    int MaxMonth = 1;       // the last month that may be browsed: today's
    int Today = 1;          // today's day of month
    int monthFirstInstall = 1;
    int totalGameComplete = 0;
    bool IsShowing = false;
    std::vector<DayController*> AllDay;  // 42 tiles, row by row from Sunday

    void Awake() override;
    void Start() override;

    // ---- opening and closing
    // Opens on today's month; `isDone`: coming from a finished daily board, so a cup just
    // won shows its flash.
    void ShowDaily(bool isDone);
    void HideDaily();
    void onButtonCloseClick();

    // ---- the month
    void OnChangeClick(bool isLeft);
    void GetMonthDate(int month, bool isReset);
    void Reset() { GetMonthDate(CurrentMonth, true); }
    void ShowWaring(bool isLeft);

    // ---- the day
    void ShowDailyDay(int day, int dayOfMonth, bool isComplete, bool isBlock);
    void setNextDaily();
    int getCurrentDaily() const { return CurrentDaily; }
    void setCurrentDaily(int day) { CurrentDaily = day; }

    // ---- Play and results
    void onButtonPlayClick();
    bool PlayWaiting() const { return playWaiting_; }  // Play waits for the day's deal
    // Records a win of the chosen day: time in seconds, stars 1..3.
    void saveDaily(int time, int star);
    bool isPlayCompleteDaily(int day) const { return calendar.isPlayCompleteDaily(day); }
    int getNumberGameInMonth(int month) const { return calendar.getNumberGameInMonth(month); }
    std::array<int, 3> getNumOfGameInMonth(int month) const { return calendar.getNumOfGameInMonth(month); }
    int getTotalGameComplete() const { return calendar.getTotalGameComplete(); }
    int getFirstInstall() const { return calendar.getFirstInstall(); }
    int getMonthFirstInstall() const { return calendar.getMonthFirstInstall(); }
    // The day on the table: the one Play started (the chosen day before any Play).
    int PlayedDay() const { return playedDay_ > 0 ? playedDay_ : CurrentDaily; }
    // That day as the table keeps it: "day/month/year".
    std::string DateLabel() const;

    // ---- cups
    void showCup();
    void showCupInfo();
    void onButtonCupClick() { showCupInfo(); }
    void onButtonOkClick();
    void checkNewMonth();
    void checkDoneInMonth();
    void ShowCupWin(int count);
    void ShowDailyMonth(int month, int numOfGame, int cupType, int dayOfMonth);
    void onButtonCloseCupPopUpInfo();
    void onButtonTrophyClick();
    bool CupPopupShown() const { return view->popUpCup.group->Alpha() == 1.f; }
    bool CupInfoShown() const { return view->PopUpCupInfo.group->Alpha() == 1.f; }
    bool CupWinShown() const { return view->CupWin->ActiveSelf(); }

    // ---- layout
    void ApplyLayout();

    void Update() override;  // Play waiting for the deal

private:
    eng::LocalDateTime Now() const;
    void Refresh();  // today, the stored year and the months that may be browsed
    void TintArrows();
    void OnDayClick(DayController& cell);
    void StartPlay();
    void HideCupWin();
    void ShowPopup(DailyPopupView& p, bool shown);

    std::unique_ptr<DailyView> ownedView_;
    bool playWaiting_ = false;
    int playedDay_ = -1;
    // The day the last win recorded, when it was solved for the first time.
    std::optional<int> newlySolved_;
    eng::InvokeId cupWinCall_ = 0;
    eng::TweenId cupWinTween_ = 0;
};

}  // namespace rf
