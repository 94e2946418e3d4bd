// Input: hit testing and routing. A press goes to the nearest handler above the hit node;
// moving past the drag threshold hands it to the nearest drag handler (a scroll area),
// which cancels the click unless the same node handles both.
#include "engine/input.h"

#include <cmath>

#include "engine/engine.h"

namespace eng {

namespace {

// Walks the tree depth first and returns the first node that accepts `p`. Children come before
// their parent and later siblings before earlier ones, so the search meets the topmost node first.
Node* HitNode(Node* n, const Affine2& parentWorld, Vec2 p) {
    if (!n->ActiveSelf() || n->IsDestroyed()) return nullptr;
    // Returning here also skips the children, so one non-blocking group lets presses through its
    // whole subtree.
    if (const CanvasGroup* g = n->GetCanvasGroup(); g && !g->BlocksRaycasts()) return nullptr;
    Affine2 world = parentWorld * n->LocalTransform();
    // Testing in the node's own space keeps the box check valid under rotation and scale. A node
    // of size 100 x 40 accepts |x| <= 50 and |y| <= 20; a zero-scale node gets a point at 1e30 and
    // is missed.
    Vec2 local = world.ApplyInverse(p);
    Vec2 half = n->Size() * 0.5f;
    bool inside = std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y;
    if (const ScrollArea* s = n->GetScrollArea(); s && s->clip && s->Enabled() && !inside) return nullptr;
    for (size_t i = n->ChildCount(); i-- > 0;)
        if (Node* hit = HitNode(n->Child(i), world, p)) return hit;
    if (const Graphic* g = n->GetGraphic(); g && inside && g->Enabled() && g->RaycastTarget()) return n;
    return nullptr;
}

}  // namespace

void Input::PointerDown(float x, float y) {
    queue_.push_back({Event::Kind::Down, {x, y}});
}
void Input::PointerMove(float x, float y) {
    queue_.push_back({Event::Kind::Move, {x, y}});
}
void Input::PointerUp(float x, float y) {
    queue_.push_back({Event::Kind::Up, {x, y}});
}
void Input::Wheel(float notches) {
    queue_.push_back({Event::Kind::Wheel, {}, notches});
}
void Input::Key(std::string name) {
    queue_.push_back({Event::Kind::Key, {}, 0, std::move(name)});
}

Node* Input::HitTest(float x, float y) const {
    return HitNode(&engine_.Root(), Affine2{}, {x, y});
}

int Input::AddKeyListener(std::function<void(const std::string&)> fn, Owner owner) {
    keyListeners_.push_back({nextKey_, std::move(owner), std::move(fn)});
    return nextKey_++;
}

void Input::RemoveKeyListener(int id) {
    std::erase_if(keyListeners_, [id](const KeyListener& l) { return l.id == id; });
}

Node* Input::HandlerFor(Node* hit, uint32_t hooks) {
    for (Node* n = hit; n; n = n->Parent())
        for (size_t i = 0; i < n->ComponentCount(); ++i) {
            Component* c = n->ComponentAt(i);
            if ((c->Hooks() & hooks) && c->IsActiveAndEnabled()) return n;
        }
    return nullptr;
}

template <class Fn>
void Input::ForHooks(Node* node, uint32_t hooks, Fn&& fn) {
    if (!node) return;
    // A callback may end the node's life, so this handle is checked before the component list is
    // read again.
    NodeHandle h = node->Handle();
    for (size_t i = 0; i < node->ComponentCount(); ++i) {
        Component* c = node->ComponentAt(i);
        if ((c->Hooks() & hooks) && c->IsActiveAndEnabled()) fn(*c);
        if (!h.Valid()) return;
    }
}

void Input::Process() {
    // Events queued by a callback land in `queue_` and wait for the next call; looping over
    // `queue_` itself would break when it grows.
    work_.swap(queue_);
    queue_.clear();
    for (const Event& e : work_) {
        switch (e.kind) {
            case Event::Kind::Down:
                HandleDown(e.p);
                break;
            case Event::Kind::Move:
                HandleMove(e.p);
                break;
            case Event::Kind::Up:
                HandleUp(e.p);
                break;
            case Event::Kind::Wheel:
                HandleWheel(e.amount);
                break;
            case Event::Kind::Key:
                HandleKey(e.key);
                break;
        }
    }
    work_.clear();
}

void Input::HandleDown(Vec2 p) {
    if (down_) HandleUp(p);  // a lost release: end the old press first
    down_ = true;
    dragging_ = false;
    pointer_ = pressPos_ = lastPos_ = p;
    Node* hit = HitTest(p.x, p.y);
    // Press and drag are looked up apart: for a button inside a scroll area they are two nodes,
    // and HandleMove later decides between them.
    Node* press = HandlerFor(hit, kHookPress);
    Node* drag = HandlerFor(hit, kHookDrag);
    press_ = press ? press->Handle() : NodeHandle{};
    drag_ = drag ? drag->Handle() : NodeHandle{};
    PointerEvent e{p, p, {}};
    ForHooks(press, kHookPointerDown, [&](Component& c) { c.OnPointerDown(e); });
}

void Input::HandleMove(Vec2 p) {
    // Built before `lastPos_` moves on, or the delta would be zero.
    PointerEvent e{p, pressPos_, p - lastPos_};
    pointer_ = lastPos_ = p;
    if (!down_) return;
    Node* drag = drag_.Get();
    // Distance counts from the press, not from the last move: with steps of 7 units in one
    // direction, the first is too short and the second, at 14, starts the drag.
    if (!dragging_ && drag && Length(p - pressPos_) >= kDragThreshold) {
        dragging_ = true;
        if (Node* press = press_.Get(); press && press != drag) {
            ForHooks(press, kHookPointerUp, [&](Component& c) { c.OnPointerUp(e); });
            press_ = {};
        }
        ForHooks(drag_.Get(), kHookDrag, [&](Component& c) { c.OnBeginDrag(e); });
    }
    if (dragging_) ForHooks(drag_.Get(), kHookDrag, [&](Component& c) { c.OnDrag(e); });
}

void Input::HandleUp(Vec2 p) {
    if (!down_) return;
    // A release at a new point counts as a move first, so a quick flick from (0, 0) to (0, 40)
    // still becomes a drag. It must run while `down_` is set, as HandleMove stops early otherwise.
    if (p.x != lastPos_.x || p.y != lastPos_.y) HandleMove(p);
    down_ = false;
    pointer_ = p;
    PointerEvent e{p, pressPos_, {}};
    if (Node* press = press_.Get()) {
        ForHooks(press, kHookPointerUp, [&](Component& c) { c.OnPointerUp(e); });
        press = press_.Get();
        Node* over = HandlerFor(HitTest(p.x, p.y), kHookPress);
        // Handlers are compared, not hit nodes: releasing over another child of the same button
        // still clicks.
        if (press && over == press) {
            bool heard = false;
            ForHooks(press, kHookPointerClick, [&](Component& c) {
                heard = true;
                c.OnPointerClick(e);
            });
            if (heard) {
                lastClicked_ = press_;
                ++clicks_;
            }
        }
    }
    if (dragging_) ForHooks(drag_.Get(), kHookDrag, [&](Component& c) { c.OnEndDrag(e); });
    dragging_ = false;
    press_ = drag_ = {};
}

void Input::HandleWheel(float amount) {
    // Wheel events carry no position, so the last pointer position picks the area.
    for (Node* n = HitTest(pointer_.x, pointer_.y); n; n = n->Parent())
        if (ScrollArea* s = n->GetScrollArea(); s && s->IsActiveAndEnabled()) {
            s->Scroll(amount);
            return;
        }
}

void Input::HandleKey(const std::string& key) {
    std::erase_if(keyListeners_, [](const KeyListener& l) { return !l.owner.Alive(); });
    // A listener may add or remove listeners, so the loop runs over a copy. Owners are checked
    // again because an earlier listener can end a later one's.
    auto now = keyListeners_;
    for (const KeyListener& l : now)
        if (l.owner.Alive() && l.fn) l.fn(key);
}

}  // namespace eng
