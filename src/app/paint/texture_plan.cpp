/*
 * Works out where the canvas lands, what texture a sprite wants there and whether one at hand will
 * do. FitCanvas gives the mapping, RequestSprite turns a draw item into wanted sizes under it, and
 * the two TextureServes tests compare a texture with that request. SizeMotion holds the last two
 * frames' items and answers whether one is resizing, turning or fading; its Next must run before
 * the questions, and the list must stay in place until they are done. The remaining functions are
 * stateless helpers.
 */
#include "app/paint/texture_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/paint/painter.h"

namespace app {

CanvasMapping FitCanvas(float canvasW, float canvasH, int outW, int outH) {
    CanvasMapping m;
    if (canvasW <= 0 || canvasH <= 0 || outW <= 0 || outH <= 0) return m;
    // The tighter side decides: a 540 x 864 canvas on 1080 x 1920 gets min(2, 2.22) = 2, so the
    // view is 1080 x 1728 with 96 pixels above and below.
    m.scale = std::min(outW / canvasW, outH / canvasH);
    m.originX = outW * 0.5f;
    m.originY = outH * 0.5f;
    m.viewW = std::min(outW, int(std::lround(canvasW * m.scale)));
    m.viewH = std::min(outH, int(std::lround(canvasH * m.scale)));
    m.viewX = (outW - m.viewW) / 2;
    m.viewY = (outH - m.viewH) / 2;
    return m;
}

int TextureBucket(float v) {
    // The 0.01 absorbs float noise, so 20.005 stays 20. From 32 on, sizes round up to a multiple
    // of 4: 33 becomes 36.
    int n = std::max(1, int(std::ceil(v - 0.01f)));
    if (n >= 32) n = (n + 3) / 4 * 4;
    return std::min(n, 4096);
}

// The extra half pixel matters for small sizes: at 6 %, 10 allows 1.1 pixels of difference and 100
// allows 6.5.
bool NearSize(float have, float want, float tolerance) { return std::fabs(have - want) <= want * tolerance + 0.5f; }

SpriteRequest RequestSprite(const eng::DrawItem& item, const CanvasMapping& m) {
    SpriteRequest r;
    if (item.color.a <= 0.0f || item.sprite.empty()) return r;
    if (item.fill != eng::FillMethod::None && item.fillAmount <= 0.0f) return r;
    const float bw = std::fabs(item.w) * m.scale, bh = std::fabs(item.h) * m.scale;
    if (bw < 0.25f || bh < 0.25f) return r;
    const SpriteInfo info = DescribeSprite(item.sprite);
    r.sliced = info.scaling == SpriteScaling::Sliced;
    float bleedPx = 0;
    // Bleed is given at the sprite's natural size. A 100 x 50 sprite drawn at 200 x 150 pixels
    // scales a bleed of 4 by min(2, 3), adding 8 pixels on each side; a sliced one follows the
    // canvas scale instead.
    if (info.known && info.bleed > 0)
        bleedPx = info.bleed * (r.sliced ? m.scale : std::min(bw / info.naturalW, bh / info.naturalH));
    r.dstW = bw + 2 * bleedPx;
    r.dstH = bh + 2 * bleedPx;
    r.texW = r.dstW * info.detail;
    r.texH = r.dstH * info.detail;
    r.ppu = m.scale * info.detail;
    // Only the texture shrinks; dstW and dstH keep the drawn size, and the small picture is
    // stretched over it.
    if (info.flat && item.fill == eng::FillMethod::None && info.bleed == 0) {
        r.texW = std::min(r.texW, kFlatTexture);  // a fill needs its pixels: it cuts the texture
        r.texH = std::min(r.texH, kFlatTexture);
    }
    r.visible = true;
    return r;
}

bool TextureServes(int w, int h, float ppu, const SpriteRequest& r) {
    // The bucket test is needed beside the tolerance: a wish for 32.5 is bucketed to 36, which is
    // further off than the 2.45 pixels NearSize allows.
    const bool sized = (NearSize(float(w), r.texW, kTextureReuse) && NearSize(float(h), r.texH, kTextureReuse)) ||
                       (w == TextureBucket(r.texW) && h == TextureBucket(r.texH));
    return sized && !(r.sliced && std::fabs(ppu - r.ppu) > r.ppu * kTextureReuse);
}

bool TextureServesInMotion(int w, int h, const SpriteRequest& r) {
    // The size check also keeps the divisions below from dividing by zero, as in a request that
    // was never visible.
    if (r.sliced || r.texW <= 0 || r.texH <= 0) return false;
    const float kw = float(w) / r.texW, kh = float(h) / r.texH;
    return kw >= kMotionReuseMin && kw <= kMotionReuseMax && kh >= kMotionReuseMin && kh <= kMotionReuseMax;
}

void SizeMotion::Next(const eng::DrawList& list) {
    // Swapping hands the older buffer to now_ for refilling, so its memory is reused.
    last_.swap(now_);
    now_.clear();
    sorted_ = false;
    items_ = list.items.data();
    uint32_t run = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const eng::DrawItem& item = list.items[i];
        // A node's items come one after another: their place in that run tells them apart.
        run = (i > 0 && list.items[i - 1].nodeId == item.nodeId) ? run + 1 : 0;
        const bool text = item.kind != eng::DrawItem::Kind::Sprite;
        // Node id above, place in the run below: the third item in a row of node 7 gets (7 << 32)
        // | 2.
        now_.push_back({(uint64_t(item.nodeId) << 32) | run,
                        text ? Shape{item.fontSize, 0, 0} : Shape{item.w, item.h, item.rotation}, text, item.color});
    }
}

