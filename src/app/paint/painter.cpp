// The painter's front door: the sprite vocabulary (sizes, scaling, tint), fonts and glyph
// masks, backgrounds, the placeholder for unknown names, and dispatch to the families in
// painter_cards.cpp, painter_icons.cpp and painter_ui.cpp.
#include "app/paint/painter.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/paint/painter_internal.h"

namespace app {

namespace {

struct NamedInfo {
    std::string_view name;
    SpriteInfo info;
};

constexpr SpriteInfo Tinted(int w, int h, SpriteScaling sc, float bleed = 0) { return {w, h, bleed, sc, true, true}; }
constexpr SpriteInfo Coloured(int w, int h, SpriteScaling sc, float bleed = 0) { return {w, h, bleed, sc, false, true}; }

constexpr SpriteInfo Flat(SpriteInfo i) {
    i.flat = true;
    return i;
}

// Sizes leave out the bleed, a margin on every side: ui/button/gold is 320 x 104 with 14 around
// it, so 348 x 132 in full. A new entry also needs a painting in the family its prefix leads to,
// or Paint reports it and returns the placeholder.
constexpr NamedInfo kFixed[] = {
    {"card/shadow", Coloured(112, 152, SpriteScaling::Fill)},
    {"card/glow", Coloured(116, 156, SpriteScaling::Fill)},
    {"ui/pixel", Flat(Tinted(4, 4, SpriteScaling::Fill))},
    {"ui/rrect", Tinted(64, 64, SpriteScaling::Sliced)},
    {"ui/circle", Tinted(64, 64, SpriteScaling::Fill)},
    {"ui/dim", Flat(Coloured(4, 4, SpriteScaling::Fill))},
    {"ui/bar", Coloured(800, 100, SpriteScaling::Sliced)},
    {"ui/toast", Coloured(480, 88, SpriteScaling::Sliced)},
    {"ui/panel", Coloured(640, 720, SpriteScaling::Sliced, 32)},
    {"ui/button/gold", Coloured(320, 104, SpriteScaling::Sliced, 14)},
    {"ui/button/white", Tinted(320, 104, SpriteScaling::Sliced, 14)},
    {"ui/button/round_gold", Coloured(112, 112, SpriteScaling::Fit, 14)},
    {"ui/button/round_white", Tinted(112, 112, SpriteScaling::Fit, 14)},
    {"ui/progress_bg", Coloured(400, 36, SpriteScaling::Sliced)},
    {"ui/progress_fill", Coloured(400, 36, SpriteScaling::Sliced)},
    {"ui/badge", Coloured(36, 36, SpriteScaling::Fit)},
    {"ui/switch/on", Coloured(120, 68, SpriteScaling::Fit, 6)},
    {"ui/switch/off", Coloured(120, 68, SpriteScaling::Fit, 6)},
    {"ui/tick/on", Coloured(64, 64, SpriteScaling::Fit, 5)},
    {"ui/tick/off", Coloured(64, 64, SpriteScaling::Fit, 5)},
    {"map/level/locked", Coloured(120, 120, SpriteScaling::Fit, 16)},
    {"map/level/open", Coloured(120, 120, SpriteScaling::Fit, 16)},
    {"map/level/current", Coloured(120, 120, SpriteScaling::Fit, 16)},
    {"map/path_dot", Tinted(24, 24, SpriteScaling::Fit)},
    {"daily/cell", Coloured(96, 96, SpriteScaling::Fit, 6)},
    {"daily/veil", Tinted(96, 96, SpriteScaling::Fit)},
    {"daily/tick", Coloured(96, 96, SpriteScaling::Fit)},
    {"daily/glow", Coloured(96, 96, SpriteScaling::Fit)},
    {"card/locked", Coloured(100, 140, SpriteScaling::Fill)},
    {"card/veil", Coloured(100, 140, SpriteScaling::Fill)},
    {"ui/check_badge", Coloured(56, 56, SpriteScaling::Fit)},
    {"chest/glow", Coloured(320, 320, SpriteScaling::Fit)},
    {"chest/rays", Coloured(380, 380, SpriteScaling::Fit)},
    {"chest/shadow", Coloured(200, 44, SpriteScaling::Fit)},
};

// The chest's parts, per skin, at the sizes its rig places them.
struct ChestPart {
    std::string_view name;
    int w, h;
};
constexpr ChestPart kChestParts[] = {{"base", 192, 104}, {"lid", 200, 84}, {"lid_open", 196, 72}, {"inside", 176, 64}, {"lock", 44, 54}};
constexpr std::string_view kChestSkins[] = {"wood", "royal"};

constexpr std::string_view kTintedIcons[] = {
    "undo",     "hint", "settings", "customize", "back",      "close",   "lock",
    "play",     "check", "arrow_left", "arrow_right", "sound_on", "sound_off", "calendar",
    "map",      "rate", "more",     "quit",      "share",     "video",   "draw",
    "cup",  // a cup in light greys, tinted to the metal a month earned
    "rotate",   "hand_left", "hand_right", "social",
    "shield",   "post", "no_signal",
};
constexpr std::string_view kColouredIcons[] = {
    "star", "star_empty", "hand", "pointer", "chest", "chest_open", "gift", "key", "coin", "trophy", "marker",
};

// Centre and edge colours share one index. The count 5 is repeated in the range checks of
// DescribeSprite and BackgroundEdgeRgb and in AllKnownSpriteNames, and Paint indexes these arrays
// relying on the first of those checks.
constexpr unsigned kBgCentre[5] = {0x2E8B57, 0x1E3A5F, 0x7A2839, 0x4A5568, 0xC9A66B};
constexpr unsigned kBgEdge[5] = {0x17553A, 0x0E1B2E, 0x3B0F1A, 0x1A202C, 0x7A5C32};
// The treasure room behind the chests: royal purple warming to gold at the lamp.
constexpr unsigned kChestRoomCentre = 0x6A3F8F, kChestRoomEdge = 0x170B26;

bool Starts(std::string_view s, std::string_view prefix, std::string_view* rest) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    *rest = s.substr(prefix.size());
    return true;
}

// "<a>/<b>" with both non-negative.
bool ParsePair(std::string_view s, int* a, int* b) {
    // Splits at the first slash: 3/12 gives 3 and 12, while 3/1/2 fails because ParseIndex refuses
    // the slash in 1/2.
    const size_t slash = s.find('/');
    if (slash == std::string_view::npos) return false;
    *a = ParseIndex(s.substr(0, slash));
    *b = ParseIndex(s.substr(slash + 1));
    return *a >= 0 && *b >= 0;
}

// A cheap integer hash for grain that does not repeat visibly.
inline uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Full-screen radial gradient with grain. Written straight into the surface: a screen is
// the largest thing we paint and needs no shapes, so per pixel it is one square root and
// two table lookups.
Pixels PaintBackground(unsigned centre, unsigned edge, int w, int h) {
    Pixels s(w, h);
    const Rgba c0 = Hex(centre), c1 = Hex(edge);
    // Colour by squared distance (0..1): the table absorbs the square root's shape and the
    // soft falloff, in 8.8 fixed point so grain can scale it.
    constexpr int kSteps = 1024;
    std::vector<uint16_t> lut(size_t(kSteps + 1) * 3);
    for (int i = 0; i <= kSteps; ++i) {
        // Index 256 is a quarter of the squared distance and so half the distance: t is 0.5, and
        // the curve below keeps it at 0.5, midway between the colours.
        float t = std::sqrt(float(i) / kSteps);
        t = t * t * (3 - 2 * t);  // soft centre, settles into the edge colour
        const Rgba c = Lerp(c0, c1, t);
        lut[size_t(i) * 3 + 0] = uint16_t(std::lround(c.r * 255 * 256));
        lut[size_t(i) * 3 + 1] = uint16_t(std::lround(c.g * 255 * 256));
        lut[size_t(i) * 3 + 2] = uint16_t(std::lround(c.b * 255 * 256));
    }
    // Grain: a fine per-pixel dither plus a coarser felt nap, as a repeating 128 px tile of
    // offsets from 1.0 in 1/256ths.
    constexpr int kTile = 128;
    // Built once, on the first call. Other threads that arrive meanwhile wait until this local
    // static is complete, so concurrent painters can share it.
    static const std::vector<int16_t> grain = [] {
        std::vector<int16_t> g(kTile * kTile);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                const float fine = (Hash(uint32_t(x), uint32_t(y)) & 0xFFFF) / 65535.0f - 0.5f;
                const float nap = (Hash(uint32_t(x / 3), uint32_t(y / 3) + 7919u) & 0xFFFF) / 65535.0f - 0.5f;
                // Both noises lie within -0.5..0.5, so the sum is at most (0.011 + 0.009) * 256 =
                // 5.12 and the stored offset runs from -5 to 5.
                g[size_t(y) * kTile + x] = int16_t(std::lround((fine * 0.022f + nap * 0.018f) * 256.0f));
            }
        return g;
    }();
    // The lamp sits a little above the middle of the table.
    const float cx = w * 0.5f, cy = h * 0.42f;
    // Squared distance to the farthest corner, so that corner reaches the edge colour. At 800 x
    // 1280 the centre is (400, 537.6) and the bottom corners set reach2 to about 711158; the top
    // corners get only to about index 646 of 1024.
    const float reach2 = std::max(cx * cx, (w - cx) * (w - cx)) + std::max(cy * cy, (h - cy) * (h - cy));
    std::vector<float> dx2(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) dx2[size_t(x)] = (x + 0.5f - cx) * (x + 0.5f - cx);
    const float toIndex = kSteps / reach2;
    for (int y = 0; y < h; ++y) {
        uint32_t* out = s.Row(y);
        const float dy2 = (y + 0.5f - cy) * (y + 0.5f - cy);
        const int16_t* grow = &grain[size_t(y % kTile) * kTile];
        for (int x = 0; x < w; ++x) {
            const int i = std::min(kSteps, int((dx2[size_t(x)] + dy2) * toIndex));
            // The mask stands in for a modulo, which works only while kTile is a power of two. The
            // factor g runs from 251 to 261, where 256 leaves the colour unchanged.
            const uint32_t g = uint32_t(256 + grow[x & (kTile - 1)]);
            const uint16_t* c = &lut[size_t(i) * 3];
            // (8.8 colour * 8.8 grain) >> 16, rounded.
            const uint32_t r = std::min(255u, (uint32_t(c[0]) * g + 32768u) >> 16);
            // A channel of 128 is stored as 32768: g of 261 gives 131 and g of 251 gives 126. The
            // largest product, 65280 * 261, fits 32 bits, but a full channel would come out at
            // 260, hence the cap at 255.
            const uint32_t gg = std::min(255u, (uint32_t(c[1]) * g + 32768u) >> 16);
            const uint32_t b = std::min(255u, (uint32_t(c[2]) * g + 32768u) >> 16);
            out[x] = 0xFF000000u | (r << 16) | (gg << 8) | b;
        }
    }
    return s;
}

