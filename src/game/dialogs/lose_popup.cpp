#include "game/dialogs/lose_popup.h"

#include "game/dialogs/audio_controller.h"
#include "game/dialogs/popup_controller.h"
#include "game/shell/prefs.h"
#include "game/table/play_game_controller.h"
#include "game/table/table_links.h"

namespace rf {

void LosePopup::Start() {
    view->btnRetry.button->AddListener([this] { OnBtnRetry(); }, this);
    view->animator->OnCue(
        "ShowWindow", [this] { ShowWindow(); }, this);
}

void LosePopup::ShowTimes(int current, int best) {
    view->currentTime->SetValue(FormatClock(current));
    view->bestTime->SetValue(TimeOrDash(best));
    view->LevelText->SetValue("Level " + std::to_string(links::CurrentLevel() + 1));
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
    if (WantsInterstitial(links::CurrentLevel(), Prefs(GetEngine().Prefs()).IsAdsDisable()))
        links::ShowInterstitial();
    if (AudioController::instance) AudioController::instance->Play("button");
    view->animator->Play("HidenWinPopup");
    if (table) table->NewGame(true);
}

void LosePopup::ShowWindow() {
    if (AudioController::instance) AudioController::instance->Play("window_lose");
}

}  // namespace rf
