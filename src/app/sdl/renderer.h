// Rasterises the engine's draw list with an SDL_Renderer: sprites come from the painter,
// text from SDL_ttf, both cached as textures (LRU within a memory budget).
// Drawing never changes game state; it only reads the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <unordered_map>
#include <vector>

#include "app/paint/paint_pool.h"
#include "app/paint/painter.h"
#include "app/paint/texture_plan.h"
#include "app/sdl/fonts.h"
#include "app/sdl/paint_cache.h"
#include "app/web/repaint.h"
#include "engine/draw_list.h"

struct SDL_FRect;
struct SDL_Color;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace app {

class Renderer {
public:
    struct Options {
        // The most textures may take; the budget follows the output's size under it.
        size_t textureBudgetBytes = size_t(64) << 20;
        // Textures no frame has drawn for this long go (the screen they belong to has gone).
        double unusedSeconds = 3;
    };
    // Counters since construction, for tests and the frame-time overlay.
    struct Stats {
        int spritePaints = 0;   // textures painted by the painter
        int textRenders = 0;    // text textures rendered
        int cacheReads = 0;     // of those, pictures and text read back from the paint cache
        int cachedTextures = 0;
        size_t textureBytes = 0;
        double paintSeconds = 0;  // time spent painting and uploading
        int fullFrames = 0, partFrames = 0;  // frames drawn whole, or only where they changed
        int turnedMade = 0;                  // pictures turned once for drawing at rest
        int sizedMade = 0;                   // copies made at a size drawn at rest
        int tintedMade = 0;                  // of those, copies tinted or faded once for drawing at rest
        int hiddenSkipped = 0;               // draws left out under an opaque cover
        int veiledFrames = 0;                // frames of a fading veil drawn over a kept layer
        int directDraws = 0;                 // pictures turned or scaled straight onto the output
        double lastShare = 0;                // share of the output the last frame drew
    };

