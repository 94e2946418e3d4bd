// The whole game on a headless engine: in-memory store, silent audio, the shipped assets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "game/core/ads_service.h"
#include "game/core/game_context.h"
#include "game/core/scene_manager.h"
#include "game/game.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"

namespace rf::test {

struct GameTest : ::testing::Test {
    eng::Platform platform;
    eng::PrefsStore prefs{":memory:"};
    eng::Audio audio{eng::MakeHeadlessAudioBackend()};
    std::unique_ptr<eng::Engine> engine;
    GameHooks hooks;
    AdsService* adsStandIn = nullptr;  // answers the game's advert requests when set

    // Builds the game and runs its first frame (every Start).
    void Boot(int level = 2, uint64_t seed = 11) {
        GameStart start;
        start.level = level;
        Build(start, 800, 1280, seed);
    }
    void Build(const GameStart& start, int screenW, int screenH, uint64_t seed) {
        platform.SetAssetsDir(RF_ASSETS_DIR);
        platform.SetScreenSize(screenW, screenH);
        platform.Seed(seed);
        engine = std::make_unique<eng::Engine>(platform, prefs, audio);
        hooks = BuildGame(*engine, start);
        if (adsStandIn) Ctx().ads = adsStandIn;
        engine->Frame(0);
    }
    void TearDown() override { engine.reset(); }

    GameContext& Ctx() { return *hooks.context; }
    SceneManager& Scene() { return *Ctx().scene; }
    PlayGameController& Table() { return *Ctx().table; }
    TableState& State() { return Table().state; }
    void Advance(double s) { engine->Advance(s); }
    // A real tap through hit testing, so what a dim lets through is what the player reaches:
    // pointer down and up a frame apart at the node's centre.
    void Tap(const eng::Node& n) {
        const eng::Vec2 p = n.WorldPosition();
        engine->GetInput().PointerDown(p.x, p.y);
        engine->Frame(1.0 / 60);
        engine->GetInput().PointerUp(p.x, p.y);
        engine->Frame(1.0 / 60);
    }
    void Key(const std::string& k) {
        engine->GetInput().Key(k);
        engine->Frame(1.0 / 60);
    }

    // Runs until the deal animation (with its automatic draw) has finished.
    void FinishDeal() {
        for (int i = 0; i < 60 * 20 && Table().isAnimDraw; ++i) engine->Frame(1.0 / 60);
        ASSERT_FALSE(Table().isAnimDraw);
        Advance(0.5);  // the draw's flight
    }
    std::vector<std::string> Sounds() { return audio.TakePlayedLog(); }
    static bool Has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    bool LogHas(const std::string& part) {
        for (const auto& line : platform.TakeLog())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // An open board card, or -1.
    int OpenCard() {
        for (int i = 0; i < State().BoardCount(); ++i)
            if (CheckCardClick(State().Cards(), i)) return i;
        return -1;
    }
    int CoveredCard() {
        for (int i = 0; i < State().BoardCount(); ++i)
            if (!CheckCardClick(State().Cards(), i)) return i;
        return -1;
    }
    void SetWaste(int value) {
        std::vector<int> waste = State().Waste();
        waste.push_back(value);
        State().SetWaste(waste);
    }
    // Gives board card `i` the value `v`, in the rules and on its face.
    void SetValue(int i, int v) {
        State().SetCardValue(i, v);
        Card(i).ShowFace();
    }
    CardController& Card(int i) { return *Table().allCardListCustom[size_t(i)]; }
};

#ifndef RF_TEST_CARD_V  // both fixtures may be included together
#define RF_TEST_CARD_V
inline int V(int rank, int suit = 0) { return 4 * (rank - 1) + suit; }
#endif

}  // namespace rf::test
