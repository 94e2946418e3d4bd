// The three catalogue screens: card backs, card faces and backgrounds, one shape. A grid of
// items; locked ones show the padlock tile, the chosen one the check mark; the next locked
// item carries its price and the unlock button buys it with gold. Reached from the settings
// shortcuts (Screen::CardPack, Screen::CardFace, Screen::BackGround) and from the customise
// popup; back returns to whichever opened it.
// Sections: items -> the screen (showing | choosing | buying | layout) -> the three catalogues.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/customize/catalogue_view.h"

namespace rf {

class MoneyUpdate;

// One item: its catalogue index, its check mark and its picture.
class CatalogueItem final : public eng::Component {
public:
    int IndexCard = 0;
    eng::Node* BlockCard = nullptr;  // the check mark
    eng::Image* CardBack = nullptr;  // the item's picture
    void IsCheckedCard(bool isChecked) {
        if (BlockCard) BlockCard->SetActive(isChecked);
    }
};
using CardBackValue = CatalogueItem;
using CardFaceValue = CatalogueItem;
using BackGroundValue = CatalogueItem;

class CatalogueController : public eng::Behaviour {
public:
    CatalogueController(GameContext& ctx, Catalogue kind, std::unique_ptr<CatalogueView> view);
    ~CatalogueController() override;

    GameContext& ctx;
    const Catalogue kind;
    CatalogueView* view = nullptr;
    MoneyUpdate* counter = nullptr;
    std::vector<std::string> CardBack;  // one picture per item, in catalogue order
    std::vector<CatalogueItem*> CardBackItemController;
    std::string Lock = "card/veil";  // over a locked item's picture
    bool IsPlayGame = false;
    int PreCardBack = -1;
    bool IsShowing = false;

    void Awake() override;  // InitCardBack

    // ---- showing
    void ShowCardPack(bool isplaygame);
    void HideCardPack();
    void OnBackClick();
    // ---- choosing
    void InitCardBack();
    void CheckUnlock();
    void OnCardBackClick(eng::Node& cardItem);
    // ---- buying: the next locked item, for its price. False (and a word to the player)
    // when the gold does not reach.
    bool BuyNext();
    int NextPrice() const;  // -1 when everything is open
    // ---- layout
    void changeOrient();

    int PriceOf(int item) const;

private:
    void Toast(const std::string& text);
    bool returnToPopup_ = false;
    std::unique_ptr<CatalogueView> ownedView_;
    eng::InvokeId toastCall_ = 0;
};

class CardPackController final : public CatalogueController {
public:
    CardPackController(GameContext& ctx, std::unique_ptr<CatalogueView> view)
        : CatalogueController(ctx, Catalogue::CardBack, std::move(view)) {}
};

class CardFaceController final : public CatalogueController {
public:
    CardFaceController(GameContext& ctx, std::unique_ptr<CatalogueView> view);
    // The sixteen face sets, each the pictures of its 52 cards.
    std::vector<std::vector<std::string>> Faces;
    // The face set chosen by "CARD_FACE": values 0..14 give Face1..Face15, 15 gives Face16;
    // a stored value outside the sets gives the first.
    const std::vector<std::string>& GetCurrentCardFace() const;
};

class BackGroundController final : public CatalogueController {
public:
    BackGroundController(GameContext& ctx, std::unique_ptr<CatalogueView> view)
        : CatalogueController(ctx, Catalogue::BackGround, std::move(view)) {}
};

// Builds the three catalogues (hidden) under `parent` and registers them with the navigator.
struct Catalogues {
    CardPackController* cardPack = nullptr;
    CardFaceController* cardFace = nullptr;
    BackGroundController* backGround = nullptr;
    CatalogueController* Of(Catalogue c) const;
};
Catalogues BuildCatalogues(GameContext& ctx, eng::Node* parent);

}  // namespace rf
