#include "game/dialogs/popup_controller.h"

#include <algorithm>

#include "engine/platform.h"
#include "game/core/ads_service.h"
#include "game/core/map_data.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/rate_us_service.h"
#include "game/core/scene_manager.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/tutorial_manager.h"

namespace rf {

bool WantsInterstitial(int levelIndex, bool adsDisabled) {
    return levelIndex > 6 && !adsDisabled;
}

std::string TimeOrDash(int seconds) {
    return seconds > 0 ? FormatClock(seconds) : "--:--:--";
}

int DailyStars(int seconds, int timeRate) {
    if (seconds < 2 * timeRate) return 3;
    if (seconds < 3 * timeRate) return 2;
    return 1;
}

std::array<int, 4> DailyTimeDigits(int seconds) {
    // Four digits hold 99:59; a longer game shows that.
    const int t = std::clamp(seconds, 0, 99 * 60 + 59);
    const int minutes = t / 60, secs = t % 60;
    return {minutes / 10, minutes % 10, secs / 10, secs % 10};
}

PopupController::PopupController(GameContext& c, std::unique_ptr<PopupView> v)
    : ctx(c), view(v.get()), ownedView_(std::move(v)) {}

PopupController& PopupController::Build(GameContext& ctx, eng::Node* parent) {
    auto view = std::make_unique<PopupView>();
    view->Build(parent);
    eng::Node* root = view->root;
    return root->AddComponent<PopupController>(ctx, std::move(view));
}

int PopupController::Level() const {
    return table ? table->LevelIndex() : std::max(0, ctx.progress.CurrentLevel());
}

void PopupController::Start() {
    view->btnNext.button->AddListener([this] { NextLevel(); }, this);
    view->btnRetry.button->AddListener([this] { OnBtnRetry(); }, this);
    view->btnMenu.button->AddListener([this] { OnMenuClick(); }, this);
    view->animator->OnCue(
        "WindowWinSound", [this] { WindowWinSound(); }, this);
    view->animator->OnCue(
        "StarSound", [this] { StarSound(); }, this);
    view->animator->OnCue(
        "ConfetiSound", [this] { ConfetiSound(); }, this);
    view->animator->OnCue(
        "Hidden", [this] { HidePopup(); }, this);
    GetEngine().AddCanvasListener([this](const eng::CanvasInfo&) { CheckRotate(); }, this);
    ctx.navigator.RegisterModal(
        {"PopupWin", view->root, [this] { return IsShown(); }, [this] { HidePopup(); }}, this);
    ctx.afterWin.SetWayBack([this] { WayBackToMap(); }, this);
    // Rate-us, when due, is the step after the gift: counted from Next, or from the gift's close.
    ctx.afterWin.Add(
        AfterWinSteps::kRateUs, "rateus",
        [this](const WonLevel& won) {
            if (!ctx.rateUs) return false;
            const RateUsFrom from = won.After("gift") ? RateUsFrom::GiftClose : RateUsFrom::WinNext;
            return ctx.rateUs->ShowAfterWin(from, won.level, [this] { ctx.afterWin.Done("rateus"); });
        },
        this);
}

void PopupController::ShowPopup(int time, bool isNormal, const std::string& daily) {
    (void)isNormal;
    (void)daily;
    if (!table || table->IsArcade()) _time = time;
    Open();
    ShowPopUpModeArcade(time);
    ApplySizeRule();
}

void PopupController::ReShowDialog() {
    Open();
    if (!table || table->IsArcade()) ShowPopUpModeArcade(_time);
    ApplySizeRule();
}

void PopupController::Open() {
    view->root->SetAsLastSibling();
    view->Alpha->Show(true);
    view->Panel->SetActive(true);
    view->root->SetPosition({0, 0});
}

void PopupController::ShowArcadeView(bool arcade) {
    dailyView_ = !arcade;
    view->LevelText->GetNode().SetActive(arcade);
    view->DailyText->GetNode().SetActive(!arcade);
    view->currentTime->GetNode().Parent()->SetActive(arcade);
    view->bestTime->GetNode().Parent()->SetActive(arcade);
    view->dailyTime->SetActive(!arcade);
    view->btnNext.node->SetActive(arcade);
    view->btnMenu.node->SetActive(!arcade);
    view->starRow->SetActive(true);
    view->starRow->SetScale(1);
}

void PopupController::ShowPopUpModeArcade(int time) {
    ShowArcadeView(true);
    const int level = Level();
    view->currentTime->SetValue(FormatClock(time));
    view->LevelText->SetValue("Level " + std::to_string(level + 1));

    // What the win recorded (best time, cup, stars); the progress applies the same rules on
    // the spot when the popup is shown without a win.
    const WinRecord win = ctx.progress.WinShown(level, time);
    view->cupBest->SetActive(win.newBest);
    if (win.newBest) view->cupAnimator->Play("CupBest");
    view->bestTime->SetValue(FormatClock(win.bestTime));
    for (int i = 0; i < 3; ++i)
        view->stars[size_t(i)]->SetSprite(i < win.score.stars ? "icon/star" : "icon/star_empty");

    view->btnRetry.button->SetInteractable(true);
    view->btnNext.button->SetInteractable(true);

    view->animator->Play("WinScreenShow");
}

void PopupController::MaybeInterstitial() {
    if (WantsInterstitial(Level(), ctx.prefs.IsAdsDisable()) && ctx.ads)
        ctx.ads->ShowInterstitial(nullptr, nullptr);
}

void PopupController::NextLevel() {
    // A second tap, here or on Retry, finds nothing to do.
    view->btnRetry.button->SetInteractable(false);
    view->btnNext.button->SetInteractable(false);
    MaybeInterstitial();
    view->animator->Play("HidenWinPopup");
    // What may follow the won level, in order (the gift every tenth level, rate-us, the chest
    // screen when three keys are in), each ending through the way back below.
    ctx.afterWin.Start(Level());
}

void PopupController::WayBackToMap() {
    // The saved game goes, the fader takes the player home at once, and the marker walks on
    // to the level the win opened a second later. The win animation is RunWin's, which the
    // layout's Next and Menu buttons would run. A popup still shrinking away hides at the end
    // of it; one left up under a step's screen goes now.
    if (IsShown() && !view->animator->IsPlaying("HidenWinPopup")) HidePopup();
    ctx.prefs.SetInt(keys::Save(ctx.navigator.GameModeSave()), 0);
    ctx.navigator.GoHome(HomeArrival::WalkOn);
}

void PopupController::OnBtnRetry() {
    if (ctx.tutorial) ctx.tutorial->isPlayGameBoard = true;
    view->btnRetry.button->SetInteractable(false);
    view->btnNext.button->SetInteractable(false);
    MaybeInterstitial();
    view->animator->Play("HidenWinPopup");
    if (table) table->NewGame(true);
}

void PopupController::showPopupDaily(int time, int dailyscore, const std::string& daily) {
    (void)dailyscore;  // the stars come from the time alone
    Open();
    ShowArcadeView(false);
    view->DailyText->SetValue("Daily Challenge  " + daily);
    // The star row turns into view about its horizontal axis.
    view->starRow->SetScale({1, 0});
    GetEngine().Tweens().Scale(*view->starRow, {1, 1}, 0.15f);
    const int stars = DailyStars(time, ctx.progress.TimeRate());
    for (int i = 0; i < 3; ++i) view->stars[size_t(i)]->SetSprite(i < stars ? "icon/star" : "icon/star_empty");

    // One best time for every day.
    const int best = ctx.prefs.GetInt(keys::BEST_SCORE);
    const bool record = best == 0 || time < best;
    view->cupBest->SetActive(record);
    if (record) {
        ctx.prefs.SetInt(keys::BEST_SCORE, time);
        view->cupAnimator->Play("CupBest");
    }
    const std::array<int, 4> digits = DailyTimeDigits(time);
    for (size_t i = 0; i < 4; ++i) view->TimeScore[i]->SetValue(std::to_string(digits[i]));

    view->btnRetry.button->SetInteractable(true);
    view->btnMenu.button->SetInteractable(true);
    view->animator->Play("WinScreenShow");
    ApplySizeRule();
    if (saveDaily) saveDaily(time, stars);
}

void PopupController::OnMenuClick() {
    switch (ctx.navigator.Mode()) {
        case GameMode::Arcade:
            if (table) table->RunWin();
            return;
        case GameMode::Classis:
            if (table) table->OnButtonBackClick();
            return;
        case GameMode::Daily:
            // The popup goes first; home comes under the fader with the calendar over it.
            HidePopup();
            PlaySound(ctx, "button");
            ctx.navigator.GoHome(HomeArrival::CalendarDone);
            return;
    }
}

void PopupController::OnButtonNextClick() {
    PlaySound(ctx, "button");
    if (ctx.navigator.IsArcade()) {
        if (table && table->IsWin()) {
            table->RunWin();
            return;
        }
    } else {
        HidePopup();
    }
    if (table) table->NewGame(false);
}

void PopupController::HidePopup() {
    view->animator->Stop();
    view->Alpha->Show(false);
    view->Panel->SetActive(true);
}

void PopupController::ConfetiSound() {
    PlaySound(ctx, "petard");
}
void PopupController::StarSound() {
    PlaySound(ctx, "win_star");
}
void PopupController::WindowWinSound() {
    PlaySound(ctx, "window_win");
}

void PopupController::CheckRotate() {
    if (IsShown()) ApplySizeRule();
}

void PopupController::CheckLoseUI() {
    ApplySizeRule();
}

void PopupController::ApplySizeRule() {
    const eng::Platform& p = GetEngine().GetPlatform();
    if (p.ScreenHeight() > p.ScreenWidth() || (ctx.scene && ctx.scene->IsS8_2)) {
        view->root->SetScale(1);
        if (PopUpLose) PopUpLose->SetScale(1);
    }
}

}  // namespace rf
