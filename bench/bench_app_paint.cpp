// How long the first frame of a table takes when every texture must be painted, and what
// a warm frame costs. Offscreen through SDL's software renderer, so it runs anywhere.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "app/paint/painter.h"
#include "app/sdl/fonts.h"
#include "app/sdl/renderer.h"

namespace {

eng::DrawItem Sprite(std::string name, float x, float y, float w, float h) {
    eng::DrawItem it;
    it.sprite = std::move(name);
    it.cx = x;
    it.cy = y;
    it.w = w;
    it.h = h;
    return it;
}

// 60 cards (52 different faces and the back) at 6 sizes, 30 texts, bars and buttons.
eng::DrawList Table() {
    eng::DrawList list;
    list.items.push_back(Sprite("bg/0", 0, 0, 800, 1280));
    const float sizes[6] = {70, 76, 84, 92, 100, 110};
    for (int i = 0; i < 60; ++i) {
        const float w = sizes[i % 6], h = w * 1.4f;
        const float x = -330.0f + float(i % 10) * 73, y = 450.0f - float(i / 10) * 150;
        list.items.push_back(Sprite("card/shadow", x, y - 3, w * 1.12f, h * 152 / 140));
        list.items.push_back(Sprite(i < 52 ? "card/face/0/" + std::to_string(i) : "card/back/3", x, y, w, h));
    }
    for (int i = 0; i < 30; ++i) {
        eng::DrawItem t;
        t.kind = eng::DrawItem::Kind::Text;
        t.text = "Label " + std::to_string(i);
        t.cx = -300.0f + float(i % 5) * 150;
        t.cy = -420.0f - float(i / 5) * 40;
        t.w = 150;
        t.h = 40;
        t.fontSize = (i % 3 == 0) ? 32 : 24;
        t.bold = i % 2 == 0;
        t.shadow = true;
        list.items.push_back(t);
    }
    list.items.push_back(Sprite("ui/bar", 0, 600, 800, 80));
    list.items.push_back(Sprite("ui/bar", 0, -590, 800, 100));
    for (int i = 0; i < 4; ++i) {
        list.items.push_back(Sprite("ui/button/round_white", -270.0f + 180 * i, -590, 88, 88));
        list.items.push_back(Sprite(i % 2 ? "icon/hint" : "icon/undo", -270.0f + 180 * i, -590, 56, 56));
    }
    list.items.push_back(Sprite("ui/button/gold", 0, -300, 320, 100));
    return list;
}

struct Target {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Target(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// Cold caches: every card, text and button painted, at a phone's 1080 x 1920.
void BM_FirstTableFrame(benchmark::State& state) {
    const eng::DrawList list = Table();
    Target target(int(state.range(0)), int(state.range(1)));
    double paint = 0;
    for (auto _ : state) {
        app::Renderer renderer(target.renderer);
        renderer.Draw(list, target.surface->w, target.surface->h);
        SDL_RenderFlush(target.renderer);
        paint += renderer.GetStats().paintSeconds;
    }
    state.counters["paint_ms"] = benchmark::Counter(paint * 1e3 / double(state.iterations()));
}
BENCHMARK(BM_FirstTableFrame)->Args({1080, 1920})->Args({720, 1280})->Unit(benchmark::kMillisecond);

// Everything cached: what a frame of a running game costs in the software renderer.
void BM_WarmTableFrame(benchmark::State& state) {
    const eng::DrawList list = Table();
    Target target(1080, 1920);
    app::Renderer renderer(target.renderer);
    renderer.Draw(list, 1080, 1920);
    for (auto _ : state) {
        renderer.Draw(list, 1080, 1920);
        SDL_RenderFlush(target.renderer);
    }
}
BENCHMARK(BM_WarmTableFrame)->Unit(benchmark::kMillisecond);

// A frame of play: one card flies over the table, turning and shrinking as it goes, and
// the frame is drawn where it changed.
void BM_CardInFlightFrame(benchmark::State& state) {
    eng::DrawList list = Table();
    for (size_t i = 0; i < list.items.size(); ++i) list.items[i].nodeId = uint32_t(i + 1);
    Target target(720, 1280);
    app::Renderer renderer(target.renderer);
    renderer.DrawsOn(target.surface);
    renderer.Draw(list, 720, 1280);
    eng::DrawItem& card = list.items[2 * 12 + 2];  // a face mid-table
    const eng::DrawItem rest = card;
    int step = 0;
    for (auto _ : state) {
        const float t = float(step++ % 24) / 24.0f;  // about 0.4 s of flight at 60 frames a second
        card.cx = rest.cx + 260.0f * t;
        card.cy = rest.cy - 420.0f * t;
        card.rotation = 35.0f * t;
        card.w = rest.w * (1.0f - 0.2f * t);
        card.h = rest.h * (1.0f - 0.2f * t);
        renderer.Draw(list, 720, 1280);
        SDL_RenderFlush(target.renderer);
    }
}
BENCHMARK(BM_CardInFlightFrame)->Unit(benchmark::kMicrosecond);

void BM_PaintFace(benchmark::State& state) {
    app::FontCache fonts;
    app::TtfGlyphSource glyphs(fonts);
    app::Painter painter(glyphs);
    const int w = int(state.range(0)), h = w * 7 / 5;
    int v = 0;
    for (auto _ : state) {
        app::Pixels s = painter.Paint("card/face/0/" + std::to_string(v++ % 52), w, h);
        benchmark::DoNotOptimize(s.argb.data());
    }
}
BENCHMARK(BM_PaintFace)->Arg(72)->Arg(144)->Arg(288)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
