// Rasterises the engine's draw list with an SDL_Renderer: sprites come from the painter,
// text from SDL_ttf, both cached as textures (LRU within a memory budget).
// Drawing never changes game state; it only reads the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/paint/painter.h"
#include "app/paint/texture_plan.h"
#include "app/sdl/fonts.h"
#include "engine/draw_list.h"

struct SDL_FRect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace app {

class Renderer {
public:
    struct Options {
        size_t textureBudgetBytes = size_t(64) << 20;
    };
    // Counters since construction, for tests and the frame-time overlay.
    struct Stats {
        int spritePaints = 0;   // textures painted by the painter
        int textRenders = 0;    // text textures rendered
        int cachedTextures = 0;
        size_t textureBytes = 0;
        double paintSeconds = 0;  // time spent painting and uploading
    };

    explicit Renderer(SDL_Renderer* renderer);
    Renderer(SDL_Renderer* renderer, Options options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output (outW x outH real pixels, e.g. SDL_GetRendererOutputSize) to the
    // letterbox colour and draws the list back to front. Does not present.
    void Draw(const eng::DrawList& list, int outW, int outH);

    const Stats& GetStats() const { return stats_; }
    void DropCaches();
    Painter& GetPainter() { return painter_; }

private:
    struct Entry {
        std::string key;      // name (sprites) or text key
        bool text = false;
        int w = 0, h = 0;     // texture pixels
        float ppu = 0;        // pixels per unit it was painted for (sliced sprites)
        SDL_Texture* tex = nullptr;
        uint64_t lastFrame = 0;
        std::list<Entry*>::iterator lru;
    };

    void PaintMissing(const eng::DrawList& list, const CanvasMapping& m);
    void DrawSprite(const eng::DrawItem& item, const CanvasMapping& m);
    void DrawText(const eng::DrawItem& item, const CanvasMapping& m);
    Entry* FindSprite(const std::string& name, const SpriteRequest& r);
    Entry* AddSprite(const std::string& name, const SpriteRequest& r, const Pixels& painted);
    Entry* TextTexture(const eng::DrawItem& item, int pixelSize);
    Entry* Insert(std::unique_ptr<Entry> e);
    void Touch(Entry* e);
    void Evict();
    void Destroy(Entry* e);
    SDL_FRect Place(const SDL_FRect& r) const;

    SDL_Renderer* renderer_;
    Options options_;
    bool snap_ = false;
    FontCache fonts_;
    TtfGlyphSource glyphs_{fonts_};
    Painter painter_{glyphs_, SdlPaintLog};
    Stats stats_;
    uint64_t frame_ = 0;
    std::unordered_map<std::string, std::vector<std::unique_ptr<Entry>>> entries_;
    std::list<Entry*> lru_;  // front = most recent
};

// Renders the list offscreen with SDL's software renderer and writes a PNG. Needs no
// display or video subsystem. false (and *error) on failure.
bool SaveScreenshot(const eng::DrawList& list, int w, int h, const std::string& path, std::string* error);

// The same, keeping painted textures between shots of one size, for drivers that take
// many (a fresh SaveScreenshot paints everything again).
class Screenshotter {
public:
    Screenshotter();
    ~Screenshotter();
    Screenshotter(const Screenshotter&) = delete;
    Screenshotter& operator=(const Screenshotter&) = delete;

    bool Save(const eng::DrawList& list, int w, int h, const std::string& path, std::string* error);
    // nullptr before the first shot.
    const Renderer::Stats* GetStats() const { return renderer_ ? &renderer_->GetStats() : nullptr; }

private:
    void Release();

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sw_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace app
