/*
 * Evaluates signed distances for shapes, manages coverage masks, and composites both into a float
 * canvas that is finally packed to 8-bit pixels. The distance functions feed the fill templates of
 * the canvas class, which turn distance into edge coverage. Masks take a second route: they are
 * optionally blurred or given a summed-area table, then placed by BlitInk, which converts units to
 * pixels and hands over to BlitMaskPx. A table describes the mask as it was when built, so it has
 * to be rebuilt after the mask changes. Canvas and blur buffers pass through one process-wide pool
 * guarded by a mutex.
 */
#include "app/paint/raster.h"

#include <cstring>
#include <mutex>

namespace app {

// Builds the colour from chroma c, a secondary component x and an offset m that lifts all channels
// to the wanted lightness. Hue 120 with sat 1 and light 0.5 gives c = 1, hp = 2, x = 0, m = 0, so
// pure green.
Rgba Hsl(float hue, float sat, float light, float alpha) {
    const float c = (1 - std::fabs(2 * light - 1)) * sat;
    // fmod keeps the sign of its input, so the second round folds negative hues in: -30 becomes
    // 330, and hp 5.5.
    const float hp = std::fmod(std::fmod(hue, 360.0f) + 360.0f, 360.0f) / 60.0f;
    const float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    if (hp < 1) { r = c; g = x; }
    else if (hp < 2) { r = x; g = c; }
    else if (hp < 3) { g = c; b = x; }
    else if (hp < 4) { g = x; b = c; }
    else if (hp < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const float m = light - c / 2;
    return {r + m, g + m, b + m, alpha};
}

// The first stop at or beyond t ends the segment. Two stops sharing one t therefore make a hard
// edge: at exactly that t the earlier colour wins, just above it blending starts from the later
// one. With no stops the result is transparent black.
Rgba SampleStops(const GradientStop* stops, int n, float t) {
    if (n <= 0) return {};
    if (t <= stops[0].t) return stops[0].c;
    for (int i = 1; i < n; ++i) {
        if (t <= stops[i].t) {
            const float span = stops[i].t - stops[i - 1].t;
            return Lerp(stops[i - 1].c, stops[i].c, span > 0 ? (t - stops[i - 1].t) / span : 1.0f);
        }
    }
    return stops[n - 1].c;
}

namespace sdf {

// Keeps the smallest squared distance to an edge, taking one root at the end, and flips the sign
// for each edge crossed by a horizontal ray from p. Needs at least one vertex, since v[0] is read
// up front.
float Polygon(Vec2 p, const Vec2* v, int n) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const float ee = Dot(e, e);
        // Clamping h keeps the nearest point on the edge itself; a repeated vertex gives ee = 0
        // and is treated as a point.
        const float h = ee > 0 ? std::clamp(Dot(w, e) / ee, 0.0f, 1.0f) : 0.0f;
        const Vec2 b = w - e * h;
        d = std::min(d, Dot(b, b));
        // The >= and < pair makes each edge half-open in y, so a ray through a shared vertex is
        // not counted twice. All three true is a crossing in one direction, all three false in the
        // other.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Arc(Vec2 p, Vec2 c, float radius, float a0, float a1, float width) {
    const Vec2 d = p - c;
    const float span = a1 - a0;
    const float ang = std::atan2(d.y, d.x) * 180.0f / kPi;
    // The angle past a0, wrapped to 0..360. The 720 keeps the fmod argument positive for a0 below
    // 540. With a0 = -90 and a1 = 90, a point at 180 degrees gets 990 mod 360 = 270, beyond the
    // span of 180, so it is measured to the end caps.
    const float rel = std::fmod(ang - a0 + 720.0f, 360.0f);
    if (rel <= span) return std::fabs(Length(d) - radius) - width * 0.5f;
    const Vec2 e0{c.x + radius * std::cos(Radians(a0)), c.y + radius * std::sin(Radians(a0))};
    const Vec2 e1{c.x + radius * std::cos(Radians(a1)), c.y + radius * std::sin(Radians(a1))};
    return std::min(Length(p - e0), Length(p - e1)) - width * 0.5f;
}

float Star(Vec2 p, Vec2 c, float rOut, float rIn, int n) {
    const Vec2 d = p - c;
    const float an = kPi / float(n);
    // Angle from "up" (screen y points down), folded into one half-sector.
    float th = std::atan2(d.x, -d.y);
    // Adding 2 * kPi, a whole number of sectors, keeps the argument positive without shifting the
    // fold. For n = 5 a sector is 72 degrees, so the tip at 72 gives (72 + 360 + 36) mod 72 - 36 =
    // 0.
    th = std::fmod(th + 2 * kPi + an, 2 * an) - an;  // 0 = on a tip
    const float len = Length(d);
    // The fabs mirrors the half-sector, leaving a single tip-valley edge to measure against.
    const Vec2 q{len * std::fabs(std::sin(th)), len * std::cos(th)};
    const Vec2 tip{0, rOut}, valley{rIn * std::sin(an), rIn * std::cos(an)};
    const Vec2 e = valley - tip, w = q - tip;
    const float h = std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    const float dist = Length(w - e * h);
    // Inside when q is on the centre's side of the tip-valley edge.
    const float side = e.x * w.y - e.y * w.x;
    // The same cross product for the centre (0, 0); equal signs mean q lies on the centre's side,
    // whichever way the edge runs.
    const float centreSide = e.x * (0 - tip.y) - e.y * (0 - tip.x);
    return (side * centreSide > 0) ? -dist : dist;
}

namespace {

// Heart with the tip at the origin, lobes up (y up), height ~1.1036.
float UnitHeart(float x, float y) {
    x = std::fabs(x);
    // Above the line x + y = 1 the nearest outline is the lobe, a circle at (0.25, 0.75) with
    // radius sqrt(2)/4.
    if (y + x > 1.0f) {
        const float dx = x - 0.25f, dy = y - 0.75f;
        return std::sqrt(dx * dx + dy * dy) - 0.35355339f;
    }
    // Below that line the nearest outline point is either the notch at (0, 1) or the projection
    // onto the diagonal x = y, held at the tip by the max. Points left of the diagonal are inside.
    const float ax = x, ay = y - 1.0f;
    const float m = 0.5f * std::max(x + y, 0.0f);
    const float bx = x - m, by = y - m;
    const float d = std::sqrt(std::min(ax * ax + ay * ay, bx * bx + by * by));
    return (x - y) > 0 ? d : -d;
}
// Top of the lobe circle, 0.75 + 0.35355; dividing a wanted height by it gives the scale for
// UnitHeart.
constexpr float kHeartH = 1.1035534f;

}  // namespace

float Heart(Vec2 p, Vec2 c, float h) {
    const float k = h / kHeartH;
    const float squash = 0.93f;  // a touch narrower than the pure curve reads as a pip
    const float x = (p.x - c.x) / (k * squash), y = (c.y + h * 0.5f - p.y) / k;
    // The two axes are scaled differently, so the distance is scaled back by the smaller factor.
    // That keeps it from overestimating, which the run skipping in Fill depends on.
    return UnitHeart(x, y) * k * squash;
}

float Diamond(Vec2 p, Vec2 c, float h) {
    const float hw = h * 0.37f, hh = h * 0.5f, bow = h * 0.035f;
    // Slightly concave sides: each edge midpoint pulled toward the centre.
    const float mx = hw * 0.5f - bow * 0.8f, my = hh * 0.5f - bow * 0.6f;
    // Corners alternate with pulled-in edge midpoints. For h = 100 the corners lie 37 and 50 from
    // the centre and the midpoints at (15.7, 22.9) instead of (18.5, 25).
    const Vec2 v[8] = {{c.x, c.y - hh}, {c.x + mx, c.y - my}, {c.x + hw, c.y}, {c.x + mx, c.y + my},
                       {c.x, c.y + hh}, {c.x - mx, c.y + my}, {c.x - hw, c.y}, {c.x - mx, c.y - my}};
    return Polygon(p, v);
}

namespace {

// The flared foot shared by spades and clubs: from (c.x, topY) down to the base line.
float Stem(Vec2 p, Vec2 c, float h, float topY) {
    const float baseY = c.y + h * 0.5f, halfBase = h * 0.2f;
    const Vec2 tri[3] = {{c.x, topY}, {c.x + halfBase, baseY}, {c.x - halfBase, baseY}};
    float d = Polygon(p, tri);
    // Concave flanks: carve two circles out of the triangle's sides.
    const float rc = h * 0.2f;
    const float cy = baseY - h * 0.19f;
    d = Subtract(d, Circle(p, {c.x + halfBase + rc * 0.62f, cy}, rc));
    d = Subtract(d, Circle(p, {c.x - halfBase - rc * 0.62f, cy}, rc));
    return d;
}

}  // namespace

// For h = 100 centred at 0 the heart runs from -50 to 30 and the stem from 6 to 50, so the stem
// starts inside the heart and the blend hides its apex.
float Spade(Vec2 p, Vec2 c, float h) {
    const float hh = h * 0.8f;
    const float k = hh / kHeartH;
    const float topY = c.y - h * 0.5f;
    // Upside-down heart: its tip is the spade's point.
    const float x = (p.x - c.x) / k, y = (p.y - topY) / k;
    const float heart = UnitHeart(x, y) * k;
    return SmoothUnion(heart, Stem(p, c, h, topY + hh * 0.7f), h * 0.02f);
}

float Club(Vec2 p, Vec2 c, float h) {
    const float r = h * 0.225f;
    const float topY = c.y - h * 0.5f + r;
    const float sideY = topY + h * 0.39f, sideX = h * 0.25f;
    float d = Circle(p, {c.x, topY}, r);
    d = SmoothUnion(d, Circle(p, {c.x - sideX, sideY}, r), h * 0.03f);
    d = SmoothUnion(d, Circle(p, {c.x + sideX, sideY}, r), h * 0.03f);
    // Fills the hole between the three lobes. For h = 100 the point at c is 27.5 from each lobe
    // centre, outside their radius of 22.5, but within this circle.
    d = Union(d, Circle(p, {c.x, sideY - h * 0.06f}, h * 0.14f));
    return SmoothUnion(d, Stem(p, c, h, sideY - h * 0.05f), h * 0.02f);
}

float Suit(int suit, Vec2 p, Vec2 c, float h) {
    switch (suit) {
        case 0: return Diamond(p, c, h);
        case 1: return Heart(p, c, h);
        case 2: return Club(p, c, h);
        default: return Spade(p, c, h);
    }
}

// The factors follow from the shapes above and must change with them: the diamond is twice 0.37,
// the club twice 0.25 + 0.225, while heart and spade are rounded from the lobe width.
float SuitWidth(int suit, float h) {
    switch (suit) {
        case 0: return h * 0.74f;
        case 1: return h * 1.02f;
        case 2: return h * 0.95f;
        default: return h * 0.88f;
    }
}

}  // namespace sdf

// Starts with inverted bounds so the first inked pixel sets all four. A mask without ink keeps x1
// = 0 and x0 = w, which BlitInk takes as nothing to draw.
void AlphaMask::ComputeInk() {
    inkX0 = w;
    inkY0 = h;
    inkX1 = 0;
    inkY1 = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (a[size_t(y) * w + x] > 0.0f) {
                inkX0 = std::min(inkX0, x);
                inkY0 = std::min(inkY0, y);
                inkX1 = std::max(inkX1, x + 1);
                inkY1 = std::max(inkY1, y + 1);
            }
        }
    }
}

