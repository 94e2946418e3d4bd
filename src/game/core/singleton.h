// Singleton<T>: base of the services that are found, or made, on first use rather than placed
// with the scene. "Single" is per game: the cache and the listeners live on each engine's root. T names
// itself (`static constexpr std::string_view kTypeName`) and may name a prefab to build it from (`kPrefab`;
// empty means the type name).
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
    // The listeners of `engine`'s T: each game has its own.
    static std::vector<TypedListener>& OnActiveChangedTyped(eng::Engine& engine) {
        return State(engine).typed;
    }
    static std::vector<Listener>& OnActiveChanged(eng::Engine& engine) { return State(engine).plain; }

    // The one live T of `engine`. Looks in the tree, then for a node named like T (or
    // T + "(Clone)"), then builds T's prefab, then makes an empty node; adds T to the node
    // when missing. Throws std::logic_error when the tree holds more than one T.
    static T* Instance(eng::Engine& engine) {
        T*& cached_ = State(engine).cached;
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

    void OnEnable() override { Notify(this->GetEngine(), true); }
    void OnDisable() override { Notify(this->GetEngine(), false); }
    void OnDestroy() override {
        // Also at quit: the engine destroys every node.
        if (PerEngine* s = Find(this->GetEngine()); s && s->cached == this) s->cached = nullptr;
    }

protected:
    Singleton() = default;

private:
    // What the type keeps per engine, on the engine's root node: its cache and listeners.
    struct PerEngine final : eng::Component {
        T* cached = nullptr;
        std::vector<TypedListener> typed;
        std::vector<Listener> plain;
    };
    static PerEngine* Find(eng::Engine& engine) { return engine.Root().GetComponent<PerEngine>(); }
    static PerEngine& State(eng::Engine& engine) {
        if (PerEngine* s = Find(engine)) return *s;
        return engine.Root().AddComponent<PerEngine>();
    }

    static void CountLive(const eng::Node& node, int& count, T*& first) {
        if (node.IsDestroyed() || !node.ActiveInHierarchy()) return;
        for (size_t i = 0; i < node.ComponentCount(); ++i)
            if (auto* t = dynamic_cast<T*>(node.ComponentAt(i))) {
                if (!first) first = t;
                ++count;
            }
        for (size_t i = 0; i < node.ChildCount(); ++i) CountLive(*node.Child(i), count, first);
    }
    static void Notify(eng::Engine& engine, bool active) {
        const PerEngine* s = Find(engine);
        if (!s) return;  // nobody listens yet
        for (const auto& fn : s->typed) fn(active, T::kTypeName);
        for (const auto& fn : s->plain) fn(active);
    }
};

}  // namespace rf
