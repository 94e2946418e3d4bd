/*
 * Decides when the rating prompt is due, builds it and runs it from opening to hidden.
 * ShowAfterWin tests the level and stores the caller's way back, then ShowPopUpRate raises the
 * popup and plays it in. Both buttons lead to HidePopUpRate, which starts the hide clip and runs
 * the stored callback once, without waiting for the clip. The node is kept: the cue at the clip's
 * end only hides its group, so the same popup can open again.
 */
#include "game/services/pop_up_rate_controller.h"

#include "engine/platform.h"
#include "game/core/menu_widgets.h"
#include "game/core/prefs.h"
#include "game/core/scene_manager.h"
#include "game/services/kelp_unified_control.h"
#include "game/services/kelp_social_buttons.h"
#include "game/services/service_links.h"

namespace rf {

bool RateUsDue(RateUsFrom from, int level, int every, bool closedForGood) {
    // The test on `every` also keeps the modulo below from dividing by zero.
    if (closedForGood || level <= 0 || every <= 0) return false;
    // The level counts as it is from WinNext and one higher from any other origin. With `every` at
    // 20, level 20 from WinNext is due, and so is level 19 from elsewhere, as 19 + 1 = 20.
    const int counted = from == RateUsFrom::WinNext ? level : level + 1;
    return counted % every == 0;
}

PopUpRateController& PopUpRateController::Build(GameContext& ctx, eng::Node* parent) {
    ServicePopupFrame f = MakePopupFrame(parent, "PopUpRate", {660, 760}, "ShowRate", "HideRate", "RateHidden");
    eng::Node* p = f.panel;
    AddPanelText(p, "Title", {0, 306}, {600, 70}, "Enjoying Rankfall?", 54, true, ui::kDarkText);
    eng::Node* stars = ui::MakeNode(p, "Stars", {0, 214}, {520, 96});
    for (int i = 0; i < 5; ++i) {
        // The middle star is larger and sits 6 higher; i - 2 centres the row, so x runs from -192
        // to 192.
        const float size = i == 2 ? 92.f : 80.f;
        ui::AddImage(ui::MakeNode(stars, "Star" + std::to_string(i), {float(i - 2) * 96, i == 2 ? 6.f : 0.f},
                                  {size, size}),
                     "icon/star");
    }
    AddPanelText(p, "Body", {0, 120}, {600, 80}, "A rating on the store helps other\nplayers find the game.", 30,
                 false, kServiceSoftText);
    ServiceButton rate = AddWideButton(p, "RateBtn", {0, 4}, 440, "Rate", true);
    ServiceButton notNow = AddWideButton(p, "NotNowBtn", {0, -114}, 440, "Not now", false);
    // The social row under a hairline; it goes with its buttons when none has an address.
    eng::Node* caption = ui::MakeNode(p, "SocialLine", {0, -192}, {520, 2});
    ui::AddImage(caption, "ui/pixel", eng::Color::Rgb(0x24323F, 0.12f));
    KelpSocialButtons& social = KelpSocialButtons::Build(ctx, p, {0, -276});

    auto& popup = f.root->AddComponent<PopUpRateController>(ctx, f);
    popup.Alpha = f.group;
    popup.btnRate = rate.button;
    popup.btnNotNow = notNow.button;
    popup.social = &social;
    popup.socialCaption = caption;
    return popup;
}

void PopUpRateController::Start() {
    btnRate->AddListener([this] { OnButtonRateClick(); }, this);
    btnNotNow->AddListener([this] { OnButtonNotNowClick(); }, this);
    frame.animator->OnCue("RateHidden", [this] { Alpha->Show(false); }, this);
    ScreenOps ops;
    ops.isOpen = [this] { return isSHow; };
    ops.hide = [this] { Alpha->Show(false); };  // scene start: hidden with the other screens
    ops.show = [this](bool) { ShowPopUpRate(); };
    ops.rememberedPlayGame = [] { return true; };
    ctx.navigator.RegisterScreen(Screen::RateUs, std::move(ops), this);
    // Back is the same answer as Not now.
    ctx.navigator.RegisterModal({"PopUpRate", frame.root, [this] { return isSHow; }, [this] { OnButtonNotNowClick(); }},
                                this);
}

bool PopUpRateController::ShowAfterWin(RateUsFrom from, int level, std::function<void()> wayBack) {
    const int every = ctx.scene ? ctx.scene->NumberLevelShowPopUp : 20;
    if (isSHow || !RateUsDue(from, level, every, ctx.prefs.IsCloseRateUs())) return false;
    // Stored only once the popup is sure to open. On false the callback is never run, so the
    // caller has to go on by itself.
    wayBack_ = std::move(wayBack);
    ShowPopUpRate();
    return true;
}

void PopUpRateController::ShowPopUpRate() {
    PlayServiceSound(ctx, "window_open");
    isSHow = true;
    ++timesShown_;
    // Over everything the services keep, and the services over the screens.
    if (eng::Node* services = frame.root->Parent()) services->SetAsLastSibling();
    frame.root->SetAsLastSibling();
    Alpha->Show(true);
    if (socialCaption && social) {
        bool any = false;
        for (eng::Button* b : {social->facebookButton, social->vkButton, social->privacyButton})
            any = any || (b && b->GetNode().ActiveSelf());
        socialCaption->SetActive(any);
    }
    frame.animator->Play("ShowRate");
}

void PopUpRateController::HidePopUpRate() {
    if (!isSHow) return;
    isSHow = false;
    // The popup stops taking input at once, while the clip is still playing; the RateHidden cue
    // hides the group afterwards.
    Alpha->SetInteractable(false);
    Alpha->SetBlocksRaycasts(false);
    frame.animator->Play("HideRate");
    // The way back the win would have taken; without one (opened some other way) the popup
    // only closes.
    std::function<void()> back = std::move(wayBack_);
    // Cleared before the call, so a callback that opens the popup again with a new way back does
    // not have that one wiped.
    wayBack_ = nullptr;
    if (back) back();
}

void PopUpRateController::OnButtonNotNowClick() {
    if (!isSHow) return;
    PlayServiceSound(ctx, "button");
    HidePopUpRate();
}

void PopUpRateController::OnButtonRateClick() {
    if (!isSHow) return;
    PlayServiceSound(ctx, "button");
    const std::string url = StoreRateUrl(GetEngine().GetPlatform().GetSettings());
    if (!url.empty()) GetEngine().GetPlatform().OpenURL(url);
    // ShowAfterWin passes this flag to RateUsDue, so no later win offers the popup.
    ctx.prefs.IsCloseRateUs(true);
    HidePopUpRate();
}

}  // namespace rf
