// Node, Component and Behaviour plumbing: tree edits, activation, transforms, handles.
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/layout.h"
#include "engine/widgets.h"

namespace eng {

// --- handles

NodeHandle NodeRegistry::Add(Node* node) {
    // A freed slot is reused with the generation Remove left in it, so handles to the slot's
    // earlier node do not match the new one.
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.push_back({});
    }
    slots_[index].node = node;
    byId_[node->Id()] = node;
    return {this, index, slots_[index].generation};
}

void NodeRegistry::Remove(NodeHandle h) {
    // A second removal, or one through an outdated handle, stops here instead of freeing a slot
    // now held by another node.
    if (h.index >= slots_.size() || slots_[h.index].generation != h.generation) return;
    Slot& s = slots_[h.index];
    if (s.node) byId_.erase(s.node->Id());
    s.node = nullptr;
    // Handles given out for generation 2 stop matching once the slot holds 3, before the slot can
    // be reused.
    ++s.generation;
    free_.push_back(h.index);
}

Node* NodeRegistry::FindById(uint32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// A null pointer leaves key null, which Alive reads as "no owner" and treats as alive for good.
Owner::Owner(const Node* n) : node(n ? n->Handle() : NodeHandle{}), key(n) {}
Owner::Owner(const Component* c) : node(c ? c->GetNode().Handle() : NodeHandle{}), key(c) {}

bool Owner::Alive() const {
    if (!key) return true;
    // Liveness follows the node, also for a component owner, and ends as soon as the node is
    // marked destroyed, before it is freed.
    Node* n = node.Get();
    return n && !n->IsDestroyed();
}

// --- component

Engine& Component::GetEngine() const {
    return node_->GetEngine();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && node_->ActiveInHierarchy() && !node_->IsDestroyed();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    MarkVisualDirty();
    RefreshLive();
}

void Component::MarkVisualDirty() const {
    // Setters may run before AttachComponent has set node_.
    if (node_) node_->GetEngine().MarkVisualDirty();
}

// Turns the combined state into OnEnable and OnDisable calls. Comparing with live_ makes repeated
// calls harmless, so SetEnabled, activation changes and AttachComponent can each call it without
// tracking what changed.
void Component::RefreshLive() {
    bool now = awake_ && enabled_ && node_->ActiveInHierarchy();
    if (now == live_) return;
    // Set before the hooks, so a hook that changes the enabled or active state is compared with
    // the current value.
    live_ = now;
    Engine& engine = node_->GetEngine();
    if (now) {
        OnEnable();
        // Queued again on later enables only while started_ is still false.
        if (isBehaviour_ && !started_) engine.QueueStart(static_cast<Behaviour*>(this));
    } else {
        OnDisable();
        // Going inactive ends the behaviour's routines; merely disabling it does not.
        if (isBehaviour_ && !node_->ActiveInHierarchy()) engine.GetScheduler().StopAll(Owner(this));
    }
}

// --- behaviour

InvokeId Behaviour::Invoke(std::function<void()> fn, double delay, Clock clock) {
    // The owner's key is this behaviour, which is how CancelInvoke and IsInvoking pick out its own
    // calls.
    return GetEngine().GetScheduler().Invoke(Owner(this), std::move(fn), delay, clock);
}

InvokeId Behaviour::InvokeRepeating(std::function<void()> fn, double delay, double rate, Clock clock) {
    return GetEngine().GetScheduler().InvokeRepeating(Owner(this), std::move(fn), delay, rate, clock);
}

void Behaviour::CancelInvoke() {
    GetEngine().GetScheduler().CancelInvoke(Owner(this));
}
void Behaviour::CancelInvoke(InvokeId id) {
    GetEngine().GetScheduler().CancelInvoke(Owner(this), id);
}
bool Behaviour::IsInvoking() const {
    return GetEngine().GetScheduler().IsInvoking(Owner(this));
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    // Matches RefreshLive, which stops routines when the node goes inactive. A disabled behaviour
    // on an active node may still start one.
    if (!GetNode().ActiveInHierarchy() || GetNode().IsDestroyed()) {
        GetEngine().Log("StartRoutine refused: node " + GetNode().Path() + " is inactive");
        return {};
    }
    return GetEngine().GetScheduler().Start(Owner(this), std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) {
    // The id alone selects the routine; unlike CancelInvoke, no owner is passed.
    GetEngine().GetScheduler().Stop(id);
}
void Behaviour::StopAllRoutines() {
    GetEngine().GetScheduler().StopAll(Owner(this));
}
const FrameTime& Behaviour::Time() const {
    return GetEngine().Time();
}

// --- node

Node::Node(Engine& engine, std::string name, Node* parent)
    : engine_(engine), name_(std::move(name)), id_(engine.nextNodeId_++), parent_(parent) {
    // Needs id_ already set, because the registry also files the node by id. The constructor
    // records the parent but does not enter the node in the parent's children.
    handle_ = engine.registry_.Add(this);
    activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
}

Node::~Node() {
    // Children go first, then components, and the handle last, so destructors running here can
    // still resolve this node.
    children_.clear();
    components_.clear();
    engine_.registry_.Remove(handle_);
}

void Node::MarkDirty() const {
    engine_.MarkVisualDirty();
}

Node* Node::CreateChild(std::string name) {
    return engine_.CreateNode(std::move(name), this);
}

// A node is not its own descendant, which is why SetParent tests for itself separately.
bool Node::IsDescendantOf(const Node* ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

void Node::AddUpdaters(int n) {
    // Each node's count covers its whole subtree, so a change has to reach every ancestor.
    for (Node* p = this; p; p = p->parent_) p->updaters_ += n;
}

// Hands ownership to the caller; dropping the result destroys the subtree. Updater counts are not
// adjusted here, so that must happen while parent_ is still set.
std::unique_ptr<Node> Node::DetachFromParent() {
    if (!parent_) return nullptr;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& p) { return p.get() == this; });
    if (it == sib.end()) return nullptr;
    std::unique_ptr<Node> self = std::move(*it);
    sib.erase(it);
    parent_ = nullptr;
    return self;
}

void Node::SetParent(Node* parent, bool keepWorld) {
    if (!parent) parent = &engine_.Root();
    if (parent == parent_) return;
    if (!parent_) {
        engine_.Log("SetParent refused: the root has no parent");
        return;
    }
    if (parent == this || parent->IsDescendantOf(this)) {
        engine_.Log("SetParent refused: " + Path() + " under its own subtree");
        return;
    }
    if (destroyed_) {
        engine_.Log("SetParent refused: " + Path() + " is being destroyed");
        return;
    }
    // Read before detaching, since these values depend on the old chain of parents.
    Vec2 worldPos = WorldPosition(), worldScale = WorldScale();
    float worldRot = WorldRotation();
    const int updaters = updaters_;
    // The old ancestors give up the subtree's count first; the new ones gain it after the node is
    // attached.
    if (updaters) parent_->AddUpdaters(-updaters);
    std::unique_ptr<Node> self = DetachFromParent();
    parent_ = parent;
    parent->children_.push_back(std::move(self));
    if (updaters) parent->AddUpdaters(updaters);
    if (keepWorld) {
        Vec2 ps = parent->WorldScale();
        position_ = parent->WorldToLocal(worldPos);
        rotation_ = worldRot - parent->WorldRotation();
        // World scale is the parent's times scale_ times visualScale_, so both others are divided
        // out: 3 under a parent of 2 with visual scale 1.5 gives 1. A zero parent scale cannot be
        // undone, so that axis keeps its local value.
        scale_ = {ps.x != 0 ? worldScale.x / ps.x / visualScale_ : scale_.x,
                  ps.y != 0 ? worldScale.y / ps.y / visualScale_ : scale_.y};
    }
    // With keepWorld the kept position wins until something next re-places the anchor.
    if (!keepWorld && anchor_) ApplyAnchor();
    if (updaters) engine_.MarkStructureDirty();
    else engine_.MarkVisualDirty();
    // Runs hooks, so it waits until the links, counts and transform are in place.
    UpdateActiveInHierarchy();
    // A node moved under a parent awaiting destruction has to go with it.
    if (parent->destroyed_) engine_.Destroy(this);
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    int from = SiblingIndex();
    // The index is the final position: moving A to 2 in A, B, C, D gives B, C, A, D. Clamping is
    // what lets SetAsLastSibling pass a huge number.
    int to = std::clamp(index, 0, int(sib.size()) - 1);
    if (from == to) return;
    std::unique_ptr<Node> self = std::move(sib[size_t(from)]);
    sib.erase(sib.begin() + from);
    sib.insert(sib.begin() + to, std::move(self));
    if (updaters_) engine_.MarkStructureDirty();
    else engine_.MarkVisualDirty();
}

// Empty parts are skipped, so "A//B/" equals "A/B" and an empty path returns this node. Among
// siblings of one name only the first is followed, with no return to the others if the rest of the
// path fails.
Node* Node::Find(std::string_view path) const {
    const Node* n = this;
    while (!path.empty() && n) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (const auto& c : n->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        n = next;
    }
    return const_cast<Node*>(n);
}

Node* Node::FindByName(std::string_view name) const {
    if (name_ == name) return const_cast<Node*>(this);
    for (const auto& c : children_)
        if (Node* n = c->FindByName(name)) return n;
    return nullptr;
}

std::string Node::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_.MarkVisualDirty();
    // Under an inactive parent only the node's own flag changes; its hooks wait until the
    // ancestors are active.
    UpdateActiveInHierarchy();
}

