#include "app/sdl/turn_blit.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace app {

namespace {

constexpr int kFrac = 16;  // source positions in 16.16 fixed point
constexpr double kSafe = 0.25;  // texels kept from the picture's edge in the untested run

// The first and one-past-last k in [0, n) where lo < p + dp * k < hi, with a pixel of slack
// each side: the per-pixel test decides, this only skips what cannot show.
void Span(double p, double dp, double lo, double hi, int n, int& first, int& end) {
    if (std::fabs(dp) < 1e-12) {
        if (p > lo && p < hi) return;
        first = end = 0;
        return;
    }
    double a = (lo - p) / dp, b = (hi - p) / dp;
    if (a > b) std::swap(a, b);
    first = std::max(first, int(std::clamp(std::floor(a) - 1, 0.0, double(n))));
    end = std::min(end, int(std::clamp(std::ceil(b) + 1, 0.0, double(n))));
}


// Narrows [first, end) to the k where lo <= p + dp * k < hi holds with a pixel to spare:
// the inverse of Span's slack.
void Inside(double p, double dp, double lo, double hi, int& first, int& end) {
    if (std::fabs(dp) < 1e-12) {
        if (!(p >= lo + 0.01 && p < hi - 0.01)) first = end;
        return;
    }
    double a = (lo - p) / dp, b = (hi - p) / dp;
    if (a > b) std::swap(a, b);
    first = std::max(first, int(std::clamp(std::ceil(a) + 1, -1.0, 1e9)));
    end = std::min(end, int(std::clamp(std::floor(b) - 1, -1.0, 1e9)));
}

// A texel pair's four channels each in 0..256 steps: tint and fade, as SDL's colour and
// alpha mods scale them.
inline uint32_t Factor(uint8_t v) { return uint32_t(v) + (v >> 7); }

#ifdef __SSE2__
// One output pixel: the four texels around a position (two from each of two rows, `fx` and
// `fy` its 0..255 place between them) averaged premultiplied, so that clear texels add no
// colour at the edges, then tinted and blended over `d`. 16-bit lanes throughout: an
// opaque inside stays exact.
class Pixel {
public:
    Pixel(SDL_Color mod, bool alpha) {
        const int a = int(Factor(mod.a));
        mod_ = _mm_setr_epi16(short(Factor(mod.b) * a >> 8), short(Factor(mod.g) * a >> 8), short(Factor(mod.r) * a >> 8),
                              short(a), 0, 0, 0, 0);
        keepAlpha_ = _mm_cvtsi32_si128(alpha ? -1 : 0x00FFFFFF);
    }
    uint32_t Over(uint32_t d, const uint32_t* top, const uint32_t* bottom, uint32_t fx, uint32_t fy) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i wx = Weights(fx);
        const __m128i t = Row(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero), wx);
        const __m128i b = Row(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)), zero), wx);
        __m128i s = Column(t, b, fy);
        s = _mm_srli_epi16(_mm_mullo_epi16(s, mod_), 8);
        const __m128i a = _mm_shufflelo_epi16(s, 0xFF);
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
        const __m128i dd = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), zero);
        // d * keep / 255, rounded
        const __m128i kept = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(dd, keep), _mm_set1_epi16(128)), _mm_set1_epi16(257));
        const __m128i o = _mm_packus_epi16(_mm_add_epi16(s, kept), zero);
        return uint32_t(_mm_cvtsi128_si32(_mm_and_si128(o, keepAlpha_)));
    }

    // Where all four texels are opaque and nothing tints or fades: the average is the pixel.
    uint32_t Opaque(const uint32_t* top, const uint32_t* bottom, uint32_t fx, uint32_t fy) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i wx = Weights(fx);
        auto row = [&](const uint32_t* p) {
            const __m128i w = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero), wx);
            return _mm_srli_epi16(_mm_add_epi16(w, _mm_srli_si128(w, 8)), 8);
        };
        const __m128i o = _mm_packus_epi16(Column(row(top), row(bottom), fy), zero);
        return uint32_t(_mm_cvtsi128_si32(_mm_and_si128(o, keepAlpha_)));
    }

