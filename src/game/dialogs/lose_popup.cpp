/*
 * Runs the popup of a lost board, from its texts to the next game. Show starts the show animation,
 * and the cues hooked up in Start lead back here: "ShowWindow" plays the losing sound and "Hidden"
 * hides the popup. Retry starts the way out and asks the table for a new game right after it.
 * `table` starts null and is set from outside; without it the level comes from the stored
 * progress.
 */
#include "game/dialogs/lose_popup.h"

#include "game/core/ads_service.h"
#include "game/core/prefs.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/popup_controller.h"

namespace rf {

LosePopup::LosePopup(GameContext& c, std::unique_ptr<LosePopupView> v)
    : ctx(c), view(v.get()), ownedView_(std::move(v)) {}

LosePopup& LosePopup::Build(GameContext& ctx, eng::Node* parent) {
    auto view = std::make_unique<LosePopupView>();
    view->Build(parent);
    // Taken before the move below, which leaves `view` empty.
    eng::Node* root = view->root;
    return root->AddComponent<LosePopup>(ctx, std::move(view));
}

int LosePopup::Level() const {
    return table ? table->LevelIndex() : std::max(0, ctx.progress.CurrentLevel());
}

void LosePopup::Start() {
    view->btnRetry.button->AddListener([this] { OnBtnRetry(); }, this);
    view->animator->OnCue(
        "ShowWindow", [this] { ShowWindow(); }, this);
    view->animator->OnCue(
        "Hidden", [this] { Hide(); }, this);
    ctx.navigator.RegisterModal({"LosePopUp", view->root, [this] { return IsShown(); }, [this] { Hide(); }},
                                this);
}

void LosePopup::ShowTimes(int current, int best) {
    view->currentTime->SetValue(FormatClock(current));
    view->bestTime->SetValue(TimeOrDash(best));
    // Without a table the text falls back to the level, never the daily challenge; index 0 reads
    // "Level 1".
    const bool daily = table && !table->IsArcade();
    view->LevelText->SetValue(daily ? std::string("Daily Challenge") : "Level " + std::to_string(Level() + 1));
}

void LosePopup::Show() {
    view->root->SetActive(true);
    view->root->SetAsLastSibling();
    view->root->SetPosition({0, 0});
    view->Alpha->Show(true);
    view->animator->Play("LoseScreenShow");
}

void LosePopup::Hide() {
    view->animator->Stop();
    view->Alpha->Show(false);
}

void LosePopup::OnBtnRetry() {
    if (WantsInterstitial(Level(), ctx.prefs.IsAdsDisable()) && ctx.ads)
        ctx.ads->ShowInterstitial(nullptr, nullptr);
    PlaySound(ctx, "button");
    view->animator->Play("HidenWinPopup");
    if (table) table->NewGame(true);
}

void LosePopup::ShowWindow() {
    PlaySound(ctx, "window_lose");
}

}  // namespace rf
