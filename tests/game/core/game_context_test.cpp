// Two games in one process share nothing: one is played through a win while the other,
// built beside it, keeps every screen, flag and key it had.
#include "game/core/game_context.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/scene_manager.h"
#include "game/core/singleton.h"
#include "game/dialogs/lose_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/map/player_mark.h"
#include "game/shell/home_controller.h"
#include "game/shell/screen_fader.h"
#include "game/table/play_game_controller.h"

namespace rf::test {
namespace {

struct OneGame {
    eng::Platform platform;
    eng::PrefsStore store{":memory:"};
    eng::Audio audio{eng::MakeHeadlessAudioBackend()};
    std::unique_ptr<eng::Engine> engine;
    GameHooks hooks;

    explicit OneGame(int level) {
        platform.SetAssetsDir(RF_ASSETS_DIR);
        platform.SetScreenSize(800, 1280);
        platform.Seed(7);
        engine = std::make_unique<eng::Engine>(platform, store, audio);
        GameStart start;
        start.level = level;
        hooks = BuildGame(*engine, start);
        engine->Frame(0);
    }
    GameContext& Ctx() { return *hooks.context; }
    PlayGameController& Table() { return *Ctx().table; }
    // Runs until the deal (with its automatic draw) is over.
    void FinishDeal() {
        for (int i = 0; i < 60 * 20 && Table().isAnimDraw; ++i) engine->Frame(1.0 / 60);
        engine->Advance(0.5);
    }
};

// What a second game could pick up from the first: its table, popups, level, fader,
// marker, tutorial flags and stored keys.
nlohmann::json Snapshot(OneGame& g) {
    GameContext& c = g.Ctx();
    nlohmann::json j = g.hooks.state();
    j["tutorialOnBoard"] = c.tutorial->isPlayGameBoard;
    j["winShown"] = c.winPopup->IsShown();
    j["loseShown"] = c.losePopup->IsShown();
    j["faderArea"] = int(c.fader->area);
    j["markerLevel"] = c.marker->currentLevel;
    for (int level : {2, 3}) j["status" + std::to_string(level)] = c.prefs.GetInt(keys::StatusLevel(level));
    j["userData"] = c.prefs.GetString(keys::USER_DATA);
    j.erase("ads");  // the simulated network counts real seconds
    return j;
}

TEST(TwoGames, AWinInOneLeavesTheOtherAsItWas) {
    OneGame played(2), other(2);
    played.FinishDeal();
    other.FinishDeal();
    ASSERT_NE(&played.Ctx(), &other.Ctx());
    const nlohmann::json before = Snapshot(other);

    played.Table().ShowWin();
    ASSERT_EQ(played.Ctx().prefs.GetInt(keys::StatusLevel(2)), 3);
    played.Ctx().winPopup->view->btnNext.button->Click();
    played.engine->Advance(3);  // home, and the marker's walk
    ASSERT_TRUE(played.Table().isWin);
    ASSERT_EQ(played.Ctx().progress.CurrentLevel(), 3);
    ASSERT_EQ(played.Ctx().marker->currentLevel, 3);

    other.engine->Frame(0);
    nlohmann::json after = Snapshot(other);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(other.Table().isEndGame);
    EXPECT_EQ(other.Ctx().progress.CurrentLevel(), 2);
}

// "Single" is per game: each engine finds or makes its own, and hears only its own.
struct Service final : Singleton<Service> {
    static constexpr std::string_view kTypeName = "Service";
};

TEST(TwoGames, EachEngineHasItsOwnSingleton) {
    OneGame a(2), b(3);
    int heardA = 0, heardB = 0;
    Service::OnActiveChanged(*a.engine).push_back([&](bool) { ++heardA; });
    Service::OnActiveChanged(*b.engine).push_back([&](bool) { ++heardB; });
    Service* sa = Service::Activate(*a.engine);
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(heardB, 0);
    Service* sb = Service::Instance(*b.engine);
    EXPECT_NE(sa, sb);
    EXPECT_EQ(&sa->GetEngine(), a.engine.get());
    EXPECT_EQ(&sb->GetEngine(), b.engine.get());
    EXPECT_EQ(Service::Instance(*a.engine), sa);
}

}  // namespace
}  // namespace rf::test
