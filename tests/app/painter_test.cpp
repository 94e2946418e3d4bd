// The painter: every sprite of the vocabulary paints as something finished (checked by
// measurement here and by eye in gallery.png), and the rules the renderer relies on hold.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/paint/painter.h"
#include "app/paint/raster.h"
#include "app/sdl/png_file.h"
#include "pixels.h"

namespace app {
namespace {

using test::At;
using test::Px;
using test::SurfacePtr;

// rfind with start position 0 can match at index 0 alone, so this is a prefix test that never
// scans the rest of the string.
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// A painted picture as RGBA32 for reading.
SurfacePtr Rgba(const Pixels& painted) { return test::FromPixels(painted); }

// Gallery scale: large enough to judge by eye, small enough for one sheet.
float GalleryScale(const SpriteInfo& info) {
    // The longer side aims at 180 px, but the scale is held to 1.2, then raised if that side would
    // fall under 40 px. A 100 x 140 card gets min(1.2, 1.29) = 1.2; an 800 x 1280 background gets
    // 0.14 and ends 180 px high; a 24 px dot would stop at 29 px, so the 40 / 24 floor wins and it
    // ends at 40.
    const float longest = float(std::max(info.naturalW, info.naturalH));
    return std::max(std::min(1.2f, 180.0f / longest), 40.0f / longest);  // tiny ones enlarged
}

// Scaling the natural size gives only the node's size; TextureSizeFor turns it into the texture's,
// which is larger for sprites with a shadow outside their body. Paint needs k as well as the size,
// since corner radii follow the scale and not the width.
SurfacePtr PaintAt(Painter& p, const std::string& name, float k) {
    const SpriteInfo info = DescribeSprite(name);
    const auto [w, h] = Painter::TextureSizeFor(name, info.naturalW * k, info.naturalH * k, k);
    return Rgba(p.Paint(name, w, h, k));
}

// Filled by Measured. `grey` starts true and one coloured pixel clears it for good; the other
// fields are counts or maxima growing from zero.
struct Measure {
    int area = 0, visible = 0, opaque = 0, maxAlpha = 0, brightest = 0, light = 0;
    bool grey = true;
};

Measure Measured(const SDL_Surface* s) {
    Measure m;
    m.area = s->w * s->h;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Px p = At(s, x, y);
            m.maxAlpha = std::max(m.maxAlpha, p.a);
            // maxAlpha is taken before this cut, so a sprite too faint to count as visible still
            // reports how faint it is. Colour is judged only above alpha 8.
            if (p.a <= 8) continue;
            ++m.visible;
            if (std::abs(p.r - p.g) > 3 || std::abs(p.g - p.b) > 3) m.grey = false;
            // The lowest channel measures whiteness: pure red has 255 in one channel but 0 here,
            // so only pixels high in all three count as bright or light.
            const int lo = std::min({p.r, p.g, p.b});
            if (p.a >= 200) m.brightest = std::max(m.brightest, lo);
            if (p.a >= 250) {
                ++m.opaque;
                if (lo >= 200) ++m.light;
            }
        }
    }
    return m;
}

// Contact sheet: each sprite over felt with its name under it.
void WriteSheet(FontCache& fonts, const std::vector<std::string>& names, const std::vector<SurfacePtr>& tiles,
                const std::string& path) {
    constexpr int kCellW = 196, kCellH = 226, kCols = 12;
    // Rounds up to whole rows: 150 tiles give 161 / 12 = 13, and exactly 12 give 23 / 12 = 1.
    const int rows = (int(tiles.size()) + kCols - 1) / kCols;
    SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, kCols * kCellW, rows * kCellH, 32, SDL_PIXELFORMAT_ARGB8888));
    // A failed ASSERT returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(sheet);
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 0x2A, 0x6E, 0x4C, 255));
    TTF_Font* font = fonts.Get(FontFace::Sans, 12);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int cx = int(i % kCols) * kCellW, cy = int(i / kCols) * kCellH;
        SDL_Surface* t = tiles[i].get();
        SDL_SetSurfaceBlendMode(t, SDL_BLENDMODE_BLEND);
        // Centred across the cell and within a 200 px band below a 4 px gap: a tile 168 high
        // starts at 4 + 16 = 20. The max keeps a taller tile from starting above its own cell.
        SDL_Rect d{cx + (kCellW - t->w) / 2, cy + 4 + std::max(0, (200 - t->h) / 2), t->w, t->h};
        SDL_BlitSurface(t, nullptr, sheet.get(), &d);
        // Without a font the sheet is still made, just without names.
        if (!font) continue;
        if (SDL_Surface* label = TTF_RenderUTF8_Blended(font, names[i].c_str(), SDL_Color{255, 255, 255, 255})) {
            SDL_Rect ld{cx + (kCellW - label->w) / 2, cy + kCellH - 20, label->w, label->h};
            SDL_BlitSurface(label, nullptr, sheet.get(), &ld);
            SDL_FreeSurface(label);
        }
    }
    std::string error;
    EXPECT_TRUE(WritePng(path, static_cast<const uint32_t*>(sheet->pixels), sheet->w, sheet->h, sheet->pitch, &error)) << error;
}