private:
    // 256 - fx in lanes 0-3, fx in lanes 4-7.
    static __m128i Weights(uint32_t fx) {
        const __m128i w = _mm_cvtsi32_si128(int(fx << 16 | (256 - fx)));
        const __m128i pairs = _mm_unpacklo_epi16(w, w);
        return _mm_unpacklo_epi32(pairs, pairs);
    }
    static __m128i Column(__m128i top, __m128i bottom, uint32_t fy) {
        const __m128i wt = _mm_set1_epi16(short(256 - fy)), wb = _mm_set1_epi16(short(fy));
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, wt), _mm_mullo_epi16(bottom, wb)), 8);
    }
    // Two texels premultiplied and weighted, summed: channels in 0..255 (lanes 0-3).
    static __m128i Row(__m128i px, __m128i wx) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
        a = _mm_or_si128(_mm_and_si128(a, _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0)), _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255));
        const __m128i pre = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(px, a), _mm_set1_epi16(128)), _mm_set1_epi16(257));
        const __m128i weighted = _mm_mullo_epi16(pre, wx);
        return _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
    }
    __m128i mod_;
    __m128i keepAlpha_;
};
#else
class Pixel {
public:
    Pixel(SDL_Color mod, bool alpha) : alpha_(alpha) {
        const uint32_t a = Factor(mod.a);
        mod_[0] = Factor(mod.b) * a >> 8, mod_[1] = Factor(mod.g) * a >> 8, mod_[2] = Factor(mod.r) * a >> 8, mod_[3] = a;
    }
    uint32_t Over(uint32_t d, const uint32_t* top, const uint32_t* bottom, uint32_t fx, uint32_t fy) const {
        uint32_t s[4];
        for (int c = 0; c < 4; ++c) {
            auto row = [&](const uint32_t* p) {
                uint32_t sum = 0;
                for (int i = 0; i < 2; ++i) {
                    const uint32_t a = p[i] >> 24, ch = (p[i] >> (8 * c)) & 0xFF;
                    sum += ((c == 3 ? ch : (ch * a + 128) * 257 >> 16)) * (i ? fx : 256 - fx);
                }
                return sum >> 8;
            };
            s[c] = ((row(top) * (256 - fy) + row(bottom) * fy) >> 8) * mod_[c] >> 8;
        }
        const uint32_t keep = 255 - s[3];
        uint32_t o = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t ch = (d >> (8 * c)) & 0xFF;
            o |= std::min(255u, s[c] + (((ch * keep + 128) * 257) >> 16)) << (8 * c);
        }
        return alpha_ ? o : o & 0x00FFFFFF;
    }
    uint32_t Opaque(const uint32_t* top, const uint32_t* bottom, uint32_t fx, uint32_t fy) const {
        uint32_t o = 0;
        for (int c = 0; c < 4; ++c) {
            auto ch = [&](uint32_t p) { return (p >> (8 * c)) & 0xFF; };
            const uint32_t t = (ch(top[0]) * (256 - fx) + ch(top[1]) * fx) >> 8;
            const uint32_t b = (ch(bottom[0]) * (256 - fx) + ch(bottom[1]) * fx) >> 8;
            o |= ((t * (256 - fy) + b * fy) >> 8) << (8 * c);
        }
        return alpha_ ? o : o & 0x00FFFFFF;
    }

private:
    uint32_t mod_[4];
    bool alpha_;
};
#endif

}  // namespace

