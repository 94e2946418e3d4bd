// Undo: takes back plays and draws one at a time, newest first. Free until the undo lesson
// (EVENT_SKIP) is passed, then paid with a rewarded video.
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"

namespace rf {

void PlayGameController::GetAdRewardUndo() {
    // A press the undo would refuse must not cost the player a video.
    if (state.Blocked()) return;
    TutorialManager* tut = ctx.tutorial;
    const auto& records = state.UndoRecords();
    if (records.empty() || !tut || tut->LoadStateTutorial(TutorialFor::EVENT_SKIP) != 1) {
        Undo();
        return;
    }
    const int type = records.back().TypeAction;
    if (type != 0 && type != 1) return;
    if (tut->IsShown(TutorialFor::EVENT_SKIP)) return;  // passed but still pointing at undo: it closes first
    ShowRewarded([this] { GiveRewardUndo(); });
}

void PlayGameController::SkipLessonStep() {
    TutorialManager* tut = ctx.tutorial;
    if (!tut) return;
    if (tut->GetStageTutorial(TutorialFor::EVENT_SKIP) == 1)
        tut->HideTutorial(TutorialFor::EVENT_SKIP);
    else
        tut->SaveStateTutorial(TutorialFor::EVENT_SKIP, 1);
}

void PlayGameController::Undo() {
    if (state.Blocked()) return;
    if (ctx.tutorial) ctx.tutorial->UpdateTime();
    OnCancelAllHinting();
    PlaySound(ctx, "hint");
    const UndoResult r = state.Undo();
    if (r.kind == UndoKind::Refused || r.kind == UndoKind::Empty) return;
    SaveAllGame();  // the rules took it back at once; the flight only shows it
    switch (r.kind) {
        case UndoKind::Refused:
        case UndoKind::Empty:
        case UndoKind::Dropped:
            break;
        case UndoKind::Play:
            SkipLessonStep();
            UndoDrop(r.record.FirstCard, r.record);
            break;
        case UndoKind::Draw:
            SkipLessonStep();
            UndoDraw(r.value);
            break;
    }
    ShowMove(state.MoveCount());
}

void PlayGameController::UndoDrop(int card, const UndoData& data) {
    const int n = state.BoardCount();
    CardController* c =
        card >= 0 && card < int(allCardListCustom.size()) ? allCardListCustom[size_t(card)] : nullptr;
    const bool onBoard = c && card < n;
    if (onBoard) c->GetNode().SetScale(0);

    eng::Node* drop = view->Drop1;
    const eng::Vec2 ws = c ? c->GetNode().WorldScale() : eng::Vec2{1, 1};
    drop->GetComponent<eng::Image>()->SetSprite(FaceSprite(data.CardValueLeft));
    drop->SetSize({kCardWidth * (onBoard ? view->boardScale : ws.x),
                   kCardHeight * (onBoard ? view->boardScale : ws.y)});
    // It leaves the waste at the waste's size and reaches the board at the board's.
    const float fromWaste = CardRight->GetNode().WorldScale().x * kCardWidth / std::max(1.0f, drop->Size().x);
    drop->SetScale(fromWaste);
    drop->SetRotation(0);
    drop->SetWorldPosition(view->TargetDrop->WorldPosition());
    drop->SetAsLastSibling();

    // The rules already moved the value: show the waste as it is now and the card back home.
    if (state.CardRight().IsRemoved) {
        CardRight->SetVisible(false);
    } else {
        CardRight->SetVisible(true);
        CardRight->ShowFace();
    }
    if (c) {  // the rules put the value back already: the card shows it
        c->SetVisible(true);
        c->ShowFace();
    }

    auto& tw = GetEngine().Tweens();
    const eng::Vec2 home = c ? c->GetNode().WorldPosition() : view->TargetDrop->WorldPosition();
    tw.Rotate(*drop, 180, TIME_ANIM);
    tw.Scale(*drop, {1, 1}, TIME_ANIM);
    eng::Handle<CardController> cardHandle(c);
    tw.MoveWorld(*drop, home, TIME_ANIM).Ease(eng::Ease::InOutQuad).OnComplete([this, cardHandle, onBoard] {
        state.FinishUndoPlay();
        GetEngine().Tweens().Cancel(*view->Drop1);  // no spin or growth left to show it again
        HideDrop();
        if (CardController* back = cardHandle.Get(); back && onBoard) back->GetNode().SetScale(1);
        GetNextCardPositionForTutorial();
    });
}

void PlayGameController::UndoDraw(int value) {
    eng::Node* drop = view->Drop1;
    drop->GetComponent<eng::Image>()->SetSprite(FaceSprite(value));
    drop->SetSize(CardRight->GetNode().Size() * view->pileScale);  // the bank row may be scaled
    drop->SetScale(1);
    drop->SetRotation(0);
    drop->SetWorldPosition(CardRight->GetNode().WorldPosition());
    drop->SetAsLastSibling();
    CardRight->SetVisible(true);
    CardRight->ShowFace();

    GetEngine()
        .Tweens()
        .MoveWorld(*drop, CardLeft->GetNode().WorldPosition(), TIME_DRAW)
        .Ease(eng::Ease::OutQuad)
        .OnComplete([this] {
            state.FinishUndoDraw();
            HideDrop();
            CardLeft->ShowFace();
            GetNextCardPositionForTutorial();
            CardLeft->SetVisible(true);
            view->CardBack->SetAlpha(state.Bank().empty() ? 0.f : 1.f);
        });
}

}  // namespace rf
