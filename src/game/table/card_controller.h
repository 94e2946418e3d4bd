// One card on the table as a scene object: its picture, the flip, shake and deal flight.
// The card's rules data lives in the table's state (TableCard); this wraps one entry.
#pragma once

#include "engine/engine.h"
#include "game/table/card_rules.h"

namespace rf {

class PlayGameController;

class CardController final : public eng::Behaviour {
public:
    using CardType = rf::CardType;
    using CardSuit = rf::CardSuit;

    PlayGameController* table = nullptr;
    int listIndex = -1;           // position in the table's card list
    eng::Image* CardBg = nullptr; // the card's picture (face or back)
    eng::Image* shadow = nullptr;
    float rotateMemmory = 0;      // local rotation captured at start; the shake returns to it
    // Resting place, captured before the deal. Kept in the parent's space, so a relayout
    // during the deal (a banner arriving, a rotation) still lands the card where it belongs.
    eng::Vec2 DefaultPos;

    const TableCard& Data() const;  // the rules' card, read only
    int CardIndex() const { return Data().CardIndex; }
    int RealIndex() const { return Data().RealIndex; }
    bool IsRemoved() const { return Data().IsRemoved; }

    void Start() override;
    void OnPointerClick(const eng::PointerEvent&) override { OnCardClick(); }

    bool CheckCardClick() const;
    void RemoveCard();  // the card's picture leaves the table (the rules removed it)
    void OnCardClick();
    void CardShackle();
    void ShackleCard(bool faceUp);
    void FaceUp();
    void SetDefault() { DefaultPos = GetNode().Position(); }
    void OnResetCard() { GetNode().SetRotation(rotateMemmory); }
    void OnValueChange(float angle) { GetNode().SetRotation(angle); }

    // Picture only: face (of the rules' value) or back, with covered backs a shade darker.
    void ShowFace();
    void ShowBack();
    bool ShowsBack() const;
    void SetVisible(bool visible);  // transparent and untouchable, or back to normal
};

}  // namespace rf
