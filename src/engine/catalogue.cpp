// Sprite sizes and prefab factories.
#include "engine/catalogue.h"

#include "engine/engine.h"

namespace eng {

std::optional<Vec2> SpriteCatalogue::Size(const std::string& name) const {
    auto it = sizes_.find(name);
    if (it == sizes_.end()) return std::nullopt;
    return it->second;
}

Node* PrefabRegistry::Instantiate(const std::string& path, Node* parent) {
    auto it = factories_.find(path);
    if (it == factories_.end()) {
        engine_.Log("Prefab not found: " + path);
        return nullptr;
    }
    // A null parent becomes the canvas root here, so a factory run this way gets a real parent.
    // The caller receives whatever the factory returns, nullptr included.
    return it->second(engine_, parent ? parent : &engine_.Root());
}

}  // namespace eng
