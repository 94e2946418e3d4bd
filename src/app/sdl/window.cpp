// The desktop front end: one resizable window, the draw list rendered each time it
// changes, pointer and keys fed to the engine. When nothing moves the loop sleeps until
// input or the next timed call is due, so an idle game costs next to nothing.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/sdl/window.h"

#include "app/runtime/loop_wait.h"
#include "app/runtime/startup.h"
#include "app/sdl/bench_play.h"
#include "app/sdl/deferred_audio.h"
#include "app/sdl/fonts.h"
#include "app/sdl/renderer.h"
#include "app/sdl/renderer_choice.h"
#include "app/sdl/sdl_audio.h"

namespace app {
namespace {

// An environment variable set for SDL's start only, and only when the player has not set it:
// programs the game starts later (a browser for a link) see the environment as it was.
class StartEnv {
public:
    StartEnv(const char* name, const char* value) : name_(name) {
        if (value && !std::getenv(name) && setenv(name, value, 0) == 0) set_ = true;
    }
    ~StartEnv() {
        if (set_) unsetenv(name_);
    }
    StartEnv(const StartEnv&) = delete;
    StartEnv& operator=(const StartEnv&) = delete;

private:
    const char* name_;
    bool set_ = false;
};

// No session bus to connect to: D-Bus would fork and exec a launcher for one at SDL's start,
// for services (input methods, screensaver) that could not be on a bus just made.
bool NoSessionBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return !runtime || !std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

struct SdlSession {
    bool ok = false;
    SdlSession() {
        // SDL opens an X input method, which reads the locale's whole compose table (about
        // 5 ms); the game takes no typed text, only keys, so it gets an empty table.
        StartEnv compose("XCOMPOSEFILE", "/dev/null");
        StartEnv bus("DBUS_SESSION_BUS_ADDRESS", NoSessionBus() ? "disabled:" : nullptr);
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as fingers
        ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;  // sound comes after the first frame
    }
    ~SdlSession() { SDL_Quit(); }
};

class Window {
public:
    // `afterFirstFrame` runs once the first picture is on screen.
    Window(Runtime& rt, SDL_Window* window, SDL_Renderer* renderer, std::string rendererWhy,
           std::function<void()> afterFirstFrame)
        : rt_(rt), engine_(rt.GetEngine()), window_(window), sdl_(renderer), renderer_(renderer), player_(rt),
          rendererWhy_(std::move(rendererWhy)), afterFirstFrame_(std::move(afterFirstFrame)) {
        SDL_RendererInfo info{};
        softwareWindow_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        renderer_.UsePaintCache(rt.GetPlatform().DataDir() + "/paint-cache");
    }

    int Run() {
        UpdateScreenSize();
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
            frameSeconds_ = 1.0 / mode.refresh_rate;
        uint64_t last = SDL_GetPerformanceCounter();
        const double freq = double(SDL_GetPerformanceFrequency());
        bool running = true, redraw = true;
        while (running) {
            SDL_Event ev;
            if (WaitForWork(ev)) {
                do {
                    if (!Handle(ev, redraw)) running = false;
                } while (SDL_PollEvent(&ev));
            }
            uint64_t now = SDL_GetPerformanceCounter();
            const double dt = FrameStep(double(now - last) / freq, waitedMs_);
            last = now;
            if (player_.Enabled()) playerDue_ = player_.Tick(double(now) / freq);
            engine_.Frame(dt);
            if (rt_.GetPlatform().QuitRequested()) running = false;
            const eng::DrawList& list = engine_.BuildDrawList();
            if (redraw || list.revision != drawnRevision_) {
                int w = 0, h = 0;
                SDL_GetRendererOutputSize(sdl_, &w, &h);
                if (!reported_) StartupMark("first frame");
                if (redraw) renderer_.Invalidate();
                const bool drew = renderer_.Draw(list, w, h);
                paintedSinceTrim_ += renderer_.TakePaintedBytes();
                if (paintedSinceTrim_ > kTrimAfterBytes) ReturnFreeMemory();
                if (!reported_) StartupMark("draw");
                if (drew) Present();
                if (!reported_) {
                    StartupMark("present");
                    ReportStartup();
                    if (afterFirstFrame_) std::exchange(afterFirstFrame_, nullptr)();
                }
                drawnRevision_ = list.revision;
                redraw = false;
            }
            // Without vsync (software renderers, virtual displays) motion would spin the
            // loop; frames past the display's own rate are never seen. The wait comes after
            // the picture, so what is shown is never a frame old (the first one least of all).
            const double spent = double(SDL_GetPerformanceCounter() - now) / freq;
            if (engine_.NeedsFrames() && spent < frameSeconds_) SDL_Delay(Uint32((frameSeconds_ - spent) * 1000));
        }
        return 0;
    }

