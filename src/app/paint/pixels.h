// A painted picture in memory: what the painter hands to a front end to upload.
#pragma once

#include <cstdint>
#include <vector>

namespace app {

// Rows top to bottom, no padding; each pixel 0xAARRGGBB (straight alpha) in a native
// uint32, which is SDL's ARGB8888 and one byte swizzle from a canvas's RGBA.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;

    Pixels() = default;
    Pixels(int width, int height) : w(width), h(height), argb(size_t(width) * size_t(height), 0u) {}
    bool Empty() const { return w <= 0 || h <= 0; }
    uint32_t* Row(int y) { return argb.data() + size_t(y) * size_t(w); }
    const uint32_t* Row(int y) const { return argb.data() + size_t(y) * size_t(w); }
};

// `src` stretched or shrunk to w x h with bilinear filtering on premultiplied colour (so no
// dark fringe comes from transparent pixels), edges clamped. Empty for an empty source.
Pixels ResizeBilinear(const Pixels& src, int w, int h);

}  // namespace app
