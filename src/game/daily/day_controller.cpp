/*
 * Paints one calendar tile from the values given to SetData and passes its tap on through onClick;
 * SetData and Select set the veil's colour and selected_ together.
 */
#include "game/daily/day_controller.h"

namespace rf {
namespace {

constexpr eng::Color kFutureVeil{92 / 255.f, 92 / 255.f, 92 / 255.f, 178 / 255.f};
constexpr eng::Color kClearVeil{0, 0, 0, 0};
constexpr eng::Color kSelectedVeil{1, 0, 0, 120 / 255.f};

}  // namespace

void DayController::Start() {
    view_.button->AddListener([this] { OnThisButtonClick(); }, this);
}

void DayController::SetData(int date, int dayOfMonth, bool complete, bool future, bool isReset, int selectedDay) {
    currentDay = date;
    day = dayOfMonth;
    isComplete = complete;
    isBlock = future;
    GetNode().SetScale(1);
    // A solved day shows its tick in place of the number.
    view_.number->SetValue(complete ? "" : std::to_string(dayOfMonth));
    view_.tick->GetNode().SetActive(complete);
    view_.veil->SetColor(future ? kFutureVeil : kClearVeil);
    selected_ = false;
    // Select paints over the veil colour set above, so it has to come after it. With isReset the
    // tile stays unselected even when date equals selectedDay.
    if (!isReset && date == selectedDay) Select();
    view_.veil->SetRaycastTarget(future);
    view_.button->SetInteractable(!future);
}

void DayController::Hide() {
    // Scale 0 makes the tile vanish without deactivating its node; SetData puts the scale back to
    // 1.
    GetNode().SetScale(0);
    selected_ = false;
    view_.button->SetInteractable(false);
}

void DayController::Select() {
    view_.veil->SetColor(kSelectedVeil);
    selected_ = true;
}

void DayController::OnThisButtonClick() {
    if (isBlock) return;
    if (onClick) onClick(*this);
}

}  // namespace rf
