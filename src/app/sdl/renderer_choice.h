// Which SDL renderer the window gets. A GPU draws the game for next to nothing; a GL that
// rasterises on the CPU (llvmpipe, softpipe: virtual displays, machines without a driver)
// costs far more than SDL's own software renderer, in start-up, memory, threads and CPU.
#pragma once

#include <string>
#include <string_view>

#include "app/runtime/options.h"

struct SDL_Renderer;
struct SDL_Window;

namespace app {

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool IsSoftwareGl(std::string_view glRenderer);

// Whether the machine shows a GPU device at all (Linux: a DRM or vendor device node); true
// where it cannot tell.
bool MachineHasGpuDevice();

struct RendererPick {
    SDL_Renderer* renderer = nullptr;
    std::string why;  // one line for the start-up report
};

// Creates the renderer for `window`: `choice` from --renderer, else RANKFALL_RENDERER
// (auto, gpu, software), else Auto: the accelerated renderer unless there is no GPU device
// or its GL turns out to be a software one, then SDL's software renderer with the window's
// own framebuffer (no GL loaded).
RendererPick CreateWindowRenderer(SDL_Window* window, Options::RendererChoice choice);

}  // namespace app
