/*
 * Runs the card-back popup: a grid of cards whose padlocks and focus frame follow ctx.looks. Build
 * makes the view and registers the popup with the navigator, while Awake makes the cards and their
 * listeners. A tap goes through CustomizeCard to FocusCard, which stores the choice in ctx.looks;
 * changes announced by ctx.looks come back through Repaint. Show and Hide play the panel's clips,
 * and HideNow does the actual hiding. isPlayGame, set by Show, is handed on when a catalogue
 * opens.
 */
#include "game/customize/custmize_popup.h"

#include "game/core/pref_keys.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/tutorial_manager.h"

namespace rf {

// The press animation plays even on the back already chosen; FocusCard then returns without doing
// more. Locked cards don't get here by touch, as LockedCard turns their button off.
void CustomizeCard::OnClickFocus() {
    eng::Node& card = GetNode();
    if (auto* a = card.GetComponent<eng::Animator>()) a->Play("ChoseItem");
    popup.FocusCard(indexIdCard);
}

// view is declared before ownedView_, so it takes the raw pointer while v still owns the object.
// The other way round it would be null.
CustmizePopup::CustmizePopup(GameContext& c, std::unique_ptr<CustmizePopupView> v)
    : ctx(c), view(v.get()), ownedView_(std::move(v)) {}

CustmizePopup& CustmizePopup::Build(GameContext& ctx, eng::Node* parent) {
    auto view = std::make_unique<CustmizePopupView>();
    view->Build(parent);
    eng::Node* root = view->root;
    // Taken before the move below, which leaves the unique_ptr empty. The popup then owns the
    // view.
    CustmizePopupView* v = view.get();
    auto& popup = root->AddComponent<CustmizePopup>(ctx, std::move(view));
    eng::Engine& engine = root->GetEngine();
    // The card count comes from the list Awake fills, so the layout has to follow AddComponent.
    v->Layout(engine.Canvas(), int(popup.listCardBacks.size()));
    engine.AddCanvasListener(
        [&popup, v](const eng::CanvasInfo& c) { v->Layout(c, int(popup.listCardBacks.size())); }, &popup);
    ctx.navigator.RegisterModal({"CustmizePopup", root, [&popup] { return popup.IsShown(); },
                                 [&popup] { popup.Hide(); }},
                                &popup);
    // As a modal the popup closes with its animation (Hide); as a screen making way for another it
    // goes at once (HideNow).
    ScreenOps ops;
    ops.isOpen = [&popup] { return popup.IsShown(); };
    ops.hide = [&popup] { popup.HideNow(); };
    ops.show = [&popup](bool fromTable) { popup.Show(fromTable); };
    ops.rememberedPlayGame = [&popup] { return popup.isPlayGame; };
    ctx.navigator.RegisterScreen(Screen::Customize, std::move(ops), &popup);
    return popup;
}

void CustmizePopup::Awake() {
    view->closeBtn.button->AddListener([this] { Hide(); }, this);
    for (int i = 0; i < Looks::Count(Catalogue::CardBack); ++i) listImageCardBacks.push_back(Looks::BackSprite(i));
    for (int i = 0; i < int(listImageCardBacks.size()); ++i) {
        eng::Node* card = view->MakeCard(i, listImageCardBacks[size_t(i)]);
        auto& c = card->AddComponent<CustomizeCard>(*this, i);
        card->GetComponent<eng::Button>()->AddListener([&c] { c.OnClickFocus(); }, this);
        listCardBacks.push_back(card);
    }
    // Written before the loop below asks which backs are open.
    ctx.prefs.SetInt(keys::CardCustomize(0), 1);
    for (int i = 0; i < int(listCardBacks.size()); ++i) LockedCard(i);
    ctx.prefs.isFirstOpenApp(false);
    DefaultFocusCard();
    // The catalogues open over this popup and come back to it.
    auto open = [this](Screen s) {
        PlaySound(ctx, "button");
        ctx.navigator.ShowScreen(s, isPlayGame);
    };
    // Each listener holds its own copy of open, because the local one ends with Awake. isPlayGame
    // is read at the tap, so it reflects the latest Show.
    view->moreBacks.button->AddListener([open] { open(Screen::CardPack); }, this);
    view->cardFaces.button->AddListener([open] { open(Screen::CardFace); }, this);
    view->backgrounds.button->AddListener([open] { open(Screen::BackGround); }, this);
    // The CustomizeHide clip raises this cue at 0.2 s, which is what ends an animated close.
    view->animator->OnCue("Hidden", [this] { HideNow(); }, this);
    ctx.looks.AddListener([this] { Repaint(); }, this);
}

// Child(1) is the padlock, by the order in which MakeCard adds the children. An index outside the
// grid is ignored.
void CustmizePopup::LockedCard(int i) {
    if (i < 0 || i >= int(listCardBacks.size())) return;
    // A back bought in the catalogue is as open as one won.
    const bool open = ctx.looks.IsUnlocked(Catalogue::CardBack, i);
    eng::Node* card = listCardBacks[size_t(i)];
    card->Child(1)->SetActive(!open);
    card->GetComponent<eng::Button>()->SetInteractable(open);
}

// Sets the frame on or off for all the cards, so a stale one is cleared. A stored index outside
// the grid leaves no card framed.
void CustmizePopup::DefaultFocusCard() {
    const int focus = ctx.looks.CardBack();
    for (int i = 0; i < int(listCardBacks.size()); ++i) listCardBacks[size_t(i)]->Child(2)->SetActive(i == focus);
}

void CustmizePopup::Repaint() {
    for (int i = 0; i < int(listCardBacks.size()); ++i) LockedCard(i);
    DefaultFocusCard();
}

void CustmizePopup::Show(bool fromTable) {
    isPlayGame = fromTable;
    PlaySound(ctx, "window_open");
    if (ctx.tutorial) ctx.tutorial->SetGameBoardArea(false);
    // The backs won since the popup was last open are seen now.
    ctx.prefs.isNewCardBacks(false);
    // Brings locks and frame up to date before the popup becomes visible.
    Repaint();
    for (eng::Node* card : listCardBacks)
        for (size_t c = 0; c < 3; ++c) card->Child(c)->SetScale(0);
    view->root->SetAsLastSibling();
    view->group->Show(true);
    view->animator->Play("CustomizeShow");
    // Stops an entrance still running from an earlier Show, so that two don't restart the cards'
    // clips side by side.
    if (showItems_) StopRoutine(showItems_);
    showItems_ = StartRoutine(ShowItems());
}

// Starts the cards one after another, a short wait apart, so the grid fills in as a wave. Show has
// set their children to scale 0, so a card stays unseen until its turn.
eng::Routine CustmizePopup::ShowItems() {
    for (eng::Node* card : listCardBacks) {
        if (auto* a = card->GetComponent<eng::Animator>()) a->Play("Show");
        co_await eng::WaitSeconds(0.01);
    }
}

// Only starts the closing clip. IsShown stays true until the clip's cue calls HideNow.
void CustmizePopup::Hide() {
    if (!IsShown()) return;
    PlaySound(ctx, "button");
    if (ctx.tutorial) ctx.tutorial->SetGameBoardArea(ctx.navigator.TableUp());
    view->animator->Play("CustomizeHide");
}

// Stopping the animator keeps a half-played close from raising its cue later. The panel's scale is
// reset because the closing clip shrinks it to 0.8.
void CustmizePopup::HideNow() {
    view->animator->Stop();
    view->group->Show(false);
    view->panel->SetScale(1);
}

void CustmizePopup::FocusCard(int i) {
    if (i < 0 || i >= int(listCardBacks.size())) return;
    // The old choice is read from ctx.looks, so this has to come before SetCardBack. Tapping the
    // current back ends here, with no sound and no write.
    if (!UnfocusCard(ctx.looks.CardBack(), i)) return;
    PlaySound(ctx, "button");
    ctx.looks.SetCardBack(i);  // the table's face-down cards follow (it listens)
    listCardBacks[size_t(i)]->Child(2)->SetActive(true);
}

// Returns whether the focus really moves. An old index outside the grid has no frame to remove but
// still gives true, so the new card can take the focus.
bool CustmizePopup::UnfocusCard(int old, int now) {
    if (old == now) return false;
    if (old >= 0 && old < int(listCardBacks.size())) {
        eng::Node* card = listCardBacks[size_t(old)];
        card->Child(2)->SetActive(false);
        if (auto* a = card->GetComponent<eng::Animator>()) a->Play("UnchoseItem");
    }
    return true;
}

std::string CustmizePopup::GetSpriteBack() const {
    return ctx.looks.BackSprite();
}

}  // namespace rf
