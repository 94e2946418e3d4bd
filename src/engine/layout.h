// Layout widgets: GridLayout places the active children of its node in cells; ScrollArea
// scrolls one content child vertically with drag, wheel, inertia and elasticity.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/geometry.h"
#include "engine/handle.h"

namespace eng {

// Lays out the node's active children in sibling order, every frame (after animators) and
// on Apply(). Children get the cell size. Fields are plain settings; change them freely.
class GridLayout final : public Component {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    // Where the block of cells sits inside the node rect when it is smaller.
    enum class Align {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int columns = 0;  // fixed column count; 0 = as many as fit the width
    Corner startCorner = Corner::UpperLeft;
    Align childAlign = Align::UpperLeft;
    Padding padding;
    bool fitHeight = false;  // grow or shrink the node's height to its rows (scroll content)

    void Apply();  // lays out now; any code may call it after changing children
    void Awake() override;
    void OnDestroy() override;
};

// Scrolls its content (a direct child) vertically inside the node rect. Position 1 shows
// the top of the content, 0 the bottom, like a scroll bar's value.
class ScrollArea final : public Component {
public:
    enum class Movement { Elastic, Clamped, Unrestricted };

    Movement movement = Movement::Elastic;
    float elasticity = 0.1f;  // seconds to spring back when pulled past an end
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the speed left after one second
    float wheelStep = 60;             // canvas units per wheel notch
    bool clip = true;                 // content outside the viewport is neither drawn nor hit

    // The node scrolled; must be a direct child. nullptr detaches.
    void SetContent(Node* content);
    Node* Content() const { return content_.Get(); }

    float VerticalNormalizedPosition() const;     // 0 = bottom .. 1 = top
    void SetVerticalNormalizedPosition(float v);  // clamped to 0..1; keeps any velocity
    float Velocity() const { return velocity_; }  // canvas units/s, > 0 = content moving up
    void SetVelocity(float v) { velocity_ = v; }
    void StopMovement() { velocity_ = 0; }
    bool Dragging() const { return dragging_; }
    bool IsMoving() const;  // inertia or spring-back in progress

    // Called with the new normalised position whenever the content moved. Dies with `owner`.
    int OnValueChanged(std::function<void(float)> fn, Owner owner = {});

    void Scroll(float notches);  // wheel: positive shows what is above
    void Tick(double dt);        // engine only: inertia and spring-back, unscaled seconds

    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float ContentY() const;
    void SetContentY(float y);
    float Range() const;               // how far the content can move, >= 0
    float TopY() const;                // content y that shows its top (position 1)
    float OutOfBounds(float y) const;  // signed distance past the nearest end, 0 inside
    void Notify();

    NodeHandle content_;
    float velocity_ = 0, dragStartY_ = 0, prevY_ = 0, lastNotified_ = -1;
    Vec2 dragStartPointer_;
    bool dragging_ = false;
    struct Listener {
        int id;
        Owner owner;
        std::function<void(float)> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

}  // namespace eng