    ~Window() {
        if (!std::getenv("RANKFALL_STARTUP_REPORT")) return;
        const Renderer::Stats& s = renderer_.GetStats();
        std::fprintf(stderr,
                     "renderer: %d textures of %.1f MB kept, %d sprites painted, %d texts rendered, %d pictures turned, "
                     "%d sized (%d tinted), %d drawn turned in one pass, %d draws hidden; %d frames drawn whole (%d over a kept "
                     "layer), %d in part\n",
                     s.cachedTextures, double(s.textureBytes) / (1 << 20), s.spritePaints, s.textRenders, s.turnedMade,
                     s.sizedMade, s.tintedMade, s.directDraws, s.hiddenSkipped, s.fullFrames, s.veiledFrames, s.partFrames);
    }

private:
    // One line on stderr when asked: how long the first frame took and what it cost.
    void ReportStartup() {
        reported_ = true;
        if (!std::getenv("RANKFALL_STARTUP_REPORT")) return;
        const double ms = StartupMilliseconds();
        long rssKb = 0;
        if (FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "VmRSS: %ld kB", &rssKb) == 1) break;
            std::fclose(f);
        }
        std::fprintf(stderr, "startup: first frame after %.1f ms, resident %ld kB, renderer %s\n", ms, rssKb,
                     rendererWhy_.c_str());
        std::fprintf(stderr, "startup phases (ms): %s\n", StartupPhases().c_str());
    }

    // Painting leaves freed scratch memory in the allocator's pools; a still screen hands it
    // back, so what the process holds is what it uses.
    static constexpr size_t kTrimAfterBytes = size_t(4) << 20;
    // A clock's digits (about 13 kB a tick) are not worth a trim every few ticks: it walks
    // every arena, over half of a whole tick's cost. A screen change paints far more.
    static constexpr size_t kTrimWhenStillBytes = size_t(1) << 20;
    void ReturnFreeMemory() {
        renderer_.GetPainter().ReleaseScratch();
        ReleaseFontPages();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        paintedSinceTrim_ = 0;
    }

    // Blocks until an event or the next due time when the scene is idle; true when `ev`
    // holds an event. Everything that needs a wake says when (timed calls and waits, sound's
    // own rules, a fetch in flight through its polling routine): with none, the loop sleeps
    // until input.
    bool WaitForWork(SDL_Event& ev) {
        waitedMs_ = 0;
        if (engine_.NeedsFrames()) return SDL_PollEvent(&ev) != 0;  // vsync paces the loop
        if (paintedSinceTrim_ >= kTrimWhenStillBytes) {
            renderer_.ReleaseUnused();
            ReturnFreeMemory();
        }
        std::optional<double> due = engine_.NextDueIn();
        if (player_.Enabled()) due = std::min(due.value_or(playerDue_), playerDue_);
        waitedMs_ = StillWaitMs(due);
        return SDL_WaitEventTimeout(&ev, waitedMs_) != 0;
    }

    // SDL's software renderer draws on the window's own surface; a frame that changed only
    // part of it sends only that part to the display (a clock tick: a few digits, not the
    // whole window).
    void Present() {
        const std::vector<PixelRect>* changed = renderer_.Changed();
        if (!softwareWindow_ || !changed || changed->empty()) {
            SDL_RenderPresent(sdl_);
            return;
        }
        rects_.clear();
        for (const PixelRect& r : *changed) rects_.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
        SDL_RenderFlush(sdl_);
        if (SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size())) != 0) SDL_RenderPresent(sdl_);
    }

    void UpdateScreenSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        pixelRatio_ = ww > 0 ? float(w) / float(ww) : 1.0f;
        rt_.GetPlatform().SetScreenSize(w, h);
    }

    eng::Vec2 ToCanvas(float windowX, float windowY) const {
        return engine_.ScreenToCanvas(windowX * pixelRatio_, windowY * pixelRatio_);
    }

    // Returns false when the window should close.
    bool Handle(const SDL_Event& ev, bool& redraw) {
        auto& input = engine_.GetInput();
        switch (ev.type) {
            case SDL_QUIT: return false;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateScreenSize();
                redraw = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    auto p = ToCanvas(float(ev.button.x), float(ev.button.y));
                    input.PointerDown(p.x, p.y);
                    mouseDown_ = true;
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_) {
                    auto p = ToCanvas(float(ev.motion.x), float(ev.motion.y));
                    input.PointerMove(p.x, p.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    auto p = ToCanvas(float(ev.button.x), float(ev.button.y));
                    input.PointerUp(p.x, p.y);
                    mouseDown_ = false;
                }
                break;
            case SDL_MOUSEWHEEL: input.Wheel(ev.wheel.preciseY != 0 ? ev.wheel.preciseY : float(ev.wheel.y)); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: HandleFinger(ev.tfinger, ev.type); break;
            case SDL_KEYDOWN:
                if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) input.Key("back");
                else if (const char* k = SDL_GetKeyName(ev.key.keysym.sym); k && *k) input.Key(k);
                break;
            default: break;
        }
        return true;
    }

    // One finger drives the pointer; others are ignored, as a card game needs no gestures.
    void HandleFinger(const SDL_TouchFingerEvent& f, uint32_t type) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        auto p = engine_.ScreenToCanvas(f.x * float(w), f.y * float(h));
        auto& input = engine_.GetInput();
        if (type == SDL_FINGERDOWN && !finger_) {
            finger_ = f.fingerId;
            input.PointerDown(p.x, p.y);
        } else if (finger_ && *finger_ == f.fingerId) {
            if (type == SDL_FINGERMOTION) input.PointerMove(p.x, p.y);
            else if (type == SDL_FINGERUP) {
                input.PointerUp(p.x, p.y);
                finger_.reset();
            }
        }
    }

    Runtime& rt_;
    eng::Engine& engine_;
    SDL_Window* window_;
    SDL_Renderer* sdl_;
    Renderer renderer_;
    BenchPlayer player_;
    double playerDue_ = 1.0;
    int waitedMs_ = 0;  // the last wait for input, as StillWaitMs gave it
    double frameSeconds_ = 1.0 / 60;  // the display's refresh when it tells
    size_t paintedSinceTrim_ = 0;
    std::string rendererWhy_;
    std::function<void()> afterFirstFrame_;
    bool softwareWindow_ = false;
    std::vector<SDL_Rect> rects_;
    uint64_t drawnRevision_ = ~uint64_t(0);
    float pixelRatio_ = 1;
    bool mouseDown_ = false;
    bool reported_ = false;
    std::optional<SDL_FingerID> finger_;
};

}  // namespace

