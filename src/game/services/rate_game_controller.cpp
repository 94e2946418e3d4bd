/*
 * Runs the rating panel from building to hidden and writes the player's answer to the preferences.
 * Show raises the panel and plays it in; each of the three answers checks shown_, writes its
 * preference and calls Hide, whose clip ends in the cue that hides the group. Answered reads the
 * stored value back, but Show does not consult it, so whoever calls Show decides whether the
 * question is still wanted.
 */
#include "game/services/rate_game_controller.h"

#include "engine/platform.h"
#include "game/core/menu_widgets.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/services/kelp_unified_control.h"
#include "game/services/service_links.h"

namespace rf {

RateGameController& RateGameController::Build(GameContext& ctx, eng::Node* parent) {
    ServicePopupFrame f = MakePopupFrame(parent, "RateGame", {660, 760}, "ShowRateGame", "HideRateGame", "RateGameHidden");
    eng::Node* p = f.panel;
    AddPanelText(p, "Title", {0, 306}, {600, 70}, "Rate Rankfall", 56, true, ui::kDarkText);
    eng::Node* stars = ui::MakeNode(p, "Stars", {0, 208}, {560, 104});
    // The stars stand 104 apart around the centre: x runs from -208 for i = 0 to 208 for i = 4.
    for (int i = 0; i < 5; ++i)
        ui::AddImage(ui::MakeNode(stars, "Star" + std::to_string(i), {float(i - 2) * 104, 0}, {92, 92}), "icon/star");
    AddPanelText(p, "Body", {0, 108}, {600, 80}, "Thank you for playing! Would you\nrate the game on the store?", 30,
                 false, kServiceSoftText);
    ServiceButton now = AddWideButton(p, "RateNowBtn", {0, -8}, 460, "Rate now", true);
    ServiceButton later = AddWideButton(p, "RemindLaterBtn", {0, -130}, 460, "Remind me later", false, 96);
    ServiceButton never = AddWideButton(p, "DontAskBtn", {0, -246}, 460, "Don't ask again", false, 96);
    auto& panel = f.root->AddComponent<RateGameController>(ctx, f);
    panel.btnRateNow = now.button;
    panel.btnRemindLater = later.button;
    panel.btnDontAsk = never.button;
    return panel;
}

void RateGameController::Start() {
    btnRateNow->AddListener([this] { OnRateNow(); }, this);
    btnRemindLater->AddListener([this] { OnRemindMeLater(); }, this);
    btnDontAsk->AddListener([this] { DontAskAgain(); }, this);
    frame.animator->OnCue("RateGameHidden", [this] { frame.group->Show(false); }, this);
    // Back puts the question off, as Remind me later does.
    ctx.navigator.RegisterModal({"RateGame", frame.root, [this] { return shown_; }, [this] { OnRemindMeLater(); }},
                                this);
}

// A stored value other than 1 counts as unanswered.
bool RateGameController::Answered() const { return ctx.prefs.GetInt(keys::RATE_DATA) == 1; }

void RateGameController::Show() {
    // A call while the panel is up would restart the clip and the sound, so it is ignored.
    if (shown_) return;
    shown_ = true;
    PlayServiceSound(ctx, "window_open");
    // Raising takes two steps: the services node goes over its siblings, then this panel over the
    // other popups inside it. The second step alone would leave the panel under whatever comes
    // after the services node.
    if (eng::Node* services = frame.root->Parent()) services->SetAsLastSibling();
    frame.root->SetAsLastSibling();
    frame.group->Show(true);
    frame.animator->Play("ShowRateGame");
}

void RateGameController::Hide() {
    // From here the answer handlers and the modal's open test take the panel as closed, though the
    // clip is still playing, so one opening gets one answer.
    shown_ = false;
    frame.group->SetInteractable(false);
    frame.group->SetBlocksRaycasts(false);
    frame.animator->Play("HideRateGame");
}

void RateGameController::OnRateNow() {
    if (!shown_) return;
    PlayServiceSound(ctx, "button");
    const std::string id = GetEngine().GetPlatform().GetSettings().Get(std::string(setting::kAppId));
    if (!id.empty()) GetEngine().GetPlatform().OpenURL("market://details?id=" + PercentEncode(id));
    ctx.prefs.SetInt(keys::RATE_DATA, 1);
    Hide();
}

void RateGameController::OnRemindMeLater() {
    if (!shown_) return;
    PlayServiceSound(ctx, "button");
    // Both keys go in one call: RATE_DATA at 0 leaves the question open, and LEVEL_RATING goes
    // back to 0 with it.
    ctx.prefs.SetMany({}, {{std::string(keys::RATE_DATA), 0}, {std::string(keys::LEVEL_RATING), 0}});
    Hide();
}

void RateGameController::DontAskAgain() {
    if (!shown_) return;
    PlayServiceSound(ctx, "button");
    ctx.prefs.SetInt(keys::RATE_DATA, 1);
    Hide();
}

}  // namespace rf
