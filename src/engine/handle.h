// Generation-counted handles to nodes and their components, and the Owner that binds
// callbacks (delayed calls, tweens, listeners) to the life of a node or component.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;
class Component;
class NodeRegistry;

// Weak reference to a node: reads null once the node is gone, never dangles.
struct NodeHandle {
    const NodeRegistry* registry = nullptr;
    uint32_t index = 0, generation = 0;

    Node* Get() const;  // the node, or nullptr when destroyed (or default-constructed)
    bool Valid() const { return Get() != nullptr; }
    explicit operator bool() const { return Valid(); }
    Node* operator->() const { return Get(); }
    bool operator==(const NodeHandle& o) const {
        return registry == o.registry && index == o.index && generation == o.generation;
    }
};

// Weak reference to a component. Components live exactly as long as their node.
template <class T>
struct Handle {
    NodeHandle node;
    T* ptr = nullptr;

    Handle() = default;
    explicit Handle(T* c);  // defined in node.h (needs Node)
    T* Get() const { return node.Valid() ? ptr : nullptr; }
    bool Valid() const { return Get() != nullptr; }
    explicit operator bool() const { return Valid(); }
    T* operator->() const { return Get(); }
};

// Slot table behind NodeHandle. Owned by the Engine; one per engine.
class NodeRegistry {
public:
    NodeHandle Add(Node* node);  // engine only: registers a new node
    void Remove(NodeHandle h);   // engine only: the node is being deleted
    Node* Resolve(const NodeHandle& h) const {
        if (h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.node : nullptr;
    }
    Node* FindById(uint32_t id) const;  // node by its serial id, or nullptr
    size_t Count() const { return byId_.size(); }

private:
    struct Slot {
        Node* node = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::unordered_map<uint32_t, Node*> byId_;
};

inline Node* NodeHandle::Get() const {
    return registry ? registry->Resolve(*this) : nullptr;
}

// Who a callback belongs to. It dies with that node (or the node of that component);
// `key` tells owners on one node apart so one behaviour can cancel only its own calls.
// A default Owner belongs to the engine and lives as long as it.
struct Owner {
    NodeHandle node;
    const void* key = nullptr;

    Owner() = default;
    Owner(std::nullptr_t) {}
    Owner(const Node* n);       // NOLINT: implicit on purpose, so `Invoke(this, ...)` reads well
    Owner(const Component* c);  // NOLINT
    bool IsGlobal() const { return key == nullptr; }
    bool Alive() const;  // global, or the node still exists and is not being destroyed
};

}  // namespace eng