WindowSize FitWindowToDisplay(WindowSize asked, WindowSize usable) {
    if (usable.w <= 0 || usable.h <= 0 || asked.w <= 0 || asked.h <= 0) return asked;
    if (asked.w <= usable.w && asked.h <= usable.h) return asked;
    const double scale = std::min(double(usable.w) / asked.w, double(usable.h) / asked.h);
    return {std::max(1, int(asked.w * scale)), std::max(1, int(asked.h * scale))};
}

int RunWindowMain(const Options& options, const SceneFactory& factory) {
#ifdef __GLIBC__
    // Fixed thresholds: a large block goes back to the system when freed, and so does free
    // space at the top of each painting thread's heap. Left to adapt, glibc raises both after
    // the first big picture is freed, and those threads' heaps then keep every page they grew
    // to (malloc_trim does not cut them).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
    StartupMark("load");
    SdlSession sdl;
    StartupMark("sdl");
    if (!sdl.ok) {
        std::cerr << "rankfall: cannot start the display: " << SDL_GetError() << "\n";
        return 1;
    }
    WindowSize size{options.width, options.height};
    if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0) size = FitWindowToDisplay(size, {usable.w, usable.h});
    SDL_Window* window = SDL_CreateWindow("Rankfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "rankfall: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_SetWindowMinimumSize(window, 320, 320);
    StartupMark("window");
    const RendererPick pick = CreateWindowRenderer(window, options.renderer);
    SDL_Renderer* renderer = pick.renderer;
    if (!renderer) {
        std::cerr << "rankfall: cannot create a renderer: " << SDL_GetError() << "\n";
        SDL_DestroyWindow(window);
        return 1;
    }
    StartupMark("renderer");
    // The sound device is opened after the first frame: opening one can take longer than the
    // whole frame, and nothing is heard before it anyway.
    auto deferred = std::make_unique<DeferredAudioBackend>();
    DeferredAudioBackend& audio = *deferred;
    int rc = 0;
    {
        Runtime runtime(options, std::move(deferred));
        runtime.GetPlatform().SetUrlHandler(eng::OpenUrlWithDesktop);
        // Sounds are made on a worker; each one that is ready wakes the loop so that music
        // asked for meanwhile begins.
        runtime.GetAudio().SetClipLoading(eng::ClipLoading::Background);
        runtime.GetAudio().SetWakeup([] {
            SDL_Event e{};
            e.type = SDL_USEREVENT;
            SDL_PushEvent(&e);
        });
        StartupMark("runtime");
        runtime.BuildScene(factory);
        StartupMark("scene");
        auto openSound = [&audio, &platform = runtime.GetPlatform()] {
            std::string error;
            audio.Attach(SdlAudioBackend::Create(&error));
            if (!error.empty()) {
                // One plain line for whoever started the game; the game itself carries on silent.
                const std::string line = "no sound device, playing silently (" + error + ")";
                std::cerr << line << "\n";
                platform.Log(line);
            }
        };
        Window w(runtime, window, renderer, pick.why, openSound);
        rc = w.Run();
        // Closing the music's long-buffer device drains it (~0.4 s): the player has already
        // left, so the window goes first.
        SDL_HideWindow(window);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return rc;
}

}  // namespace app