// Entry (x, y) holds the sum of the pixels above and left of that corner, so the first row and
// column stay zero. Rows 1 2 and 3 4 end with 3 + 7 = 10 in the last entry.
void AlphaMask::BuildSat() {
    sat.assign(size_t(w + 1) * (h + 1), 0.0f);
    for (int y = 0; y < h; ++y) {
        float row = 0;
        for (int x = 0; x < w; ++x) {
            row += a[size_t(y) * w + x];
            sat[size_t(y + 1) * (w + 1) + x + 1] = sat[size_t(y) * (w + 1) + x + 1] + row;
        }
    }
}

float AlphaMask::AreaMean(float x0, float y0, float x1, float y1) const {
    // The table read at fractional corners (bilinearly) integrates the mask over the box.
    auto S = [&](float x, float y) {
        x = std::clamp(x, 0.0f, float(w));
        y = std::clamp(y, 0.0f, float(h));
        // At the far border the index stops one short and the fraction becomes 1, so r0[1] and the
        // row below stay within the table.
        const int ix = std::min(int(x), w - 1), iy = std::min(int(y), h - 1);
        const float fx = x - ix, fy = y - iy;
        const size_t stride = size_t(w) + 1;
        const float* r0 = &sat[size_t(iy) * stride + ix];
        const float* r1 = r0 + stride;
        const float top = r0[0] + (r0[1] - r0[0]) * fx, bottom = r1[0] + (r1[1] - r1[0]) * fx;
        return top + (bottom - top) * fy;
    };
    const float area = (x1 - x0) * (y1 - y0);
    if (area <= 0 || w == 0 || h == 0) return 0.0f;
    // Corners are clamped but the area is that of the whole box, so parts outside the mask count
    // as zero. On a one-row mask 1 0, the box from 0.5 to 1.5 gives (1 - 0.5) / 1 = 0.5.
    return (S(x1, y1) - S(x0, y1) - S(x1, y0) + S(x0, y0)) / area;
}

