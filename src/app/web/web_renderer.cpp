// Sections: page calls | texture cache | sprites | text | frame.
#include "app/web/web_renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

// ---- page calls (library_rankfall.js) -----------------------------------------------------
extern "C" {
// The bytes behind rgba are w * h * 4 in R, G, B, A order and lie in a buffer that the next upload
// overwrites.
void rf_tex_upload(int id, int w, int h, const uint8_t* rgba);
void rf_tex_free(int id);
// commands is count runs of 19 floats, one per BlitCommand, and rects is rectCount runs of four
// ints. A full repaint goes out with rectCount 0.
void rf_draw(const float* commands, int count, int letterbox, int viewX, int viewY, int viewW, int viewH, int outW,
             int outH, const int* rects, int rectCount);
}

namespace app {

namespace {

// Clamps before narrowing: 1.2 becomes 306 and then 255, where a bare cast to a byte would wrap to
// 50.
uint8_t To8(float v) { return uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); }

// 0xRRGGBB of an item's colour; white leaves a texture as painted.
uint32_t TintOf(const eng::Color& c) { return (uint32_t(To8(c.r)) << 16) | (uint32_t(To8(c.g)) << 8) | To8(c.b); }
constexpr uint32_t kWhite = 0xFFFFFF;

// White returns the key as it is, so an untinted picture is cached under its plain name. Other
// tints add six hex digits, highest first: "card" with 0xFF8000 gives "card#ff8000".
std::string TintKey(std::string key, uint32_t tint) {
    if (tint == kWhite) return key;
    static const char* hex = "0123456789abcdef";
    key += '#';
    for (int s = 20; s >= 0; s -= 4) key += hex[(tint >> s) & 0xF];
    return key;
}

// The steady clock does not jump when the system time is set, so the difference of two calls is a
// true duration.
double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- texture cache ------------------------------------------------------------------------

WebRenderer::WebRenderer() : WebRenderer(Options{}) {}
WebRenderer::WebRenderer(Options options) : options_(options) {}
WebRenderer::~WebRenderer() { DropCaches(); }

// lru_ holds raw pointers into entries_, so the two are emptied together. nextTexture_ is not
// reset, so a texture made afterwards never gets an id that lastBlits_ still mentions.
void WebRenderer::DropCaches() {
    for (auto& [key, list] : entries_)
        for (auto& e : list) rf_tex_free(e->texture);
    entries_.clear();
    lru_.clear();
    stats_.textureBytes = 0;
    stats_.cachedTextures = 0;
}

// splice moves the list node without invalidating iterators, so e->lru stays good. The frame stamp
// is what keeps Evict away from the entry.
void WebRenderer::Touch(Entry* e) {
    e->lastFrame = frame_;
    lru_.splice(lru_.begin(), lru_, e->lru);
}

// The erase from the vector frees the Entry, so everything needed from e is read before it.
// Dropping a vector that became empty means a key found in entries_ has at least one texture.
void WebRenderer::Destroy(Entry* e) {
    rf_tex_free(e->texture);
    stats_.textureBytes -= size_t(e->w) * size_t(e->h) * 4;
    lru_.erase(e->lru);
    auto it = entries_.find(e->key);
    auto& list = it->second;
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == e; }));
    if (list.empty()) entries_.erase(it);
    stats_.cachedTextures = int(lru_.size());
}

// Touch and Upload put entries at the front with the current frame number, so once the back one
// carries it, all the others do too and the loop can stop. The cache may therefore stay above
// budget after a frame that draws a lot.
void WebRenderer::Evict(size_t budget) {
    // Never evict what this frame drew: it would only be painted again next frame.
    while (stats_.textureBytes > budget && !lru_.empty() && lru_.back()->lastFrame != frame_) Destroy(lru_.back());
}

