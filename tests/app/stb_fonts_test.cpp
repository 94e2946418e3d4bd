// The browser's glyphs (stb_truetype) against the desktop's (SDL_ttf): the same fonts must
// give texts of the same size, place and weight, so a page looks like the window.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "app/paint/raster.h"
#include "app/paint/stb_fonts.h"
#include "app/sdl/fonts.h"

namespace app {
namespace {

double Ink(const AlphaMask& m) { return std::accumulate(m.a.begin(), m.a.end(), 0.0); }

TEST(StbFonts, LinesMatchTheDesktopsInSizePlaceAndWeight) {
    FontCache ttfFonts;
    TtfGlyphSource ttf(ttfFonts);
    StbFonts stb;
    const char* texts[] = {"Level 12", "Well done!", "00:00:13", "MOVES", "\u2660\u2665\u2666\u2663", "Agy"};
    for (FontFace face : {FontFace::Sans, FontFace::SansBold, FontFace::SerifBold}) {
        for (int px : {24, 48, 144}) {
            for (const char* text : texts) {
                SCOPED_TRACE(std::string(text) + " face " + std::to_string(int(face)) + " at " + std::to_string(px));
                AlphaMask a, b;
                ttf.Render(face, px, text, a);
                stb.RenderLine(face, px, text, b);
                ASSERT_GT(a.w, 0);
                ASSERT_GT(b.w, 0);
                EXPECT_NEAR(b.w, a.w, 1 + a.w * 0.04) << "advance width";
                EXPECT_NEAR(b.h, a.h, 1) << "line height";
                a.ComputeInk();
                b.ComputeInk();
                // Hinting and kerning differ a little: a few percent of the em, 1.5 % of a line.
                const double tol = 1.5 + px * 0.03;
                EXPECT_NEAR(b.inkX0, a.inkX0, tol);
                EXPECT_NEAR(b.inkX1, a.inkX1, tol + a.w * 0.015);
                EXPECT_NEAR(b.inkY0, a.inkY0, tol) << "baseline and ascent";
                EXPECT_NEAR(b.inkY1, a.inkY1, tol);
                EXPECT_NEAR(Ink(b) / Ink(a), 1.0, 0.08) << "stroke weight";
            }
        }
    }
}

TEST(StbFonts, BrokenTextAndMissingFontsGiveNoCrash) {
    StbFonts stb;
    AlphaMask m;
    stb.RenderLine(FontFace::Sans, 32, std::string("ok \xff\xc3 end"), m);  // stray and cut-off bytes
    EXPECT_GT(m.w, 0);
    EXPECT_EQ(stb.LineSkip(FontFace::Sans, 32) >= stb.Height(FontFace::Sans, 32), true);
    setenv("RF_FONT_DIR", "/nonexistent", 1);
    StbFonts none;
    none.RenderLine(FontFace::Mono, 32, "x", m);
    unsetenv("RF_FONT_DIR");
    EXPECT_EQ(m.w, 0);
    EXPECT_FALSE(none.Has(FontFace::Mono));
}

}  // namespace
}  // namespace app