TEST(PainterGallery, EverySpritePaintsFinishedAndTheSheetIsWritten) {
    test::SdlPainter sdl;
    Painter& painter = sdl.painter;
    const std::vector<std::string> names = AllKnownSpriteNames();
    // Keeps the loop below from passing on an empty or badly shortened list.
    ASSERT_GT(names.size(), 150u);
    std::vector<SurfacePtr> tiles;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const SpriteInfo info = DescribeSprite(name);
        ASSERT_TRUE(info.known);
        SurfacePtr s = PaintAt(painter, name, GalleryScale(info));
        ASSERT_TRUE(s);
        const Measure m = Measured(s.get());
        EXPECT_GE(m.maxAlpha, 80) << "blank";
        EXPECT_GT(m.visible, m.area / 40) << "almost nothing painted";
        if (info.tintable) {
            EXPECT_TRUE(m.grey) << "tinted sprites must be painted white or grey";
            EXPECT_GE(m.brightest, 250) << "tinted sprites need a white body";
        }
        if (StartsWith(name, "card/face/")) {
            // Both limits are shares of the whole texture, transparent corners included. On a 100
            // x 140 face, more than 7000 and fewer than 13580 of the 14000 pixels must be light.
            EXPECT_GT(m.light, m.area / 2) << "a face is mostly paper";
            EXPECT_LT(m.light, m.area * 97 / 100) << "a face needs ink";
        }
        if (StartsWith(name, "card/back/")) {
            const Px margin = At(s.get(), 4, s->h / 2), centre = At(s.get(), s->w / 2 + s->w / 8, s->h / 2 + s->h / 4);
            EXPECT_TRUE(test::Near(margin, 255, 255, 255, 8)) << "backs keep a white margin";
            EXPECT_LT(std::min({centre.r, centre.g, centre.b}), 200) << "the pattern fills the inside";
        }
        if (StartsWith(name, "bg/")) {
            EXPECT_EQ(m.opaque, m.area) << "backgrounds are opaque";
        }
        // Names and tiles must keep the same indices, as WriteSheet pairs them by position. No
        // name is skipped: a failed ASSERT ends the whole test, while a failed EXPECT goes on, so
        // the sheet still shows a sprite that measured badly.
        tiles.push_back(std::move(s));
    }
    WriteSheet(sdl.fonts, names, tiles, std::string(RF_BINARY_DIR) + "/gallery.png");
}

TEST(Painter, BacksAreDistinctAndCycleAfterSixteen) {
    test::SdlPainter sdl;
    Painter& painter = sdl.painter;
    std::vector<SurfacePtr> backs;
    // Seventeen backs for sixteen designs: the first sixteen are compared pair by pair, and number
    // 16 must equal number 0 exactly.
    for (int n = 0; n <= 16; ++n) backs.push_back(PaintAt(painter, "card/back/" + std::to_string(n), 1.0f));
    for (int i = 0; i < 16; ++i)
        for (int j = i + 1; j < 16; ++j)
            EXPECT_GT(test::MeanDiff(backs[i].get(), backs[j].get()), 6.0) << "backs " << i << " and " << j;
    EXPECT_EQ(test::MeanDiff(backs[0].get(), backs[16].get()), 0.0);
}

// Counts pixels of a hue family on an opaque face.
int CountWhere(const SDL_Surface* s, bool (*pred)(Px)) {
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) n += pred(At(s, x, y)) ? 1 : 0;
    return n;
}
// Each test asks for a lead over other channels, so white paper and black ink, whose channels are
// level, match none of the three.
bool Blue(Px p) { return p.a > 200 && p.b > p.r + 60; }
bool Green(Px p) { return p.a > 200 && p.g > p.r + 40 && p.g > p.b + 20; }
bool Red(Px p) { return p.a > 200 && p.r > p.g + 80 && p.r > p.b + 80; }