// A missing sprite must be obvious on screen: grey, magenta frame and cross.
Pixels PaintUnknown(int w, int h) {
    Raster r(w, h);
    r.SetView(1.0f);
    const float fw = float(w), fh = float(h), t = std::max(2.0f, std::min(fw, fh) * 0.06f);
    const Box all{0, 0, fw, fh};
    r.Fill(all, [&](Vec2 p) { return sdf::RoundRect(p, all, 0); }, Hex(0x808080));
    r.Fill(all, [&](Vec2 p) { return sdf::Outline(sdf::RoundRect(p, Inflate(all, -t * 0.5f), 0), t); },
           Hex(0xFF00FF));
    r.Fill(all,
           [&](Vec2 p) {
               // The smaller of the two distances describes both strokes joined, so one fill draws
               // the whole cross.
               return std::min(sdf::Segment(p, {t, t}, {fw - t, fh - t}, t * 0.3f),
                               sdf::Segment(p, {fw - t, t}, {t, fh - t}, t * 0.3f));
           },
           Hex(0xFF00FF));
    return r.ToPixels();
}

}  // namespace

// Returns -1 on refusal. The limit of six characters rules out overflow; from_chars takes no plus
// sign or leading space, and the check on res.ptr refuses trailing text such as 12a.
int ParseIndex(std::string_view s) {
    if (s.empty() || s.size() > 6) return -1;
    int v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || v < 0) return -1;
    return v;
}

