// DejaVu rasterised with stb_truetype: for front ends without SDL_ttf (the browser, the
// icon maker). Lines come out as coverage masks laid out like SDL_ttf's blended text: the
// font's height tall, the baseline at its ascent, as wide as the pen travelled.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/paint/painter.h"
#include "app/paint/raster.h"

namespace app {

class StbFonts {
public:
    StbFonts();
    ~StbFonts();
    StbFonts(const StbFonts&) = delete;
    StbFonts& operator=(const StbFonts&) = delete;

    // false when the face's file (FontPath) cannot be read; that is logged once.
    bool Has(FontFace face);
    // Pixels from the top of one line to the top of the next, and a line's height.
    int LineSkip(FontFace face, int pixelSize);
    int Height(FontFace face, int pixelSize);
    // One line of UTF-8 text at pixelSize pixels per em; an empty mask when the face is
    // missing. Characters the font lacks show its missing-glyph box.
    void RenderLine(FontFace face, int pixelSize, std::string_view text, AlphaMask& out);

private:
    struct Face;
    Face* Load(FontFace face);
    std::unique_ptr<Face> faces_[6];
    bool tried_[6] = {};
};

class StbGlyphSource final : public GlyphSource {
public:
    explicit StbGlyphSource(StbFonts& fonts) : fonts_(fonts) {}
    void Render(FontFace face, int pixelSize, const std::string& text, AlphaMask& out) override {
        fonts_.RenderLine(face, pixelSize, text, out);
    }

private:
    StbFonts& fonts_;
};

}  // namespace app
