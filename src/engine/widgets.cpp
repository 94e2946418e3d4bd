// Widgets: how graphics turn into draw items, and the button's press and click.
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace eng {

// items_ may be longer than count_: slots past it are left over from an earlier build and get
// reused, so the vector grows only when all are taken. Finish with the returned reference before
// the next Push, which may move the items.
DrawItem& DrawSink::Push() {
    if (count_ == items_.size()) items_.emplace_back();
    DrawItem& item = items_[count_++];
    // Reset field by field so the strings keep their storage between builds.
    item.kind = DrawItem::Kind::Sprite;
    item.cx = item.cy = item.w = item.h = item.rotation = 0;
    item.color = {};
    item.sprite.clear();
    item.fill = FillMethod::None;
    item.fillAmount = 1;
    item.text.clear();
    item.fontSize = 32;
    item.bold = false;
    item.align = TextAlign::Center;
    item.shadow = false;
    item.nodeId = 0;
    return item;
}

// --- graphic

void Graphic::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    MarkVisualDirty();
}

// Goes through SetColor after the clamp, so asking an opaque graphic for 1.5 changes nothing and
// marks nothing dirty.
void Graphic::SetAlpha(float a) {
    Color c = color_;
    c.a = std::clamp(a, 0.f, 1.f);
    SetColor(c);
}

// The node's world origin becomes the item's centre. Sizes take the absolute scale, so a node 100
// wide under scale.x = -1 still gives a width of 100.
void Graphic::Place(const DrawContext& ctx, DrawItem& item) const {
    Vec2 size = GetNode().Size();
    Vec2 o = ctx.world.Origin();
    item.cx = o.x;
    item.cy = o.y;
    item.w = std::fabs(size.x * ctx.scale.x);
    item.h = std::fabs(size.y * ctx.scale.y);
    item.rotation = ctx.rotation;
    item.color = color_;
    // Group alpha goes into the item only, leaving color_ as set: 0.5 under a group alpha of 0.5
    // draws at 0.25.
    item.color.a = color_.a * ctx.alpha;
    item.nodeId = ctx.nodeId;
}

// --- image

void Image::SetColorQuiet(Color c) {
    Graphic::SetColor(c);
}

void Image::SetSprite(std::string name) {
    if (name == sprite_) return;
    sprite_ = std::move(name);
    MarkVisualDirty();
}

void Image::SetFill(FillMethod m) {
    if (m == fill_) return;
    fill_ = m;
    MarkVisualDirty();
}

void Image::SetFillAmount(float amount) {
    // Clamping before the comparison keeps repeated out-of-range values, such as 1.2 on a full
    // image, from marking the visual dirty.
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount == fillAmount_) return;
    fillAmount_ = amount;
    MarkVisualDirty();
}

void Image::SetPreserveAspect(bool on) {
    if (on == preserveAspect_) return;
    preserveAspect_ = on;
    MarkVisualDirty();
}

bool Image::SetNativeSize() {
    auto size = GetEngine().Sprites().Size(sprite_);
    if (!size) return false;
    GetNode().SetSize(*size);
    return true;
}

void Image::Emit(const DrawContext& ctx, DrawSink& sink) const {
    // Nothing visible means no item at all, so these checks must come before Push.
    if (GetColor().a * ctx.alpha <= 0) return;
    if (fill_ != FillMethod::None && fillAmount_ <= 0) return;
    DrawItem& item = sink.Push();
    Place(ctx, item);
    item.sprite = sprite_;
    item.fill = fill_;
    item.fillAmount = fill_ == FillMethod::None ? 1.f : fillAmount_;
    // Shrinks one side around the unchanged centre. A 200x100 rect with a 50x50 sprite has ratio 2
    // > 1, so the width drops to 100; a 100x200 rect loses height instead. The zero checks guard
    // both divisions.
    if (preserveAspect_ && item.w > 0 && item.h > 0) {
        if (auto natural = GetEngine().Sprites().Size(sprite_); natural && natural->x > 0 && natural->y > 0) {
            float aspect = natural->x / natural->y;
            if (item.w / item.h > aspect)
                item.w = item.h * aspect;
            else
                item.h = item.w / aspect;
        }
    }
}

// --- text

void Text::SetValue(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    MarkVisualDirty();
}

void Text::SetFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    MarkVisualDirty();
}

void Text::SetBold(bool on) {
    if (on == bold_) return;
    bold_ = on;
    MarkVisualDirty();
}

void Text::SetAlign(TextAlign a) {
    if (a == align_) return;
    align_ = a;
    MarkVisualDirty();
}

void Text::SetShadow(bool on) {
    if (on == shadow_) return;
    shadow_ = on;
    MarkVisualDirty();
}