    explicit Renderer(SDL_Renderer* renderer);
    Renderer(SDL_Renderer* renderer, Options options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output (outW x outH real pixels, e.g. SDL_GetRendererOutputSize) to the
    // letterbox colour and draws the list back to front. Does not present. With SDL's
    // software renderer, whose target keeps its pixels, a frame after the first draws only
    // where its pictures differ from the last frame's. False when nothing was drawn (the
    // picture is the last one).
    bool Draw(const eng::DrawList& list, int outW, int outH);
    // The target lost its pixels (a resized or exposed window): the next Draw is whole.
    void Invalidate() { lastBlits_.clear(); }
    // Where the last Draw changed the output, so only that need be shown: nullptr when it
    // drew it whole.
    const std::vector<PixelRect>* Changed() const { return changedWhole_ ? nullptr : &changed_; }

    const Stats& GetStats() const { return stats_; }
    void DropCaches();
    // Bytes of pictures painted since the last call (their scratch memory is worth handing
    // back to the system once the screen is still).
    size_t TakePaintedBytes();
    // Drops every picture the last frame's list did not use, with its copies: a screen gone
    // still needs none of them (one that comes back is painted again). The copies of what it
    // shows go by the usual rule, 3 s after they were last drawn.
    void ReleaseUnused();
    Painter& GetPainter() { return painter_; }
    // The surface a software renderer made with SDL_CreateSoftwareRenderer draws on (a
    // window's is found without it), for drawing some things on it directly.
    void DrawsOn(SDL_Surface* surface) { surface_ = surface; }
    // Keeps the first frame's pictures in `dir` for the next start (see PaintCache).
    void UsePaintCache(const std::string& dir);

private:
    struct Entry {
        std::string key;      // name (sprites) or text key
        bool text = false;
        uint32_t id = 0;      // never reused (within 2^24), for telling blits apart
        int w = 0, h = 0;     // texture pixels
        float ppu = 0;        // pixels per unit it was painted for (sliced sprites); text: its pixel size
        bool uniform = false; // every pixel alike: stretched, it is still exact
        uint32_t argb = 0;    // a uniform picture's one colour
        bool opaque = false;  // no pixel lets anything through
        SDL_Texture* tex = nullptr;
        uint64_t lastFrame = 0;
        double lastUsed = 0;  // seconds
        std::list<Entry*>::iterator lru;
        struct Sized {
            int w, h;
            SDL_Texture* tex;
            double lastUsed;
            uint32_t tint = 0xFFFFFFFF;  // 0xAARRGGBB it was tinted and faded by
        };
        // The picture at the exact sizes it is drawn at rest: a card back lies at three or
        // more (a pixel wider or narrower where its edges round, and in the bank).
        std::vector<Sized> sized;
        // Copies of those tinted or faded as drawn at rest (covered card backs, the bank's
        // shaded edges, shadows): SDL's software renderer blends a tinted picture several times
        // slower than a plain one.
        std::vector<Sized> tinted;
        // The picture drawn w x h, turned and flipped, on a canvas padded to hold it: made once
        // for a picture that rests at an angle (a tilted card, light rays at their last angle).
        struct Turned {
            int w, h, flip;
            float angle;
            int padX, padY, texW, texH;
            SDL_Texture* tex;
            double lastUsed;
            uint32_t tint;  // of the picture turned (see TintedTexture)
        };
        std::vector<Turned> turned;
    };
    // One item as this frame draws it.
    struct Op {
        const eng::DrawItem* item;
        Entry* entry;
        bool moving;   // changes size from the last frame
        bool turning;  // changes its angle from the last frame
    };

    void PaintMissing(const eng::DrawList& list, const CanvasMapping& m, const std::function<void()>& meanwhile);
    bool Describe(const eng::DrawItem& item, const CanvasMapping& m, Op& op, TintedBlit& blit);
    void DrawOp(const Op& op, const CanvasMapping& m);
    void DrawSprite(const eng::DrawItem& item, const CanvasMapping& m, Entry* e, bool moving, bool turning);
    bool DrawDirect(Entry* e, const SDL_FRect& dst, double angle, int flip, SDL_Color col);
    bool BlendDirect(Entry* e, const SDL_FRect& dst, double angle, int flip, SDL_Color col);
    void DrawText(const eng::DrawItem& item, const CanvasMapping& m, Entry* e);
    SDL_Texture* SizedTexture(Entry* e, int w, int h);
    void KeepSized(Entry* e, int w, int h, SDL_Texture* t);
    SDL_Texture* TintedTexture(Entry* e, SDL_Texture* from, int w, int h, uint32_t tint);
    bool RestSize(const eng::DrawItem& item, const CanvasMapping& m, const SpriteRequest& r, bool moving, int* w,
                  int* h) const;
    void AddSized(Entry* e, const Pixels& sized);
    const Entry::Turned* TurnedTexture(Entry* e, uint32_t tint, int w, int h, float angle, int flip);
    void DropTurned(Entry* e, size_t i);
    bool Covers(const Op& op, const CanvasMapping& m, const SDL_Rect& r) const;
    int TopCover(const std::vector<int>& candidates, const CanvasMapping& m, const SDL_Rect& r) const;
    int VeilOverStill(const CanvasMapping& m, const SDL_Rect& view) const;
    void DrawUnderVeil(int veil, const CanvasMapping& m, const SDL_Rect& view, int outW, int outH, unsigned letterbox);
    void DropUnder();
    double DrawRects(const Repaint& plan, const CanvasMapping& m, const SDL_Rect& view, int outW, int outH,
                     unsigned letterbox);
    Entry* FindSprite(const std::string& name, const SpriteRequest& r, bool moving = false);
    Entry* AddSprite(const std::string& name, const SpriteRequest& r, const Pixels& painted);
    Entry* TextTexture(const eng::DrawItem& item, int pixelSize, bool moving);
    SDL_Surface* RenderText(const eng::DrawItem& item, int pixelSize);
    static float TextScale(const eng::DrawItem& item, const CanvasMapping& m, const Entry& e);
    Entry* Insert(std::unique_ptr<Entry> e);
    void Touch(Entry* e);
    void Evict(size_t budget);
    void Destroy(Entry* e);
    SDL_FRect Place(const SDL_FRect& r) const;
    SDL_Surface* Output() const;

    SDL_Renderer* renderer_;
    SDL_Surface* surface_ = nullptr;
    Options options_;
    bool snap_ = false;
    FontCache fonts_;      // the painter's glyphs, on its threads
    FontCache textFonts_;  // text runs, on this thread while the painter works
    TtfGlyphSource glyphs_{fonts_};
    Painter painter_{glyphs_, SdlPaintLog};
    Stats stats_;
    uint64_t frame_ = 0;
    std::unordered_map<std::string, std::vector<std::unique_ptr<Entry>>> entries_;
    std::list<Entry*> lru_;  // front = most recent
    uint32_t nextId_ = 1;
    std::unique_ptr<PaintPool> pool_;
    size_t paintedBytes_ = 0;
    size_t turnedBytes_ = 0, turnedBudget_ = size_t(2) << 20;  // of turned copies, and their share of the budget
    double now_ = 0, lastSweep_ = 0;
    SizeMotion motion_;
    std::vector<Op> ops_;
    // The pixel format an opaque picture's textures take: the output's when it has no alpha
    // (a window's surface), so that drawing one is a plain copy of rows.
    uint32_t OpaqueFormat() const { return opaqueFormat_; }
    uint32_t opaqueFormat_ = 0;  // set when made
    SDL_Texture* under_ = nullptr;  // what lies under a fading veil, kept while it fades
    int underW_ = 0, underH_ = 0;
    uint64_t underFrame_ = 0;  // the last frame that drew it
    std::vector<TintedBlit> underLast_, underNow_;  // the blits under the veil, last frame and this one
    std::vector<int> all_, touching_;  // ops drawn over the whole view, and over one rectangle
    std::vector<TintedBlit> blits_, lastBlits_;
    std::unique_ptr<PaintCache> cache_;
    std::vector<std::pair<std::string, Pixels>> toStore_;  // painted this frame, for the cache
    std::jthread cacheWriter_;                               // writes them after the frame
    int lastW_ = 0, lastH_ = 0;
    unsigned lastLetterbox_ = 0;
    std::vector<PixelRect> changed_;
    bool changedWhole_ = true;
};

// Blends `colour` (by its alpha) over `r` of an ARGB8888 or XRGB8888 surface exactly as SDL's
// software renderer fills a blended rectangle, several times faster. False, drawing nothing,
// for any other format.
bool BlendFillRect(SDL_Surface* s, const SDL_Rect& r, SDL_Color colour);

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
