/*
 * Shows a modal consent popup and carries it from layout to its single answer. Build creates the
 * nodes and buttons, Init stores the callback and address and plays the show animation, and Start
 * attaches the listeners. Agreeing plays the hide animation, whose closing cue destroys the
 * popup's root.
 */
#include "game/services/gdpr_popup.h"

#include "engine/platform.h"
#include "game/core/menu_widgets.h"
#include "game/services/kelp_unified_control.h"

namespace rf {

namespace {
constexpr eng::Vec2 kPanel{660, 720};
}

GDPRPopup& GDPRPopup::Build(GameContext& ctx, eng::Node* parent) {
    ServicePopupFrame f = MakePopupFrame(parent, "GDPRPopup", kPanel, "ShowGDPR", "HideGDPR", "DestroyCompleteAnimation");
    eng::Node* p = f.panel;
    ui::AddImage(ui::MakeNode(p, "Icon", {0, 262}, {108, 108}), "icon/shield", ui::kGoldRim);
    AddPanelText(p, "Title", {0, 170}, {600, 70}, "Your privacy", 56, true, ui::kDarkText);
    AddPanelText(p, "Body", {0, 44}, {600, 170},
                 "We use data about how you play to show\n"
                 "adverts that fit and to make the game\n"
                 "better. Tap Agree to accept this and\n"
                 "our privacy policy.",
                 30, false, kServiceSoftText);
    ServiceButton privacy = AddWideButton(p, "PrivacyBtn", {0, -110}, 440, "Privacy policy", false, 96);
    ServiceButton agree = AddWideButton(p, "AgreeBtn", {0, -240}, 440, "Agree", true);
    auto& popup = f.root->AddComponent<GDPRPopup>(ctx, f);
    popup.buttonAgree = agree.button;
    popup.privacyButton = privacy.button;
    return popup;
}

void GDPRPopup::Init(OnAccept accept, std::string gdprUrl) {
    onAccept = std::move(accept);
    url = std::move(gdprUrl);
    // Works whether Init runs before or after Start: before it, this call returns at once and
    // Start does the wiring; after it, the links are rewired for the new address.
    WireLinks();
    frame.root->SetAsLastSibling();
    frame.group->Show(true);
    frame.animator->Play("ShowGDPR");
    shown_ = true;
}

void GDPRPopup::Start() {
    started_ = true;
    // The agree button answers once, whatever was wired to it before.
    buttonAgree->RemoveAllListeners();
    buttonAgree->AddListener([this] { OnAgree(); }, this);
    frame.animator->OnCue("DestroyCompleteAnimation", [this] { DestroyCompleteAnimation(); }, this);
    WireLinks();
    // Both lambdas read shown_ at the time they are called, so registering once here follows the
    // popup through showing and hiding.
    ctx.navigator.RegisterModal({"GDPRPopup", frame.root, [this] { return shown_; }, [] {}}, this);
    ctx.navigator.AddBackBlocker([this] { return shown_; }, this);
}

void GDPRPopup::WireLinks() {
    if (!started_) return;
    // A link without an address is not offered at all.
    for (eng::Button* b : {termsButton, privacyButton}) {
        if (!b) continue;
        b->GetNode().SetActive(!url.empty());
        // Start and Init can both get here, so old listeners go first; otherwise one click would
        // open the page twice.
        b->RemoveAllListeners();
        b->AddListener([this] { OpenPrivacy(); }, this);
    }
}

void GDPRPopup::OpenPrivacy() {
    PlayServiceSound(ctx, "button");
    if (!url.empty()) GetEngine().GetPlatform().OpenURL(url);
}

void GDPRPopup::OnAgree() {
    // Never reset, so a second click cannot run onAccept again or restart the hide animation.
    if (answered_) return;
    answered_ = true;
    PlayServiceSound(ctx, "button");
    frame.group->SetInteractable(false);
    frame.animator->Play("HideGDPR");
    // Answered first, so the map lesson's first report already finds the gate open.
    if (onAccept) onAccept(true, true);
    if (ctx.services) ctx.services->ShowMapTutorial();
}

void GDPRPopup::DestroyCompleteAnimation() {
    // Stays true through the whole hide animation, so back remains blocked until this cue.
    shown_ = false;
    frame.group->Show(false);
    GetEngine().Destroy(frame.root);
}

}  // namespace rf