size_t SizeMotion::Index(const eng::DrawItem& item) const {
    // Finds the place by address, so a copy of an item is not recognised. Integers are compared
    // because ordering pointers into different arrays is unspecified.
    const uintptr_t at = reinterpret_cast<uintptr_t>(&item), first = reinterpret_cast<uintptr_t>(items_);
    if (items_ && at >= first && at < first + now_.size() * sizeof(eng::DrawItem)) return (at - first) / sizeof(eng::DrawItem);
    return SIZE_MAX;  // not of the list
}

// Sorting is put off until a lookup misses its place, and then done at most once per frame.
void SizeMotion::SortLast() const {
    if (sorted_) return;
    lastSorted_ = last_;
    std::sort(lastSorted_.begin(), lastSorted_.end());
    sorted_ = true;
}

const SizeMotion::Seen* SizeMotion::Last(const eng::DrawItem& item) const {
    const size_t i = Index(item);
    const uint64_t key = i == SIZE_MAX ? uint64_t(item.nodeId) << 32 : now_[i].key;
    // Mostly the list is the last one with a few things changed: the same place holds it.
    if (i < last_.size() && last_[i].key == key) return &last_[i];
    SortLast();
    auto it = std::lower_bound(lastSorted_.begin(), lastSorted_.end(), Seen{key, {}, false});
    return it != lastSorted_.end() && it->key == key ? &*it : nullptr;
}

// Whether the item's node drew one of its shape near its place last frame: a node's
// items shift along when a scroll view culls the first of them (a road of segments scrolling
// by), and a segment that only moved along is not changing.
bool SizeMotion::Shifted(const eng::DrawItem& item, const Shape& shape, bool text) const {
    const size_t i = Index(item);
    if (i == SIZE_MAX) return false;
    const uint64_t key = now_[i].key;
    SortLast();
    constexpr ptrdiff_t kReach = 16;  // places a run may shift by from one frame to the next
    const ptrdiff_t at = std::lower_bound(lastSorted_.begin(), lastSorted_.end(), Seen{key, {}, false}) - lastSorted_.begin();
    // Keys sort by node first, so its items are neighbours. If three segments were culled, the one
    // now at place 0 was at place 3, within reach; the node test drops strangers in the window.
    for (ptrdiff_t k = std::max<ptrdiff_t>(0, at - kReach); k < std::min<ptrdiff_t>(ptrdiff_t(lastSorted_.size()), at + kReach); ++k) {
        const Seen& s = lastSorted_[size_t(k)];
        // Its points are turned and scaled afresh each frame, so a hair apart is the same.
        constexpr float kSize = 0.01f, kTurn = 0.01f;
        if ((s.key >> 32) == (key >> 32) && s.text == text && std::fabs(s.shape.w - shape.w) < kSize &&
            std::fabs(s.shape.h - shape.h) < kSize && std::fabs(s.shape.rotation - shape.rotation) < kTurn)
            return true;
    }
    return false;
}

bool SizeMotion::Moving(const eng::DrawItem& item) const {
    if (item.nodeId == 0) return false;
    const Seen* s = Last(item);
    if (!s) return false;
    if (item.kind != eng::DrawItem::Kind::Sprite) {
        if (!s->text || s->shape.w == item.fontSize) return false;
        // A changed size alone is not enough: if the node drew this very shape nearby last frame,
        // the items have merely changed places.
        return !Shifted(item, {item.fontSize, 0, 0}, true);
    }
    if (s->text || (s->shape.w == item.w && s->shape.h == item.h)) return false;
    return !Shifted(item, {item.w, item.h, item.rotation}, false);
}

bool SizeMotion::Turning(const eng::DrawItem& item) const {
    if (item.nodeId == 0 || item.kind != eng::DrawItem::Kind::Sprite) return false;
    const Seen* s = Last(item);
    if (!s || s->text || s->shape.rotation == item.rotation) return false;
    return !Shifted(item, {item.w, item.h, item.rotation}, false);
}

bool SizeMotion::Fading(const eng::DrawItem& item) const {
    if (item.nodeId == 0) return false;
    // A new item has no last frame and so is not fading; one whose key passed from text to sprite
    // is not compared either.
    const Seen* s = Last(item);
    return s && s->text == (item.kind != eng::DrawItem::Kind::Sprite) &&
           (s->color.r != item.color.r || s->color.g != item.color.g || s->color.b != item.color.b ||
            s->color.a != item.color.a);
}

bool NegligibleTurn(float degrees, float w, float h) {
    const float turns = degrees / 360.0f;
    // Distance to the nearest full turn, so 359 degrees counts as 1. Times half the diagonal it is
    // the corner's path: for 30 x 40, 0.0175 * 25 = 0.44 pixels, which is negligible.
    const float off = std::fabs(turns - std::round(turns)) * 2.0f * float(M_PI);  // radians from upright
    return off * 0.5f * std::hypot(w, h) < 0.5f;
}

size_t TextureBudgetFor(int outW, int outH, size_t cap) {
    const size_t screen = size_t(std::max(outW, 1)) * size_t(std::max(outH, 1)) * 4;
    // Six screens at 4 bytes a pixel, but no less than 8 MiB for small outputs; the cap is applied
    // last and wins even below that.
    return std::min(cap, std::max(size_t(8) << 20, 6 * screen));
}

unsigned LetterboxRgb(const eng::DrawList& list) {
    for (const auto& item : list.items) {
        if (item.kind != eng::DrawItem::Kind::Sprite) continue;
        if (auto edge = BackgroundEdgeRgb(item.sprite)) return *edge;
    }
    return 0x0C0E10;
}

}  // namespace app