bool TurnBlend(const uint32_t* src, int w, int h, int pitch, SDL_Surface* out, const SDL_Rect& clip,
               const TurnedPlacement& at) {
    if (!out || !out->format || out->format->BytesPerPixel != 4) return false;
    const bool alpha = out->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (!alpha && out->format->format != SDL_PIXELFORMAT_RGB888) return false;
    if (!src || w <= 0 || h <= 0 || !(at.to.w > 0) || !(at.to.h > 0) || at.mod.a == 0) return true;
    // Positions stay well inside 16.16 fixed point.
    if (w > 8192 || h > 8192) return false;

    const double t = at.degrees * M_PI / 180.0, cs = std::cos(t), sn = std::sin(t);
    const double hw = at.to.w * 0.5, hh = at.to.h * 0.5;
    const double cx = at.to.x + hw, cy = at.to.y + hh;
    const double ex = std::fabs(cs) * hw + std::fabs(sn) * hh, ey = std::fabs(sn) * hw + std::fabs(cs) * hh;
    SDL_Rect box{int(std::floor(cx - ex)) - 1, int(std::floor(cy - ey)) - 1, 0, 0};
    box.w = int(std::ceil(cx + ex)) + 1 - box.x;
    box.h = int(std::ceil(cy + ey)) + 1 - box.y;
    const SDL_Rect all{0, 0, out->w, out->h};
    SDL_Rect cut, area;
    if (!SDL_IntersectRect(&box, &clip, &cut) || !SDL_IntersectRect(&cut, &all, &area)) return true;

    // A screen pixel's middle, turned back and flipped into the picture, in source texels
    // (texel middles at whole numbers): linear in the pixel's x and y.
    const double kx = double(w) / at.to.w, ky = double(h) / at.to.h;
    const double fx = (at.flip & SDL_FLIP_HORIZONTAL) ? -1.0 : 1.0, fy = (at.flip & SDL_FLIP_VERTICAL) ? -1.0 : 1.0;
    const double dudx = cs * fx * kx, dudy = sn * fx * kx, dvdx = -sn * fy * ky, dvdy = cs * fy * ky;
    const int32_t du = int32_t(std::lround(dudx * (1 << kFrac))), dv = int32_t(std::lround(dvdx * (1 << kFrac)));

    const auto* base = static_cast<const uint8_t*>(static_cast<const void*>(src));
    auto texel = [&](int x, int y) -> uint32_t {
        if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h)) return 0;  // past the edge: clear
        return reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(pitch))[x];
    };

    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
    const Pixel pixel(at.mod, alpha);
    const bool plain = at.mod.r == 255 && at.mod.g == 255 && at.mod.b == 255 && at.mod.a == 255;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const double dx0 = area.x + 0.5 - cx, dy = y + 0.5 - cy;
        const double u0 = dudx * dx0 + dudy * dy + w * 0.5 - 0.5, v0 = dvdx * dx0 + dvdy * dy + h * 0.5 - 0.5;
        int first = 0, end = area.w;
        Span(u0, dudx, -1.0, double(w), area.w, first, end);
        Span(v0, dvdx, -1.0, double(h), area.w, first, end);
        if (first >= end) continue;
        int32_t u = int32_t(std::lround((u0 + dudx * first) * (1 << kFrac)));
        int32_t v = int32_t(std::lround((v0 + dvdx * first) * (1 << kFrac)));
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + size_t(y) * size_t(out->pitch)) + area.x;
        // Where all four texels lie inside the picture, with room for the fixed point's
        // drift along a row (under 0.07 texel over 8192 pixels): no edge tests there.
        int inFirst = first, inEnd = end;
        Inside(u0, dudx, kSafe, double(w - 1) - kSafe, inFirst, inEnd);
        Inside(v0, dvdx, kSafe, double(h - 1) - kSafe, inFirst, inEnd);
        if (inFirst >= inEnd) inFirst = inEnd = end;
        auto edge = [&](int k) {
            const int ui = u >> kFrac, vi = v >> kFrac;  // floor, also below zero
            if (ui < -1 || vi < -1 || ui >= w || vi >= h) return;
            const uint32_t r0[2] = {texel(ui, vi), texel(ui + 1, vi)}, r1[2] = {texel(ui, vi + 1), texel(ui + 1, vi + 1)};
            row[k] = pixel.Over(row[k], r0, r1, uint32_t(u >> 8) & 0xFF, uint32_t(v >> 8) & 0xFF);
        };
        int k = first;
        for (; k < inFirst; ++k, u += du, v += dv) edge(k);
        for (; k < inEnd; ++k, u += du, v += dv) {
            const auto* r0 = reinterpret_cast<const uint32_t*>(base + size_t(v >> kFrac) * size_t(pitch)) + (u >> kFrac);
            const auto* r1 = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(r0) + pitch);
            const uint32_t su = uint32_t(u >> 8) & 0xFF, sv = uint32_t(v >> 8) & 0xFF;
            if (plain && (r0[0] & r0[1] & r1[0] & r1[1]) >= 0xFF000000u) row[k] = pixel.Opaque(r0, r1, su, sv);
            else row[k] = pixel.Over(row[k], r0, r1, su, sv);
        }
        for (; k < end; ++k, u += du, v += dv) edge(k);
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    return true;
}

void Unpremultiply(uint32_t* argb, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = argb[i], a = p >> 24;
        if (a == 255 || a == 0) continue;  // nothing to undo; clear stays clear
        auto up = [&](int shift) { return std::min(255u, ((p >> shift & 0xFF) * 255 + a / 2) / a) << shift; };
        argb[i] = a << 24 | up(16) | up(8) | up(0);
    }
}

}  // namespace app
