// Paints every sprite of the game by name, procedurally, until real art lands.
//
// A sprite has a body (the rectangle the game lays out) and may have a bleed: a margin on
// every side for its shadow or glow, so a panel's body fills its node exactly while the
// shadow spills outside. Textures are painted at the exact pixel size the renderer asks for.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace app {

// How a sprite maps its design grid onto the pixels it is painted at.
enum class SpriteScaling {
    Fit,     // uniform scale, centred (icons, badges: never distorted)
    Fill,    // uniform scale, the layout stretches to the rectangle (cards, backgrounds)
    Sliced,  // units are canvas units: radii and borders stay the same when stretched
};

struct SpriteInfo {
    int naturalW = 0, naturalH = 0;  // body size in units
    float bleed = 0;                 // units painted outside the body on every side
    SpriteScaling scaling = SpriteScaling::Fit;
    bool tintable = false;           // painted white/grey: the item colour gives it its colour
    bool known = false;
    // Texture pixels per screen pixel. Smooth full-screen gradients lose nothing at half
    // resolution and cost a quarter of the painting and memory.
    float detail = 1.0f;
};

// Natural body size of a sprite (units), for the engine's sprite catalogue.
std::optional<std::pair<int, int>> NaturalSize(std::string_view name);

// Everything the painter needs to know about a name; known == false for names it does not
// paint (they come out as a magenta-outlined placeholder).
SpriteInfo DescribeSprite(std::string_view name);

// One representative of every family, for the gallery.
std::vector<std::string> AllKnownSpriteNames();

// Edge colour (0xRRGGBB) of a background sprite ("bg/<n>"), the letterbox colour around
// it; nullopt for any other name.
std::optional<unsigned> BackgroundEdgeRgb(std::string_view spriteName);

enum class FontFace { Sans, SansBold, Serif, SerifBold, Mono, MonoBold };

// Opens DejaVu faces on demand and keeps them for the painter's lifetime.
class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // nullptr when the font file is missing (text is then skipped, logged once).
    TTF_Font* Get(FontFace face, int pixelSize);
    static std::string FontPath(FontFace face);

private:
    bool ttfOwned_ = false;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    std::set<int> missing_;
};

struct AlphaMask;
class Raster;

class Painter {
public:
    Painter();
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Safe to call from several threads at once.
    // Paints `name` into a new ARGB8888 surface of texW x texH pixels (caller frees with
    // SDL_FreeSurface). The texture includes the bleed: for Fit/Fill sprites the body is
    // scaled so body + bleed fills the texture; Sliced sprites use pxPerUnit pixels per
    // canvas unit (0: derive it from the natural size). Never returns nullptr for a
    // positive size unless SDL is out of memory.
    SDL_Surface* Paint(std::string_view name, int texW, int texH, float pxPerUnit = 0);

    // Texture size that gives a body of bodyW x bodyH pixels (adds the bleed; full detail).
    static std::pair<int, int> TextureSizeFor(std::string_view name, float bodyW, float bodyH, float pxPerUnit);

    // Glyph coverage of `text` in `face`, rendered once at a large size and shrunk by area
    // averaging wherever it is drawn (so a new card size costs no font work). Cached with
    // its ink bounds and summed-area table; lives as long as the painter.
    static constexpr int kGlyphPx = 144;
    const AlphaMask* Glyphs(FontFace face, const std::string& text);

    // Not guarded: for the main thread, while no Paint runs.
    FontCache& Fonts() { return fonts_; }

    // Layers shared by many sprites (the blank card of a size), kept between paints.
    std::shared_ptr<const Raster> Layer(const std::string& key) const;
    void KeepLayer(const std::string& key, const Raster& r);

private:
    // Paint may run on several threads at once (the renderer paints a frame's missing
    // textures in parallel); these guard the shared caches and SDL_ttf, which is not
    // thread-safe.
    mutable std::mutex layerMutex_;
    std::mutex glyphMutex_;
    std::map<std::string, std::shared_ptr<const Raster>> layers_;
    FontCache fonts_;
    std::map<std::pair<int, std::string>, std::unique_ptr<AlphaMask>> glyphs_;
    std::set<std::string, std::less<>> loggedUnknown_;
};

}  // namespace app
