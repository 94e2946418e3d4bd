// Grid layout and vertical scroll area.
#include "engine/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace eng {

// --- grid

void GridLayout::Awake() {
    GetEngine().RegisterGrid(this);
}
void GridLayout::OnDestroy() {
    GetEngine().UnregisterGrid(this);
}

// Works in two passes: the first counts the children to place, since columns, rows and block size
// depend on the total; the second positions them. Both must skip the same children, or the cells
// would no longer match the count.
void GridLayout::Apply() {
    Node& node = GetNode();
    int count = 0;
    for (size_t i = 0; i < node.ChildCount(); ++i)
        if (node.Child(i)->ActiveSelf() && !node.Child(i)->IsDestroyed()) ++count;
    // Without children even fitHeight changes nothing, so the node keeps its last height.
    if (count == 0) return;

    Vec2 size = node.Size();
    float innerW = size.x - padding.left - padding.right;
    int cols = columns;
    // n columns need n cells but only n-1 gaps, so one gap is added to the width before dividing:
    // width 320, cells 100, spacing 10 gives 330 / 110 = 3. The 1e-3 keeps rounding from losing a
    // column that fits exactly.
    if (cols <= 0)
        cols = std::max(1, int(std::floor((innerW + spacing.x + 1e-3f) / (cellSize.x + spacing.x))));
    // Capped so a single short row is aligned by the width it really fills.
    cols = std::min(cols, count);
    int rows = (count + cols - 1) / cols;

    float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
    float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
    // The height must change before innerH is taken; the rows then fill it exactly and vertical
    // alignment has no slack to share out.
    if (fitHeight) {
        size.y = blockH + padding.top + padding.bottom;
        node.SetSize(size);
    }
    float innerH = size.y - padding.top - padding.bottom;
    // Relies on Align listing three values per row, top row first: MiddleRight is 5, so 5 % 3 = 2
    // gives alignX 1 and 5 / 3 = 1 gives alignY 0.5.
    int a = int(childAlign);
    float alignX = (a % 3) * 0.5f, alignY = (a / 3) * 0.5f;  // 0 = left/top
    float left = -size.x * 0.5f + padding.left + (innerW - blockW) * alignX;
    float top = size.y * 0.5f - padding.top - (innerH - blockH) * alignY;
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;

    int i = 0;
    for (size_t k = 0; k < node.ChildCount(); ++k) {
        Node* child = node.Child(k);
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        int col = i % cols, row = i / cols;
        if (fromRight) col = cols - 1 - col;
        if (fromBottom) row = rows - 1 - row;
        child->SetSize(cellSize);
        // Positions are centres measured from the node's centre, hence the half cell.
        child->SetPosition({left + col * (cellSize.x + spacing.x) + cellSize.x * 0.5f,
                            top - row * (cellSize.y + spacing.y) - cellSize.y * 0.5f});
        ++i;
    }
}

// --- scroll area

void ScrollArea::Awake() {
    GetEngine().RegisterScroll(this);
}
void ScrollArea::OnDestroy() {
    GetEngine().UnregisterScroll(this);
}

// Later OnDrag calls are ignored until a new OnBeginDrag, and re-enabling finds no leftover speed.
void ScrollArea::OnDisable() {
    dragging_ = false;
    velocity_ = 0;
}

void ScrollArea::SetContent(Node* content) {
    if (content && content->Parent() != &GetNode()) {
        GetEngine().Log("ScrollArea: content " + content->Path() + " is not a direct child");
        return;
    }
    content_ = content ? content->Handle() : NodeHandle{};
    // Starting both from the current place keeps the attachment from being read as speed or
    // reported as a move.
    prevY_ = ContentY();
    lastNotified_ = VerticalNormalizedPosition();
}

float ScrollArea::ContentY() const {
    Node* c = content_.Get();
    return c ? c->Position().y : 0;
}

void ScrollArea::SetContentY(float y) {
    Node* c = content_.Get();
    if (!c) return;
    c->SetPosition({c->Position().x, y});
}

float ScrollArea::Range() const {
    Node* c = content_.Get();
    if (!c) return 0;
    float contentH = c->Size().y * std::fabs(c->Scale().y);
    return std::max(0.f, contentH - GetNode().Size().y);
}

// Content 1000 high in a view of 400 gives -300: its top edge is then at -300 + 500 = 200, the
// viewport's top. With a Range of 600 the bottom shows at y = 300.
float ScrollArea::TopY() const {
    Node* c = content_.Get();
    if (!c) return 0;
    float contentH = c->Size().y * std::fabs(c->Scale().y);
    return (GetNode().Size().y - contentH) * 0.5f;  // content top on the viewport top
}

// With ends at -300 and 300, y = 350 gives 50 and y = -320 gives -20, so subtracting the result
// lands on the nearest end.
float ScrollArea::OutOfBounds(float y) const {
    float top = TopY(), bottom = TopY() + Range();  // y that shows the top / the bottom
    if (y < top) return y - top;
    if (y > bottom) return y - bottom;
    return 0;
}

float ScrollArea::VerticalNormalizedPosition() const {
    float range = Range();
    // Content that fits has no range to divide by; it counts as at the top unless pulled upwards.
    if (range <= 0) return ContentY() > TopY() ? 0.f : 1.f;
    return 1.f - (ContentY() - TopY()) / range;
}

