#include "game/game.h"

#include <memory>
#include <stdexcept>

#include "engine/platform.h"
#include "game/core/game_context.h"
#include "game/core/scene_manager.h"
#include "game/daily/daily_scene.h"
#include "game/dialogs/audio_controller.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/main_setting_controller.h"
#include "game/dialogs/popup_controller.h"
#include "game/dialogs/sound_manager.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/customize/customize_scene.h"
#include "game/economy/economy_scene.h"
#include "game/services/kelp_ads_manager.h"
#include "game/shell/services_scene.h"
#include "game/shell/home_scene.h"
#include "game/shell/shell_scene.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"

namespace rf {
namespace {

// Keeps the game's context as long as the scene: it goes with the root, after every node's
// last callback.
struct ContextHolder final : eng::Component {
    std::unique_ptr<GameContext> ctx;
};

nlohmann::json TableJson(const GameContext& ctx) {
    const PlayGameController& t = *ctx.table;
    const TableState& s = t.state;
    nlohmann::json cards = nlohmann::json::array();
    for (int i = 0; i < s.BoardCount(); ++i) {
        const TableCard& c = s.Card(i);
        cards.push_back({{"value", c.RealIndex},
                         {"rank", c.CardIndex},
                         {"removed", c.IsRemoved},
                         {"clickable", CheckCardClick(s.Cards(), i)},
                         {"faceUp", c.isFaceUp},
                         {"path", t.allCardListCustom[size_t(i)]->GetNode().Path()}});
    }
    const GenerationSettings& g = s.Settings();
    nlohmann::json j = {
        {"level", t.LevelIndex()},
        {"mode", ModeName(ctx.navigator.Mode())},
        {"shown", t.isShow},
        {"moves", s.MoveCount()},
        {"time", s.Time()},
        {"timeText", s.TimeText()},
        {"clockRunning", s.ClockRunning()},
        {"bank", s.Bank()},
        {"waste", s.Waste()},
        {"wasteRank", s.Cards().empty() ? 0 : s.CardRight().CardIndex},
        {"cards", std::move(cards)},
        {"isBlock", s.Blocked()},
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
        {"undoEnabled",
         t.view->btnRetry.button->IsInteractable() && t.view->btnRetry.node->ActiveInHierarchy()},
        {"undoCount", s.UndoRecords().size()},
        {"isHinting", t.isHinting},
        {"toast", t.view->toastGroup->Alpha() > 0 ? t.view->ToastText->Value() : ""},
        {"handHint", t.view->handGroup->Alpha() > 0},
        {"saved", t.IsSave()},
        {"winPopup", ctx.winPopup && ctx.winPopup->IsShown()},
        {"losePopup", t.LosePopUp && t.LosePopUp->IsShown()},
        {"winAnim", t.view->EndAnim->ActiveSelf()},
        {"drawEnabled", t.view->drawButton->IsInteractable() && t.view->DrawBtn->ActiveInHierarchy()},
    };
    return j;
}

// The lessons' overlays lie over the table and the menu screens, under the loading screen
// and the fader, which cover everything.
void PlaceTutorialOverScreens(eng::Node& root, eng::Node& tutorial) {
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        const std::string& name = root.Child(i)->Name();
        if (name != "Loading" && name != "ScreenFader") continue;
        const int at = int(i);
        tutorial.SetSiblingIndex(tutorial.SiblingIndex() < at ? at - 1 : at);
        return;
    }
    tutorial.SetAsLastSibling();
}

}  // namespace

GameHooks BuildGame(eng::Engine& engine, const GameStart& start) {
    eng::Platform& platform = engine.GetPlatform();
    const std::string assets = platform.AssetsDir();

    // The one context of this game, alive as long as the scene (the root node keeps it).
    auto& holder = engine.Root().AddComponent<ContextHolder>();
    holder.ctx = std::make_unique<GameContext>(engine, start);
    GameContext& ctx = *holder.ctx;

    // The scene manager wakes before every screen and starts after them (FinishShell).
    const ShellParts shell = BuildShell(ctx);

    eng::Node* audioNode = engine.CreateNode("AudioController");
    ctx.audio = &audioNode->AddComponent<AudioController>(ctx);
    ctx.audio->LoadSoundBank(assets + "/sounds.json");
    ctx.sound = &audioNode->AddComponent<SoundManager>(ctx);
    platform.GetSettings();
    engine.GetAudio().SetMasterVolume(ctx.sound->IsOnAudio() ? 1.f : 0.f);

    ctx.tutorial = &TutorialManager::Build(ctx, &engine.Root());

    PlayGameController& table = PlayGameController::Build(ctx, &engine.Root());
    ctx.table = &table;

    // The result popups lie over the table.
    PopupController& popup = PopupController::Build(ctx, &engine.Root());
    LosePopup& lose = LosePopup::Build(ctx, &engine.Root());
    lose.table = &table;
    popup.table = &table;
    popup.PopUpLose = lose.view->root;
    table.LosePopUp = &lose;
    ctx.winPopup = &popup;
    ctx.losePopup = &lose;

    // Keys, gold, the chest screen and the gift, over the table.
    BuildEconomy(ctx);

    // The menu screens: loading, home with the level journey, map boxes, and the fader.
    BuildHomeScreens(ctx);
    BuildDailyScreens(ctx);
    // The looks: the customise popup and the catalogues, over every screen.
    BuildCustomize(ctx);
    PlaceTutorialOverScreens(engine.Root(), ctx.tutorial->GetNode());
    // The settings panel opens over home or the table (it moves over them when it opens).
    MainSettingController* settings = &MainSettingController::Build(ctx, &engine.Root());

    // Consent, connectivity, rate-us and the reporting objects, over the screens.
    BuildServices(ctx);

    FinishShell(shell);

    GameContext* c = &ctx;
    eng::SimulatedAdNetwork* network = shell.network;
    return {[c, network, settings] {
                nlohmann::json j{{"table", TableJson(*c)}};
                j.update(HomeStateJson(*c));
                j["navigator"] = c->navigator.StateJson();
                if (c->daily) j["daily"] = DailyStateJson(*c);
                if (c->tutorial) j["tutorial"] = c->tutorial->StateJson();
                j["settings"] = settings->StateJson();
                j["economy"] = EconomyStateJson(*c);
                j["customize"] = CustomizeStateJson(*c);
                if (c->scene) j["scene"] = SceneStateJson(*c->scene);
                if (c->adsManager) j["ads"] = AdsStateJson(*c->adsManager, network);
                if (c->services) j["services"] = ServicesStateJson(*c);
                return j;
            },
            c,
            [c](const std::string& name) -> nlohmann::json {
                if (auto r = EconomyCall(*c, name)) return *r;
                throw std::invalid_argument("no call named \"" + name + "\"");
            }};
}

}  // namespace rf
