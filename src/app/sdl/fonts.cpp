#include "app/sdl/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <mutex>

#include "app/paint/raster.h"

namespace app {

FontCache::FontCache() {
    // TTF_Init counts its callers, so every cache may pair its own Init and Quit.
    ttfOwned_ = TTF_Init() == 0;
}

namespace {

// FreeType's faces come from one library object: making or dropping one is serialised
// across caches; each cache's faces are then used by one thread at a time.
std::mutex& FaceLock() {
    static std::mutex m;
    return m;
}

}  // namespace

FontCache::~FontCache() {
    {
        std::lock_guard lock(FaceLock());
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    }
    if (ttfOwned_) TTF_Quit();
}

TTF_Font* FontCache::Get(FontFace face, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 2048);
    const auto key = std::make_pair(int(face), pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (missing_.count(int(face))) return nullptr;
    TTF_Font* font = nullptr;
    {
        std::lock_guard lock(FaceLock());
        font = TTF_OpenFont(FontPath(face).c_str(), pixelSize);
    }
    if (!font) {
        SDL_Log("painter: cannot open %s: %s", FontPath(face).c_str(), TTF_GetError());
        missing_.insert(int(face));
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[key] = font;
    return font;
}

void TtfGlyphSource::Render(FontFace face, int pixelSize, const std::string& text, AlphaMask& mask) {
    TTF_Font* font = fonts_.Get(face, pixelSize);
    if (!font || text.empty()) return;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return;
    SDL_LockSurface(argb);
    mask.w = argb->w;
    mask.h = argb->h;
    mask.a.resize(size_t(mask.w) * mask.h);
    for (int y = 0; y < mask.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch);
        for (int x = 0; x < mask.w; ++x) mask.a[size_t(y) * mask.w + x] = (row[x] >> 24) / 255.0f;
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

void SdlPaintLog(const std::string& line) { SDL_Log("%s", line.c_str()); }

}  // namespace app