// During a drag the next OnDrag overrides this, because it computes from the drag's start.
void ScrollArea::SetVerticalNormalizedPosition(float v) {
    v = std::clamp(v, 0.f, 1.f);
    SetContentY(TopY() + (1.f - v) * Range());
    Notify();
}

bool ScrollArea::IsMoving() const {
    if (dragging_ || !content_.Valid()) return false;
    return velocity_ != 0 || (movement == Movement::Elastic && OutOfBounds(ContentY()) != 0);
}

int ScrollArea::OnValueChanged(std::function<void(float)> fn, Owner owner) {
    listeners_.push_back({nextId_, std::move(owner), std::move(fn)});
    return nextId_++;
}

void ScrollArea::Notify() {
    float v = VerticalNormalizedPosition();
    if (v == lastNotified_) return;
    // Stored before the calls, so a listener that leads back here at the same position does not
    // loop.
    lastNotified_ = v;
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    // Listeners may add or prune entries while running, so the walk uses a copy. Owners are
    // checked again because an earlier listener may have destroyed one.
    auto now = listeners_;
    for (const Listener& l : now)
        if (l.owner.Alive() && l.fn) l.fn(v);
}

void ScrollArea::Scroll(float notches) {
    if (!content_.Valid()) return;
    float y = ContentY() - notches * wheelStep;
    if (movement != Movement::Unrestricted) y -= OutOfBounds(y);
    velocity_ = 0;
    SetContentY(y);
    // Keeps a wheel step during a drag from being measured as drag speed by Tick.
    prevY_ = y;
    Notify();
}

void ScrollArea::OnBeginDrag(const PointerEvent& e) {
    if (!content_.Valid()) return;
    dragging_ = true;
    velocity_ = 0;
    dragStartPointer_ = e.position;
    dragStartY_ = ContentY();
    prevY_ = dragStartY_;
}

void ScrollArea::OnDrag(const PointerEvent& e) {
    if (!dragging_) return;
    // Measured from the drag's start, not added up per event, so clamping and banding never
    // accumulate.
    float y = dragStartY_ + (e.position.y - dragStartPointer_.y);
    float over = OutOfBounds(y);
    if (over != 0) {
        if (movement == Movement::Clamped) {
            y -= over;
        } else if (movement == Movement::Elastic) {
            // Rubber band: the further past the end, the less the content follows.
            float view = std::max(1.f, GetNode().Size().y);
            // Approaches the view height but never reaches it: in a view of 400, 100 past the end
            // shows about 48 and 1000 shows about 232.
            float band = (1 - 1 / (std::fabs(over) * 0.55f / view + 1)) * view;
            y = y - over + std::copysign(band, over);
        }
    }
    SetContentY(y);
    Notify();
}

void ScrollArea::OnEndDrag(const PointerEvent&) {
    dragging_ = false;
}

// While dragging, OnDrag moves the content and this only measures its speed, which OnEndDrag
// leaves in place for the inertia. Otherwise the spring or the inertia moves it.
void ScrollArea::Tick(double dt) {
    if (!content_.Valid() || dt <= 0) return;
    float y = ContentY();
    if (dragging_) {
        if (inertia) {
            float frameVelocity = float((y - prevY_) / dt);
            // Smoothed over frames: at 60 per second each new speed weighs 1/6. Holding still
            // before release lets the speed die away.
            velocity_ = Lerp(velocity_, frameVelocity, std::min(1.f, float(dt) * 10));
        }
    } else {
        float over = OutOfBounds(y);
        if (movement == Movement::Elastic && over != 0) {
            // Critically damped spring back to the nearest end, settling in about `elasticity` s.
            float target = y - over;
            float omega = 2.f / std::max(0.0001f, elasticity);
            float x = omega * float(dt);
            // Approximates e^-x and stays below 1 however long the frame. With elasticity 0.1 and
            // dt 1/60, x is 0.33 and decay 0.72, so content at rest 50 past the end moves to about
            // 47.8.
            float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
            float change = y - target;
            float temp = (velocity_ + omega * change) * float(dt);
            velocity_ = (velocity_ - omega * temp) * decay;
            y = target + (change + temp) * decay;
            // The spring only approaches its target; snapping ends it and lets IsMoving turn
            // false.
            if (std::fabs(y - target) < 0.01f) {
                y = target;
                velocity_ = 0;
            }
        } else if (velocity_ != 0) {
            if (inertia) {
                // The power makes the loss independent of frame rate: 1000 units/s falls to 135
                // after one second. The cut below 1 is needed because decay alone would not reach
                // zero.
                velocity_ *= std::pow(decelerationRate, float(dt));
                if (std::fabs(velocity_) < 1) velocity_ = 0;
                y += velocity_ * float(dt);
            } else {
                velocity_ = 0;
            }
            // Elastic content is left to run past the end with its speed; the spring branch takes
            // over on the next tick.
            if (movement == Movement::Clamped) {
                float o = OutOfBounds(y);
                if (o != 0) {
                    y -= o;
                    velocity_ = 0;
                }
            }
        }
        SetContentY(y);
    }
    prevY_ = ContentY();
    // Called even when nothing moved here, so a changed content height or an outside move is
    // reported too.
    Notify();
}

}  // namespace eng
