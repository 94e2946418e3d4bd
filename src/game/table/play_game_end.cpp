// End of a game: the win (analytics, unlock, scoring, the win popup), the loss (the lose
// screen), and leaving a won level through the win animation.
#include "engine/platform.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/scene_manager.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/core/consent_gate.h"
#include "game/economy/chest_game_manager.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"
#include "game/table/rectange_anim.h"

namespace rf {
namespace {

// The analytics level-up event of a win (level number as the player sees it), through the
// consent gate: nothing goes out before the player agreed.
void LogLevelUp(GameContext& ctx, int levelNumber) {
    if (ctx.consent) ctx.consent->LogEvent("level_up", {{"level", static_cast<long long>(levelNumber)}});
}

}  // namespace

void PlayGameController::RecordWin() {
    if (winRecorded_) return;
    winRecorded_ = true;
    StopTimeCount();  // the time of the win is the time of the last play
    if (!IsArcade()) {
        // A daily board belongs to the calendar, which its result view records; the levels,
        // their records and their events are not touched.
        IsSave(false);
        return;
    }
    const int number = LevelIndex() + 1;
    LogLevelUp(ctx, number);
    GetEngine().Log("levelup " + std::to_string(number));
    // Everything the win earns is stored at once, in one go: the saved game goes, the level
    // is scored and unlocked, and the next one is the level to play.
    WinOptions record;
    record.saveSlot = ModeSave();
    record.advance = IsArcade();
    // Every level won earns a chest key, kept with the win in its one transaction.
    const bool key = IsArcade() && ctx.economy;
    if (key) record.alsoStore.emplace_back(keys::CHEST_GAME_KEY_COUNT, ctx.economy->KeysAfter(1));
    ctx.progress.RecordWin(LevelIndex(), state.Time(), record);
    if (key) ctx.economy->KeysStored(ctx.economy->KeysAfter(1));
}

void PlayGameController::ShowWin() {
    if (isShowWin) return;
    RecordWin();  // already done when the last play was made; a win told from outside records here
    state.Finish(GameOutcome::Won);
    isShowWin = true;
    PlaySound(ctx, "moo");
    if (ctx.tutorial) ctx.tutorial->isPlayGameBoard = false;
    isWin = true;
    PlaySound(ctx, "win");
    if (ctx.winPopup) {
        if (IsArcade())
            ctx.winPopup->ShowPopup(state.Time(), true, "");
        else
            ctx.winPopup->showPopupDaily(state.Time(), 0, CurrentDaily);
    }
    isEndGame = true;
}

void PlayGameController::UnlockNextLevel(bool isDebug) {
    if (isDebug) IsSave(false);
    ctx.progress.UnlockLevel(LevelIndex());
}

void PlayGameController::RunWin() {
    isAnimDraw = true;
    ShowWinAnim();
    if (ctx.winPopup) ctx.winPopup->HidePopup();
}

void PlayGameController::ShowWinAnim() {
    eng::Platform& platform = GetEngine().GetPlatform();
    lockBeforeWinAnim_ = platform.Orientation();
    const bool wide = platform.ScreenWidth() > platform.ScreenHeight();
    platform.SetOrientation(wide ? eng::OrientationLock::Landscape : eng::OrientationLock::Portrait);
    view->CardBack->SetAlpha(0);
    for (CardController* c : allCardListCustom) c->GetNode().SetScale(0);
    view->bankStack->SetActive(false);  // the deck is in the animation now
    view->EndAnim->SetActive(true);
    view->EndAnim->SetAsLastSibling();
    winAnimRunning_ = true;
    rectangeAnim->Play(view->Center->WorldPosition());
}

void PlayGameController::SkipWinAnim() {
    if (!winAnimRunning_) return;
    rectangeAnim->StopAnimation();
    rectangeAnim->Reset();
    OnWinAnimEnd();
}

void PlayGameController::OnWinAnimEnd() {
    winAnimRunning_ = false;
    // The lock goes back to what the player's setting made it, not to free rotation.
    GetEngine().GetPlatform().SetOrientation(lockBeforeWinAnim_);
    if (view->EndAnim->ActiveSelf()) ShowAds = true;
    isAnimDraw = false;
    DealNextLevel();
}

void PlayGameController::HideWinAnimation() {
    winAnimRunning_ = false;
    if (rectangeAnim) {
        rectangeAnim->StopAnimation();
        rectangeAnim->Reset();
    }
    view->EndAnim->SetActive(false);
    view->bankStack->SetActive(!IsFirstLesson());
}

void PlayGameController::DealNextLevel() {
    // The way back to the map, as after Next: home, where the marker walks on (a scene
    // started on a level, or one without a home screen, stays on the table and deals the
    // level the win opened).
    if (IsArcade() && !ctx.start.level && ctx.navigator.HasScreen(Screen::Home)) {
        ctx.navigator.GoHome(HomeArrival::WalkOn);
        return;
    }
    ShowPlayGame(false, true);
}

void PlayGameController::ShowLose() {
    if (isShowLose) return;
    isShowLose = true;
    if (ctx.tutorial) ctx.tutorial->isPlayGameBoard = false;
    isWin = false;
    StopTimeCount();  // the lose screen's time, and the bar's under it, is the last play's
    if (IsSave()) IsSave(false);  // cleared with the losing action already
    if (LosePopUp) {
        // The level's best winning time, the one the win popup keeps (on a daily board the
        // day's, from the calendar); a loss never writes it.
        const int best = IsArcade() ? ctx.progress.BestTime(LevelIndex())
                         : daily.dayTime ? daily.dayTime(dailyDay_)
                                         : 0;
        LosePopUp->ShowTimes(state.Time(), best);
        LosePopUp->Show();
    }
    state.Finish(GameOutcome::Lost);
    PlaySound(ctx, "moo");
    PlaySound(ctx, "lose");
    isEndGame = true;
    ShowAds = true;
    if (ctx.winPopup) ctx.winPopup->CheckLoseUI();
}

void PlayGameController::RunLose() {
    PlaySound(ctx, "lose");
    PlaySound(ctx, "button");
    if (LosePopUp) LosePopUp->Hide();
    NewGame(false);
    HideWinAnimation();
}

void PlayGameController::ShowTextEnd() {
    view->textEndGroup->Show(true);
    Invoke([this] { view->textEndGroup->Show(false); }, 1.0);
}

void PlayGameController::showDaily(int day, int month, int year) {
    CurrentDaily = std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
    eng::LocalDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    dailyDay_ = date.DayOfYear();
}

void PlayGameController::OnButtonBackClick() {
    PlaySound(ctx, "button");
    ctx.navigator.GoHome(IsArcade() ? HomeArrival::Stay : HomeArrival::Calendar);
}

}  // namespace rf
