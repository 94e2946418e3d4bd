/*
 * Reads font files on first use and turns a line of text into a coverage mask. Load keeps the
 * parsed face, or the fact that it failed, and the measuring and drawing calls go through it, so
 * callers need no set order. RenderLine works in two passes: the first decodes the text and moves
 * a pen to place the glyphs, the second rasterises them into a mask whose width that pen has
 * fixed.
 */
#include "app/paint/stb_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wcomma"
#endif
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace app {

struct StbFonts::Face {
    // info keeps pointing into these bytes, so they must stay unchanged for as long as it is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units
};

namespace {

// Next code point of UTF-8 text; a broken sequence reads as U+FFFD and moves one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra == 0) {
        ++i;
        return c;
    }
    // A sequence cut off by the end of the text counts as broken too, so the loop below cannot
    // read past it.
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return U'\uFFFD';
    }
    // The shift leaves the lead byte's payload bits: 5, 4 or 3 for 1, 2 or 3 further bytes. E2 82
    // AC gives 2, then 0x82, then 0x20AC.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

}  // namespace

// Defined here, where Face is complete: the unique_ptr members need that to destroy it.
StbFonts::StbFonts() = default;
StbFonts::~StbFonts() = default;

StbFonts::Face* StbFonts::Load(FontFace face) {
    const int k = int(face);
    if (faces_[k] || tried_[k]) return faces_[k].get();
    // Set before reading, so a failed face is neither read nor logged again; later calls return
    // the null pointer.
    tried_[k] = true;
    const std::string path = FontPath(face);
    std::ifstream in(path, std::ios::binary);
    auto f = std::make_unique<Face>();
    f->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (f->data.empty() || !stbtt_InitFont(&f->info, f->data.data(), stbtt_GetFontOffsetForIndex(f->data.data(), 0))) {
        std::fprintf(stderr, "painter: cannot open %s\n", path.c_str());
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
    faces_[k] = std::move(f);
    return faces_[k].get();
}

bool StbFonts::Has(FontFace face) { return Load(face) != nullptr; }

int StbFonts::Height(FontFace face, int pixelSize) {
    const Face* f = Load(face);
    if (!f) return 0;
    const float s = stbtt_ScaleForMappingEmToPixels(&f->info, float(pixelSize));
    // Descent is normally negative, and both ends round outwards so that no row is lost: 14.8
    // above and -3.7 below give 15 + 4 = 19.
    return int(std::ceil(f->ascent * s)) - int(std::floor(f->descent * s));
}

int StbFonts::LineSkip(FontFace face, int pixelSize) {
    const Face* f = Load(face);
    if (!f) return 0;
    const float s = stbtt_ScaleForMappingEmToPixels(&f->info, float(pixelSize));
    return Height(face, pixelSize) + int(std::lround(f->lineGap * s));
}

void StbFonts::RenderLine(FontFace face, int pixelSize, std::string_view text, AlphaMask& out) {
    out = AlphaMask{};
    const Face* f = Load(face);
    if (!f || text.empty()) return;
    const stbtt_fontinfo* info = &f->info;
    const float s = stbtt_ScaleForMappingEmToPixels(info, float(pixelSize));
    const int baseline = int(std::ceil(f->ascent * s));
    const int height = Height(face, pixelSize);

    struct Placed {
        int glyph;
        float x;
    };
    std::vector<Placed> glyphs;
    float pen = 0;
    int prev = 0;
    for (size_t i = 0; i < text.size();) {
        const int g = stbtt_FindGlyphIndex(info, int(NextCodePoint(text, i)));
        // Kerning belongs to a pair, so it moves the pen before this glyph is placed; glyph 0, the
        // missing one, starts no pair.
        if (prev) pen += float(stbtt_GetGlyphKernAdvance(info, prev, g)) * s;
        glyphs.push_back({g, pen});
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(info, g, &advance, &bearing);
        pen += float(advance) * s;
        prev = g;
    }
    out.w = std::max(1, int(std::ceil(pen)));
    out.h = std::max(1, height);
    out.a.assign(size_t(out.w) * size_t(out.h), 0.0f);
    std::vector<unsigned char> bitmap;
    for (const Placed& p : glyphs) {
        // The whole pixels of the pen place the bitmap and the fraction is rasterised into it:
        // 12.25 becomes column 12 and shift 0.25. The box and the bitmap must get the same shift
        // to agree in size.
        const float base = std::floor(p.x), shift = p.x - base;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(info, p.glyph, s, s, shift, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        if (gw <= 0 || gh <= 0) continue;
        bitmap.assign(size_t(gw) * size_t(gh), 0);
        stbtt_MakeGlyphBitmapSubpixel(info, bitmap.data(), gw, gh, gw, s, s, shift, 0, p.glyph);
        // The box is relative to the pen and baseline, with y0 negative above it. Ink may lean out
        // of the mask, left of the first pen position for instance, hence the clipping below.
        const int ox = int(base) + x0, oy = baseline + y0;
        for (int y = 0; y < gh; ++y) {
            const int ty = oy + y;
            if (ty < 0 || ty >= out.h) continue;
            for (int x = 0; x < gw; ++x) {
                const int tx = ox + x;
                if (tx < 0 || tx >= out.w) continue;
                float& a = out.a[size_t(ty) * size_t(out.w) + size_t(tx)];
                // Neighbouring glyphs can overlap, so coverage adds up and stops at full: 0.7 and
                // 0.5 give 1.
                a = std::min(1.0f, a + bitmap[size_t(y) * size_t(gw) + size_t(x)] / 255.0f);
            }
        }
    }
}

}  // namespace app