namespace {

// src and dst must be different buffers, because the window still subtracts source values at
// positions already written. The stride lets the same loop walk a row (1) or a column (the mask
// width).
void BoxPass(const float* src, float* dst, int n, int stride, int r) {
    // Running sum over a window of 2r+1 with zeros outside.
    const float inv = 1.0f / float(2 * r + 1);
    float sum = 0;
    for (int i = 0; i <= std::min(r, n - 1); ++i) sum += src[i * stride];
    for (int i = 0; i < n; ++i) {
        dst[i * stride] = sum * inv;
        // Slides the window on to i + 1. With r = 1 and 3 6 9, the sums are 9, 18, 15 and the
        // output 3, 6, 5.
        const int add = i + r + 1, sub = i - r;
        if (add < n) sum += src[add * stride];
        if (sub >= 0) sum -= src[sub * stride];
    }
}

// Canvas and blur buffers handed back for the next paint, shared by the painting threads:
// fresh large allocations are fresh pages, and page faults serialise threads painting side
// by side. A few for each thread that paints at once; a still screen hands them all back.
struct Spares {
    // Guards buffers; the functions below hold it whenever they touch the list.
    std::mutex mutex;
    std::vector<std::vector<float>> buffers;
};
Spares& TheSpares() {
    static Spares spares;
    return spares;
}
// With kSpareFloats, limits the pool to eight buffers of 1 MiB each.
constexpr size_t kSparesKept = 8;
// Up to a card-sized canvas (four floats a pixel): a popup's panel painted once must not
// stay for good.
constexpr size_t kSpareFloats = size_t(256) * 256 * 4;

// The kept buffer that fits `floats` best (the smallest that fits, else the largest, which
// grows the least); empty when none is kept. Its contents are stale.
std::vector<float> TakeSpare(size_t floats) {
    std::vector<float> out;
    Spares& s = TheSpares();
    std::lock_guard lock(s.mutex);
    auto best = s.buffers.end();
    for (auto it = s.buffers.begin(); it != s.buffers.end(); ++it) {
        if (best == s.buffers.end()) best = it;
        const bool fits = it->capacity() >= floats, bestFits = best->capacity() >= floats;
        // With capacities 100, 400 and 900, a request for 300 takes 400 and a request for 1000
        // takes 900.
        if (fits ? (!bestFits || it->capacity() < best->capacity()) : (!bestFits && it->capacity() > best->capacity()))
            best = it;
    }
    if (best != s.buffers.end()) {
        out.swap(*best);
        s.buffers.erase(best);
    }
    return out;
}

// May leave the caller holding a different buffer or an empty one, so its contents must not be
// used afterwards. An oversized buffer stays with the caller and is freed there.
void KeepSpare(std::vector<float>& buffer) {
    if (buffer.capacity() == 0 || buffer.capacity() > kSpareFloats) return;
    Spares& s = TheSpares();
    std::lock_guard lock(s.mutex);
    if (s.buffers.size() < kSparesKept) {
        s.buffers.push_back(std::move(buffer));
        return;
    }
    auto smallest = std::min_element(s.buffers.begin(), s.buffers.end(),
                                     [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    // When the pool is full, the larger buffer replaces the smallest, and the displaced one is
    // freed by the caller, outside the lock.
    if (smallest->capacity() < buffer.capacity()) smallest->swap(buffer);
}

}  // namespace

void BlurMask(AlphaMask& m, float radius) {
    if (radius < 0.5f || m.w == 0 || m.h == 0) return;
    // Three box passes of radius r have sigma sqrt(r(r+1)).
    const int r = std::max(1, int(std::lround((-1.0f + std::sqrt(1.0f + 4.0f * radius * radius)) * 0.5f)));
    std::vector<float> tmp = TakeSpare(m.a.size());
    tmp.resize(m.a.size());
    for (int pass = 0; pass < 3; ++pass) {
        // Rows go into tmp and columns come back, so each pass ends with its result in m.a. Stale
        // values in tmp do no harm, as the rows overwrite them all before the columns read.
        for (int y = 0; y < m.h; ++y) BoxPass(&m.a[size_t(y) * m.w], &tmp[size_t(y) * m.w], m.w, 1, r);
        for (int x = 0; x < m.w; ++x) BoxPass(&tmp[x], &m.a[x], m.h, m.w, r);
    }
    KeepSpare(tmp);
}

Raster::Raster(int w, int h) : w_(std::max(w, 0)), h_(std::max(h, 0)) {
    const size_t need = size_t(w_) * h_ * 4;
    px_ = TakeSpare(need);
    // Clears the stale contents to transparent, and allocates only if the spare is too small.
    px_.assign(need, 0.0f);
}

Raster::~Raster() { KeepSpare(px_); }

void Raster::ReleaseSpares() {
    // Declared before the lock, so it is destroyed after the mutex is released and the freeing
    // does not hold up painting threads.
    std::vector<std::vector<float>> gone;
    Spares& s = TheSpares();
    std::lock_guard lock(s.mutex);
    gone.swap(s.buffers);
}

size_t Raster::SpareBytes() {
    Spares& s = TheSpares();
    std::lock_guard lock(s.mutex);
    size_t bytes = 0;
    for (const auto& b : s.buffers) bytes += b.capacity() * sizeof(float);
    return bytes;
}

// Rounds outwards so partly covered pixels are included: scale 2, pad 1 and x from 1.3 to 4.2 give
// 1 to 10. Unclipped results may be negative; Shadow needs that so shape parts beyond the canvas
// still blur into it.
bool Raster::PixelRect(Box b, float pad, int& x0, int& y0, int& x1, int& y1, bool clip) const {
    x0 = int(std::floor(b.x0 * s_ + ox_ - pad));
    y0 = int(std::floor(b.y0 * s_ + oy_ - pad));
    x1 = int(std::ceil(b.x1 * s_ + ox_ + pad));
    y1 = int(std::ceil(b.y1 * s_ + oy_ + pad));
    if (clip) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, w_);
        y1 = std::min(y1, h_);
    }
    return x1 > x0 && y1 > y0;
}

