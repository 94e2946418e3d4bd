// The browser front end: the game built to WebAssembly and drawn on the page's canvas.
// main() builds the run from the page's query options and returns; from then on the page's
// script calls in here: one rf_frame per animation frame (or after an idle sleep), input
// as it arrives, and the driver protocol through rf_driver.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/driver/driver.h"
#include "app/runtime/loop_wait.h"
#include "app/runtime/runtime.h"
#include "app/web/web_audio.h"
#include "app/web/web_renderer.h"
#include "engine/platform.h"
#include "game/game.h"

// library_rankfall.js
extern "C" {
int rf_page_width();
int rf_page_height();
void rf_open_url(const char* url);
}

namespace app {
namespace {

struct WebApp {
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<Driver> driver;
    WebRenderer renderer;
    double lastMs = -1;
    int sleptMs = 0;  // the sleep the page was last given (0: none, -1: until woken)
    uint64_t drawnRevision = ~uint64_t(0);
    bool redraw = true;
    bool quit = false;
    std::string reply;  // the last driver reply, alive until the next call
};

// The page calls in through C entry points, so the run lives here for the page's lifetime.
WebApp* g_app = nullptr;

SceneHooks BuildScene(eng::Engine& engine, const Options& options) {
    rf::GameStart start;
    start.level = options.level;
    start.noAds = options.noAds;
    rf::GameHooks hooks = rf::BuildGame(engine, start);
    return SceneHooks{hooks.state, hooks.call};
}

}  // namespace
}  // namespace app

using app::g_app;