// Decides which names exist: an empty SpriteInfo means unknown. Order matters, as longer or exact
// names must be tested before the prefixes that would swallow them: bg/chest before bg/, and
// icon/cup/ before icon/.
SpriteInfo DescribeSprite(std::string_view name) {
    std::string_view rest;
    if (name == "bg/chest") {
        SpriteInfo info = Coloured(800, 1280, SpriteScaling::Fill);
        info.detail = 0.5f;
        return info;
    }
    // The length test comes first, which keeps rest[skin.size()] in bounds: for chest/wood/lid the
    // rest has 4 + 1 + 3 = 8 characters. Without a match the code goes on, because chest/glow,
    // chest/rays and chest/shadow are in kFixed.
    if (Starts(name, "chest/", &rest)) {
        for (auto skin : kChestSkins)
            for (const ChestPart& part : kChestParts)
                if (rest.size() == skin.size() + 1 + part.name.size() && rest.substr(0, skin.size()) == skin &&
                    rest[skin.size()] == '/' && rest.substr(skin.size() + 1) == part.name)
                    return Coloured(part.w, part.h, SpriteScaling::Fit);
    }
    if (Starts(name, "bg/", &rest)) {
        const int n = ParseIndex(rest);
        if (n >= 0 && n < 5) {
            SpriteInfo info = Coloured(800, 1280, SpriteScaling::Fill);
            info.detail = 0.5f;
            return info;
        }
        return {};
    }
    if (Starts(name, "card/face/", &rest)) {
        int set = -1, v = -1;
        if (ParsePair(rest, &set, &v) && set < 16 && v < 52) return Coloured(100, 140, SpriteScaling::Fill);
        return {};
    }
    if (Starts(name, "card/back/", &rest)) {
        if (ParseIndex(rest) >= 0) return Coloured(100, 140, SpriteScaling::Fill);
        return {};
    }
    if (Starts(name, "icon/cup/", &rest)) {
        const int k = ParseIndex(rest);
        if (k >= 1 && k <= 4) return Coloured(96, 96, SpriteScaling::Fit);
        return {};
    }
    if (Starts(name, "icon/", &rest)) {
        for (auto n : kTintedIcons)
            if (n == rest) return Tinted(96, 96, SpriteScaling::Fit);
        for (auto n : kColouredIcons)
            if (n == rest) return Coloured(96, 96, SpriteScaling::Fit);
        return {};
    }
    for (const auto& f : kFixed)
        if (f.name == name) return f.info;
    return {};
}