// Hands `pixels` to the page as RGBA, multiplied by the tint the way a colour-modulated
// blit would, so tinted sprites need no work per frame.
WebRenderer::Entry* WebRenderer::Upload(std::string key, const Pixels& pixels, uint32_t tint, float ppu) {
    // Nothing is cached for an empty picture. The caller gets null and skips the item, and a later
    // frame tries the painting again.
    if (pixels.Empty()) return nullptr;
    const uint32_t tr = (tint >> 16) & 0xFF, tg = (tint >> 8) & 0xFF, tb = tint & 0xFF;
    upload_.resize(pixels.argb.size() * 4);
    uint8_t* out = upload_.data();
    for (uint32_t p : pixels.argb) {
        // Adding 127 before dividing by 255 rounds to nearest: 201 * 128 = 25728 gives 101, not
        // 100. A tint channel of 255 leaves the value unchanged, and alpha is passed through
        // untinted.
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        *out++ = uint8_t((r * tr + 127) / 255);
        *out++ = uint8_t((g * tg + 127) / 255);
        *out++ = uint8_t((b * tb + 127) / 255);
        *out++ = uint8_t(p >> 24);
    }
    auto e = std::make_unique<Entry>();
    e->key = std::move(key);
    e->w = pixels.w;
    e->h = pixels.h;
    e->ppu = ppu;
    e->texture = nextTexture_++;
    // Counts as used in this frame, so the Evict at the end of Draw cannot free a texture whose
    // blit was just listed.
    e->lastFrame = frame_;
    rf_tex_upload(e->texture, e->w, e->h, upload_.data());
    lru_.push_front(e.get());
    e->lru = lru_.begin();
    stats_.textureBytes += size_t(e->w) * size_t(e->h) * 4;
    Entry* raw = e.get();
    // One key can hold several textures, the same sprite at different sizes. The unique_ptr keeps
    // the Entry's address fixed when the vector grows, which lru_ and the callers depend on.
    entries_[raw->key].push_back(std::move(e));
    stats_.cachedTextures = int(lru_.size());
    return raw;
}

// ---- sprites --------------------------------------------------------------------------------

WebRenderer::Entry* WebRenderer::Sprite(const eng::DrawItem& item, const SpriteRequest& r, uint32_t tint) {
    // The size is not in the key. The entries found under it are candidates, and the loops below
    // choose between them by size.
    const std::string key = TintKey(item.sprite, tint);
    if (auto it = entries_.find(key); it != entries_.end()) {
        Entry* best = nullptr;
        float bestErr = 1e30f;
        for (auto& e : it->second) {
            if (!TextureServes(e->w, e->h, e->ppu, r)) continue;
            // Nearest in pixels wins: for a 100 x 140 request, 104 x 144 has error 8 and beats 120
            // x 160 with error 40, if both serve.
            const float err = std::fabs(e->w - r.texW) + std::fabs(e->h - r.texH);
            if (err < bestErr) {
                bestErr = err;
                best = e.get();
            }
        }
        // While the item's size is changing, a looser match is accepted rather than painting a new
        // texture for each step. bestErr is still at its start value here, because best is null.
        if (!best && motion_.Moving(item)) {
            for (auto& e : it->second) {
                if (!TextureServesInMotion(e->w, e->h, r)) continue;
                // Logarithms make the error a ratio: for a request of 100, widths of 50 and 200
                // are equally far off, each about 0.69.
                const float err = std::fabs(std::log(float(e->w) / r.texW)) + std::fabs(std::log(float(e->h) / r.texH));
                if (err < bestErr) {
                    bestErr = err;
                    best = e.get();
                }
            }
        }
        if (best) {
            Touch(best);
            return best;
        }
    }
    const double t0 = Seconds();
    const Pixels painted =
        painter_.Paint(item.sprite, TextureBucket(r.texW), TextureBucket(r.texH), r.sliced ? r.ppu : 0);
    Entry* e = Upload(key, painted, tint, r.ppu);
    stats_.paintSeconds += Seconds() - t0;
    ++stats_.spritePaints;
    return e;
}

void WebRenderer::AddSprite(const eng::DrawItem& item, const CanvasMapping& m) {
    const SpriteRequest r = RequestSprite(item, m);
    if (!r.visible) return;
    const float f = std::clamp(item.fillAmount, 0.0f, 1.0f);
    // A radial fill that has reached 1 is drawn as a plain sprite, so it goes through the branch
    // that applies the mirroring.
    const bool radial = item.fill == eng::FillMethod::Radial && f < 1.0f;
    // Only the colour goes into the texture. Alpha travels in the blit, so a fade needs no new
    // texture.
    Entry* e = Sprite(item, r, TintOf(item.color));
    if (!e) return;
    BlitCommand c;
    c.texture = float(e->texture);
    c.alpha = std::clamp(item.color.a, 0.0f, 1.0f);
    c.tx = m.PixelX(item.cx);
    c.ty = m.PixelY(item.cy);
    // Counter-clockwise in the y-up canvas is counter-clockwise on screen: negative in the
    // page's y-down, clockwise-positive angle.
    c.angle = -item.rotation * std::numbers::pi_v<float> / 180.0f;
    // The pivot is the item's centre, so the rectangle starts half its size to the left and above.
    c.lx = -r.dstW * 0.5f;
    c.ly = -r.dstH * 0.5f;
    c.lw = r.dstW;
    c.lh = r.dstH;
    c.sw = float(e->w);
    c.sh = float(e->h);
    c.quadW = r.dstW;
    c.quadH = r.dstH;
    if (radial) {
        // As the desktop draws it: the sweep over the whole picture, never mirrored.
        c.radial = 1;
        c.amount = f;
    } else {
        c.flipX = item.w < 0 ? 1.0f : 0.0f;
        c.flipY = item.h < 0 ? 1.0f : 0.0f;
        if (item.fill == eng::FillMethod::Horizontal && f < 1.0f) {
            // Keeps the left columns. The drawn width follows the rounded column count, not f, so
            // the picture is not stretched: 50 columns at f = 0.25 give 13, and a 100 pixel quad
            // is drawn 26 wide.
            const int sw = std::max(1, int(std::lround(e->w * f)));
            c.sw = float(sw);
            c.lw = r.dstW * float(sw) / float(e->w);
        } else if (item.fill == eng::FillMethod::Vertical && f < 1.0f) {
            // Keeps the bottom rows and the bottom edge in place: 80 rows at f = 0.25 leave 20,
            // read from row 60. On a 160 pixel quad dh is 40 and ly is 80 - 40 = 40, ending at 80
            // as the whole picture does.
            const int sh = std::max(1, int(std::lround(e->h * f)));
            c.sy = float(e->h - sh);
            c.sh = float(sh);
            const float dh = r.dstH * float(sh) / float(e->h);
            c.ly = r.dstH * 0.5f - dh;
            c.lh = dh;
        }
    }
    blits_.push_back(c);
}

