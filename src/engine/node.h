// Node: one object of the scene tree. Holds its place in the tree, its transform and its
// components; behaviour lives in components. Created only through Engine / CreateChild.
// Sections: identity -> tree -> activity -> transform -> components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/anchor.h"
#include "engine/behaviour.h"
#include "engine/component.h"
#include "engine/geometry.h"
#include "engine/handle.h"

namespace eng {

class Engine;
class Graphic;
class CanvasGroup;
class ScrollArea;

class Node {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- identity
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }  // keep sibling names unique for paths
    uint32_t Id() const { return id_; }                          // serial, never reused; DrawItem::nodeId
    NodeHandle Handle() const { return handle_; }  // weak reference; reads null once the node is gone
    Engine& GetEngine() const { return engine_; }  // the engine that owns this node

    // --- tree. Sibling order is drawing order: later siblings draw on top.
    Node* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }  // children in drawing order
    Node* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    Node* CreateChild(std::string name);  // appended as the last sibling
    // Moves under `parent` (nullptr = the canvas root) as its last child; keepWorld keeps
    // where it appears on screen. Refused (logged) when it would make a cycle.
    void SetParent(Node* parent, bool keepWorld = true);
    int SiblingIndex() const;         // position among the siblings, 0 = drawn first
    void SetSiblingIndex(int index);  // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(int(1u << 30)); }
    // Descendant by relative path "A/B/C" (names joined by "/"); nullptr when missing.
    Node* Find(std::string_view path) const;
    Node* FindByName(std::string_view name) const;    // first match depth first, this node included
    std::string Path() const;                         // from the root, e.g. "Canvas/PlayGame/DrawBtn"
    bool IsDescendantOf(const Node* ancestor) const;  // strictly below `ancestor`

    // --- activity
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }  // active and every ancestor active
    void SetActive(bool active);  // OnEnable/OnDisable run for the affected components at once
    bool IsDestroyed() const { return destroyed_; }  // marked by Engine::Destroy, gone at frame end

    // --- transform: canvas units, relative to the parent's centre, y up, degrees ccw.
    Vec2 Position() const { return position_; }
    void SetPosition(Vec2 p);
    Vec2 Scale() const { return scale_; }
    void SetScale(Vec2 s);
    void SetScale(float s) { SetScale(Vec2{s, s}); }
    float Rotation() const { return rotation_; }
    void SetRotation(float degrees);
    Vec2 Size() const { return size_; }  // unscaled width and height
    // Changing the size re-places the anchored children (and this node, when anchored).
    void SetSize(Vec2 s);
    Vec2 WorldPosition() const { return LocalToWorld().Origin(); }
    void SetWorldPosition(Vec2 p);
    Vec2 WorldScale() const;         // product of the scales up the tree
    float WorldRotation() const;     // sum of the rotations up the tree, degrees
    Affine2 LocalTransform() const;  // this node's space -> its parent's
    Affine2 LocalToWorld() const;    // this node's space to canvas space
    Vec2 WorldToLocal(Vec2 world) const { return LocalToWorld().ApplyInverse(world); }
    // Display-only scale on top of Scale() (press feedback); not part of the game's state.
    float VisualScale() const { return visualScale_; }
    void SetVisualScale(float s);

    // --- anchors (engine/anchor.h). An anchored node is placed at once, and again whenever
    // its parent's size, its own size, the canvas or the safe area changes. Positions or
    // sizes set by hand hold until then; tween a child of an anchored node, not the node.
    void SetAnchor(const Anchor& a);
    void ClearAnchor() { anchor_.reset(); }
    const Anchor* GetAnchor() const { return anchor_.get(); }
    void ApplyAnchor();  // re-places now; no-op without an anchor

    // --- components. AddComponent constructs T with `args`, then calls Awake and, when the
    // node is active, OnEnable. Components live as long as their node.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;  // this node first, depth first
    template <class T>
    T* GetComponentInParent() const;                              // this node first, then its ancestors
    size_t ComponentCount() const { return components_.size(); }  // in the order added
    Component* ComponentAt(size_t i) const { return components_[i].get(); }

    // Cached for drawing and hit testing (first of each kind added).
    Graphic* GetGraphic() const { return graphic_; }
    CanvasGroup* GetCanvasGroup() const { return group_; }
    ScrollArea* GetScrollArea() const { return scroll_; }

private:
    friend class Engine;
    Node(Engine& engine, std::string name, Node* parent);
    void AttachComponent(std::unique_ptr<Component> c, uint32_t hooks);
    void UpdateActiveInHierarchy();
    void MarkDirty() const;
    void ApplyChildAnchors();
    void ApplySafeAnchors();  // this subtree's anchors that measure from the safe area
    std::unique_ptr<Node> DetachFromParent();
    void AddUpdaters(int n);  // to this node and every ancestor

    Engine& engine_;
    std::string name_;
    uint32_t id_ = 0;
    NodeHandle handle_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Graphic* graphic_ = nullptr;
    CanvasGroup* group_ = nullptr;
    ScrollArea* scroll_ = nullptr;
    std::unique_ptr<Anchor> anchor_;
    bool placing_ = false;  // inside ApplyAnchor: the size it sets must not re-place it
    Vec2 position_, scale_{1, 1}, size_{100, 100};
    float rotation_ = 0, visualScale_ = 1;
    bool activeSelf_ = true, activeInHierarchy_ = true, destroyed_ = false;
    // Behaviours with Update or FixedUpdate in this subtree: the update lists are rebuilt
    // only when one of them comes, goes or moves, and the rebuild skips subtrees without.
    int updaters_ = 0;
};

// Which hooks T overrides, found by comparing member pointer types with the base's.
template <class T>
constexpr uint32_t HooksOf() {
    uint32_t m = 0;
    using C = Component;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerDown), decltype(&C::OnPointerDown)>)
        m |= kHookPointerDown;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerUp), decltype(&C::OnPointerUp)>) m |= kHookPointerUp;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerClick), decltype(&C::OnPointerClick)>)
        m |= kHookPointerClick;
    if constexpr (!std::is_same_v<decltype(&T::OnBeginDrag), decltype(&C::OnBeginDrag)> ||
                  !std::is_same_v<decltype(&T::OnDrag), decltype(&C::OnDrag)> ||
                  !std::is_same_v<decltype(&T::OnEndDrag), decltype(&C::OnEndDrag)>)
        m |= kHookDrag;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        using B = Behaviour;
        if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&B::Update)>) m |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&B::FixedUpdate)>)
            m |= kHookFixedUpdate;
    }
    return m;
}

template <class T, class... Args>
T& Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    AttachComponent(std::move(owned), HooksOf<T>());
    return ref;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
        if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
Handle<T>::Handle(T* c) : node(c ? c->GetNode().Handle() : NodeHandle{}), ptr(c) {}

}  // namespace eng
