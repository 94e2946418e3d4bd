// Draws the engine's draw list on the page's 2D canvas. Sprites and texts are painted here
// (the shared painter, stb_truetype for glyphs) and handed to the page once as textures;
// each frame is one list of placed textures the page's script blits in order.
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
#include "app/paint/stb_fonts.h"
#include "app/paint/texture_plan.h"
#include "app/web/repaint.h"
#include "engine/draw_list.h"

namespace app {

class WebRenderer {
public:
    struct Options {
        size_t textureBudgetBytes = size_t(48) << 20;
    };
    struct Stats {
        int spritePaints = 0;
        int textRenders = 0;
        int cachedTextures = 0;
        size_t textureBytes = 0;
        double paintSeconds = 0;  // painting and uploading
        int lastBlits = 0;        // blits in the last frame's list
        int lastDrawn = 0;        // of which the page drew
        double lastShare = 0;     // share of the output the last frame repainted
        int fullFrames = 0, partFrames = 0;
    };

    WebRenderer();
    explicit WebRenderer(Options options);
    ~WebRenderer();
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;

    // Paints what the list lacks, then has the page draw the list back to front over the
    // letterbox colour on its outW x outH canvas: all of it, or where it changed since the
    // last Draw.
    void Draw(const eng::DrawList& list, int outW, int outH);
    // The page lost its canvas's pixels: the next Draw paints everything.
    void Invalidate() { lastBlits_.clear(); }

    const Stats& GetStats() const { return stats_; }
    void DropCaches();

private:
    struct Entry {
        std::string key;
        int w = 0, h = 0;
        float ppu = 0;
        int texture = 0;  // the page's id
        uint64_t lastFrame = 0;
        std::list<Entry*>::iterator lru;
    };

    Entry* Sprite(const eng::DrawItem& item, const SpriteRequest& r, uint32_t tint);
    Entry* Text(const eng::DrawItem& item, int pixelSize, uint32_t tint);
    Entry* Upload(std::string key, const Pixels& pixels, uint32_t tint, float ppu);
    void AddSprite(const eng::DrawItem& item, const CanvasMapping& m);
    void AddText(const eng::DrawItem& item, const CanvasMapping& m);
    void Touch(Entry* e);
    void Evict(size_t budget);
    void Destroy(Entry* e);

    Options options_;
    StbFonts fonts_;
    StbGlyphSource glyphs_{fonts_};
    Painter painter_{glyphs_};
    Stats stats_;
    uint64_t frame_ = 0;
    SizeMotion motion_;
    int nextTexture_ = 1;
    std::unordered_map<std::string, std::vector<std::unique_ptr<Entry>>> entries_;
    std::list<Entry*> lru_;  // front = most recent
    std::vector<BlitCommand> blits_;
    std::vector<BlitCommand> lastBlits_;  // what the canvas shows now
    std::vector<BlitCommand> sent_;
    std::vector<int> rects_;               // x0, y0, x1, y1 of each rect to repaint
    int lastW_ = 0, lastH_ = 0;
    unsigned lastLetterbox_ = 0;
    std::vector<uint8_t> upload_;  // RGBA bytes of the texture being handed over
};

}  // namespace app