TEST(Painter, FourColourSetRecoloursOnlyDiamondsAndClubs) {
    test::SdlPainter sdl;
    Painter& painter = sdl.painter;
    for (int v : {4, 5, 6, 7}) {  // the four twos
        SCOPED_TRACE(v);
        SurfacePtr classic = PaintAt(painter, "card/face/0/" + std::to_string(v), 1.0f);
        SurfacePtr four = PaintAt(painter, "card/face/1/" + std::to_string(v), 1.0f);
        // The remainder by 4 is the suit: 4 gives 0, the diamonds, and 6 gives 2, the clubs. The
        // other two must match to the pixel in both sets.
        switch (v % 4) {
            case 0:
                EXPECT_GT(CountWhere(classic.get(), Red), 200);
                EXPECT_EQ(CountWhere(four.get(), Red), 0);
                EXPECT_GT(CountWhere(four.get(), Blue), 200);
                break;
            case 2:
                EXPECT_EQ(CountWhere(classic.get(), Green), 0);
                EXPECT_GT(CountWhere(four.get(), Green), 200);
                break;
            default: EXPECT_EQ(test::MeanDiff(classic.get(), four.get()), 0.0) << "hearts and spades keep their colours";
        }
    }
}

// The lower index is the upper one turned through the card's centre.
TEST(Painter, LowerIndexMirrorsTheUpperOne) {
    test::SdlPainter sdl;
    Painter& painter = sdl.painter;
    for (const char* name : {"card/face/0/20", "card/face/0/39", "card/face/8/47", "card/face/3/36"}) {
        SCOPED_TRACE(name);
        SurfacePtr s = PaintAt(painter, name, 2.0f);
        // The box covers the corner index: at scale 2 a 200 x 280 face gives 60 x 123 pixels.
        const int bw = s->w * 30 / 100, bh = s->h * 44 / 100;
        double inkA = 0, inkB = 0, axA = 0, ayA = 0, axB = 0, ayB = 0;
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
                // b is a's point turned half round the centre, so both sums can use the same x and
                // y as weights.
                const Px a = At(s.get(), x, y), b = At(s.get(), s->w - 1 - x, s->h - 1 - y);
                // Ink is darkness by the lowest channel, weighted by alpha: black and pure red
                // both count 255, white paper and clear corners nothing.
                const double ia = (255 - std::min({a.r, a.g, a.b})) * a.a / 255.0, ib = (255 - std::min({b.r, b.g, b.b})) * b.a / 255.0;
                inkA += ia;
                inkB += ib;
                axA += ia * x;
                ayA += ia * y;
                axB += ib * x;
                ayB += ib * y;
            }
        }
        ASSERT_GT(inkA, 1000.0);
        // Equal ink alone would also pass for an index that was not turned; the ink's centre,
        // within a pixel on each axis, catches that.
        EXPECT_NEAR(inkB / inkA, 1.0, 0.03);
        EXPECT_NEAR(axA / inkA, axB / inkB, 1.0);
        EXPECT_NEAR(ayA / inkA, ayB / inkB, 1.0);
    }
}

TEST(Painter, UnknownNamesPaintAPlaceholderAndAreLoggedOnce) {
    static int logged = 0;
    SDL_LogOutputFunction oldFn;
    void* oldData;
    SDL_LogGetOutputFunction(&oldFn, &oldData);
    SDL_LogSetOutputFunction(
        [](void*, int, SDL_LogPriority, const char* msg) {
            if (std::string(msg).find("icon/nothing_here") != std::string::npos) ++logged;
        },
        nullptr);
    test::SdlPainter sdl;
    Painter& painter = sdl.painter;
    SurfacePtr a = Rgba(painter.Paint("icon/nothing_here", 64, 40));
    SurfacePtr b = Rgba(painter.Paint("icon/nothing_here", 64, 40));
    // Restored before the first ASSERT, so that an early return cannot leave the counting hook
    // installed for later tests.
    SDL_LogSetOutputFunction(oldFn, oldData);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(test::Near(At(a.get(), 1, 20), 255, 0, 255, 10)) << "magenta frame";
    EXPECT_TRUE(test::Near(At(a.get(), 20, 6), 128, 128, 128, 10)) << "grey inside";
}

