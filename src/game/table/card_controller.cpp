/*
 * Shows one card of the table and animates it. The card's data is looked up in the table's state
 * by list index at each use, so table and listIndex must be set before the card is drawn or
 * clicked. Clicks are passed to the table, which handles the play. Animations are tweens chained
 * through completion callbacks; each callback holds a handle and tests it first, because the card
 * may be destroyed while one runs.
 */
#include "game/table/card_controller.h"

#include "game/dialogs/audio_controller.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/table/play_game_controller.h"

namespace rf {
namespace {

const eng::Color kOpen{1, 1, 1, 1};
const eng::Color kCovered{0.92f, 0.92f, 0.92f, 1};  // covered backs read a shade darker

}  // namespace

const TableCard& CardController::Data() const {
    return table->state.Card(listIndex);
}

void CardController::Start() { rotateMemmory = GetNode().Rotation(); }

bool CardController::CheckCardClick() const {
    return rf::CheckCardClick(table->state.Cards(), listIndex);
}

void CardController::RemoveCard() {
    SetVisible(false);
}

// Hides through colour and the raycast flag and leaves the node active. Showing applies the open
// colour whatever the picture is, so a covered card needs ShowBack afterwards to get its darker
// shade.
void CardController::SetVisible(bool visible) {
    CardBg->SetColor(visible ? kOpen : eng::Color{1, 1, 1, 0});
    CardBg->SetRaycastTarget(visible);
    if (shadow) shadow->SetAlpha(visible ? 0.85f : 0.f);
}

void CardController::OnCardClick() {
    if (table->ctx.tutorial) table->ctx.tutorial->UpdateTime();
    table->OnCardClick(*this);
}

void CardController::ShowFace() {
    CardBg->SetSprite(table->FaceSprite(Data().RealIndex));
    // A removed card has alpha 0; setting the open colour on it would make it visible again.
    if (!Data().IsRemoved) CardBg->SetColor(kOpen);
}

void CardController::ShowBack() {
    CardBg->SetSprite(table->BackSprite());
    if (!Data().IsRemoved) CardBg->SetColor(kCovered);
}

// No flag records the side; the current sprite is compared with the table's back. If the table's
// back picture changes, a card still showing the old one counts as face up until ShowBack runs.
bool CardController::ShowsBack() const { return CardBg->Sprite() == table->BackSprite(); }

// Three tweens run one after another, 0.08 seconds in all. With a resting rotation of 0 the angle
// goes from 0 to 15, then to -15, then back to 0, and OnResetCard finally sets the exact resting
// value.
void CardController::CardShackle() {
    auto& tw = GetEngine().Tweens();
    const float r = rotateMemmory;
    eng::Handle<CardController> self(this);
    tw.Value(this, 0, r + 15, 0.02f, [self](float a) { if (self) self->OnValueChange(a); })
        .OnComplete([self, r] {
            if (!self) return;
            self->GetEngine()
                .Tweens()
                .Value(self.Get(), r + 15, r - 15, 0.04f, [self](float a) { if (self) self->OnValueChange(a); })
                .OnComplete([self, r] {
                    if (!self) return;
                    self->GetEngine()
                        .Tweens()
                        .Value(self.Get(), r - 15, r, 0.02f, [self](float a) { if (self) self->OnValueChange(a); })
                        .OnComplete([self] { if (self) self->OnResetCard(); });
                });
        });
}

// Flies the card to its place, narrows it to nothing and widens it again, 0.2 seconds each.
// SetDefault must have run before, since DefaultPos is the target. With faceUp false the card
// makes the same movement but keeps its back.
void CardController::ShackleCard(bool faceUp) {
    auto& tw = GetEngine().Tweens();
    eng::Node& n = GetNode();
    ShowBack();
    PlaySound(table->ctx, "whoosh");
    eng::Handle<CardController> self(this);
    tw.Move(n, DefaultPos, 0.2f).Ease(eng::Ease::OutQuad).OnComplete([self, faceUp] {
        if (!self) return;
        eng::Node& node = self->GetNode();
        self->GetEngine().Tweens().ScaleX(node, 0, 0.2f).OnComplete([self, faceUp] {
            if (!self) return;
            if (faceUp) {
                PlaySound(self->table->ctx, "card_flip");
                // The picture is swapped at zero width, where the change cannot be seen.
                self->ShowFace();
            }
            self->GetEngine().Tweens().ScaleX(self->GetNode(), 1, 0.2f);
        });
    });
}

void CardController::FaceUp() {
    // Does nothing for a card that fails the click check or already shows its face, so calling it
    // again after a finished flip starts no new one.
    if (!CheckCardClick() || !ShowsBack()) return;
    eng::Handle<CardController> self(this);
    GetEngine().Tweens().ScaleX(GetNode(), 0, 0.2f).OnComplete([self] {
        if (!self) return;
        self->ShowFace();
        self->GetEngine().Tweens().ScaleX(self->GetNode(), 1, 0.2f);
    });
}

}  // namespace rf
