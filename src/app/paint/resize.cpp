#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "app/paint/pixels.h"

namespace app {

namespace {

// Where each output column or row samples the source: the two neighbours and the weight of
// the second in 1/256ths, pixel centres aligned.
struct Tap {
    int a, b;
    uint32_t f;
};

std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<size_t>(to));
    const double step = double(from) / double(to);
    for (int i = 0; i < to; ++i) {
        const double s = std::clamp((i + 0.5) * step - 0.5, 0.0, double(from - 1));
        const int a = int(s);
        const int b = std::min(a + 1, from - 1);
        taps[size_t(i)] = {a, b, uint32_t((s - a) * 256.0 + 0.5)};
    }
    return taps;
}

// 255 / a in 16.16 fixed point (0 for a = 0, whose colour is gone).
constexpr auto kUnpremultiply = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t a = 1; a < 256; ++a) t[a] = (255u << 16) / a;
    return t;
}();

// 255 / 255 = 1: a / 255 rounded, for the premultiplying multiply.
uint32_t Times(uint32_t c, uint32_t a) {
    const uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Premultiplied channels, 8 bits each, in 16-bit lanes of a 64-bit word: a, r, g, b.
uint64_t Spread(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return (uint64_t(255) << 48) | (uint64_t((p >> 16) & 0xFF) << 32) | (uint64_t((p >> 8) & 0xFF) << 16) | (p & 0xFF);
    const uint32_t r = Times((p >> 16) & 0xFF, a), g = Times((p >> 8) & 0xFF, a), b = Times(p & 0xFF, a);
    return (uint64_t(a) << 48) | (uint64_t(r) << 32) | (uint64_t(g) << 16) | b;
}

// (x * (256 - f) + y * f) / 256 in every lane; lanes hold at most 255 * 256 in between.
uint64_t Mix(uint64_t x, uint64_t y, uint32_t f) {
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
    return ((x * (256 - f) + y * f) >> 8) & kLanes;
}

}  // namespace

Pixels ResizeBilinear(const Pixels& src, int w, int h) {
    if (src.Empty() || w <= 0 || h <= 0) return {};
    const std::vector<Tap> xs = Taps(src.w, w), ys = Taps(src.h, h);
    // Columns first, for just the source rows the output's rows reach, each spread once.
    std::vector<uint64_t> row(static_cast<size_t>(src.w));
    std::vector<uint64_t> rowA(static_cast<size_t>(w)), rowB(static_cast<size_t>(w));
    int haveA = -1, haveB = -1;
    auto across = [&](int sy, std::vector<uint64_t>& out) {
        const uint32_t* in = src.Row(sy);
        for (int x = 0; x < src.w; ++x) row[size_t(x)] = Spread(in[x]);
        for (int x = 0; x < w; ++x) {
            const Tap& t = xs[size_t(x)];
            out[size_t(x)] = Mix(row[t.a], row[t.b], t.f);
        }
    };
    Pixels out(w, h);
    for (int y = 0; y < h; ++y) {
        const Tap& ty = ys[size_t(y)];
        if (haveA != ty.a) {
            if (haveB == ty.a) {
                rowA.swap(rowB);
                std::swap(haveA, haveB);
            } else {
                across(ty.a, rowA);
                haveA = ty.a;
            }
        }
        if (haveB != ty.b) {
            across(ty.b, rowB);
            haveB = ty.b;
        }
        uint32_t* o = out.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint64_t v = Mix(rowA[size_t(x)], rowB[size_t(x)], ty.f);
            const uint32_t a = uint32_t(v >> 48), r = uint32_t(v >> 32) & 0xFF, g = uint32_t(v >> 16) & 0xFF,
                           b = uint32_t(v) & 0xFF;
            if (a == 255) {  // the common case: nothing to undo
                o[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
                continue;
            }
            const uint32_t k = kUnpremultiply[a];
            auto un = [k](uint32_t c) { return std::min(255u, (c * k + (1u << 15)) >> 16); };
            o[x] = (a << 24) | (un(r) << 16) | (un(g) << 8) | un(b);
        }
    }
    return out;
}

}  // namespace app
