#include "game/game.h"

#include "content/board_layout.h"
#include "engine/platform.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/dialogs/popup_view.h"
#include "game/dialogs/sound_manager.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/services/kelp_ads_manager.h"
#include "game/shell/home_scene.h"
#include "game/shell/scene_manager.h"
#include "game/shell/shell_scene.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"

namespace rf {
namespace {

const char* ModeName(SceneManager::GameMode m) {
    switch (m) {
        case SceneManager::GameMode::Arcade: return "Arcade";
        case SceneManager::GameMode::Classis: return "Classis";
        case SceneManager::GameMode::Daily: return "Daily";
    }
    return "";
}

nlohmann::json TableJson(const PlayGameController& t) {
    const TableState& s = t.state;
    nlohmann::json cards = nlohmann::json::array();
    for (int i = 0; i < s.BoardCount(); ++i) {
        const TableCard& c = s.allCardListCustom[size_t(i)];
        cards.push_back({{"value", c.RealIndex},
                         {"rank", c.CardIndex},
                         {"removed", c.IsRemoved},
                         {"clickable", CheckCardClick(s.allCardListCustom, i)},
                         {"faceUp", c.isFaceUp},
                         {"path", t.allCardListCustom[size_t(i)]->GetNode().Path()}});
    }
    const GenerationSettings& g = s.settings;
    nlohmann::json j = {
        {"level", SceneManager::instance ? SceneManager::instance->CurrentLevel : -1},
        {"mode", SceneManager::instance ? ModeName(SceneManager::instance->m_GameMode) : "Arcade"},
        {"shown", t.isShow},
        {"moves", s.m_MoveCount},
        {"time", s.m_Time},
        {"timeText", s.TimeText()},
        {"clockRunning", s.isStartTime},
        {"bank", s.CardLeftValue},
        {"waste", s.CardRightValue},
        {"wasteRank", s.allCardListCustom.empty() ? 0 : s.CardRight().CardIndex},
        {"cards", std::move(cards)},
        {"isBlock", s.isBlock},
        {"isAnimDraw", t.isAnimDraw},
        {"isEndGame", t.isEndGame},
        {"isWin", t.isWin},
        {"generation",
         {{"indexGameBoard", g.indexGameBoard},
          {"typeGenerationLevel", g.typeGenerationLevel == TypeGenerationMode::MANUAL ? "MANUAL" : "RANDOM"},
          {"levelGenerateBoard", LevelsGenerationName(g.levelGenerateBoard)},
          {"queueCards", LevelsGenerationName(g.queueCards)},
          {"chanceQueue", g.chanceQueue},
          {"levelGenerateBank", LevelsGenerationName(g.levelGenerateBank)},
          {"chanceBank", g.chanceBank}}},
        {"board", t.board ? t.board->name : ""},
        {"undoEnabled", t.view->btnRetry.button->IsInteractable() && t.view->btnRetry.node->ActiveInHierarchy()},
        {"undoCount", s.NameAction.size()},
        {"isHinting", t.isHinting},
        {"toast", t.view->toastGroup->Alpha() > 0 ? t.view->ToastText->Value() : ""},
        {"handHint", t.view->handGroup->Alpha() > 0},
        {"saved", t.IsSave()},
        {"winPopup", PopupController::instance && PopupController::instance->IsShown()},
        {"losePopup", t.LosePopUp && t.LosePopUp->IsShown()},
        {"winAnim", t.view->EndAnim->ActiveSelf()},
        {"drawEnabled", t.view->drawButton->IsInteractable() && t.view->DrawBtn->ActiveInHierarchy()},
    };
    return j;
}

}  // namespace

GameHooks BuildGame(eng::Engine& engine, const GameStart& start) {
    eng::Platform& platform = engine.GetPlatform();
    const std::string assets = platform.AssetsDir();

    // The scene manager wakes before every screen and starts after them (FinishShell).
    const ShellParts shell = BuildShell(engine, start);

    eng::Node* audioNode = engine.CreateNode("AudioController");
    auto& audio = audioNode->AddComponent<AudioController>();
    audio.LoadSoundBank(assets + "/sounds.json");
    audioNode->AddComponent<SoundManager>();
    platform.GetSettings();
    engine.GetAudio().SetMasterVolume(SoundManager::instance && SoundManager::instance->IsOnAudio() ? 1.f : 0.f);

    engine.CreateNode("TutorialManager")->AddComponent<TutorialManager>();

    auto* view = new PlayGameView();  // owned by the holder below
    view->Build(engine, &engine.Root());
    auto& table = view->PlayGame->AddComponent<PlayGameController>();
    table.view = view;
    struct ViewHolder final : eng::Component {
        std::unique_ptr<PlayGameView> view;
    };
    view->PlayGame->AddComponent<ViewHolder>().view.reset(view);

    BoardLibraryLoad load = LoadBoardLibrary(assets);
    for (const auto& e : load.errors) engine.Log(e);
    table.libraryData = std::move(load.library);
    table.library = &table.libraryData;
    view->Layout(engine.Canvas(), nullptr);

    // The result popups lie over the table.
    auto* popupView = new PopupView();
    popupView->Build(&engine.Root());
    auto* loseView = new LosePopupView();
    loseView->Build(&engine.Root());
    struct PopupViewsHolder final : eng::Component {
        std::unique_ptr<PopupView> win;
        std::unique_ptr<LosePopupView> lose;
    };
    auto& holder = popupView->root->AddComponent<PopupViewsHolder>();
    holder.win.reset(popupView);
    holder.lose.reset(loseView);
    auto& lose = loseView->root->AddComponent<LosePopup>();
    lose.view = loseView;
    lose.table = &table;
    auto& popup = popupView->root->AddComponent<PopupController>();
    popup.view = popupView;
    popup.table = &table;
    popup.PopUpLose = loseView->root;
    table.LosePopUp = &lose;

    // The menu screens: loading, home with the level journey, map boxes, and the fader.
    const HomeParts homeParts = BuildHomeScreens(engine, start);

    FinishShell(shell);

    PlayGameController* t = &table;
    return {[t, shell, homeParts] {
        nlohmann::json j{{"table", TableJson(*t)}};
        j.update(homeParts.state());
        if (SceneManager::instance) j["scene"] = SceneStateJson(*SceneManager::instance);
        if (KelpAdsManager::Instance) j["ads"] = AdsStateJson(*KelpAdsManager::Instance, shell.network);
        return j;
    }};
}

}  // namespace rf
