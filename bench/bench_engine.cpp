// One engine frame of a busy screen: N nodes (images, every fifth a text) in ten faded
// panels, 100 tweens running for ever, and the draw list rebuilt (tweens dirty it).
#include <benchmark/benchmark.h>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"

namespace {

// Times engine frame plus draw list build only; the scene is built before the timed loop. The
// tweens never finish, so the load stays the same however many iterations the library chooses.
void BM_EngineFrame(benchmark::State& state) {
    const int nodes = int(state.range(0));
    eng::Platform platform;
    eng::PrefsStore prefs(":memory:");
    eng::Audio audio(eng::MakeHeadlessAudioBackend());
    eng::Engine engine(platform, prefs, audio);

    std::vector<eng::Node*> leaves;
    const int panels = 10;
    for (int p = 0; p < panels; ++p) {
        eng::Node* panel = engine.CreateNode("Panel" + std::to_string(p));
        panel->AddComponent<eng::CanvasGroup>(0.9f);
        // The minus one counts the panel itself: 500 gives 10 panels of 49 items, 500 nodes
        // created here.
        for (int i = 0; i < nodes / panels - 1; ++i) {
            eng::Node* n = panel->CreateChild("Item" + std::to_string(i));
            n->SetPosition({float(i % 8) * 90 - 320, float(i / 8) * 120 - 600});
            n->SetSize({80, 112});
            if (i % 5 == 4)
                n->AddComponent<eng::Text>("Level " + std::to_string(i), 24);
            else
                n->AddComponent<eng::Image>("card_back_" + std::to_string(i % 6));
            leaves.push_back(n);
        }
    }
    for (int t = 0; t < 100; ++t) {
        // Stepping by three spreads the tweens over the panels. The highest index is 297, so with
        // 490 leaves or more the modulo never wraps and no node gets two moves that would pull
        // against each other.
        eng::Node* n = leaves[size_t(t * 3) % leaves.size()];
        engine.Tweens()
            .Move(*n, n->Position() + eng::Vec2{40, 40}, 0.7f)
            .Loops(-1, eng::LoopType::Yoyo)
            .Ease(eng::Ease::InOutQuad);
    }
    // One untimed frame and build first, so that first-time work is not charged to the loop.
    engine.Frame(1.0 / 60);
    engine.BuildDrawList();

    for (auto _ : state) {
        engine.Frame(1.0 / 60);
        const eng::DrawList& dl = engine.BuildDrawList();
        benchmark::DoNotOptimize(dl.revision);
    }
    state.counters["nodes"] = double(engine.Registry().Count());
    state.counters["items"] = double(engine.BuildDrawList().items.size());
    state.counters["tweens"] = double(engine.Tweens().ActiveCount());
}

BENCHMARK(BM_EngineFrame)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
