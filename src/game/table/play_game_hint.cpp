// Hints: every card that plays now, one a second with a ghost card flying to the waste; the
// hand at the bank when only a draw helps; "No Moves Detected!" when nothing is left. The
// first is free, later ones cost a rewarded video, except while the no-action lesson shows.
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"

namespace rf {
namespace {

constexpr TutorialFor kNoAction = TutorialFor::EVENT_NO_ACTION;

}  // namespace

// Ignored while a draw animates or a hint is already running. isHinting is set in RunHint and
// cleared where a hint path finishes, or by OnCancelAllHinting, so a second press cannot start a
// second routine.
void PlayGameController::Hint() {
    if (isAnimDraw || isHinting) return;
    if (ctx.tutorial) ctx.tutorial->UpdateTime();
    if (ctx.audio) ctx.audio->Play("hint");
    RunHint();
}

bool PlayGameController::IsFreeHint() const {
    const TutorialManager* tut = ctx.tutorial;
    // Free while the no-action lesson is on screen (it points at this very control), or
    // before the first free hint was given.
    return !tut || tut->IsShown(kNoAction) || tut->LoadStateTutorial(kNoAction) != 1;
}

// Uses up the free hint. With the lesson at stage 1 and its state still 0, hiding the lesson ends
// it; otherwise state 1 is stored directly, and from then on IsFreeHint is true only while the
// lesson shows.
void PlayGameController::FreeHintLesson() {
    TutorialManager* tut = ctx.tutorial;
    if (!tut) return;
    if (tut->LoadStageTutorial(kNoAction) == 1 && tut->LoadStateTutorial(kNoAction) == 0)
        tut->HideTutorial(kNoAction);
    else
        tut->SaveStateTutorial(kNoAction, 1);
}

std::vector<int> PlayGameController::HintCandidates() const {
    // Clickable entries of the whole list; the last two are left out (normally the bank and
    // the waste card).
    std::vector<int> out;
    for (int i = 0; i < int(state.Cards().size()); ++i)
        if (CheckCardClick(state.Cards(), i)) out.push_back(i);
    // The cut is by position, not by kind: five clickable entries keep the first three, and fewer
    // than two leave an empty list. It relies on the order of the cards, board first, then bank,
    // then waste.
    out.resize(out.size() >= 2 ? out.size() - 2 : 0);
    return out;
}

// Each candidate is compared with the present waste card alone, so the result is the number of
// alternative next plays, not the length of a run.
int PlayGameController::CountPlayable(const std::vector<int>& candidates) const {
    int n = 0;
    for (int i : candidates) n += IsNeighbourRank(state.Card(i).CardIndex, state.CardRight().CardIndex);
    return n;
}

void PlayGameController::RunHint() {
    isHinting = true;
    state.ClearHints();
    const int n = CountPlayable(HintCandidates());
    TutorialManager* tut = ctx.tutorial;
    // Nothing to play and nothing to draw: this returns before the free hint is used up or a video
    // is asked for.
    if (n == 0 && state.Bank().empty()) {
        if (tut && tut->LoadStageTutorial(kNoAction) == 1) tut->HideTutorial(kNoAction);
        hintRoutine_ = StartRoutine(NoMovesToast());
        return;
    }
    view->countHint->SetActive(false);
    // Read before FreeHintLesson, which can change the answer by storing the state or hiding the
    // lesson.
    const bool free = IsFreeHint();
    if (free) FreeHintLesson();
    if (n == 0) {
        if (free)
            ContinueShowHandHint();
        else
            ShowRewarded([this] { ContinueHandHint(); });
        return;
    }
    if (free)
        hintRoutine_ = StartRoutine(HintLoop());
    else
        ShowRewarded([this] { ContinueHint(); });
}

void PlayGameController::ContinueHint() {
    ContinueShowHint();
}

// Runs when the reward arrives, later than the count in RunHint, so marks are cleared and plays
// counted again. With none left, isHinting is released here because no routine will do it.
void PlayGameController::ContinueShowHint() {
    state.ClearHints();
    if (CountPlayable(HintCandidates()) == 0) {
        isHinting = false;
        HideToast();
        return;
    }
    hintRoutine_ = StartRoutine(HintLoop());
}

void PlayGameController::ContinueHandHint() {
    ContinueShowHandHint();
}

void PlayGameController::ContinueShowHandHint() {
    hintRoutine_ = StartRoutine(HandHint());
}

eng::Routine PlayGameController::NoMovesToast() {
    ShowToast("No Moves Detected!");
    co_await eng::WaitSeconds(1);
    isHinting = false;
    HideToast();
}

eng::Routine PlayGameController::HintLoop() {
    // Candidates and total are taken once, so the toast's "of n" stays fixed while the loop waits
    // between cards.
    const std::vector<int> candidates = HintCandidates();
    const int n = CountPlayable(candidates);
    int k = 1;
    for (int i : candidates) {
        if (state.Card(i).IsHint || !IsNeighbourRank(state.Card(i).CardIndex, state.CardRight().CardIndex))
            continue;
        state.MarkHint(i);
        // The same index serves the rules' cards and the pictures, so both lists must keep one
        // order.
        CardController* card = allCardListCustom[size_t(i)];
        const eng::Vec2 at = card->GetNode().WorldPosition();
        const eng::Vec2 ws = card->GetNode().WorldScale();
        view->Hint1->GetNode().SetWorldPosition(at);
        eng::Node& ghost = *view->HintObject;
        view->hintObjectImage->SetSprite(card->CardBg->Sprite());
        ghost.SetSize({kCardWidth * ws.x, kCardHeight * ws.y});
        ghost.SetScale(1);
        ghost.SetRotation(card->GetNode().WorldRotation());
        ghost.SetWorldPosition(at);
        auto& tw = GetEngine().Tweens();
        tw.Cancel(ghost);
        tw.Rotate(ghost, 0, 0.75f);
        // It lands at the waste's size, as a played card does.
        const float toWaste = CardRight->GetNode().WorldScale().x * kCardWidth / std::max(1.0f, ghost.Size().x);
        tw.Scale(ghost, {toWaste, toWaste}, 0.75f);
        tw.MoveWorld(ghost, CardRight->GetNode().WorldPosition(), 0.75f)
            .Ease(eng::Ease::InOutQuad)
            .OnComplete([this] {
                view->HintObject->SetWorldPosition({PlayGameView::kHintParkX, PlayGameView::kHintParkY});
            });
        ShowToast("Move " + std::to_string(k) + " of " + std::to_string(n));
        ghost.SetAsLastSibling();  // over the toast: the flight is what the player follows
        ++k;
        // Longer than the 0.75 second flight, so the ghost has landed and been parked before the
        // next card reuses it.
        co_await eng::WaitSeconds(1);
    }
    isHinting = false;
    HideToast();
}

eng::Routine PlayGameController::HandHint() {
    eng::Node& hand = *view->handHint;
    hand.SetWorldPosition(CardLeft->GetNode().WorldPosition() + eng::Vec2{34, -52});
    hand.SetAsLastSibling();
    view->handAnimator->Play("HandFocus");
    eng::CanvasGroup& g = *view->handGroup;
    // Each frame closes a fifth of the gap to 1: from 0 it goes 0.2, 0.36 and passes 0.9 on the
    // eleventh frame. The approach never quite arrives, hence the explicit 1 afterwards; the fade
    // out ends the same way with 0. The speed follows the frame rate.
    while (g.Alpha() <= 0.9f) {
        g.SetAlpha(g.Alpha() + (1 - g.Alpha()) * 0.2f);
        co_await eng::NextFrame();
    }
    g.SetAlpha(1);
    co_await eng::WaitSeconds(2);
    while (g.Alpha() >= 0.1f) {
        g.SetAlpha(g.Alpha() * 0.8f);
        co_await eng::NextFrame();
    }
    g.SetAlpha(0);
    view->handAnimator->Stop();
    isHinting = false;
    HideToast();
}

// Stops the routine first, so it cannot resume and launch another flight, then undoes by hand what
// its unfinished end would have done: toast, ghost, hand and isHinting. The hint marks on the
// cards are left; RunHint and ContinueShowHint clear them before counting.
void PlayGameController::OnCancelAllHinting() {
    if (hintRoutine_) StopRoutine(hintRoutine_);
    hintRoutine_ = {};
    HideToast();
    auto& tw = GetEngine().Tweens();
    tw.Cancel(*view->PlayGame);
    tw.Cancel(*view->HintObject);
    HideHint();
    view->HintObject->SetWorldPosition({PlayGameView::kHintParkX, PlayGameView::kHintParkY});
    view->handGroup->SetAlpha(0);
    view->handAnimator->Stop();
    isHinting = false;
}

void PlayGameController::HideHint() {
    view->Hint1->SetAlpha(0);
    view->Hint2->SetAlpha(0);
}

void PlayGameController::ShowToast(const std::string& text) {
    view->ToastText->SetValue(text);
    view->Toast->SetAsLastSibling();
    view->toastGroup->SetAlpha(1);
}

void PlayGameController::HideToast() {
    view->toastGroup->SetAlpha(0);
}

}  // namespace rf
