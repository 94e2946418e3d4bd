/*
 * Runs the lists in which the player views, buys and chooses card backs, card faces and
 * backgrounds. One controller class does the work for all three, told apart by `kind`, and
 * BuildCatalogues creates each with its view and registers it with the navigator. What is unlocked
 * and chosen lives in ctx.looks: taps and purchases are written there, and CheckUnlock redraws
 * tiles, padlocks, prices and the buy button from it. Awake has to create the tile items before a
 * tap can be handled. While a list is hidden it skips redraws and layout, and ShowCardPack catches
 * up on both.
 */
#include "game/customize/catalogue_controller.h"

#include "engine/ads.h"
#include "game/core/ads_service.h"
#include "game/core/scene_manager.h"
#include "game/customize/custmize_popup.h"
#include "game/dialogs/audio_controller.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/money_update.h"
#include "game/economy/string_parser.h"

namespace rf {

// `view` must be declared before `ownedView_` in the class: members are initialised in declaration
// order, and once the pointer has been moved v.get() would give null.
CatalogueController::CatalogueController(GameContext& c, Catalogue k, std::unique_ptr<CatalogueView> v)
    : ctx(c), kind(k), view(v.get()), ownedView_(std::move(v)) {
    // CardBack holds one preview sprite per look, whatever the kind. A face set is represented by
    // its card with value 3.
    for (int i = 0; i < Looks::Count(kind); ++i) {
        switch (kind) {
            case Catalogue::CardBack: CardBack.push_back(Looks::BackSprite(i)); break;
            case Catalogue::CardFace: CardBack.push_back(Looks::FaceSprite(i, 3)); break;
            case Catalogue::BackGround: CardBack.push_back(Looks::BackgroundSprite(i)); break;
        }
    }
}

CatalogueController::~CatalogueController() = default;

void CatalogueController::Awake() {
    InitCardBack();
    view->backBtn.button->AddListener([this] { OnBackClick(); }, this);
    view->buyBtn.button->AddListener([this] { BuyNext(); }, this);
    // Changes made while the list is hidden can be ignored, because ShowCardPack calls CheckUnlock
    // on opening.
    ctx.looks.AddListener(
        [this] {
            if (IsShowing) CheckUnlock();
        },
        this);
}

// ---------------------------------------------------------------- showing

void CatalogueController::ShowCardPack(bool isplaygame) {
    IsPlayGame = isplaygame;
    // Opened over the customise popup, it goes back there; else to the settings.
    returnToPopup_ = ctx.customize && ctx.customize->IsShown();
    view->root->SetAsLastSibling();
    view->group->Show(true);
    CheckUnlock();
    // Must be set before changeOrient, which does nothing while the list is hidden.
    IsShowing = true;
    changeOrient();
}

void CatalogueController::HideCardPack() {
    view->group->Show(false);
    IsShowing = false;
}

void CatalogueController::OnBackClick() {
    PlaySound(ctx, "button");
    HideCardPack();
    // A list opened over the popup only has to close, as the popup is still open beneath it.
    // Otherwise the settings are shown with the same play-game flag this list was opened with.
    if (!returnToPopup_) ctx.navigator.ShowScreen(Screen::Settings, IsPlayGame);
}

// ---------------------------------------------------------------- choosing

void CatalogueController::InitCardBack() {
    // Stops at the shorter of the two lists, so index i means the same look in the sprites, the
    // view's items and CardBackItemController. CheckUnlock and the click handler rely on that.
    for (int i = 0; i < int(CardBack.size()) && i < int(view->items.size()); ++i) {
        CatalogueItemNodes& n = view->items[size_t(i)];
        auto& item = n.tile->AddComponent<CatalogueItem>();
        item.IndexCard = i;
        item.BlockCard = n.check;
        item.CardBack = n.picture;
        eng::Node* tile = n.tile;
        tile->GetComponent<eng::Button>()->AddListener([this, tile] { OnCardBackClick(*tile); }, this);
        CardBackItemController.push_back(&item);
    }
    PreCardBack = ctx.looks.Chosen(kind);
    for (CatalogueItem* item : CardBackItemController) item->IsCheckedCard(item->IndexCard == PreCardBack);
}

void CatalogueController::CheckUnlock() {
    PreCardBack = ctx.looks.Chosen(kind);
    // The one item the buy button offers; negative when nothing is left to buy.
    const int next = ctx.looks.NextLocked(kind);
    for (size_t i = 0; i < view->items.size(); ++i) {
        CatalogueItemNodes& n = view->items[i];
        const bool open = ctx.looks.IsUnlocked(kind, int(i));
        // A locked item shows under its padlock: the player sees what gold would buy.
        n.lock->GetNode().SetActive(!open);
        n.lock->SetSprite(Lock);
        // Only the item on offer carries a price: if next is 3, tile 3 alone shows one, and at -1
        // no tile matches.
        n.price->SetActive(int(i) == next);
        if (int(i) == next) n.priceText->SetValue(StringParser::GetMoneyStringFormat(PriceOf(next)));
        if (i < CardBackItemController.size()) CardBackItemController[i]->IsCheckedCard(open && int(i) == PreCardBack);
    }
    ui::UiButton& buy = view->buyBtn;
    const int price = NextPrice();
    if (price < 0) {
        buy.caption->SetValue("All unlocked");
        buy.icon->GetNode().SetActive(false);
        buy.button->SetInteractable(false);
        buy.face->SetAlpha(0.5f);
    } else {
        buy.caption->SetValue("Unlock next  " + StringParser::GetMoneyStringFormat(price));
        buy.icon->GetNode().SetActive(true);
        // The button stays active even when the gold is short and is only dimmed, so a tap still
        // reaches BuyNext and its message. Without an economy the price counts as not affordable.
        buy.button->SetInteractable(true);
        const bool affordable = ctx.economy && ctx.economy->ChestMoney >= price;
        buy.face->SetAlpha(affordable ? 1.f : 0.6f);
    }
}

void CatalogueController::OnCardBackClick(eng::Node& cardItem) {
    PlaySound(ctx, "button");
    auto* item = cardItem.GetComponent<CatalogueItem>();
    if (!item) return;
    if (!ctx.looks.IsUnlocked(kind, item->IndexCard)) return;  // locked items do nothing
    // The old mark goes before the new one is set. That order matters when the chosen tile is
    // tapped again: it is unchecked, then checked, and ends up marked. The range test covers a
    // chosen look that has no tile.
    if (PreCardBack >= 0 && PreCardBack < int(CardBackItemController.size()))
        CardBackItemController[size_t(PreCardBack)]->IsCheckedCard(false);
    item->IsCheckedCard(true);
    PreCardBack = item->IndexCard;
    ctx.looks.Choose(kind, item->IndexCard);
}

// ---------------------------------------------------------------- buying

int CatalogueController::PriceOf(int item) const {
    // The config is copied, so `prices` refers to a local that lives until the return. Without an
    // economy the default prices are used.
    const EconomyConfig c = ctx.economy ? ctx.economy->config : DefaultEconomyConfig();
    const std::vector<int>& prices = kind == Catalogue::CardBack   ? c.cardBackPrices
                                     : kind == Catalogue::CardFace ? c.cardFacePrices
                                                                   : c.backgroundPrices;
    // An index outside the price list costs 0: with 5 prices, item 5 does.
    return item >= 0 && item < int(prices.size()) ? prices[size_t(item)] : 0;
}

int CatalogueController::NextPrice() const {
    const int next = ctx.looks.NextLocked(kind);
    // -1 means nothing is left, which keeps it apart from a price of 0.
    return next < 0 ? -1 : PriceOf(next);
}

bool CatalogueController::BuyNext() {
    const int next = ctx.looks.NextLocked(kind);
    if (next < 0) return false;
    const int price = PriceOf(next);
    // RemoveGold is both test and payment; Unlock is reached only after it has returned true, so a
    // refused payment changes no look.
    if (!ctx.economy || !ctx.economy->RemoveGold(price)) {
        PlaySound(ctx, "exam");
        Toast("Not enough gold yet: open chests to earn more");
        return false;
    }
    PlaySound(ctx, "success");
    ctx.looks.Unlock(kind, next);
    // What was just bought is what the player wants to wear.
    if (next < int(CardBackItemController.size())) {
        if (PreCardBack >= 0 && PreCardBack < int(CardBackItemController.size()))
            CardBackItemController[size_t(PreCardBack)]->IsCheckedCard(false);
        PreCardBack = next;
        ctx.looks.Choose(kind, next);
    }
    // Redraws with the new state: the padlock goes, the mark moves and the button offers the
    // following item.
    CheckUnlock();
    return true;
}

void CatalogueController::Toast(const std::string& text) {
    view->toastText->SetValue(text);
    view->toast->SetAsLastSibling();
    eng::Tweens& tw = GetEngine().Tweens();
    tw.Cancel(*view->toast);
    tw.Fade(*view->toastGroup, 1, 0.15f);
    // A hide still pending from an earlier message is cancelled. Otherwise a second message, 2 s
    // after the first, would fade after 0.5 s instead of staying for its 2.5 s. Zero means no call
    // is pending, which is why the callback clears the id first.
    if (toastCall_) CancelInvoke(toastCall_);
    toastCall_ = Invoke(
        [this] {
            toastCall_ = 0;
            GetEngine().Tweens().Fade(*view->toastGroup, 0, 0.3f);
        },
        2.5);
}

// ---------------------------------------------------------------- layout

void CatalogueController::changeOrient() {
    // A rotation while hidden is not lost, since opening the list lays it out again.
    if (!IsShowing) return;
    const eng::CanvasInfo& c = GetEngine().Canvas();
    const bool landscape = c.width > c.height;
    const SceneManager* s = ctx.scene;
    const CatalogueGrid grid = CatalogueGridFor(landscape, s && s->IsS8_1, s && s->IsS8_2, s && s->IsS8_3);
    // Room for the banner is kept only in portrait and once a banner has been created; BuildOne
    // has this method run again on banner changes.
    const bool banner = !c.landscape && ctx.ads && ctx.ads->BannerCreated();
    view->Place(c, banner ? eng::SimulatedAdNetwork::kBannerHeight : 0, grid);
}

// ---------------------------------------------------------------- the face sets

CardFaceController::CardFaceController(GameContext& c, std::unique_ptr<CatalogueView> v)
    : CatalogueController(c, Catalogue::CardFace, std::move(v)) {
    for (int set = 0; set < Looks::Count(Catalogue::CardFace); ++set) {
        std::vector<std::string> faces;
        // Faces is indexed by set and then by card value, 0 to 51.
        for (int value = 0; value < 52; ++value) faces.push_back(Looks::FaceSprite(set, value));
        Faces.push_back(std::move(faces));
    }
}

const std::vector<std::string>& CardFaceController::GetCurrentCardFace() const {
    // The chosen set must be a valid index, as it is not checked here. The reference stays good as
    // long as this controller lives.
    return Faces[size_t(ctx.looks.CardFace())];
}

// ---------------------------------------------------------------- building

CatalogueController* Catalogues::Of(Catalogue c) const {
    switch (c) {
        case Catalogue::CardBack: return cardPack;
        case Catalogue::CardFace: return cardFace;
        case Catalogue::BackGround: return backGround;
    }
    return nullptr;
}

namespace {

template <class T>
T& BuildOne(GameContext& ctx, eng::Node* parent, Catalogue kind, Screen screen, const std::string& name,
            const std::string& title) {
    auto view = std::make_unique<CatalogueView>();
    view->Build(parent, kind, name, title);
    // The view is moved into the controller on the next line, so the plain pointer is what the
    // rest of this function uses.
    CatalogueView* v = view.get();
    auto& c = v->root->AddComponent<T>(ctx, std::move(view));
    if (ctx.economy) c.counter = &v->goldValue->GetNode().AddComponent<MoneyUpdate>(ctx.economy, v->goldValue);
    eng::Engine& engine = v->root->GetEngine();
    // The lambdas here and below hold a reference to c, so each registration names c as its owner
    // and ends with it.
    engine.AddCanvasListener([&c](const eng::CanvasInfo&) { c.changeOrient(); }, &c);
    if (ctx.ads) ctx.ads->AddBannerListener([&c](bool) { c.changeOrient(); }, &c);
    ScreenOps ops;
    ops.isOpen = [&c] { return c.IsShowing; };
    // Hiding for the navigator just closes the list. The back action registered below goes through
    // OnBackClick instead, which may also open the settings.
    ops.hide = [&c] { c.HideCardPack(); };
    ops.show = [&c](bool isPlay) { c.ShowCardPack(isPlay); };
    ops.rememberedPlayGame = [&c] { return c.IsPlayGame; };
    ctx.navigator.RegisterScreen(screen, std::move(ops), &c);
    // Back closes it first, whatever lies under it.
    ctx.navigator.RegisterModal({name, v->root, [&c] { return c.IsShowing; }, [&c] { c.OnBackClick(); }}, &c);
    return c;
}

}  // namespace

// The controllers are components of nodes built under `parent`, which own them; the returned
// pointers do not.
Catalogues BuildCatalogues(GameContext& ctx, eng::Node* parent) {
    Catalogues out;
    out.cardPack = &BuildOne<CardPackController>(ctx, parent, Catalogue::CardBack, Screen::CardPack, "CardPack", "Card Backs");
    out.cardFace = &BuildOne<CardFaceController>(ctx, parent, Catalogue::CardFace, Screen::CardFace, "CardFace", "Card Faces");
    out.backGround =
        &BuildOne<BackGroundController>(ctx, parent, Catalogue::BackGround, Screen::BackGround, "BackGround", "Backgrounds");
    return out;
}

}  // namespace rf
