// Singleton<T>: base of the services that are found, or made, on first use rather than placed
// with the scene. T names itself (`static constexpr std::string_view kTypeName`) and may
// name a prefab to build it from (`kPrefab`; empty means the type name).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace rf {

template <class T>
class Singleton : public eng::Behaviour {
public:
    // Told whenever the instance is enabled (true) or disabled (false).
    using TypedListener = std::function<void(bool active, std::string_view typeName)>;
    using Listener = std::function<void(bool active)>;
    static inline std::vector<TypedListener> OnActiveChangedTyped;
    static inline std::vector<Listener> OnActiveChanged;

    // The one live T. Looks in the tree, then for a node named like T (or T + "(Clone)"),
    // then builds T's prefab, then makes an empty node; adds T to the node when missing.
    // Throws std::logic_error when the tree holds more than one T.
    static T* Instance(eng::Engine& engine) {
        if (cached_) return cached_;
        int count = 0;
        T* found = nullptr;
        CountLive(engine.Root(), count, found);
        if (count > 1) {
            const std::string message =
                "Singleton: there are " + std::to_string(count) + " of " + std::string(T::kTypeName);
            engine.Log(message);
            throw std::logic_error(message);
        }
        if (found) return cached_ = found;

        const std::string name(T::kTypeName);
        eng::Node* node = engine.FindByName(name);
        if (!node) node = engine.FindByName(name + "(Clone)");
        if (!node) {
            if constexpr (requires { T::kPrefab; }) {
                const std::string path = T::kPrefab.empty() ? name : std::string(T::kPrefab);
                node = engine.Prefabs().Instantiate(path);
                if (!node) engine.Log("Singleton: could not build " + name + " from " + path);
            }
        }
        if (!node) node = engine.CreateNode(name);
        T* t = node->GetComponent<T>();
        if (!t) t = &node->template AddComponent<T>();
        return cached_ = t;
    }

    // Instance, made active, and moved under `parent` (keeping where it is on screen) when given.
    static T* Activate(eng::Engine& engine, eng::Node* parent = nullptr) {
        T* t = Instance(engine);
        t->GetNode().SetActive(true);
        if (parent) t->GetNode().SetParent(parent, true);
        return t;
    }

    // Moves this object under the node named `name`, made at the root when missing.
    void SetParent(const std::string& name) {
        eng::Engine& engine = this->GetEngine();
        eng::Node* parent = engine.FindByName(name);
        if (!parent) parent = engine.CreateNode(name);
        this->GetNode().SetParent(parent, false);
    }

    void CloseWindowAndDestroy() { this->GetEngine().Destroy(&this->GetNode()); }

    void OnEnable() override { Notify(true); }
    void OnDisable() override { Notify(false); }
    void OnDestroy() override {
        if (cached_ == this) cached_ = nullptr;  // also at quit: the engine destroys every node
    }

protected:
    Singleton() = default;

private:
    static void CountLive(const eng::Node& node, int& count, T*& first) {
        if (node.IsDestroyed() || !node.ActiveInHierarchy()) return;
        for (size_t i = 0; i < node.ComponentCount(); ++i)
            if (auto* t = dynamic_cast<T*>(node.ComponentAt(i))) {
                if (!first) first = t;
                ++count;
            }
        for (size_t i = 0; i < node.ChildCount(); ++i) CountLive(*node.Child(i), count, first);
    }
    static void Notify(bool active) {
        for (const auto& fn : OnActiveChangedTyped) fn(active, T::kTypeName);
        for (const auto& fn : OnActiveChanged) fn(active);
    }

    static inline T* cached_ = nullptr;
};

}  // namespace rf
