// The painter's software rasteriser: anti-aliased signed-distance shapes, gradients,
// blurred shadows and alpha-mask blits into a premultiplied float canvas.
//
// Sections: colours and vectors | distance functions (app::sdf) | paints | Raster.
//
// Shapes are described in "units" (the sprite's design grid, y down); a Raster maps units
// to pixels with one uniform scale, so anti-aliasing is one pixel wide at any size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/paint/pixels.h"

namespace app {

// ---- colours and vectors -------------------------------------------------------------

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) alpha
};

constexpr Rgba Hex(uint32_t rgb, float a = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}
inline Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
inline Rgba Lerp(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// f = 0.06 gives "6 % darker".
inline Rgba Darker(Rgba c, float f) { return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a}; }
inline Rgba Lighter(Rgba c, float f) { return Lerp(c, Rgba{1, 1, 1, c.a}, f); }
// Hue in degrees, saturation and lightness 0..1.
Rgba Hsl(float hue, float sat, float light, float alpha = 1.0f);

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

constexpr float kPi = 3.14159265358979f;
inline float Radians(float deg) { return deg * kPi / 180.0f; }

// Turns p around c by deg (positive = clockwise on screen, since y points down).
inline Vec2 Rotate(Vec2 p, Vec2 c, float deg) {
    const float a = Radians(deg), cs = std::cos(a), sn = std::sin(a);
    const Vec2 d = p - c;
    return {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
}

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
inline Box Inflate(Box b, float m) { return {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m}; }
inline Box Around(Vec2 c, float rx, float ry) { return {c.x - rx, c.y - ry, c.x + rx, c.y + ry}; }
inline Box Union(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// ---- distance functions: negative inside, in units ---------------------------------------

namespace sdf {

inline float Circle(Vec2 p, Vec2 c, float r) { return Length(p - c) - r; }

inline float Ellipse(Vec2 p, Vec2 c, float rx, float ry) {
    // Scaled-circle approximation: exact on the axes, close enough for one-pixel AA.
    const Vec2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
    const float k = Length(q);
    return (k - 1.0f) * std::min(rx, ry);
}

inline float RoundRect(Vec2 p, Vec2 c, Vec2 half, float r) {
    r = std::min({r, half.x, half.y});
    const float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
inline float RoundRect(Vec2 p, Box b, float r) {
    return RoundRect(p, {(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f}, {(b.x1 - b.x0) * 0.5f, (b.y1 - b.y0) * 0.5f}, r);
}

// A capsule: the segment a-b thickened to radius r (a round-capped line of width 2r).
inline float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float dd = Dot(ba, ba);
    const float h = dd > 0 ? std::clamp(Dot(pa, ba) / dd, 0.0f, 1.0f) : 0.0f;
    return Length(pa - ba * h) - r;
}

// Exact signed distance to a simple polygon (either winding).
float Polygon(Vec2 p, const Vec2* v, int n);
template <size_t N>
float Polygon(Vec2 p, const Vec2 (&v)[N]) {
    return Polygon(p, v, int(N));
}

// Round-capped arc of radius `radius` from angle a0 to a1 (degrees, clockwise on screen from
// +x), stroke width `width`.
float Arc(Vec2 p, Vec2 c, float radius, float a0, float a1, float width);

// n-pointed star; rOut the tips, rIn the valleys, first tip straight up.
float Star(Vec2 p, Vec2 c, float rOut, float rIn, int n);

// Suit pips centred on c with overall height h (tip to tip).
float Heart(Vec2 p, Vec2 c, float h);
float Diamond(Vec2 p, Vec2 c, float h);
float Spade(Vec2 p, Vec2 c, float h);
float Club(Vec2 p, Vec2 c, float h);
// suit: 0 diamonds, 1 hearts, 2 clubs, 3 spades.
float Suit(int suit, Vec2 p, Vec2 c, float h);
// Width of a suit pip of height h, for layout.
float SuitWidth(int suit, float h);

inline float Union(float a, float b) { return std::min(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
// A stroke of width w centred on the outline of d.
inline float Outline(float d, float w) { return std::fabs(d) - w * 0.5f; }
// Smooth union with blend radius k (soft joins for organic shapes).
inline float SmoothUnion(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1 - h);
}

}  // namespace sdf

// ---- paints: a colour for a position in units ------------------------------------------

struct Solid {
    Rgba c;
    Rgba operator()(Vec2) const { return c; }
};

struct GradientStop {
    float t;
    Rgba c;
};

// Colour along a list of stops (sorted by t), clamped at both ends.
Rgba SampleStops(const GradientStop* stops, int n, float t);

struct Linear {
    Vec2 a, b;
    Rgba ca, cb;
    Rgba operator()(Vec2 p) const {
        const Vec2 d = b - a;
        const float dd = Dot(d, d);
        const float t = dd > 0 ? std::clamp(Dot(p - a, d) / dd, 0.0f, 1.0f) : 0.0f;
        return Lerp(ca, cb, t);
    }
};

struct Linear3 {
    Vec2 a, b;
    Rgba c0, c1, c2;  // at t = 0, 0.5, 1
    Rgba operator()(Vec2 p) const {
        const Vec2 d = b - a;
        const float dd = Dot(d, d);
        const float t = dd > 0 ? std::clamp(Dot(p - a, d) / dd, 0.0f, 1.0f) : 0.0f;
        return t < 0.5f ? Lerp(c0, c1, t * 2) : Lerp(c1, c2, t * 2 - 1);
    }
};

struct Radial {
    Vec2 c;
    float r;
    Rgba inner, outer;
    Rgba operator()(Vec2 p) const { return Lerp(inner, outer, std::clamp(Length(p - c) / r, 0.0f, 1.0f)); }
};

// ---- alpha masks (glyphs, blurred shadows) ----------------------------------------------

struct AlphaMask {
    int w = 0, h = 0;
    std::vector<float> a;  // 0..1, row-major
    // Ink bounds (pixels, half-open); empty mask has x1 <= x0.
    int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
    // Summed-area table ((w+1) x (h+1)), when built: makes shrinking an area average.
    std::vector<float> sat;
    float At(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : a[size_t(y) * w + x]; }
    void ComputeInk();
    void BuildSat();
    // Mean coverage over [x0, x1) x [y0, y1) in mask pixels (fractions allowed); needs sat.
    float AreaMean(float x0, float y0, float x1, float y1) const;
};

// Three box passes ~ a gaussian of sigma `radius` pixels.
void BlurMask(AlphaMask& m, float radius);

// ---- the canvas -------------------------------------------------------------------------

class Raster {
public:
    Raster(int w, int h);
    ~Raster();
    Raster(const Raster&) = default;
    Raster& operator=(const Raster&) = delete;

    // Canvas buffers kept between paints go back to the allocator (a still screen's trim).
    static void ReleaseSpares();
    static size_t SpareBytes();

    int Width() const { return w_; }
    int Height() const { return h_; }

    // pixel = unit * scale + offset.
    void SetView(float scale, float offX = 0, float offY = 0) {
        s_ = scale;
        ox_ = offX;
        oy_ = offY;
    }
    float Scale() const { return s_; }
    Vec2 OffsetPx() const { return {ox_, oy_}; }

    // Fills the shape `dist` (units -> signed distance in units) with `paint`
    // (units -> colour), only looking at pixels inside `bounds` (units).
    //
    // dist must not overestimate (|dist| <= the true distance, as every function in
    // app::sdf): then a pixel d pixels from the edge has d - 1 more like it along the row,
    // so runs deep inside or far outside are filled or skipped without evaluating dist.
    template <class Dist, class Paint>
    void Fill(Box bounds, const Dist& dist, const Paint& paint, float opacity = 1.0f) {
        FillRows<true>(bounds, dist, paint, opacity);
    }
    template <class Dist>
    void Fill(Box bounds, const Dist& dist, Rgba c, float opacity = 1.0f) {
        FillRows<true>(bounds, dist, Solid{c}, opacity);
    }
    // For fields that may overestimate or jump (layered patterns): every pixel evaluated.
    template <class Dist, class Paint>
    void FillDense(Box bounds, const Dist& dist, const Paint& paint, float opacity = 1.0f) {
        FillRows<false>(bounds, dist, paint, opacity);
    }

    // Removes coverage (destination-out): punches holes through everything painted so far.
    template <class Dist>
    void Erase(Box bounds, const Dist& dist, float amount = 1.0f) {
        int x0, y0, x1, y1;
        if (!PixelRect(bounds, 1.0f, x0, y0, x1, y1)) return;
        const float inv = 1.0f / s_;
        for (int y = y0; y < y1; ++y) {
            const float uy = (y + 0.5f - oy_) * inv;
            float* row = &px_[(size_t(y) * w_ + x0) * 4];
            for (int x = x0; x < x1; ++x, row += 4) {
                const Vec2 u{(x + 0.5f - ox_) * inv, uy};
                const float cov = std::clamp(0.5f - dist(u) * s_, 0.0f, 1.0f) * amount;
                const float k = 1.0f - cov;
                row[0] *= k;
                row[1] *= k;
                row[2] *= k;
                row[3] *= k;
            }
        }
    }

    // A soft shadow of the shape: its coverage blurred by `blur` units (about one sigma),
    // moved by `offset` units, painted in colour c (c.a is the peak opacity).
    template <class Dist>
    void Shadow(Box bounds, const Dist& dist, float blur, Vec2 offset, Rgba c) {
        const float margin = blur * 3.0f + 1.0f;
        int x0, y0, x1, y1;
        const Box moved{bounds.x0 + offset.x, bounds.y0 + offset.y, bounds.x1 + offset.x, bounds.y1 + offset.y};
        if (!PixelRect(Inflate(moved, margin), 0.0f, x0, y0, x1, y1, /*clip=*/false)) return;
        AlphaMask m;
        m.w = x1 - x0;
        m.h = y1 - y0;
        m.a.assign(size_t(m.w) * m.h, 0.0f);
        const float inv = 1.0f / s_;
        for (int y = 0; y < m.h; ++y) {
            const float uy = (y0 + y + 0.5f - oy_) * inv - offset.y;
            for (int x = 0; x < m.w; ++x) {
                const Vec2 u{(x0 + x + 0.5f - ox_) * inv - offset.x, uy};
                m.a[size_t(y) * m.w + x] = std::clamp(0.5f - dist(u) * s_, 0.0f, 1.0f);
            }
        }
        BlurMask(m, blur * s_);
        BlitMaskPx(m, float(x0), float(y0), 1.0f, 1.0f, c, false);
    }

    // Composites mask m (pixels) with colour c so that its ink box lands on `inkDst`
    // (units); scales as needed (area average when shrinking a mask with a summed-area
    // table, bilinear otherwise); rotate180 turns it upside down about its centre.
    void BlitInk(const AlphaMask& m, Box inkDst, Rgba c, bool rotate180 = false);
    // Places mask pixel (0,0) at pixel (px, py) with scale (sx, sy) pixels per mask pixel.
    void BlitMaskPx(const AlphaMask& m, float px, float py, float sx, float sy, Rgba c, bool rotate180);

    // Source-over of straight colour c at coverage cov onto premultiplied dst.
    static void Over(float* dst, Rgba c, float cov) {
        const float a = c.a * cov;
        const float k = 1.0f - a;
        dst[0] = c.r * a + dst[0] * k;
        dst[1] = c.g * a + dst[1] * k;
        dst[2] = c.b * a + dst[2] * k;
        dst[3] = a + dst[3] * k;
    }

    // Premultiplied pixel (for tests of the rasteriser and for post-passes).
    float* PixelAt(int x, int y) { return &px_[(size_t(y) * w_ + x) * 4]; }
    const float* PixelAt(int x, int y) const { return &px_[(size_t(y) * w_ + x) * 4]; }

    // Multiplies every pixel's opacity by f.
    void Fade(float f);

    // Copies another raster's pixels (same size), e.g. a cached blank card.
    bool CopyPixels(const Raster& other) {
        if (other.w_ != w_ || other.h_ != h_) return false;
        px_ = other.px_;
        return true;
    }

    // Straight-alpha pixels. Transparent pixels borrow the colour of an opaque neighbour so
    // linear filtering never pulls in dark fringes.
    Pixels ToPixels() const;

private:
    template <bool Skip, class Dist, class Paint>
    void FillRows(Box bounds, const Dist& dist, const Paint& paint, float opacity) {
        int x0, y0, x1, y1;
        if (!PixelRect(bounds, 1.0f, x0, y0, x1, y1)) return;
        const float inv = 1.0f / s_;
        for (int y = y0; y < y1; ++y) {
            const float uy = (y + 0.5f - oy_) * inv;
            float* row = &px_[size_t(y) * w_ * 4];
            for (int x = x0; x < x1;) {
                const Vec2 u{(x + 0.5f - ox_) * inv, uy};
                const float d = dist(u) * s_;
                if (d >= 0.5f) {  // outside: the next floor(d - 0.5) pixels are too
                    x += Skip ? 1 + int(std::min(d - 0.5f, float(x1 - x))) : 1;
                    continue;
                }
                if (d <= -0.5f) {  // fully covered, and so are the next floor(-d - 0.5)
                    const int end = Skip ? std::min(x1, x + 1 + int(std::min(-d - 0.5f, float(x1 - x)))) : x + 1;
                    for (; x < end; ++x) Over(row + size_t(x) * 4, paint(Vec2{(x + 0.5f - ox_) * inv, uy}), opacity);
                    continue;
                }
                Over(row + size_t(x) * 4, paint(u), (0.5f - d) * opacity);
                ++x;
            }
        }
    }

    // Pixel rectangle covering `bounds` plus `pad` pixels; false when empty.
    bool PixelRect(Box bounds, float pad, int& x0, int& y0, int& x1, int& y1, bool clip = true) const;

    int w_, h_;
    float s_ = 1, ox_ = 0, oy_ = 0;
    std::vector<float> px_;  // premultiplied RGBA
};

}  // namespace app