extern "C" {

// One step of the loop at page time nowMs: runs a frame, draws when the picture changed.
// Returns -1 to be called on the next animation frame, -2 once the game has quit, -3 when
// nothing is due (the page sleeps until input wakes it), else the milliseconds the page may
// sleep before calling again (input wakes it sooner).
EMSCRIPTEN_KEEPALIVE double rf_frame(double nowMs) {
    if (!g_app || g_app->quit) return -2;
    eng::Engine& engine = g_app->runtime->GetEngine();
    // A hidden tab gets no frames; its first frame back moves at most one second, or as long
    // as the page slept (app::FrameStep).
    const double dt = g_app->lastMs < 0 ? 0 : app::FrameStep(std::max(nowMs - g_app->lastMs, 0.0) / 1000.0, g_app->sleptMs);
    g_app->sleptMs = 0;
    g_app->lastMs = nowMs;
    engine.Frame(dt);
    eng::Platform& platform = g_app->runtime->GetPlatform();
    if (platform.QuitRequested()) {
        g_app->quit = true;
        return -2;
    }
    const eng::DrawList& list = engine.BuildDrawList();
    if (g_app->redraw || list.revision != g_app->drawnRevision) {
        g_app->renderer.Draw(list, platform.ScreenWidth(), platform.ScreenHeight());
        g_app->drawnRevision = list.revision;
        g_app->redraw = false;
    }
    if (engine.NeedsFrames()) return -1;
    const int wait = app::StillWaitMs(engine.NextDueIn());
    g_app->sleptMs = wait;
    return wait < 0 ? -3 : wait;
}

// Pointer at output pixel (x, y), origin top-left: kind 0 down, 1 move, 2 up.
EMSCRIPTEN_KEEPALIVE void rf_pointer(int kind, float x, float y) {
    if (!g_app) return;
    eng::Engine& engine = g_app->runtime->GetEngine();
    const eng::Vec2 p = engine.ScreenToCanvas(x, y);
    auto& input = engine.GetInput();
    if (kind == 0) input.PointerDown(p.x, p.y);
    else if (kind == 1) input.PointerMove(p.x, p.y);
    else input.PointerUp(p.x, p.y);
}

EMSCRIPTEN_KEEPALIVE void rf_wheel(float notches) {
    if (g_app) g_app->runtime->GetEngine().GetInput().Wheel(notches);
}

EMSCRIPTEN_KEEPALIVE void rf_key(const char* name) {
    if (g_app && name && *name) g_app->runtime->GetEngine().GetInput().Key(name);
}

// The canvas's size in output pixels (CSS size times the device pixel ratio).
EMSCRIPTEN_KEEPALIVE void rf_resize(int w, int h) {
    if (!g_app || w < 1 || h < 1) return;
    g_app->runtime->GetPlatform().SetScreenSize(w, h);
    g_app->redraw = true;
}

// The page's canvas lost its pixels (the browser took the context away and gave it back).
EMSCRIPTEN_KEEPALIVE void rf_invalidate() {
    if (!g_app) return;
    g_app->renderer.Invalidate();
    g_app->redraw = true;
}

// The safe area in output pixels, lower-left origin; w <= 0 means the whole screen.
EMSCRIPTEN_KEEPALIVE void rf_safe_area(float x, float y, float w, float h) {
    if (!g_app) return;
    if (w <= 0 || h <= 0) g_app->runtime->GetPlatform().SetSafeArea(std::nullopt);
    else g_app->runtime->GetPlatform().SetSafeArea(eng::Rect{x, y, w, h});
}

// One driver command (a JSON text) in, its reply out: the protocol of docs/driver.md.
EMSCRIPTEN_KEEPALIVE const char* rf_driver(const char* line) {
    if (!g_app) return R"({"ok":false,"error":"the game is not running"})";
    bool quit = false;
    g_app->reply = g_app->driver->HandleLine(line ? line : "", quit);
    if (quit) g_app->quit = true;
    g_app->redraw = true;  // commands may move time or change the screen
    return g_app->reply.c_str();
}

// Where a canvas point lands on the output, for scripts that touch what the tree shows.
EMSCRIPTEN_KEEPALIVE const char* rf_canvas_to_screen(float x, float y) {
    static char out[64];
    if (!g_app) return "null";
    const eng::Vec2 p = g_app->runtime->GetEngine().CanvasToScreen({x, y});
    std::snprintf(out, sizeof out, "[%.3f,%.3f]", double(p.x), double(p.y));
    return out;
}

// Whether sounds are still being made (the page stores its sound cache once they are not).
EMSCRIPTEN_KEEPALIVE int rf_sounds_pending() {
    return g_app && g_app->runtime->GetAudio().LoadsPending() ? 1 : 0;
}

// Renderer counters as JSON, for the page's benchmarks.
EMSCRIPTEN_KEEPALIVE const char* rf_render_stats() {
    static std::string out;
    if (!g_app) return "null";
    const auto& s = g_app->renderer.GetStats();
    out = "{\"spritePaints\":" + std::to_string(s.spritePaints) + ",\"textRenders\":" + std::to_string(s.textRenders) +
          ",\"cachedTextures\":" + std::to_string(s.cachedTextures) + ",\"textureBytes\":" +
          std::to_string(s.textureBytes) + ",\"paintMs\":" + std::to_string(s.paintSeconds * 1000) +
          ",\"blits\":" + std::to_string(s.lastBlits) + ",\"drawn\":" + std::to_string(s.lastDrawn) +
          ",\"share\":" + std::to_string(s.lastShare) + ",\"fullFrames\":" + std::to_string(s.fullFrames) +
          ",\"partFrames\":" + std::to_string(s.partFrames) + "}";
    return out.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    setenv("RF_FONT_DIR", "/fonts", 1);  // packed with the page, cut to what the game writes
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "rankfall: %s\n", error.c_str());
        return 2;
    }
    options->dataDir = "/data";    // the page's memory; prefs live in the browser's storage
    options->assetsDir = "/assets";  // packed with the page
    options->width = std::max(64, rf_page_width());
    options->height = std::max(64, rf_page_height());
    try {
        auto* web = new app::WebApp();
        web->runtime = std::make_unique<app::Runtime>(*options, std::make_unique<app::WebAudioBackend>());
        web->runtime->GetPlatform().SetUrlHandler([](const std::string& url) { rf_open_url(url.c_str()); });
        // No threads here: sounds are made a slice per frame, after the first one.
        web->runtime->GetAudio().SetClipLoading(eng::ClipLoading::BetweenFrames);
        web->runtime->BuildScene(app::BuildScene);
        web->driver = std::make_unique<app::Driver>(*web->runtime, nullptr);
        g_app = web;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rankfall: %s\n", e.what());
        return 1;
    }
    return 0;
}
