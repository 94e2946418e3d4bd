// Component: what attaches to a node. Lifecycle and pointer hooks are virtual here so the
// built-in widgets and game behaviours share one dispatch; the engine calls them.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/geometry.h"

namespace eng {

class Node;
class Engine;
class Behaviour;

// A pointer event in canvas units (origin at the canvas centre, y up).
struct PointerEvent {
    Vec2 position;       // where the pointer is now
    Vec2 pressPosition;  // where it went down
    Vec2 delta;          // movement since the previous event of this press
};

// Which hooks a component type overrides; worked out at AddComponent time.
enum HookBits : uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookPointerDown = 1u << 2,
    kHookPointerUp = 1u << 3,
    kHookPointerClick = 1u << 4,
    kHookDrag = 1u << 5,  // any of begin-drag / drag / end-drag
    kHookPress = kHookPointerDown | kHookPointerUp | kHookPointerClick,
};

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& GetNode() const { return *node_; }
    Engine& GetEngine() const;
    // Enabled and on an active node that is not being destroyed.
    bool IsActiveAndEnabled() const;
    bool Enabled() const { return enabled_; }
    // Turns the component on or off; calls OnEnable/OnDisable when that changes its state.
    void SetEnabled(bool on);

    // Awake: once, right after AddComponent. May set up itself and its own node; other
    // nodes of the scene may not exist yet, so it must not rely on them.
    virtual void Awake() {}
    // OnEnable: each time the component becomes active and enabled. May start routines and
    // subscribe; must not destroy its own node.
    virtual void OnEnable() {}
    // OnDisable: each time it stops being active and enabled (also before OnDestroy).
    // May unsubscribe; must not start routines (they would stop at once).
    virtual void OnDisable() {}
    // OnDestroy: once, at the end of the frame in which its node was destroyed. The node
    // still exists; handles to it turn invalid right after. Must not start anything.
    virtual void OnDestroy() {}

    // Pointer hooks: reach the hit node or its nearest ancestor that handles them. Keep
    // overrides public (the engine detects them). They may change anything.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}     // the press ended (released or taken by a drag)
    virtual void OnPointerClick(const PointerEvent&) {}  // released over the node it pressed
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}

    uint32_t Hooks() const { return hooks_; }

protected:
    Component() = default;
    void MarkVisualDirty() const;  // a drawing-relevant value changed

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    uint32_t hooks_ = 0;
    bool enabled_ = true;
    void RefreshLive();  // calls OnEnable/OnDisable when active-and-enabled changed
    bool live_ = false;  // last state OnEnable/OnDisable reported
    bool awake_ = false;
    bool isBehaviour_ = false, started_ = false;
};

}  // namespace eng