namespace {

float Bilinear(const AlphaMask& m, float x, float y) {
    // floor rather than a cast, so -0.25 yields index -1 and fraction 0.75. At returns zero
    // outside the mask, which fades its border.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = x - fx, ty = y - fy;
    const float a = m.At(ix, iy), b = m.At(ix + 1, iy), c = m.At(ix, iy + 1), d = m.At(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

}  // namespace

void Raster::BlitMaskPx(const AlphaMask& m, float px, float py, float sx, float sy, Rgba c, bool rotate180) {
    if (m.w == 0 || m.h == 0 || sx <= 0 || sy <= 0) return;
    const int x0 = std::max(0, int(std::floor(px))), y0 = std::max(0, int(std::floor(py)));
    const int x1 = std::min(w_, int(std::ceil(px + m.w * sx))), y1 = std::min(h_, int(std::ceil(py + m.h * sy)));
    // Needs whole-pixel positions as well as unit scale. Shadow and the snapped case of BlitInk
    // meet both.
    const bool exact = std::fabs(sx - 1) < 1e-4f && std::fabs(sy - 1) < 1e-4f && px == std::floor(px) && py == std::floor(py);
    if (exact) {
        // Pixel for pixel: no sampling, just offsets.
        const int ox = int(px), oy = int(py);
        for (int y = y0; y < y1; ++y) {
            const int my = rotate180 ? m.h - 1 - (y - oy) : y - oy;
            if (my < 0 || my >= m.h) continue;
            const float* row = &m.a[size_t(my) * m.w];
            for (int x = x0; x < x1; ++x) {
                const int mx = rotate180 ? m.w - 1 - (x - ox) : x - ox;
                if (mx < 0 || mx >= m.w) continue;
                if (row[mx] > 0.0f) Over(PixelAt(x, y), c, row[mx]);
            }
        }
        return;
    }
    if (!m.sat.empty() && (sx < 0.999f || sy < 0.999f)) {
        // Shrinking: each pixel takes the mean of the mask area it covers.
        for (int y = y0; y < y1; ++y) {
            // Maps the two edges of the canvas row back into the mask. With sy = 0.5 and py = 0,
            // row 3 covers 6 to 8; in a rotated mask 20 high that is 12 to 14, the ends swapping
            // to stay in order.
            float my0 = (y - py) / sy, my1 = (y + 1 - py) / sy;
            if (rotate180) {
                const float t = float(m.h) - my1;
                my1 = float(m.h) - my0;
                my0 = t;
            }
            for (int x = x0; x < x1; ++x) {
                float mx0 = (x - px) / sx, mx1 = (x + 1 - px) / sx;
                if (rotate180) {
                    const float t = float(m.w) - mx1;
                    mx1 = float(m.w) - mx0;
                    mx0 = t;
                }
                const float a = m.AreaMean(mx0, my0, mx1, my1);
                if (a > 1e-4f) Over(PixelAt(x, y), c, std::min(a, 1.0f));
            }
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        // Maps pixel centre to pixel centre, hence the half added and then removed; whole values
        // fall on mask samples.
        float my = (y + 0.5f - py) / sy - 0.5f;
        if (rotate180) my = float(m.h - 1) - my;
        for (int x = x0; x < x1; ++x) {
            float mx = (x + 0.5f - px) / sx - 0.5f;
            if (rotate180) mx = float(m.w - 1) - mx;
            const float a = Bilinear(m, mx, my);
            if (a > 0.0f) Over(PixelAt(x, y), c, a);
        }
    }
}

void Raster::BlitInk(const AlphaMask& m, Box inkDst, Rgba c, bool rotate180) {
    const int inkW = m.inkX1 - m.inkX0, inkH = m.inkY1 - m.inkY0;
    if (inkW <= 0 || inkH <= 0) return;
    float dx0 = inkDst.x0 * s_ + ox_, dy0 = inkDst.y0 * s_ + oy_;
    float sx = (inkDst.x1 - inkDst.x0) * s_ / float(inkW), sy = (inkDst.y1 - inkDst.y0) * s_ / float(inkH);
    // A mask drawn at its own size stays pixel-exact: snap instead of resampling.
    if (std::fabs(sx - 1) < 0.04f && std::fabs(sy - 1) < 0.04f) {
        // The drawn ink may then differ slightly from inkDst: 50 pixels of ink aimed at 51 are
        // drawn as 50.
        sx = sy = 1;
        dx0 = std::round(dx0);
        dy0 = std::round(dy0);
    }
    if (!rotate180) {
        // Steps back from the ink's corner to the mask's own origin, which is what BlitMaskPx
        // places.
        BlitMaskPx(m, dx0 - m.inkX0 * sx, dy0 - m.inkY0 * sy, sx, sy, c, false);
    } else {
        // Rotated, the ink's far corner becomes its near one.
        BlitMaskPx(m, dx0 - (m.w - m.inkX1) * sx, dy0 - (m.h - m.inkY1) * sy, sx, sy, c, true);
    }
}

void Raster::Fade(float f) {
    // Colour is premultiplied, so scaling all four channels changes opacity and keeps the hue.
    for (float& v : px_) v *= f;
}

Pixels Raster::ToPixels() const {
    // At least 1 x 1, so an empty canvas still yields a valid transparent picture.
    Pixels s(std::max(w_, 1), std::max(h_, 1));
    constexpr float kClear = 1.0f / 512.0f;
    auto to8 = [](float v) { return uint32_t(std::min(v + 0.5f, 255.0f)); };  // v >= 0
    std::vector<uint8_t> rowHasClear(size_t(h_), 0);
    // Pass 1: un-premultiply and pack.
    for (int y = 0; y < h_; ++y) {
        uint32_t* out = s.Row(y);
        const float* p = &px_[size_t(y) * w_ * 4];
        uint8_t clear = 0;
        for (int x = 0; x < w_; ++x, p += 4) {
            const float a = p[3];
            // Alpha below this rounds to 0 in 8 bits, and dividing by it would magnify noise in
            // the colour.
            if (a < kClear) {
                out[x] = 0;
                clear = 1;
                continue;
            }
            const float k = a >= 0.9995f ? 255.0f : 255.0f / a;  // most of a card: opaque
            out[x] = (to8(a * 255.0f) << 24) | (to8(p[0] * k) << 16) | (to8(p[1] * k) << 8) | to8(p[2] * k);
        }
        rowHasClear[size_t(y)] = clear;
    }
    // Pass 2: transparent pixels borrow their neighbours' colour, so linear filtering at
    // an edge never pulls in black; alpha stays zero.
    for (int y = 0; y < h_; ++y) {
        if (!rowHasClear[size_t(y)]) continue;
        uint32_t* out = s.Row(y);
        for (int x = 0; x < w_; ++x) {
            if (out[x] >> 24) continue;
            float r = 0, g = 0, b = 0, a = 0;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int n = 0; n < 4; ++n) {
                if (nx[n] < 0 || ny[n] < 0 || nx[n] >= w_ || ny[n] >= h_) continue;
                // Reads the float canvas, not the packed output, so borrowed colours do not spread
                // from pixel to pixel and scan order does not matter.
                const float* q = PixelAt(nx[n], ny[n]);
                r += q[0];
                g += q[1];
                b += q[2];
                a += q[3];
            }
            // Dividing summed premultiplied colour by summed alpha weights neighbours by opacity:
            // red at alpha 1 and blue at 0.5 give 170 red and 85 blue. With no visible neighbour
            // the pixel stays zero.
            const float k = a >= kClear ? 255.0f / a : 0.0f;
            out[x] = (to8(r * k) << 16) | (to8(g * k) << 8) | to8(b * k);
        }
    }
    return s;
}

}  // namespace app
