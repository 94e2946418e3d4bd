// Registries by name: the sprite catalogue (natural sizes) and prefabs (factories of
// subtrees, "resources loaded by path").
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/geometry.h"

namespace eng {

class Engine;
class Node;

class SpriteCatalogue {
public:
    void Set(const std::string& name, float w, float h) { sizes_[name] = {w, h}; }
    bool Has(const std::string& name) const { return sizes_.count(name) != 0; }
    // Natural size in canvas units; nullopt for a name never set.
    std::optional<Vec2> Size(const std::string& name) const;
    size_t Count() const { return sizes_.size(); }

private:
    std::map<std::string, Vec2, std::less<>> sizes_;
};

class PrefabRegistry {
public:
    // Builds the subtree under `parent` and returns its root.
    using Factory = std::function<Node*(Engine&, Node* parent)>;

    explicit PrefabRegistry(Engine& engine) : engine_(engine) {}
    void Register(const std::string& path, Factory factory) { factories_[path] = std::move(factory); }
    bool Has(const std::string& path) const { return factories_.count(path) != 0; }
    // Runs the factory of `path` under `parent` (nullptr = canvas root). An unknown path
    // logs "Prefab not found: <path>" and returns nullptr.
    Node* Instantiate(const std::string& path, Node* parent = nullptr);

private:
    Engine& engine_;
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace eng
