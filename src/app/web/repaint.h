// What of the canvas to paint again: the page keeps its canvas between frames, so a frame
// repaints only where its blits differ from the last frame's (a card in flight, a clock's
// digits) instead of every pixel of the screen. Pure arithmetic, no page calls.
#pragma once

#include <cstdint>
#include <vector>

namespace app {

// One blit, as the page reads it: 19 floats (page.js, draw).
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

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    int Area() const { return (x1 - x0) * (y1 - y0); }
    bool Overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The output pixels a blit may touch (its turned rectangle's bounds, a little wider for
// filtering), clipped to the output.
PixelRect BlitBounds(const BlitCommand& b, int outW, int outH);

struct Repaint {
    bool full = false;              // everything, the letterbox included
    std::vector<PixelRect> rects;   // otherwise: only these (none: nothing changed)
    std::vector<int> blits;         // indices into `now` to draw, in order
};

// A blit of a renderer that tints at draw time: the same picture in another colour is
// another blit.
struct TintedBlit {
    BlitCommand blit;
    uint32_t tint = 0xFFFFFFFF;  // 0xAARRGGBB
};

// Compares two frames' blit lists for an outW x outH output. A blit that appears or
// goes marks its bounds; blits that stay but change their order, or too much change,
// make the whole frame repaint.
Repaint PlanRepaint(const std::vector<BlitCommand>& before, const std::vector<BlitCommand>& now, int outW, int outH);
Repaint PlanRepaint(const std::vector<TintedBlit>& before, const std::vector<TintedBlit>& now, int outW, int outH);

}  // namespace app
