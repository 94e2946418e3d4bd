/*
 * Settles the window's SDL renderer in stages: the caller's choice or the environment, then a look
 * for device nodes, then an accelerated renderer whose GL is asked what it runs on. The node check
 * precedes any creation, so under Auto a machine without a GPU goes straight to software. Software
 * is the fallback at each stage; if it fails too, the pick carries a null renderer with its reason
 * still set.
 */
#include "app/sdl/renderer_choice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace app {

bool IsSoftwareGl(std::string_view glRenderer) {
    std::string s(glRenderer);
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // is undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "lavapipe"})
        if (s.find(cpu) != std::string::npos) return true;
    return false;
}

bool MachineHasGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    // With `ec`, a missing directory gives an empty loop instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

namespace {

Options::RendererChoice FromEnvironment(Options::RendererChoice choice) {
    if (choice != Options::RendererChoice::Auto) return choice;
    const char* env = std::getenv("RANKFALL_RENDERER");
    if (!env) return choice;
    const std::string v = env;
    if (v == "gpu") return Options::RendererChoice::Gpu;
    if (v == "software") return Options::RendererChoice::Software;
    // An unknown value counts as Auto.
    return choice;
}

std::string GlRendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    // Needs a current GL context, so it is called only after an "opengl" renderer exists.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = get ? get(kGlRenderer) : nullptr;
    // An empty name matches no CPU rasteriser, so the accelerated renderer stays.
    return s ? reinterpret_cast<const char*>(s) : "";
}

SDL_Renderer* Software(SDL_Window* window) {
    // The window's own framebuffer, not one through GL, or GL is loaded after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

RendererPick CreateWindowRenderer(SDL_Window* window, Options::RendererChoice choice) {
    choice = FromEnvironment(choice);
    RendererPick pick;
    if (choice == Options::RendererChoice::Software) {
        pick.renderer = Software(window);
        pick.why = "software (asked for)";
        return pick;
    }
    if (choice == Options::RendererChoice::Auto && !MachineHasGpuDevice()) {
        pick.renderer = Software(window);
        pick.why = "software (no GPU device)";
        return pick;
    }
    pick.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!pick.renderer) {
        pick.renderer = Software(window);
        pick.why = "software (no accelerated renderer)";
        return pick;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(pick.renderer, &info);
    const std::string name = info.name ? info.name : "";
    pick.why = name;
    // A prefix test, so "opengles2" is looked at as well as "opengl".
    if (name.rfind("opengl", 0) == 0) {
        const std::string gl = GlRendererName();
        pick.why = name + " (" + gl + ")";
        if (choice == Options::RendererChoice::Auto && IsSoftwareGl(gl)) {
            // Destroyed first because SDL allows a window one renderer at a time.
            SDL_DestroyRenderer(pick.renderer);
            pick.renderer = Software(window);
            pick.why = "software (GL is " + gl + ")";
        }
    }
    return pick;
}

}  // namespace app
