// The saved game in progress: written once by every play, draw and undo, when it is made,
// read once when the table starts a game. Format and checks are in saved_game.h.
#include <algorithm>
#include <exception>

#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/scene_manager.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"
#include "game/table/saved_game.h"

namespace rf {

int PlayGameController::ModeSave() const {
    return ctx.navigator.GameModeSave();
}

bool PlayGameController::IsSave() const {
    return ctx.prefs.GetInt(keys::Save(ModeSave())) == 1;
}

void PlayGameController::IsSave(bool on) {
    if (!on) ctx.prefs.SetInt(keys::Save(ModeSave()), 0);
}

void PlayGameController::SaveAllGame() {
    // An ended game is never stored: resumed, it would be a dead board.
    if (state.Outcome() != GameOutcome::Playing || isEndGame || allCardListCustom.size() < 2) return;
    Prefs& prefs = ctx.prefs;
    SavedGameTexts saved = MakeSavedGame(state, LevelIndex());
    if (!IsArcade()) saved.setDate = dailyDay_;  // a daily game resumes only on its own day
    WriteSavedGame(prefs, ModeSave(), saved);
}

void PlayGameController::StartGame() {
    bool resumed = false;
    if (IsSave()) {
        try {
            resumed = LoadGame();
        } catch (const std::exception& e) {
            GetEngine().Log(std::string("saved game not resumed: ") + e.what());
        }
    }
    if (!resumed) NewGame(false);
}

bool PlayGameController::LoadGame() {
    if (allCardListCustom.size() < 2) return false;
    Prefs& prefs = ctx.prefs;
    std::string why;
    const auto saved =
        ParseSavedGame(ReadSavedGame(prefs, ModeSave()), LevelIndex(), state.BoardCount(), &why);
    if (!saved) {
        GetEngine().Log("saved game not resumed: " + why);
        return false;
    }

    if (dealRoutine_) StopRoutine(dealRoutine_);
    if (bankRoutine_) StopRoutine(bankRoutine_);
    for (CardController* c : allCardListCustom) GetEngine().Tweens().Cancel(c->GetNode());
    if (endCall_) CancelInvoke(endCall_);
    endCall_ = 0;
    isShowWin = isShowLose = isEndGame = winRecorded_ = false;
    HideToast();
    StopTimeCount();
    view->textEndGroup->Show(false);
    if (ctx.audio) ctx.audio->Play("button");
    if (ctx.scene) ctx.scene->ShowIntertitialBanner();
    if (ctx.winPopup) ctx.winPopup->HidePopup();
    if (LosePopUp) LosePopUp->Hide();
    HideWinAnimation();

    OnCancelAllHinting();
    HideDrop();
    CardRight->RemoveCard();

    CurrentLevel = LevelIndex() + 1;

    ApplySavedGame(state, *saved);
    if (!IsArcade() && daily.resumeSource && board) {
        // The day's source, where it stood: past the deal and the draws standing in the waste.
        int played = 0;
        for (int i = 0; i < state.BoardCount(); ++i) played += state.Card(i).IsRemoved ? 1 : 0;
        const int draws = std::max(0, int(state.Waste().size()) - played);
        state.SetRandom(daily.resumeSource(*board, state.Settings(), draws));
    }
    ShowTime(state.Time());
    ShowMove(state.MoveCount());
    // The clock runs on from the saved second; the first tick is a full second away.
    state.SetClockRunning(true);
    clockId_ = InvokeRepeating([this] { AddTime(); }, 1.0, 1.0);

    // Pictures follow the rules' state; the deal animation does not run.
    view->Layout(GetEngine().Canvas(), board);
    for (size_t i = 0; i < allCardListCustom.size(); ++i) {
        CardController* c = allCardListCustom[i];
        c->GetNode().SetScale(1);
        c->OnResetCard();
        const TableCard& d = state.Card(int(i));
        c->SetVisible(!d.IsRemoved);
        if (d.isFaceUp)
            c->ShowFace();
        else
            c->ShowBack();
    }
    view->CardBack->SetAlpha(state.Bank().empty() ? 0.f : 1.f);
    auto& backs = view->bankCardBacks;
    for (size_t i = 0; i < backs.size(); ++i) backs[i]->GetNode().SetActive(i < state.Bank().size());
    LayoutBankStack();
    isAnimDraw = false;
    view->drawButton->SetInteractable(controlsEnabled_);
    view->btnRetry.button->SetInteractable(controlsEnabled_ && !state.UndoRecords().empty());
    LoadLevelText();
    return true;
}

}  // namespace rf
