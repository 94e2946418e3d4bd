/*
 * Publishes the instance that woke last and clears the pointer when that instance is destroyed.
 */
#include "game/shell/scene_manager.h"

namespace rf {

SceneManager* SceneManager::instance = nullptr;

SceneManager::~SceneManager() {
    if (instance == this) instance = nullptr;
}

void SceneManager::Awake() { instance = this; }

}  // namespace rf
