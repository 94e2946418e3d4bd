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
#include "engine/draw_list.h"

namespace app {

// One blit, as the page reads it: 19 floats (see library_rankfall.js, rfDraw).
struct BlitCommand {
    float texture = 0, alpha = 1;
    float tx = 0, ty = 0, angle = 0;       // pivot in output pixels, radians clockwise
    float lx = 0, ly = 0, lw = 0, lh = 0;  // drawn rectangle around the pivot
    float sx = 0, sy = 0, sw = 0, sh = 0;  // source rectangle in the texture
    float flipX = 0, flipY = 0;
    float radial = 0, amount = 0;  // radial fill: the part swept clockwise from 12 o'clock
    float quadW = 0, quadH = 0;    // the whole quad the sweep runs over
};
static_assert(sizeof(BlitCommand) == 19 * sizeof(float));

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
        int lastBlits = 0;
    };

    WebRenderer();
    explicit WebRenderer(Options options);
    ~WebRenderer();
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;

    // Paints what the list lacks, then has the page clear its outW x outH canvas to the
    // letterbox colour and draw the list back to front.
    void Draw(const eng::DrawList& list, int outW, int outH);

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
    void Evict();
    void Destroy(Entry* e);

    Options options_;
    StbFonts fonts_;
    StbGlyphSource glyphs_{fonts_};
    Painter painter_{glyphs_};
    Stats stats_;
    uint64_t frame_ = 0;
    int nextTexture_ = 1;
    std::unordered_map<std::string, std::vector<std::unique_ptr<Entry>>> entries_;
    std::list<Entry*> lru_;  // front = most recent
    std::vector<BlitCommand> blits_;
    std::vector<uint8_t> upload_;  // RGBA bytes of the texture being handed over
};

}  // namespace app
