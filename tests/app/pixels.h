// Pixel access for the front-end tests: surfaces in, 8-bit RGBA out.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/paint/pixels.h"
#include "app/sdl/fonts.h"

namespace app::test {

struct Px {
    int r = 0, g = 0, b = 0, a = 0;
};

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A converted copy (RGBA32) of any surface, so every reader sees bytes in R, G, B, A
// order. The input stays the caller's.
inline SurfacePtr AsRgba(SDL_Surface* s) {
    return SurfacePtr(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
}

// A PNG file as an RGBA32 surface; nullptr when it does not decode.
SurfacePtr LoadPng(const std::string& path);

// A painted picture as an RGBA32 surface.
inline SurfacePtr FromPixels(const Pixels& p) {
    if (p.Empty()) return nullptr;
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p.argb.data()), p.w, p.h, 32, p.w * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SurfacePtr out = AsRgba(view);
    SDL_FreeSurface(view);
    return out;
}

// A painter with the desktop's fonts, as the renderer builds it.
struct SdlPainter {
    FontCache fonts;
    TtfGlyphSource glyphs{fonts};
    Painter painter{glyphs, SdlPaintLog};
};

inline Px At(const SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline bool Near(Px p, int r, int g, int b, int tol) {
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}

// Mean absolute difference over all channels of two same-sized RGBA32 surfaces.
inline double MeanDiff(const SDL_Surface* a, const SDL_Surface* b) {
    double sum = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Px p = At(a, x, y), q = At(b, x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
        }
    return sum / (4.0 * a->w * a->h);
}

}  // namespace app::test