void Node::UpdateActiveInHierarchy() {
    bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // The subtree depends on this node only through this flag, so an unchanged value ends the
    // walk.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    engine_.MarkVisualDirty();
    // Components may add or remove components while we walk; index, don't iterate.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->RefreshLive();
    // Comes after the node's own components, so hooks run from the top down for both enabling and
    // disabling.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy();
}

void Node::SetPosition(Vec2 p) {
    if (p == position_) return;
    position_ = p;
    MarkDirty();
}

void Node::SetScale(Vec2 s) {
    if (s == scale_) return;
    scale_ = s;
    MarkDirty();
}

void Node::SetRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    MarkDirty();
}

void Node::SetSize(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    MarkDirty();
    // ApplyAnchor itself calls SetSize; placing_ stops the two from calling each other without
    // end. The children below are re-placed either way, which carries a new size down the tree.
    if (anchor_ && !placing_) ApplyAnchor();  // a pivot off centre moves with the size
    ApplyChildAnchors();
}

// --- anchors

void Node::SetAnchor(const Anchor& a) {
    if (anchor_)
        *anchor_ = a;
    else
        anchor_ = std::make_unique<Anchor>(a);
    ApplyAnchor();
}

void Node::ApplyAnchor() {
    if (!anchor_ || !parent_) return;
    const Vec2 ps = parent_->size_;
    // The parent's rect around its own centre: 800 by 600 runs from (-400, -300) to (400, 300).
    Vec2 lo{-ps.x * 0.5f, -ps.y * 0.5f}, hi{ps.x * 0.5f, ps.y * 0.5f};
    if (anchor_->safeArea) {
        // The insets are canvas units; the parent may be scaled.
        const Insets& in = engine_.Canvas().safe;
        const Vec2 ws = parent_->WorldScale();
        // An inset of 40 canvas units under a parent scaled by 2 takes 20 local units. A zero
        // scale counts as 1 to avoid dividing by zero.
        const float sx = ws.x != 0 ? std::fabs(ws.x) : 1, sy = ws.y != 0 ? std::fabs(ws.y) : 1;
        lo = lo + Vec2{in.left / sx, in.bottom / sy};
        hi = hi - Vec2{in.right / sx, in.top / sy};
    }
    // Gets scale_ without visualScale_, so press feedback does not shift the placement.
    const AnchorPlacement p = PlaceAnchored(*anchor_, lo, hi, size_, scale_);
    placing_ = true;
    SetSize(p.size);
    placing_ = false;
    SetPosition(p.centre);
}

