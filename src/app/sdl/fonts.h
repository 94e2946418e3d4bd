// DejaVu through SDL_ttf: the fonts of the desktop renderer's text runs, and the glyph
// source its painter rasterises card indices with. SDL_ttf (and FreeType, HarfBuzz, GLib...
// with it) is loaded when the first font is opened: a warm start draws its first frame from
// the paint cache and binds none of them before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/paint/painter.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace app {

// Opens DejaVu faces on demand, one font per face resized to each size asked for: an open
// face holds about 150-250 kB, and text comes in dozens of sizes over a session. One thread
// at a time per cache; separate caches may be used at once. A font from Get is good until
// the next Get.
class FontCache {
public:

    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // nullptr when the font file is missing (text is then skipped, logged once).
    TTF_Font* Get(FontFace face, int pixelSize);
    size_t Open() const { return fonts_.size(); }

private:
    struct Kept {
        TTF_Font* font;
        int size;
    };
    bool ttfOwned_ = false;
    std::map<int, Kept> fonts_;  // by face
    std::set<int> missing_;
};

// SDL_ttf's rendering for a font FontCache::Get gave: `text` in white, blended (nullptr on
// failure), and the font's line advance and height.
SDL_Surface* RenderTextBlended(TTF_Font* font, const char* text);
int FontLineSkip(TTF_Font* font);
int FontHeight(TTF_Font* font);

// Glyph coverage from SDL_ttf's blended rendering.
class TtfGlyphSource final : public GlyphSource {
public:
    explicit TtfGlyphSource(FontCache& fonts) : fonts_(fonts) {}
    void Render(FontFace face, int pixelSize, const std::string& text, AlphaMask& out) override;

private:
    FontCache& fonts_;
};

// The font files' pages read so far leave the process's memory (they stay in the files and
// come back when a glyph is next read): a still screen's trim.
void ReleaseFontPages();

// The painter's reports on SDL's log, as the window and the driver show them.
void SdlPaintLog(const std::string& line);

}  // namespace app