// ---- text -------------------------------------------------------------------------------------

WebRenderer::Entry* WebRenderer::Text(const eng::DrawItem& item, int pixelSize, uint32_t tint) {
    std::string key = "\x01";  // cannot clash with a sprite name
    key += item.bold ? 'B' : 'R';
    key += std::to_string(pixelSize);
    // One digit for the alignment, right before the bar: bold, 24 pixels, alignment 1 starts with
    // B241|.
    key += char('0' + int(item.align));
    key += '|';
    key += item.text;
    key = TintKey(std::move(key), tint);
    // The pixel size is part of the key, so a text has one texture per key and the front one is
    // it.
    if (auto it = entries_.find(key); it != entries_.end() && !it->second.empty()) {
        Touch(it->second.front().get());
        return it->second.front().get();
    }
    const FontFace face = item.bold ? FontFace::SansBold : FontFace::Sans;
    if (!fonts_.Has(face)) return nullptr;
    const double t0 = Seconds();
    std::vector<AlphaMask> lines;
    // Starting at 1 keeps the bitmap from being empty when the text is nothing but line breaks.
    int maxW = 1;
    size_t start = 0;
    // Empty lines are kept, as they take up height: "a\n\nb" gives three masks, and a trailing
    // line break gives an empty last one.
    while (true) {
        const size_t nl = item.text.find('\n', start);
        const std::string_view line =
            std::string_view(item.text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        AlphaMask m;
        if (!line.empty()) fonts_.RenderLine(face, pixelSize, line, m);
        maxW = std::max(maxW, m.w);
        lines.push_back(std::move(m));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    const int skip = fonts_.LineSkip(face, pixelSize), height = fonts_.Height(face, pixelSize);
    // The last line needs its glyph height, not a full skip: three lines with skip 30 and height
    // 28 make 88 pixels.
    const int totalH = std::max(1, skip * (int(lines.size()) - 1) + height);
    Pixels out(maxW, totalH);
    for (size_t i = 0; i < lines.size(); ++i) {
        const AlphaMask& m = lines[i];
        int x = 0;
        if (item.align == eng::TextAlign::Center) x = (maxW - m.w) / 2;
        else if (item.align == eng::TextAlign::Right) x = maxW - m.w;
        const int y0 = int(i) * skip;
        for (int y = 0; y < m.h && y0 + y < totalH; ++y)
            for (int xx = 0; xx < m.w && x + xx < maxW; ++xx) {
                // Pixels without coverage are skipped, so where lines overlap a later one does not
                // erase the one above. Coverage goes into alpha over white, which Upload then
                // tints.
                const float a = m.a[size_t(y) * size_t(m.w) + size_t(xx)];
                if (a > 0) out.Row(y0 + y)[x + xx] = (uint32_t(To8(a)) << 24) | 0xFFFFFFu;
            }
    }
    Entry* e = Upload(key, out, tint, 0);
    stats_.paintSeconds += Seconds() - t0;
    ++stats_.textRenders;
    return e;
}

void WebRenderer::AddText(const eng::DrawItem& item, const CanvasMapping& m) {
    if (item.text.empty() || item.color.a <= 0.0f) return;
    // Whole pixels keep the number of cached sizes down: 27.4 and 26.8 share the texture for 27.
    const int px = int(std::lround(item.fontSize * m.scale));
    if (px < 1) return;
    Entry* e = Text(item, px, TintOf(item.color));
    if (!e) return;
    // A box without width sets no limit. Otherwise both sides shrink alike: 300 pixels of text in
    // a 240 pixel box gives k = 0.8, and a height of 40 becomes 32.
    const float rectW = std::fabs(item.w) * m.scale;
    // Text wider than its box shrinks to fit rather than spilling over its neighbours.
    const float k = (rectW > 0 && e->w > rectW) ? rectW / float(e->w) : 1.0f;
    const float dw = e->w * k, dh = e->h * k;
    const float cx = m.PixelX(item.cx), cy = m.PixelY(item.cy);
    // The block is placed within the box: for a 200 pixel box and 120 pixels of text, x - cx is
    // -60 centred, -100 left and -20 right. The pivot stays at the box centre, so turned text
    // swings around that.
    float x = cx - dw * 0.5f;
    if (item.align == eng::TextAlign::Left) x = cx - rectW * 0.5f;
    else if (item.align == eng::TextAlign::Right) x = cx + rectW * 0.5f - dw;
    const float y = cy - dh * 0.5f;
    BlitCommand c;
    c.alpha = std::clamp(item.color.a, 0.0f, 1.0f);
    c.tx = cx;
    c.ty = cy;
    c.angle = -item.rotation * std::numbers::pi_v<float> / 180.0f;
    c.lx = x - cx;
    c.ly = y - cy;
    c.lw = dw;
    c.lh = dh;
    c.sw = float(e->w);
    c.sh = float(e->h);
    // The shadow is pushed first to lie beneath the text. e stays valid across the second Text
    // call, because entries do not move and eviction waits for the end of Draw.
    if (item.shadow) {
        // 2 units straight down, turned with the text.
        if (Entry* black = Text(item, px, 0x000000)) {
            BlitCommand s = c;
            // At scale 1.5 the offset is 3 pixels: (0, 3) for upright text, (-3, 0) for text
            // turned a quarter clockwise.
            const float d = 2.0f * m.scale;
            s.texture = float(black->texture);
            s.alpha = 0.35f * c.alpha;
            s.tx = cx - d * std::sin(c.angle);
            s.ty = cy + d * std::cos(c.angle);
            blits_.push_back(s);
        }
    }
    c.texture = float(e->texture);
    blits_.push_back(c);
}

// ---- frame ------------------------------------------------------------------------------------

void WebRenderer::Draw(const eng::DrawList& list, int outW, int outH) {
    // Must come first: Touch and Upload stamp entries with this number, and Evict spares those
    // that carry it.
    ++frame_;
    const CanvasMapping m = FitCanvas(list.canvasW, list.canvasH, outW, outH);
    // Sprite asks motion_ whether an item is changing size, so it has to see the new list before
    // any item is added.
    motion_.Next(list);
    blits_.clear();
    for (const auto& item : list.items) {
        if (item.kind == eng::DrawItem::Kind::Sprite) AddSprite(item, m);
        else AddText(item, m);
    }
    stats_.lastBlits = int(blits_.size());
    const unsigned letterbox = LetterboxRgb(list);
    // What was drawn at another size or over another letterbox colour cannot be kept, so this does
    // the same as Invalidate.
    if (outW != lastW_ || outH != lastH_ || letterbox != lastLetterbox_) lastBlits_.clear();
    const Repaint plan = PlanRepaint(lastBlits_, blits_, outW, outH);
    sent_.clear();
    for (int i : plan.blits) sent_.push_back(blits_[size_t(i)]);
    rects_.clear();
    double area = 0;
    for (const PixelRect& r : plan.rects) {
        rects_.insert(rects_.end(), {r.x0, r.y0, r.x1, r.y1});
        area += r.Area();
    }
    stats_.lastDrawn = int(sent_.size());
    stats_.lastShare = plan.full ? 1.0 : area / (double(outW) * double(outH));
    // With no change the page is not called at all and its canvas keeps the last picture.
    if (plan.full || !plan.rects.empty()) {
        ++(plan.full ? stats_.fullFrames : stats_.partFrames);
        rf_draw(reinterpret_cast<const float*>(sent_.data()), int(sent_.size()), int(letterbox), m.viewX, m.viewY,
                m.viewW, m.viewH, outW, outH, rects_.data(), plan.full ? 0 : int(plan.rects.size()));
    }
    // The whole list is remembered, not just the blits sent, since the next frame is compared with
    // everything on the canvas. Swapping also lets both vectors keep their memory.
    lastBlits_.swap(blits_);
    lastW_ = outW;
    lastH_ = outH;
    lastLetterbox_ = letterbox;
    // Comes after rf_draw, so no texture is freed before the page has been told to draw with it.
    Evict(TextureBudgetFor(outW, outH, options_.textureBudgetBytes));
}

}  // namespace app