TEST(Painter, NaturalSizesAndNames) {
    struct Case {
        const char* name;
        int w, h;  // 0 x 0: not a sprite
    };
    // The cases sit on the edges of the ranges: face sets 0 to 15, values 0 to 51, cups 1 to 4.
    // Backs take 99 because their designs cycle, but not a negative number, and trailing
    // characters spoil a name.
    const Case cases[] = {
        {"card/face/0/0", 100, 140}, {"card/face/15/51", 100, 140}, {"card/back/0", 100, 140}, {"card/back/99", 100, 140},
        {"card/shadow", 112, 152},   {"card/glow", 116, 156},       {"ui/rrect", 64, 64},      {"icon/undo", 96, 96},
        {"icon/cup/4", 96, 96},      {"bg/4", 800, 1280},           {"map/path_dot", 24, 24},  {"card/face/16/0", 0, 0},
        {"card/face/0/52", 0, 0},    {"card/face/0", 0, 0},         {"card/back/-1", 0, 0},    {"card/back/x", 0, 0},
        {"bg/5", 0, 0},              {"icon/cup/0", 0, 0},          {"icon/cup/5", 0, 0},      {"icon/nothing", 0, 0},
        {"", 0, 0},                  {"card/face/0/1x", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = NaturalSize(c.name);
        if (c.w == 0) {
            EXPECT_FALSE(size.has_value());
        } else {
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(size->first, c.w);
            EXPECT_EQ(size->second, c.h);
        }
    }
    for (const std::string& n : AllKnownSpriteNames()) EXPECT_TRUE(NaturalSize(n).has_value()) << n;
}

// A stretched rounded rect keeps its corner radius in canvas units (nine-slice behaviour).
TEST(Painter, SlicedCornersKeepTheirRadiusWhenStretched) {
    test::SdlPainter sdl;
    Painter& painter = sdl.painter;
    SurfacePtr square = Rgba(painter.Paint("ui/rrect", 100, 100, 1.0f));
    SurfacePtr wide = Rgba(painter.Paint("ui/rrect", 400, 100, 1.0f));
    SurfacePtr twice = Rgba(painter.Paint("ui/rrect", 200, 200, 2.0f));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(At(square.get(), x, y).a, At(wide.get(), x, y).a) << x << "," << y;
    EXPECT_EQ(At(square.get(), 0, 0).a, 0);
    // The corner's centre is at 16,16, about 13.4 px from this pixel's middle, so it is inside. At
    // scale 2 the centre moves to 32,32, about 36 px away and beyond the radius of 32.
    EXPECT_EQ(At(square.get(), 6, 6).a, 255);  // inside a 16 px corner
    EXPECT_EQ(At(twice.get(), 6, 6).a, 0);     // outside a 32 px corner
    EXPECT_EQ(At(wide.get(), 399, 50).a, 255);
}

// Panels carry their shadow outside the body, so the body fills its node exactly.
TEST(Painter, PanelShadowBleedsOutsideTheBody) {
    const auto [w, h] = Painter::TextureSizeFor("ui/panel", 400, 300, 1.0f);
    // 32 px of shadow room on each side: 400 + 64 and 300 + 64.
    EXPECT_EQ(w, 464);
    EXPECT_EQ(h, 364);
    test::SdlPainter sdl;
    Painter& painter = sdl.painter;
    SurfacePtr s = Rgba(painter.Paint("ui/panel", w, h, 1.0f));
    EXPECT_TRUE(test::Near(At(s.get(), w / 2, h / 2), 0xFF, 0xF8, 0xEC, 1));
    EXPECT_EQ(At(s.get(), w / 2, h / 2).a, 255);
    // The body ends at row 332, so this is 8 px into the shadow below it.
    const Px below = At(s.get(), w / 2, 32 + 300 + 8);
    EXPECT_GT(below.a, 10);
    EXPECT_LT(below.a, 80);
    EXPECT_LT(At(s.get(), 0, 0).a, 5);
}

// A still screen hands back the painter's scratch (kept blanks, spare canvases); what it
// paints next is the same to the bit, and a big picture's canvas is never kept.
TEST(Painter, ScratchIsBoundedAndHandedBackWithoutChangingAPicture) {
    test::SdlPainter sdl;
    Painter& painter = sdl.painter;
    const Pixels first = painter.Paint("card/face/0/37", 100, 140);
    EXPECT_GT(Raster::SpareBytes(), 0u) << "the canvas is kept for the next paint";
    painter.Paint("bg/0", 800, 1280);
    // The bound is 5 MiB. At four floats a pixel an 800 x 1280 canvas takes about 16 MB, so
    // keeping it would break the limit.
    EXPECT_LE(Raster::SpareBytes(), size_t(5) * 256 * 256 * 4 * sizeof(float));
    painter.ReleaseScratch();
    EXPECT_EQ(Raster::SpareBytes(), 0u);
    const Pixels again = painter.Paint("card/face/0/37", 100, 140);
    EXPECT_EQ(again.argb, first.argb);
}

}  // namespace
}  // namespace app
