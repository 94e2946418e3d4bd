/*
 * Fills twelve month tiles from the calendar's counts and shows one month's result in the detail
 * panel. ShowTrophy refreshes the tiles before it reveals the room, so the counts are read anew at
 * each opening. A tile keeps its counts and hands them back to the room when tapped, and the first
 * month's tile does the same during init to fill the panel.
 */
#include "game/daily/trophy_controller.h"

#include "engine/platform.h"
#include "game/core/prefs.h"
#include "game/daily/cups.h"

namespace rf {
namespace {

constexpr float kBannerRoom = 100;

}  // namespace

// ---------------------------------------------------------------- a month's tile

void DailyMonth::Start() {
    view_.backGround->AddListener([this] { onClick(); }, this);
}

void DailyMonth::init(int m) {
    month = m;
    view_.backGround->SetInteractable(true);
    view_.face->SetColor(ui::kWhite);
    view_.cup->GetNode().SetActive(true);
    view_.currentMonth->GetNode().SetActive(true);
    view_.currentMonth->SetValue(MonthName(m));
    view_.lock->SetActive(false);
    const auto [solved, cup, days] = room_.calendar.getNumOfGameInMonth(m);
    numOfGameInMonth = solved;
    cupType = cup;
    numOfDayInMonth = days;
    view_.cup->SetColor(MonthCupColour(cup));
    // Runs last because onClick passes on the month and counts stored above.
    if (m == room_.calendar.getFirstInstall()) onClick();
}

void DailyMonth::onClick() {
    room_.ShowDailyMonth(month, numOfGameInMonth, cupType, numOfDayInMonth);
}

void DailyMonth::disable() {
    view_.backGround->SetInteractable(false);
    view_.face->SetColor(eng::Color{1, 1, 1, 0.35f});
    view_.cup->GetNode().SetActive(false);
    view_.currentMonth->GetNode().SetActive(false);
    view_.lock->SetActive(true);
}

bool DailyMonth::Enabled() const {
    // The button's interactable flag is the only record of whether init or disable ran last.
    return view_.backGround->Interactable();
}

// ---------------------------------------------------------------- the room

TrophyController::TrophyController(GameContext& c, std::unique_ptr<TrophyView> v, const DailyCalendar& cal)
    : ctx(c), view(v.get()), calendar(cal), ownedView_(std::move(v)) {}

TrophyController::~TrophyController() = default;

TrophyController& TrophyController::Build(GameContext& ctx, eng::Node* parent, const DailyCalendar& calendar) {
    auto v = std::make_unique<TrophyView>();
    v->Build(parent);
    TrophyView& view = *v;
    // The view sits on the heap, so the reference taken above still holds after ownership moves
    // into the component.
    auto& room = view.root->AddComponent<TrophyController>(ctx, std::move(v), calendar);
    for (size_t i = 0; i < 12; ++i) room.Months[i] = &view.tiles[i].node->AddComponent<DailyMonth>(room, view.tiles[i]);
    return room;
}

void TrophyController::Start() {
    view->doneBtn.button->AddListener([this] { onButtonDoneClick(); }, this);
    ctx.navigator.RegisterModal({"Trophy", view->root, [this] { return isShow; }, [this] { HideTrophy(); }}, this);
    GetEngine().AddCanvasListener([this](const eng::CanvasInfo&) { changeOrient(); }, this);
    changeOrient();
}

void TrophyController::init() {
    const int first = calendar.getFirstInstall();
    const int current = GetEngine().GetPlatform().Now().month;
    // Cleared before the loop, since the first month's init sets it again through ShowDailyMonth.
    shownMonth = 0;
    for (int i = 0; i < 12; ++i) {
        // The index is zero-based and the months are not: with first = 3 and current = 5, indices
        // 2 to 4 pass, which opens months 3, 4 and 5.
        if (i >= first - 1 && i < current)
            Months[size_t(i)]->init(i + 1);
        else
            Months[size_t(i)]->disable();
    }
}

void TrophyController::ShowTrophy() {
    init();
    view->root->SetAsLastSibling();
    view->group->Show(true);
    isShow = true;
    // Laid out again on opening because the banner's room also depends on the ads preference,
    // which the canvas listener does not watch.
    changeOrient();
}

void TrophyController::HideTrophy() {
    view->group->Show(false);
    isShow = false;
}

void TrophyController::ShowDailyMonth(int month, int numOfGame, int cupType, int dayOfMonth) {
    shownMonth = month;
    view->Month->SetValue(MonthName(month));
    view->Cup->SetColor(MonthCupColour(cupType));
    view->Info->SetValue(MonthResultText(numOfGame, dayOfMonth));
}

void TrophyController::changeOrient() {
    const eng::CanvasInfo& c = GetEngine().Canvas();
    // Only portrait with ads enabled keeps 100 units free at the bottom; landscape gets 0 whatever
    // the preference.
    const bool banner = !c.landscape && !ctx.prefs.IsAdsDisable();
    view->Layout(c, c.landscape, banner ? kBannerRoom : 0);
}

}  // namespace rf
