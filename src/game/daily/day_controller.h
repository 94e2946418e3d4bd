// One day tile of the calendar: shows its day or the solved tick, the veil (grey for a day
// still to come, red for the day chosen), and chooses its day when tapped.
#pragma once

#include <functional>

#include "engine/engine.h"
#include "game/daily/daily_view.h"

namespace rf {

class DayController final : public eng::Behaviour {
public:
    explicit DayController(const DayCellView& view) : view_(view) {}

    int currentDay = 0;  // the tile's date, day of year
    int day = 0;         // day of month
    bool isComplete = false;
    bool isBlock = false;  // a day after today
    // The calendar's: what a tap does.
    std::function<void(DayController&)> onClick;

    void Start() override;
    // Shows `dayOfMonth` of date `date`. Unless `isReset`, the tile of `selected` turns red
    // (and the caller shows its panel).
    void SetData(int date, int dayOfMonth, bool complete, bool future, bool isReset, int selected);
    void Hide();
    void Select();  // the red veil
    bool IsSelected() const { return selected_; }
    void OnThisButtonClick();
    const DayCellView& View() const { return view_; }

private:
    DayCellView view_;
    bool selected_ = false;
};

}  // namespace rf
