// The screen shapes every layout is tried on, and the boxes its checks compare: a node's
// world bounds, the screen, the safe area, a thumb's reach.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "engine/engine.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/platform.h"

namespace rf::test {

// Axis-aligned, canvas units.
struct Box {
    float x0, y0, x1, y1;
    // The slack forgives rounding where a layout puts an edge exactly on another.
    bool Inside(const Box& o, float slack = 0.5f) const {
        return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
    }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    float W() const { return x1 - x0; }
    float H() const { return y1 - y0; }
};

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

// World bounds of a node, rotation included.
inline Box WorldBox(const eng::Node& n) {
    const eng::Vec2 c = n.WorldPosition(), s = n.WorldScale();
    const float w = n.Size().x * std::fabs(s.x), h = n.Size().y * std::fabs(s.y);
    const float r = n.WorldRotation() * eng::kDegToRad, co = std::fabs(std::cos(r)),
                si = std::fabs(std::sin(r));
    const float ex = (co * w + si * h) / 2, ey = (si * w + co * h) / 2;
    return {c.x - ex, c.y - ey, c.x + ex, c.y + ey};
}

inline Box ScreenBox(const eng::CanvasInfo& c) { return {-c.width / 2, -c.height / 2, c.width / 2, c.height / 2}; }

inline Box SafeBox(const eng::CanvasInfo& c) {
    const Box s = ScreenBox(c);
    return {s.x0 + c.safe.left, s.y0 + c.safe.bottom, s.x1 - c.safe.right, s.y1 - c.safe.top};
}

// Inside with half a unit of slack, saying by how much it is not.
inline ::testing::AssertionResult Within(const Box& inner, const Box& outer) {
    if (inner.Inside(outer)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << inner << " reaches out of " << outer;
}

// A dim or a backdrop reaches every edge of the screen.
inline ::testing::AssertionResult Covers(const Box& dim, const Box& screen) {
    if (screen.Inside(dim)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << dim << " leaves part of " << screen << " uncovered";
}

// A box laid out after the others lies on none of them.
inline ::testing::AssertionResult ApartFrom(const Box& box, const std::vector<Box>& others) {
    for (size_t i = 0; i < others.size(); ++i)
        if (box.Overlaps(others[i]))
            return ::testing::AssertionFailure() << box << " lies on " << others[i] << " (#" << i << ")";
    return ::testing::AssertionSuccess();
}

// The least height (or width) a target may have: a thumb's, canvas units.
inline constexpr float kThumb = 88;

struct Shape {
    const char* name;
    int w, h;
    bool rotation;   // the player allows it: a wide screen gets the landscape layouts
    eng::Rect safe;  // pixels, lower-left origin; w = 0: the whole screen
    std::optional<eng::Rect> SafeArea() const {
        return safe.w > 0 ? std::optional<eng::Rect>(safe) : std::nullopt;
    }
};

inline const Shape kShapes[] = {
    {"phone 390x844", 390, 844, false, {}},
    {"phone with notch 1170x2532", 1170, 2532, false, {0, 102, 1170, 2289}},
    {"540x864", 540, 864, false, {}},
    {"tablet 768x1024", 768, 1024, false, {}},
    {"landscape 1280x800", 1280, 800, true, {}},
    {"landscape with notches 2532x1170", 2532, 1170, true, {141, 63, 2250, 1107}},
    {"desktop 1920x1080", 1920, 1080, true, {}},
    {"desktop 1920x1080, kept upright", 1920, 1080, false, {}},
};

}  // namespace rf::test
