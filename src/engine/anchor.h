// Anchors: where a node sits in its parent's rectangle, so that a screen laid out once fits
// every screen shape. A node with an anchor is placed (and on stretched axes sized) when the
// anchor is set, whenever its parent's size changes and whenever the canvas or its safe area
// changes. See docs/engine.md ("Layout by anchors").
#pragma once

#include "engine/geometry.h"

namespace eng {

// Fractions of a rectangle: (0, 0) is its lower-left corner, (1, 1) its upper-right.
namespace at {
inline constexpr Vec2 kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};
inline constexpr Vec2 kLeft{0, 0.5f}, kCentre{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1};
}  // namespace at

// Space kept clear along each edge of a rectangle, in canvas units.
struct Insets {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const Insets&) const = default;
};

struct Anchor {
    // Per axis: min == max pins the node there and it keeps its own size; min < max stretches
    // it between the two fractions of the parent, less the margins.
    Vec2 min = at::kCentre, max = at::kCentre;
    Vec2 pivot = at::kCentre;  // the point of the node (fractions of its own size) put on the pin
    Vec2 offset;               // pinned axes: moves the pivot away from the pin, parent units
    Insets margins;            // stretched axes: kept clear at each end, parent units
    // Measure from the parent's rectangle less the screen's safe-area insets (notches,
    // rounded corners). Meant for nodes whose parent spans the canvas, as a screen does.
    bool safeArea = false;

    // The node's pivot on a point of the parent (a corner, an edge's middle, the centre);
    // the pivot is that same point of the node, so Pin(at::kTopRight, {-20, -20}) keeps the
    // node's upper-right corner 20 units in from the parent's.
    static Anchor Pin(Vec2 where, Vec2 offset = {}) {
        Anchor a;
        a.min = a.max = a.pivot = where;
        a.offset = offset;
        return a;
    }
    // The whole parent, less margins.
    static Anchor Fill(Insets margins = {}) {
        Anchor a;
        a.min = at::kBottomLeft;
        a.max = at::kTopRight;
        a.margins = margins;
        return a;
    }
    // A strip along one edge, as wide (or tall) as the parent less the side margins, keeping
    // its own height (width); `inset` moves it in from the edge.
    static Anchor Top(float inset = 0, float sideMargin = 0) {
        return Strip(at::kTopLeft, at::kTopRight, {0, -inset}, sideMargin, true);
    }
    static Anchor Bottom(float inset = 0, float sideMargin = 0) {
        return Strip(at::kBottomLeft, at::kBottomRight, {0, inset}, sideMargin, true);
    }
    static Anchor Left(float inset = 0, float sideMargin = 0) {
        return Strip(at::kBottomLeft, at::kTopLeft, {inset, 0}, sideMargin, false);
    }
    static Anchor Right(float inset = 0, float sideMargin = 0) {
        return Strip(at::kBottomRight, at::kTopRight, {-inset, 0}, sideMargin, false);
    }

    Anchor InSafeArea() const {
        Anchor a = *this;
        a.safeArea = true;
        return a;
    }
    Anchor WithPivot(Vec2 p) const {
        Anchor a = *this;
        a.pivot = p;
        return a;
    }

    bool operator==(const Anchor&) const = default;

private:
    static Anchor Strip(Vec2 lo, Vec2 hi, Vec2 offset, float side, bool horizontal) {
        Anchor a;
        a.min = lo;
        a.max = hi;
        a.pivot = {horizontal ? 0.5f : lo.x, horizontal ? lo.y : 0.5f};
        a.offset = offset;
        if (horizontal)
            a.margins.left = a.margins.right = side;
        else
            a.margins.bottom = a.margins.top = side;
        return a;
    }
};

// Centre and size of a node anchored in a parent rectangle [lo, hi] (parent units).
// `size` and `scale` are the node's own; pinned axes keep `size`.
struct AnchorPlacement {
    Vec2 centre, size;
};
inline AnchorPlacement PlaceAnchored(const Anchor& a, Vec2 lo, Vec2 hi, Vec2 size, Vec2 scale) {
    AnchorPlacement p{{}, size};
    auto axis = [](float amin, float amax, float pivot, float offset, float m0, float m1, float l, float h,
                   float own, float s, float& centre, float& out) {
        const float span = h - l;
        if (amax > amin) {
            const float a0 = l + amin * span + m0, a1 = l + amax * span - m1;
            out = a1 > a0 ? a1 - a0 : 0;
            centre = (a0 + a1) * 0.5f;
        } else {
            out = own;
            const float shown = own * (s < 0 ? -s : s);
            centre = l + amin * span + offset + (0.5f - pivot) * shown;
        }
    };
    axis(a.min.x, a.max.x, a.pivot.x, a.offset.x, a.margins.left, a.margins.right, lo.x, hi.x, size.x,
         scale.x, p.centre.x, p.size.x);
    axis(a.min.y, a.max.y, a.pivot.y, a.offset.y, a.margins.bottom, a.margins.top, lo.y, hi.y, size.y,
         scale.y, p.centre.y, p.size.y);
    return p;
}

}  // namespace eng