std::optional<std::pair<int, int>> NaturalSize(std::string_view name) {
    const SpriteInfo info = DescribeSprite(name);
    if (!info.known) return std::nullopt;
    return std::make_pair(info.naturalW, info.naturalH);
}

// A representative list, not all accepted names: set 0 gives 52 faces and the other 15 sets 5
// each, so 127 in all. A name added here must be accepted by DescribeSprite, or painting it yields
// the placeholder.
std::vector<std::string> AllKnownSpriteNames() {
    std::vector<std::string> names;
    for (int n = 0; n < 5; ++n) names.push_back("bg/" + std::to_string(n));
    for (int v = 0; v < 52; ++v) names.push_back("card/face/0/" + std::to_string(v));
    // Every other set through a few ranks that show its index, pips and courts.
    for (int set = 1; set < 16; ++set)
        for (int v : {0, 21, 38, 43, 51}) names.push_back("card/face/" + std::to_string(set) + "/" + std::to_string(v));
    for (int n = 0; n < 16; ++n) names.push_back("card/back/" + std::to_string(n));
    for (const auto& f : kFixed) names.emplace_back(f.name);
    for (auto n : kTintedIcons) names.push_back("icon/" + std::string(n));
    for (auto n : kColouredIcons) names.push_back("icon/" + std::string(n));
    for (int k = 1; k <= 4; ++k) names.push_back("icon/cup/" + std::to_string(k));
    names.emplace_back("bg/chest");
    for (auto skin : kChestSkins)
        for (const ChestPart& part : kChestParts) names.push_back("chest/" + std::string(skin) + "/" + std::string(part.name));
    return names;
}

std::optional<unsigned> BackgroundEdgeRgb(std::string_view spriteName) {
    std::string_view rest;
    if (spriteName == "bg/chest") return kChestRoomEdge;
    if (!Starts(spriteName, "bg/", &rest)) return std::nullopt;
    const int n = ParseIndex(rest);
    if (n < 0 || n > 4) return std::nullopt;
    return kBgEdge[n];
}

// ---- fonts ------------------------------------------------------------------------------

