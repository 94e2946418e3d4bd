// Where the canvas lands on the output, and the texture size each sprite needs there: one
// set of decisions for every renderer, so each front end paints the same pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/draw_list.h"

namespace app {

// Canvas units (origin at the canvas centre, y up) to output pixels (y down): one uniform
// scale that fits the whole canvas, centred; the rest is letterbox.
struct CanvasMapping {
    float scale = 1;
    float originX = 0, originY = 0;  // pixel of the canvas centre
    int viewX = 0, viewY = 0, viewW = 0, viewH = 0;  // the canvas rectangle in pixels
    float PixelX(float x) const { return originX + x * scale; }
    float PixelY(float y) const { return originY - y * scale; }
};

CanvasMapping FitCanvas(float canvasW, float canvasH, int outW, int outH);

// What a sprite item needs from a texture cache this frame.
struct SpriteRequest {
    float texW = 0, texH = 0;  // texture pixels wanted (body, bleed and detail included)
    float dstW = 0, dstH = 0;  // on-screen size of the whole texture
    float ppu = 0;             // pixels per unit it is painted for
    bool sliced = false;
    bool visible = false;      // false: nothing to draw (transparent, empty fill, sub-pixel)
};
SpriteRequest RequestSprite(const eng::DrawItem& item, const CanvasMapping& m);

// Side of the texture a one-colour sprite gets, however large it is drawn.
inline constexpr float kFlatTexture = 8;

// Small textures are painted at their exact size; larger ones in steps of 4 px so that
// nearby sizes share one texture.
int TextureBucket(float v);

// A texture within 6 % of the wanted size is reused.
inline constexpr float kTextureReuse = 0.06f;
bool NearSize(float have, float want, float tolerance);

// Whether a cached texture of w x h pixels painted at `ppu` serves request `r`.
bool TextureServes(int w, int h, float ppu, const SpriteRequest& r);

// While an item changes size from frame to frame (a card scaled in flight) a texture of the
// same sprite from 0.7 to 1.5 times the wanted size stands in: in motion nobody tells the
// difference, and painting a new size every frame costs far more. At rest an item gets its
// own size again. Sliced sprites, whose borders depend on the scale, never stand in.
inline constexpr float kMotionReuseMin = 0.7f, kMotionReuseMax = 1.5f;
bool TextureServesInMotion(int w, int h, const SpriteRequest& r);

// Tells which items change size from one drawn frame to the next, by the node they come from
// and their place among that node's items (a road is one node drawing many segments): sprites
// by their size, text by its font size; and which sprites turn. Ask about items of the list
// last given to Next.
class SizeMotion {
public:
    void Next(const eng::DrawList& list);  // once per drawn frame, before asking
    bool Moving(const eng::DrawItem& item) const;
    bool Turning(const eng::DrawItem& item) const;  // its angle is not the last frame's
    bool Fading(const eng::DrawItem& item) const;   // its tint is not the last frame's

private:
    struct Shape {
        float w, h, rotation;
    };
    struct Seen {
        uint64_t key;
        Shape shape;  // text: w holds the font size
        bool text;
        eng::Color color;
        bool operator<(const Seen& o) const { return key < o.key; }
    };
    size_t Index(const eng::DrawItem& item) const;
    const Seen* Last(const eng::DrawItem& item) const;
    void SortLast() const;
    bool Shifted(const eng::DrawItem& item, const Shape& shape, bool text) const;
    std::vector<Seen> last_, now_;  // one per item of the list, in its order
    mutable std::vector<Seen> lastSorted_;  // last_ by key, sorted when an item moved in the list
    mutable bool sorted_ = false;
    const eng::DrawItem* items_ = nullptr;
};

// Whether turning a w x h pixel picture by `degrees` moves no corner by half a pixel or more:
// it is then drawn upright, as it looks the same.
bool NegligibleTurn(float degrees, float w, float h);

// Texture bytes a renderer keeps for an outW x outH output: a few screens' worth (what one
// screen shows, the screen before it, cards of several sizes), at most `cap`.
size_t TextureBudgetFor(int outW, int outH, size_t cap);

// The letterbox colour (0xRRGGBB): the edge of the first background drawn, else near black.
unsigned LetterboxRgb(const eng::DrawList& list);

}  // namespace app
