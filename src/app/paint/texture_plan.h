// Where the canvas lands on the output, and the texture size each sprite needs there: one
// set of decisions for every renderer, so each front end paints the same pictures.
#pragma once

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

// Small textures are painted at their exact size; larger ones in steps of 4 px so that
// nearby sizes share one texture.
int TextureBucket(float v);

// A texture within 6 % of the wanted size is reused.
inline constexpr float kTextureReuse = 0.06f;
bool NearSize(float have, float want, float tolerance);

// Whether a cached texture of w x h pixels painted at `ppu` serves request `r`.
bool TextureServes(int w, int h, float ppu, const SpriteRequest& r);

// The letterbox colour (0xRRGGBB): the edge of the first background drawn, else near black.
unsigned LetterboxRgb(const eng::DrawList& list);

}  // namespace app
