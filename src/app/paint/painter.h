// Paints every sprite of the game by name, procedurally, until real art lands.
//
// A sprite has a body (the rectangle the game lays out) and may have a bleed: a margin on
// every side for its shadow or glow, so a panel's body fills its node exactly while the
// shadow spills outside. Textures are painted at the exact pixel size the renderer asks for.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/paint/pixels.h"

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
    // One colour all over: a few pixels stretched to any size look the same as a texture
    // of that size (a screen-wide dim would be tens of MB).
    bool flat = false;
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

// The DejaVu file of a face: in $RF_FONT_DIR when set, else the system's font folder.
std::string FontFileName(FontFace face);
std::string FontPath(FontFace face);

struct AlphaMask;

// Turns a text into glyph coverage. Each front end brings the font rasteriser it has; the
// painter only asks for one line at a time and caches what it gets.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Fills w, h and a (0..1) with `text` in `face` at `pixelSize`; leaves the mask empty
    // when the font is missing. Never called from two threads at once.
    virtual void Render(FontFace face, int pixelSize, const std::string& text, AlphaMask& out) = 0;
};

// Where the painter reports names it cannot paint. Called from painting threads.
using PaintLog = std::function<void(const std::string&)>;

class Raster;

class Painter {
public:
    // `glyphs` outlives the painter; without a log, reports go to stderr.
    explicit Painter(GlyphSource& glyphs, PaintLog log = {});
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Safe to call from several threads at once.
    // Paints `name` into texW x texH pixels (each clamped to 1..8192). The texture includes
    // the bleed: for Fit/Fill sprites the body is scaled so body + bleed fills the texture;
    // Sliced sprites use pxPerUnit pixels per canvas unit (0: derive it from the natural
    // size). Unknown names come out as the placeholder, never as nothing.
    Pixels Paint(std::string_view name, int texW, int texH, float pxPerUnit = 0);

    // Texture size that gives a body of bodyW x bodyH pixels (adds the bleed; full detail).
    static std::pair<int, int> TextureSizeFor(std::string_view name, float bodyW, float bodyH, float pxPerUnit);

    // Glyph coverage of `text` in `face`, rendered once at a large size and shrunk by area
    // averaging wherever it is drawn (so a new card size costs no font work). Cached with
    // its ink bounds and summed-area table; lives as long as the painter.
    static constexpr int kGlyphPx = 144;
    const AlphaMask* Glyphs(FontFace face, const std::string& text);

    // Layers shared by many sprites (the blank card of a size), kept between paints.
    std::shared_ptr<const Raster> Layer(const std::string& key) const;
    void KeepLayer(const std::string& key, const Raster& r);
    // Hands back what only speeds up the next paints (kept layers, spare canvases).
    void ReleaseScratch();

private:
    void Report(const std::string& line) const;

    // Paint may run on several threads at once (the renderer paints a frame's missing
    // textures in parallel); these guard the shared caches and the glyph source, which
    // need not be thread-safe.
    mutable std::mutex layerMutex_;
    std::mutex glyphMutex_;
    std::map<std::string, std::shared_ptr<const Raster>> layers_;
    GlyphSource& glyphSource_;
    PaintLog log_;
    std::map<std::pair<int, std::string>, std::unique_ptr<AlphaMask>> glyphs_;
    std::set<std::string, std::less<>> loggedUnknown_;
};

}  // namespace app
