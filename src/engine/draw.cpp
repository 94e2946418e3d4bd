// Drawing and tree queries: the tree walked back to front with world transforms, group
// alpha and scroll clipping; the draw list's revision moves only when its items change.
#include <cmath>

#include "engine/engine.h"

namespace eng {

namespace {

// Axis-aligned box in canvas units. While `on` is false there is no clip and the coordinates mean
// nothing. Overlaps counts touching edges, so an item that just meets the border is kept.
struct Bounds {
    bool on = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const Bounds& o) const { return !(o.x1 < x0 || o.x0 > x1 || o.y1 < y0 || o.y0 > y1); }
};

// Axis-aligned box around a w by h rectangle turned about its centre. For 100 by 20 at 90 degrees,
// c is near 0 and s near 1, so the half extents come out as ex 10 and ey 50.
Bounds BoxOf(float cx, float cy, float w, float h, float degrees) {
    float r = degrees * kDegToRad, c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    float ex = c * w * 0.5f + s * h * 0.5f, ey = s * w * 0.5f + c * h * 0.5f;
    return {true, cx - ex, cy - ey, cx + ex, cy + ey};
}

// Only `a` may be unset; the result is marked on, so `b` must be a real box.
Bounds Intersect(const Bounds& a, const Bounds& b) {
    if (!a.on) return b;
    return {true, std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Covers every field of DrawItem. A field added there must be compared here too, or a change in it
// alone would leave the old items and revision in place.
bool SameItem(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.cx == b.cx && a.cy == b.cy && a.w == b.w && a.h == b.h &&
           a.rotation == b.rotation && a.color == b.color && a.fill == b.fill &&
           a.fillAmount == b.fillAmount && a.fontSize == b.fontSize && a.bold == b.bold &&
           a.align == b.align && a.shadow == b.shadow && a.nodeId == b.nodeId && a.sprite == b.sprite &&
           a.text == b.text;
}

// Calls visit(node, ctx, cull) for every drawn node, back to front.
template <class Visit>
void Walk(Node& n, const DrawContext& parent, Bounds cull, Visit& visit) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    DrawContext ctx;
    ctx.alpha = parent.alpha;
    if (const CanvasGroup* g = n.GetCanvasGroup()) ctx.alpha *= g->Alpha();
    // Alpha multiplies down the tree (0.5 inside 0.5 draws at 0.25), so nothing below a zero can
    // show and the whole subtree is skipped.
    if (ctx.alpha <= 0) return;
    ctx.world = parent.world * n.LocalTransform();
    ctx.rotation = parent.rotation + n.Rotation();
    float vs = n.VisualScale();
    ctx.scale = {parent.scale.x * n.Scale().x * vs, parent.scale.y * n.Scale().y * vs};
    ctx.nodeId = n.Id();
    visit(n, ctx, cull);
    // The clip applies to the children only: the node itself was visited with the cull it
    // inherited. `cull` is a by-value copy, so siblings are not affected.
    if (const ScrollArea* s = n.GetScrollArea(); s && s->clip && s->Enabled()) {
        Vec2 o = ctx.world.Origin();
        cull = Intersect(cull, BoxOf(o.x, o.y, std::fabs(n.Size().x * ctx.scale.x),
                                     std::fabs(n.Size().y * ctx.scale.y), ctx.rotation));
    }
    for (size_t i = 0; i < n.ChildCount(); ++i) Walk(*n.Child(i), ctx, cull, visit);
}

}  // namespace

const DrawList& Engine::BuildDrawList() {
    if (!visualDirty_) return drawList_;
    visualDirty_ = false;
    sink_.Reset();
    auto visit = [this](Node& n, const DrawContext& ctx, const Bounds& cull) {
        const Graphic* g = n.GetGraphic();
        if (!g || !g->Enabled()) return;
        size_t start = sink_.Count();
        g->Emit(ctx, sink_);
        if (!cull.on) return;
        // Drop what lies wholly outside the scroll viewport, keeping the order of the rest.
        auto& items = sink_.Items();
        size_t keep = start;
        for (size_t i = start; i < sink_.Count(); ++i) {
            const DrawItem& it = items[i];
            if (!cull.Overlaps(BoxOf(it.cx, it.cy, it.w, it.h, it.rotation))) continue;
            // Kept items move down over culled ones in their order. With A, B, C and B culled, C
            // swaps with B and `keep` ends at start + 2, so Truncate drops B.
            if (keep != i) std::swap(items[keep], items[i]);
            ++keep;
        }
        sink_.Truncate(keep);
    };
    Walk(*root_, DrawContext{}, Bounds{}, visit);
    sink_.Trim();
    auto& fresh = sink_.Items();
    bool same = fresh.size() == drawList_.items.size() && drawList_.canvasW == canvas_.width &&
                drawList_.canvasH == canvas_.height;
    for (size_t i = 0; same && i < fresh.size(); ++i) same = SameItem(fresh[i], drawList_.items[i]);
    if (!same) {
        // The swap leaves the previous items in the sink, where the Reset of the next build deals
        // with them.
        drawList_.items.swap(fresh);
        drawList_.canvasW = canvas_.width;
        drawList_.canvasH = canvas_.height;
        ++drawList_.revision;
    }
    return drawList_;
}

void Engine::ForEachVisible(const std::function<void(const NodeInfo&)>& fn) const {
    // One NodeInfo is reused for every node, so a callback must copy what it wants to keep after
    // it returns.
    NodeInfo info;
    auto visit = [&](Node& n, const DrawContext& ctx, const Bounds& cull) {
        Vec2 o = ctx.world.Origin();
        Bounds box = BoxOf(o.x, o.y, std::fabs(n.Size().x * ctx.scale.x), std::fabs(n.Size().y * ctx.scale.y),
                           ctx.rotation);
        if (cull.on && !cull.Overlaps(box)) return;
        info.alpha = ctx.alpha;
        info.text.clear();
        info.sprite.clear();
        // A node without an enabled graphic is still reported, with the group alpha alone.
        if (const Graphic* g = n.GetGraphic(); g && g->Enabled()) info.alpha *= g->Alpha();
        if (info.alpha <= 0) return;
        if (const Text* t = n.GetComponent<Text>()) info.text = t->Value();
        if (const Image* i = n.GetComponent<Image>()) info.sprite = i->Sprite();
        info.node = &n;
        info.path = n.Path();
        info.rect = {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
        fn(info);
    };
    Walk(*root_, DrawContext{}, Bounds{}, visit);
}

}  // namespace eng
