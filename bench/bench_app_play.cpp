// What a second of play costs the desktop's software path, without the display: the whole
// game at the measured run's window size, its player tapping every 0.45 s (a card one rank
// from the waste, else the bank; Next after a win), 60 frames a second of game time, each
// frame laid out and drawn where it changed, as the window draws it, into an offscreen
// surface. A fixed number of seconds, so that instruction counts compare run to run
// (valgrind --tool=callgrind --toggle-collect='*BM_PlayedSecond*').
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "app/runtime/runtime.h"
#include "app/sdl/bench_play.h"
#include "app/sdl/renderer.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "game/game.h"

namespace {

constexpr int kW = 540, kH = 864;
constexpr double kFrame = 1.0 / 60;

struct PlayedGame {
    std::string dir;
    std::unique_ptr<app::Runtime> rt;
    std::unique_ptr<app::BenchPlayer> player;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<app::Renderer> renderer;
    double now = 0;
    uint64_t drawn = ~uint64_t(0);

    PlayedGame() {
        char tmpl[] = "/tmp/rankfall-bench-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "";
        app::Options o;
        o.dataDir = dir;
        o.width = kW;
        o.height = kH;
        o.level = 6;
        o.seed = 7;
        o.noAds = true;
        setenv("RANKFALL_BENCH_PLAY", "1", 1);
        rt = std::make_unique<app::Runtime>(o, eng::MakeHeadlessAudioBackend());
        // Past the lessons and the consent question, as the measured run's player is.
        for (const char* k : {"tutorial_MAP", "tutorial_FIRST_LEVEL", "tutorial_SECOND_LEVEL", "tutorial_EVENT_SKIP",
                              "tutorial_EVENT_NO_ACTION", "FirstInstall", "TumblequillUserAcceptGDPR"})
            rt->Prefs().SetInt(k, 1);
        rt->BuildScene([](eng::Engine& engine, const app::Options& options) {
            rf::GameStart start;
            start.level = options.level;
            start.noAds = options.noAds;
            rf::GameHooks hooks = rf::BuildGame(engine, start);
            return app::SceneHooks{hooks.state, hooks.call};
        });
        player = std::make_unique<app::BenchPlayer>(*rt);
        renderer = std::make_unique<app::Renderer>(sdl);
        renderer->DrawsOn(surface);
        for (int i = 0; i < 4 * 60; ++i) Frame();  // the table dealt
        std::raise(SIGUSR1);                      // the player starts
    }
    ~PlayedGame() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        player.reset();
        rt.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    void Frame() {
        now += kFrame;
        player->Tick(now);
        eng::Engine& engine = rt->GetEngine();
        engine.Frame(kFrame);
        const eng::DrawList& list = engine.BuildDrawList();
        if (list.revision == drawn) return;
        renderer->Draw(list, kW, kH);
        SDL_RenderFlush(sdl);
        drawn = list.revision;
    }
};

void BM_PlayedSecond(benchmark::State& state) {
    PlayedGame game;
    for (auto _ : state)
        for (int i = 0; i < 60; ++i) game.Frame();
    const app::Renderer::Stats& s = game.renderer->GetStats();
    state.counters["framesWhole"] = s.fullFrames;
    state.counters["framesInPart"] = s.partFrames;
}
BENCHMARK(BM_PlayedSecond)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
