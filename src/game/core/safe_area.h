// Safe area: panels that keep their contents clear of notches and rounded corners.
// SafeAreaDetection watches the platform's safe area once per frame and tells every panel
// when it changes; a SafeAreaPanel anchors its node to it. The panel's parent must span the
// canvas (a screen's root): the anchors are fractions of the screen.
#pragma once

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

// One per game (the context's `safeArea`).
class SafeAreaDetection final : public eng::Behaviour {
public:
    void Awake() override;   // remembers the safe area it starts with
    void Update() override;  // compares, remembers a new one and raises the event

    // Told of every new safe area (pixels, lower-left origin). Dies with `owner`.
    int OnSafeAreaChanged(std::function<void(const eng::Rect&)> fn, eng::Owner owner);
    void RemoveListener(int id);
    const eng::Rect& Current() const { return safeArea_; }

private:
    eng::Rect safeArea_;
    struct Listener {
        int id;
        eng::Owner owner;
        std::function<void(const eng::Rect&)> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

class SafeAreaPanel final : public eng::Behaviour {
public:
    explicit SafeAreaPanel(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    // Anchors as fractions of the screen: lower-left and upper-right corner of the safe area.
    eng::Vec2 anchorMin{0, 0}, anchorMax{1, 1};
    // Told after every fit, so the screen can lay its contents out in the new rectangle.
    std::function<void()> onFitted;

    void Awake() override;  // fits at once
    void OnEnable() override;
    void OnDisable() override;
    void Refresh();  // fits to the platform's safe area now
    void ApplySafeArea(const eng::Rect& safe);

private:
    int listener_ = 0;
    int canvasListener_ = 0;
};

}  // namespace rf
