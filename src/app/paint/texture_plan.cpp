#include "app/paint/texture_plan.h"

#include <algorithm>
#include <cmath>

#include "app/paint/painter.h"

namespace app {

CanvasMapping FitCanvas(float canvasW, float canvasH, int outW, int outH) {
    CanvasMapping m;
    if (canvasW <= 0 || canvasH <= 0 || outW <= 0 || outH <= 0) return m;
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
    int n = std::max(1, int(std::ceil(v - 0.01f)));
    if (n >= 32) n = (n + 3) / 4 * 4;
    return std::min(n, 4096);
}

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
    if (info.known && info.bleed > 0)
        bleedPx = info.bleed * (r.sliced ? m.scale : std::min(bw / info.naturalW, bh / info.naturalH));
    r.dstW = bw + 2 * bleedPx;
    r.dstH = bh + 2 * bleedPx;
    r.texW = r.dstW * info.detail;
    r.texH = r.dstH * info.detail;
    r.ppu = m.scale * info.detail;
    if (info.flat && item.fill == eng::FillMethod::None && info.bleed == 0) {
        r.texW = std::min(r.texW, kFlatTexture);  // a fill needs its pixels: it cuts the texture
        r.texH = std::min(r.texH, kFlatTexture);
    }
    r.visible = true;
    return r;
}

bool TextureServes(int w, int h, float ppu, const SpriteRequest& r) {
    const bool sized = (NearSize(float(w), r.texW, kTextureReuse) && NearSize(float(h), r.texH, kTextureReuse)) ||
                       (w == TextureBucket(r.texW) && h == TextureBucket(r.texH));
    return sized && !(r.sliced && std::fabs(ppu - r.ppu) > r.ppu * kTextureReuse);
}

bool TextureServesInMotion(int w, int h, const SpriteRequest& r) {
    if (r.sliced || r.texW <= 0 || r.texH <= 0) return false;
    const float kw = float(w) / r.texW, kh = float(h) / r.texH;
    return kw >= kMotionReuseMin && kw <= kMotionReuseMax && kh >= kMotionReuseMin && kh <= kMotionReuseMax;
}

void SizeMotion::Next(const eng::DrawList& list) {
    last_.swap(now_);
    now_.clear();
    lastText_.swap(nowText_);
    nowText_.clear();
    for (const auto& item : list.items) {
        if (item.nodeId == 0) continue;
        if (item.kind == eng::DrawItem::Kind::Sprite) now_[item.nodeId] = {item.w, item.h};
        else nowText_[item.nodeId] = item.fontSize;
    }
}

bool SizeMotion::Moving(const eng::DrawItem& item) const {
    if (item.nodeId == 0) return false;
    if (item.kind != eng::DrawItem::Kind::Sprite) {
        auto t = lastText_.find(item.nodeId);
        return t != lastText_.end() && t->second != item.fontSize;
    }
    auto it = last_.find(item.nodeId);
    return it != last_.end() && (it->second.first != item.w || it->second.second != item.h);
}

size_t TextureBudgetFor(int outW, int outH, size_t cap) {
    const size_t screen = size_t(std::max(outW, 1)) * size_t(std::max(outH, 1)) * 4;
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
