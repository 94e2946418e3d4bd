// The home screen's cost per frame: the whole game built headless with the journey's 100
// levels, a finger dragging the journey up and down (every frame moves the content, so the
// draw list is rebuilt), then the same screen standing still, then the marker walking.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "game/core/game_context.h"
#include "game/game.h"
#include "game/map/player_mark.h"
#include "game/map/slider_menu_old.h"

namespace {

struct HomeScene {
    eng::Platform platform;
    eng::PrefsStore prefs{":memory:"};
    eng::Audio audio{eng::MakeHeadlessAudioBackend()};
    std::unique_ptr<eng::Engine> engine;
    rf::GameHooks game;

    HomeScene() {
        platform.SetAssetsDir(RF_ASSETS_DIR);
        platform.SetScreenSize(800, 1280);
        platform.Seed(3);
        prefs.SetInt("last_level_play", 40);
        engine = std::make_unique<eng::Engine>(platform, prefs, audio);
        game = rf::BuildGame(*engine, {});
        engine->Advance(3);  // loading done, the journey flown to level 41
    }
    size_t DrawItems() { return engine->BuildDrawList().items.size(); }
};

void BM_HomeFrameWhileDragging(benchmark::State& state) {
    HomeScene s;
    eng::Input& in = s.engine->GetInput();
    float y = 0, dy = -12;  // a steady drag: the levels above come in, then back
    in.PointerDown(0, y);
    s.engine->Frame(1.0 / 60);
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 240 == 0) dy = -dy;
        y += dy;
        in.PointerMove(0, y);
        s.engine->Frame(1.0 / 60);
        benchmark::DoNotOptimize(s.engine->BuildDrawList().revision);
    }
    state.counters["drawItems"] = double(s.DrawItems());
    state.counters["items"] = double(s.game.context->slider->ItemCount());
}
BENCHMARK(BM_HomeFrameWhileDragging)->Unit(benchmark::kMicrosecond);

void BM_HomeFrameStill(benchmark::State& state) {
    HomeScene s;
    s.engine->Advance(2);
    for (auto _ : state) {
        s.engine->Frame(1.0 / 60);
        benchmark::DoNotOptimize(s.engine->BuildDrawList().revision);
    }
    state.counters["drawItems"] = double(s.DrawItems());
}
BENCHMARK(BM_HomeFrameStill)->Unit(benchmark::kMicrosecond);

void BM_HomeFrameMarkerWalking(benchmark::State& state) {
    HomeScene s;
    rf::PlayerMark& mark = *s.game.context->marker;
    int to = 42;
    for (auto _ : state) {
        if (!mark.isMove) {
            mark.SetEndPosition(to);
            to = to == 42 ? 40 : 42;
        }
        s.engine->Frame(1.0 / 60);
        benchmark::DoNotOptimize(s.engine->BuildDrawList().revision);
    }
}
BENCHMARK(BM_HomeFrameMarkerWalking)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
