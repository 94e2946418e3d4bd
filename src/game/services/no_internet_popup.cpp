/*
 * Builds the offline notice, shows it at once and destroys its node after the closing clip. The OK
 * button and the navigator's modal entry both end in Close, which starts the hide clip; the cue at
 * the clip's end then removes the popup, so a later notice has to be built afresh.
 */
#include "game/services/no_internet_popup.h"

#include "game/core/menu_widgets.h"
#include "game/services/kelp_unified_control.h"

namespace rf {

NoInternetPopup& NoInternetPopup::Build(GameContext& ctx, eng::Node* parent) {
    ServicePopupFrame f = MakePopupFrame(parent, "NoInternetPopup", {600, 540}, "ShowNoInternet", "HideNoInternet",
                                         "NoInternetHidden");
    eng::Node* p = f.panel;
    ui::AddImage(ui::MakeNode(p, "Icon", {0, 176}, {112, 112}), "icon/no_signal", kServiceSoftText);
    AddPanelText(p, "Title", {0, 80}, {540, 70}, "No connection", 56, true, ui::kDarkText);
    AddPanelText(p, "Body", {0, -24}, {540, 90},
                 "The game plays on offline. Adverts\nand links come back with the internet.", 28, false,
                 kServiceSoftText);
    ServiceButton ok = AddWideButton(p, "OkBtn", {0, -172}, 320, "OK", true);
    auto& popup = f.root->AddComponent<NoInternetPopup>(ctx, f);
    popup.okButton = ok.button;
    f.root->SetAsLastSibling();
    // The frame comes hidden from MakePopupFrame, so the group has to be shown for the clip to be
    // seen.
    f.group->Show(true);
    f.animator->Play("ShowNoInternet");
    return popup;
}

void NoInternetPopup::Start() {
    okButton->AddListener([this] { Close(); }, this);
    frame.animator->OnCue("NoInternetHidden", [this] { GetEngine().Destroy(frame.root); }, this);
    ctx.navigator.RegisterModal({"NoInternetPopup", frame.root, [this] { return shown_; }, [this] { Close(); }},
                                this);
}

void NoInternetPopup::Close() {
    // A second press while the hide clip plays stops here, so neither the sound nor the clip
    // starts again.
    if (!shown_) return;
    shown_ = false;
    PlayServiceSound(ctx, "button");
    frame.group->SetInteractable(false);
    frame.animator->Play("HideNoInternet");
}

}  // namespace rf
