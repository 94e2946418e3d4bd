// Input: pointer, wheel and key events queued by the front end and handled at the start of
// Engine::Frame; hit testing; routing of presses, clicks and drags to components.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/geometry.h"
#include "engine/handle.h"

namespace eng {

class Engine;

class Input {
public:
    static constexpr float kDragThreshold = 12;  // canvas units a press moves before it is a drag

    explicit Input(Engine& engine) : engine_(engine) {}

    // Queue events (canvas units). Front ends and the driver; handled next Frame.
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);
    void Wheel(float notches);   // positive = away from the user (shows what is above)
    void Key(std::string name);  // e.g. "back"

    // The topmost active raycast target at (x, y) whose canvas groups all block raycasts;
    // nullptr when none. Respects rotation, scale and scroll clipping.
    Node* HitTest(float x, float y) const;

    // The node whose click last fired (a button, or a node with a click hook), and how many
    // clicks have fired so far, so the driver can tell which node took a tap.
    NodeHandle LastClicked() const { return lastClicked_; }
    uint64_t ClickCount() const { return clicks_; }
    bool PointerIsDown() const { return down_; }  // as of the events handled so far
    Vec2 PointerPosition() const { return pointer_; }
    bool HasQueuedEvents() const { return !queue_.empty(); }  // events waiting for the next Frame

    // Key listeners, called in the order added; each dies with its owner.
    int AddKeyListener(std::function<void(const std::string&)> fn, Owner owner = {});
    void RemoveKeyListener(int id);

    void Process();  // engine only: handles the queue

private:
    struct Event {
        enum class Kind { Down, Move, Up, Wheel, Key } kind;
        Vec2 p;
        float amount = 0;
        std::string key;
    };
    struct KeyListener {
        int id;
        Owner owner;
        std::function<void(const std::string&)> fn;
    };
    void HandleDown(Vec2 p);
    void HandleMove(Vec2 p);
    void HandleUp(Vec2 p);
    void HandleWheel(float amount);
    void HandleKey(const std::string& key);
    // Nearest node from `hit` upwards with a live component having any of `hooks`.
    static Node* HandlerFor(Node* hit, uint32_t hooks);
    template <class Fn>
    static void ForHooks(Node* node, uint32_t hooks, Fn&& fn);

    Engine& engine_;
    std::vector<Event> queue_, work_;
    NodeHandle press_, drag_, lastClicked_;
    Vec2 pointer_, pressPos_, lastPos_;
    bool down_ = false, dragging_ = false;
    uint64_t clicks_ = 0;
    std::vector<KeyListener> keyListeners_;
    int nextKey_ = 1;
};

}  // namespace eng