std::string FontFileName(FontFace face) {
    // Indexed by the enum's value, so the order here must follow FontFace and each face needs an
    // entry.
    static constexpr const char* kFiles[] = {"DejaVuSans.ttf",      "DejaVuSans-Bold.ttf",     "DejaVuSerif.ttf",
                                             "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};
    return kFiles[int(face)];
}

std::string FontPath(FontFace face) {
    const char* dir = std::getenv("RF_FONT_DIR");
    return std::string(dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu") + "/" + FontFileName(face);
}

// ---- painter ----------------------------------------------------------------------------

Painter::Painter(GlyphSource& glyphs, PaintLog log) : glyphSource_(glyphs), log_(std::move(log)) {}
Painter::~Painter() = default;

void Painter::Report(const std::string& line) const {
    if (log_) log_(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

// Returns null for a missing key. The shared pointer keeps the raster alive for the caller even if
// another thread empties layers_ right after.
std::shared_ptr<const Raster> Painter::Layer(const std::string& key) const {
    std::lock_guard lock(layerMutex_);
    auto it = layers_.find(key);
    return it == layers_.end() ? nullptr : it->second;
}

void Painter::KeepLayer(const std::string& key, const Raster& r) {
    auto copy = std::make_shared<const Raster>(r);
    std::lock_guard lock(layerMutex_);
    // Drops everything at once: with 24 layers held, the next one kept is the only one left.
    if (layers_.size() >= 24) layers_.clear();  // sizes change with the window; stay small
    layers_[key] = std::move(copy);
}

void Painter::ReleaseScratch() {
    // Swapped out under the lock and freed after it, so Layer is not held up meanwhile. A raster
    // that a caller still holds survives this.
    std::map<std::string, std::shared_ptr<const Raster>> gone;
    {
        std::lock_guard lock(layerMutex_);
        gone.swap(layers_);
    }
    gone.clear();  // first: a layer's canvas goes to the stash as it is freed
    Raster::ReleaseSpares();
}

// Masks are cached by face and text alone, since all are rendered at kGlyphPx and PlaceText scales
// them. The lock is held through rendering, so two threads asking for the same text render it
// once. The unique_ptr keeps each mask at a fixed address while the map grows, which the returned
// raw pointer depends on.
const AlphaMask* Painter::Glyphs(FontFace face, const std::string& text) {
    std::lock_guard lock(glyphMutex_);
    auto key = std::make_pair(int(face), text);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.get();
    auto mask = std::make_unique<AlphaMask>();
    if (!text.empty()) glyphSource_.Render(face, kGlyphPx, text, *mask);
    mask->ComputeInk();
    mask->BuildSat();
    return glyphs_.emplace(std::move(key), std::move(mask)).first->second.get();
}

// The body excludes the bleed, which is added here on both sides. A sliced sprite scales its bleed
// by pxPerUnit; others take the scale at which their natural size fits the body. For ui/switch/on,
// 120 x 68 with bleed 6, a body of 240 x 136 gives s = 2 and a texture of 264 x 160.
std::pair<int, int> Painter::TextureSizeFor(std::string_view name, float bodyW, float bodyH, float pxPerUnit) {
    const SpriteInfo info = DescribeSprite(name);
    float s = pxPerUnit;
    if (!(info.scaling == SpriteScaling::Sliced && pxPerUnit > 0) && info.naturalW > 0 && info.naturalH > 0)
        s = std::min(bodyW / float(info.naturalW), bodyH / float(info.naturalH));
    const float extra = 2.0f * info.bleed * s;
    return {std::max(1, int(std::lround(bodyW + extra))), std::max(1, int(std::lround(bodyH + extra)))};
}

Pixels Painter::Paint(std::string_view name, int texW, int texH, float pxPerUnit) {
    texW = std::clamp(texW, 1, 8192);
    texH = std::clamp(texH, 1, 8192);
    const SpriteInfo info = DescribeSprite(name);
    if (!info.known) {
        {
            std::lock_guard lock(glyphMutex_);
            // The set remembers names already reported, so a sprite missing in each frame is
            // logged once. The lock ends before Report, so the log callback does not run under
            // glyphMutex_.
            if (!loggedUnknown_.emplace(name).second) return PaintUnknown(texW, texH);
        }
        Report("painter: unknown sprite '" + std::string(name) + "'");
        return PaintUnknown(texW, texH);
    }
    std::string_view rest;
    if (name == "bg/chest") return PaintBackground(kChestRoomCentre, kChestRoomEdge, texW, texH);
    if (Starts(name, "bg/", &rest)) {
        const int n = ParseIndex(rest);
        // No range check here: known was true, so DescribeSprite has already held n to 0..4.
        return PaintBackground(kBgCentre[n], kBgEdge[n], texW, texH);
    }

    // The bleed is part of the texture, which undoes TextureSizeFor: 264 x 160 over 132 x 80 gives
    // s = 2 again for ui/switch/on.
    const float natW = info.naturalW + 2 * info.bleed, natH = info.naturalH + 2 * info.bleed;
    float s = (info.scaling == SpriteScaling::Sliced && pxPerUnit > 0) ? pxPerUnit : std::min(texW / natW, texH / natH);
    s = std::max(s, 1e-3f);
    Raster r(texW, texH);
    float w = texW / s, h = texH / s;
    // Fit keeps the natural shape and centres it: that switch in a 300 x 160 texture has s = 2 and
    // a left margin of (300 - 264) / 2 = 18 pixels. The other kinds let w and h grow to cover the
    // whole texture, as when a sliced button widens.
    if (info.scaling == SpriteScaling::Fit) {
        r.SetView(s, (texW - natW * s) * 0.5f, (texH - natH * s) * 0.5f);
        w = natW;
        h = natH;
    } else {
        r.SetView(s);
    }
    PaintCtx ctx{r, *this, w, h, info.bleed};
    bool painted = false;
    // Exact names come first, because the card/ and ui/ prefixes further down would otherwise take
    // them to another family.
    if (name == "card/locked" || name == "card/veil") painted = PaintLockedCard(ctx, name == "card/veil");
    else if (name == "ui/check_badge") painted = PaintCheckBadge(ctx);
    else if (Starts(name, "chest/", &rest)) painted = PaintChest(ctx, rest);
    else if (Starts(name, "card/", &rest)) painted = PaintCard(ctx, rest);
    else if (Starts(name, "ui/", &rest)) painted = PaintUi(ctx, rest);
    else if (Starts(name, "icon/", &rest)) painted = PaintIcon(ctx, rest);
    else if (Starts(name, "map/", &rest)) painted = PaintMap(ctx, rest);
    else if (Starts(name, "daily/", &rest)) painted = PaintDaily(ctx, rest);
    if (!painted) {
        // Described but not drawn: a bug in this file, made as visible as a missing name.
        Report("painter: no painting for '" + std::string(name) + "'");
        return PaintUnknown(texW, texH);
    }
    return r.ToPixels();
}

// ---- text helpers -------------------------------------------------------------------------

PlacedText PlaceText(PaintCtx& ctx, FontFace face, const std::string& text, float capH, float x, float capTop,
                     float anchorX, float maxW) {
    // Masks are at the reference size; "H" tells how tall a capital is there.
    const AlphaMask* ref = ctx.painter.Glyphs(face, "H");
    const AlphaMask* m = ctx.painter.Glyphs(face, text);
    if (ref->inkY1 <= ref->inkY0 || m->inkX1 <= m->inkX0) return {};
    // If H is 50 mask pixels tall and capH is 10, k is 0.2, and ink 200 pixels wide takes 40
    // units.
    const float k = capH / float(ref->inkY1 - ref->inkY0);  // units per mask pixel
    float inkW = (m->inkX1 - m->inkX0) * k;
    const float inkH = (m->inkY1 - m->inkY0) * k;
    // Text that is too wide is squeezed sideways only; its height stays the same.
    if (maxW > 0 && inkW > maxW) inkW = maxW;
    // Placed relative to the top of H, so texts with different ink heights share a baseline: ink
    // starting 10 mask pixels lower lands 2 units lower at k = 0.2.
    const float y0 = capTop + (m->inkY0 - ref->inkY0) * k;
    // Uses the squeezed width, so it must follow the cap; anchorX 0 puts the left edge at x, 0.5
    // the middle and 1 the right edge.
    const float x0 = x - anchorX * inkW;
    return {m, {x0, y0, x0 + inkW, y0 + inkH}};
}

void DrawText(PaintCtx& ctx, const PlacedText& t, Rgba c, bool rotate180) {
    if (!t.mask) return;
    if (!rotate180) {
        ctx.r.BlitInk(*t.mask, t.ink, c, false);
        return;
    }
    // A half turn about the body's centre maps x to sx - x, so left and right edges swap to keep
    // the box in order. In a body of 100 x 140 starting at 0, ink from 5 to 20 across moves to 80
    // to 95.
    const Box b = ctx.Body();
    const float sx = b.x0 + b.x1, sy = b.y0 + b.y1;
    ctx.r.BlitInk(*t.mask, {sx - t.ink.x1, sy - t.ink.y1, sx - t.ink.x0, sy - t.ink.y0}, c, true);
}

}  // namespace app