void Text::Emit(const DrawContext& ctx, DrawSink& sink) const {
    if (text_.empty() || GetColor().a * ctx.alpha <= 0) return;
    DrawItem& item = sink.Push();
    Place(ctx, item);
    item.kind = DrawItem::Kind::Text;
    item.text = text_;
    // Only the vertical scale changes the letter size: 32 at scale.y 0.5 gives 16, whatever
    // scale.x is.
    item.fontSize = fontSize_ * std::fabs(ctx.scale.y);
    item.bold = bold_;
    item.align = align_;
    item.shadow = shadow_;
}

// --- path line

void PathLine::SetPoints(std::vector<Vec2> points) {
    // Points are not compared with the old ones, so every call marks the visual dirty.
    points_ = std::move(points);
    MarkVisualDirty();
}

void PathLine::SetWidth(float w) {
    if (w == width_) return;
    width_ = w;
    MarkVisualDirty();
}

void PathLine::SetSprite(std::string name) {
    if (name == sprite_) return;
    sprite_ = std::move(name);
    MarkVisualDirty();
}

void PathLine::Emit(const DrawContext& ctx, DrawSink& sink) const {
    if (points_.size() < 2 || width_ <= 0 || GetColor().a * ctx.alpha <= 0) return;
    // A line has one width, so uneven scales are averaged: width 8 at scale (2, 1) gives 12.
    float widthScale = (std::fabs(ctx.scale.x) + std::fabs(ctx.scale.y)) * 0.5f;
    float w = width_ * widthScale;
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        // Both ends are in canvas space before measuring, so the length already includes the scale
        // and only the width needs widthScale.
        Vec2 a = ctx.world.Apply(points_[i]), b = ctx.world.Apply(points_[i + 1]);
        Vec2 d = b - a;
        float len = Length(d);
        // Coinciding points have no direction; the segment is skipped and the rest still draw.
        if (len <= 0) continue;
        DrawItem& item = sink.Push();
        item.cx = (a.x + b.x) * 0.5f;
        item.cy = (a.y + b.y) * 0.5f;
        item.w = len + w;  // half a width past each end closes the joints
        item.h = w;
        // atan2 gives radians and items take degrees: a segment along (0, 10) yields 90.
        item.rotation = std::atan2(d.y, d.x) / kDegToRad;
        item.color = GetColor();
        item.color.a *= ctx.alpha;
        item.sprite = sprite_;
        item.nodeId = ctx.nodeId;
    }
}

// --- canvas group

void CanvasGroup::SetAlpha(float a) {
    a = std::clamp(a, 0.f, 1.f);
    if (a == alpha_) return;
    alpha_ = a;
    MarkVisualDirty();
}

// --- button

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Clearing pressed_ here makes the later OnPointerUp a no-op, so the scale has to be restored
    // now.
    if (!on && pressed_) {
        pressed_ = false;
        GetNode().SetVisualScale(1);
    }
}

bool Button::IsInteractable() const {
    if (!interactable_ || !IsActiveAndEnabled()) return false;
    // Starts at the button's own node and climbs to the root; a single non-interactable group on
    // the way is enough to refuse.
    for (const Node* n = &GetNode(); n; n = n->Parent())
        if (const CanvasGroup* g = n->GetCanvasGroup(); g && !g->Interactable()) return false;
    return true;
}

ListenerId Button::AddListener(std::function<void()> fn, Owner owner) {
    listeners_.push_back({nextId_, std::move(owner), std::move(fn)});
    // Ids only count up, so an old id can't remove a listener added later.
    return nextId_++;
}

void Button::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::Click() {
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    // Listeners may add or remove listeners; run the ones present now.
    std::vector<Listener> now = listeners_;
    // The owner is checked again because an earlier listener in this loop may have ended it. A
    // listener removed during the loop still runs this once, from the copy.
    for (const Listener& l : now)
        if (l.owner.Alive() && l.fn) l.fn();
}

void Button::OnPointerDown(const PointerEvent&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    GetNode().SetVisualScale(kPressScale);
}

void Button::OnPointerUp(const PointerEvent&) {
    // Tests pressed_ rather than IsInteractable, so a press still springs back when a group above
    // was blocked meanwhile.
    if (!pressed_) return;
    pressed_ = false;
    GetNode().SetVisualScale(1);
}

void Button::OnPointerClick(const PointerEvent&) {
    // Asked afresh, since the button may have become non-interactable after the press began.
    if (IsInteractable()) Click();
}

void Button::OnDisable() {
    // A button disabled in mid-press would otherwise keep its shrunken scale when enabled again.
    if (!pressed_) return;
    pressed_ = false;
    GetNode().SetVisualScale(1);
}

}  // namespace eng