void Node::ApplyChildAnchors() {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->anchor_) children_[i]->ApplyAnchor();
}

void Node::ApplySafeAnchors() {
    // Parents come before children, so the children measure from the updated size.
    if (anchor_ && anchor_->safeArea) ApplyAnchor();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ApplySafeAnchors();
}

void Node::SetVisualScale(float s) {
    if (s == visualScale_) return;
    visualScale_ = s;
    MarkDirty();
}

Affine2 Node::LocalTransform() const {
    return Affine2::Trs(position_, rotation_, {scale_.x * visualScale_, scale_.y * visualScale_});
}

Affine2 Node::LocalToWorld() const {
    Affine2 m = LocalTransform();
    // Each ancestor multiplies from the left because its transform applies after those below it.
    for (const Node* n = parent_; n; n = n->parent_) m = n->LocalTransform() * m;
    return m;
}

void Node::SetWorldPosition(Vec2 p) {
    SetPosition(parent_ ? parent_->WorldToLocal(p) : p);
}

Vec2 Node::WorldScale() const {
    Vec2 s{1, 1};
    for (const Node* n = this; n; n = n->parent_) {
        s.x *= n->scale_.x * n->visualScale_;
        s.y *= n->scale_.y * n->visualScale_;
    }
    return s;
}

float Node::WorldRotation() const {
    float r = 0;
    for (const Node* n = this; n; n = n->parent_) r += n->rotation_;
    return r;
}

void Node::AttachComponent(std::unique_ptr<Component> c, uint32_t hooks) {
    Component& ref = *c;
    ref.node_ = this;
    ref.hooks_ = hooks;
    // RefreshLive relies on this flag for its static_cast to Behaviour.
    ref.isBehaviour_ = dynamic_cast<Behaviour*>(&ref) != nullptr;
    if (!graphic_) graphic_ = dynamic_cast<Graphic*>(&ref);
    if (!group_) group_ = dynamic_cast<CanvasGroup*>(&ref);
    if (!scroll_) scroll_ = dynamic_cast<ScrollArea*>(&ref);
    // The object stays where it is when its pointer moves, so ref remains valid. Adding it before
    // Awake lets Awake find it through GetComponent.
    components_.push_back(std::move(c));
    // Only these two hooks affect the update lists; other components need just a redraw.
    if (ref.isBehaviour_ && (hooks & (kHookUpdate | kHookFixedUpdate))) {
        AddUpdaters(1);
        engine_.MarkStructureDirty();
    } else {
        engine_.MarkVisualDirty();
    }
    // Must be set before RefreshLive, which treats a component that is not awake as not live.
    // Awake runs even on an inactive node, while OnEnable then waits for activation.
    ref.awake_ = true;
    ref.Awake();
    ref.RefreshLive();
}

}  // namespace eng
