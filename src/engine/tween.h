// Tweens: typed interpolations stepped once per frame after the scheduler. A tween holds
// its target by handle and stops silently when the target dies.
//   engine.Tweens().Move(node, {0, 100}, 0.2f).Ease(Ease::OutQuad).Delay(0.1f).OnComplete(fn);
// Sections: easing -> Tween (settings) -> Tweens (factory, cancel, step).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/draw_list.h"
#include "engine/geometry.h"
#include "engine/handle.h"

namespace eng {

class Node;
class Image;
class Text;
class CanvasGroup;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InCubic,
    OutCubic,
    InOutCubic,
    OutBack
};
float Evaluate(Ease ease, float t);  // t in 0..1 -> eased progress (OutBack overshoots 1)

// Restart: every loop runs from the start value; Yoyo: back and forth; Incremental: each
// loop goes on from where the last ended.
enum class LoopType { Restart, Yoyo, Incremental };

using TweenId = uint64_t;  // 0 = none

// One running tween. Configure it right after creation; don't keep the reference (it dies
// when the tween ends): keep Id() instead.
class Tween {
public:
    virtual ~Tween() = default;
    Tween& Ease(eng::Ease e) {
        ease_ = e;
        return *this;
    }  // curve of each run; Linear by default
    Tween& Delay(float seconds) {
        delay_ = seconds < 0 ? 0 : seconds;
        return *this;
    }  // once, before the first run; the start value is read after it
    // Total runs: 1 = once (default), n, or -1 = for ever (then OnComplete never runs).
    Tween& Loops(int count, LoopType type = LoopType::Restart) {
        loops_ = count == 0 ? 1 : count;
        loopType_ = type;
        return *this;
    }
    // Runs once, after the final value has been applied (also on Cancel with complete).
    Tween& OnComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    Tween& OnUpdate(std::function<void()> fn) {
        onUpdate_ = std::move(fn);
        return *this;
    }  // after each applied value
    Tween& Unscaled(bool on = true) {
        unscaled_ = on;
        return *this;
    }                                   // run on while the game is frozen
    TweenId Id() const { return id_; }  // for Cancel / IsActive later
    float Duration() const { return duration_; }

protected:
    Tween() = default;
    // Reads the start value when the tween starts (after its delay).
    virtual void Capture() = 0;
    // Applies progress k (eased; 0 = start, 1 = end) of loop number `loop` (from 0).
    virtual void Apply(float k, int loop) = 0;

private:
    friend class Tweens;
    TweenId id_ = 0;
    Owner owner_;
    eng::Ease ease_ = eng::Ease::Linear;
    LoopType loopType_ = LoopType::Restart;
    float duration_ = 0, delay_ = 0;
    int loops_ = 1;
    double elapsed_ = 0;
    uint64_t createdFrame_ = 0;
    bool started_ = false, unscaled_ = false, dead_ = false;
    std::function<void()> onComplete_, onUpdate_;
};

class Tweens {
public:
    // `frameCounter` is the engine's frame number (the frame being run, or the last one).
    explicit Tweens(const uint64_t& frameCounter) : frame_(frameCounter) {}
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Node tweens (local space unless named World). Durations in seconds.
    Tween& Move(Node& node, Vec2 to, float seconds);
    Tween& MoveWorld(Node& node, Vec2 to, float seconds);
    Tween& Rotate(Node& node, float degrees, float seconds);
    Tween& Scale(Node& node, Vec2 to, float seconds);
    Tween& ScaleX(Node& node, float to, float seconds);  // width factor only (card flips)
    // Moves along a chain of cubic Bézier segments in local space: points are
    // p0, c1, c2, p1, c3, c4, p2, ...; a short last group makes a quadratic or straight
    // end. Each segment takes an equal share of the time. Starts at points[0].
    Tween& Path(Node& node, std::vector<Vec2> points, float seconds);
    // Alpha and colour of a graphic or group; the tween belongs to its node.
    Tween& Fade(Image& image, float alpha, float seconds);
    Tween& Fade(Text& text, float alpha, float seconds);
    Tween& Fade(CanvasGroup& group, float alpha, float seconds);
    Tween& ColorTo(Image& image, Color to, float seconds);
    Tween& ColorTo(Text& text, Color to, float seconds);
    // A float from -> to handed to `onValue` each frame; dies with `owner` and is
    // cancelled with its node.
    Tween& Value(Owner owner, float from, float to, float seconds, std::function<void(float)> onValue);

    // Stops every tween of `node` (its own and its components'); `complete` jumps each to
    // its end and runs OnComplete. Safe from inside tween callbacks.
    void Cancel(const Node& node, bool complete = false);
    void Cancel(TweenId id, bool complete = false);
    void CancelAll();                         // no callbacks
    bool IsTweening(const Node& node) const;  // any live tween of that node
    bool IsActive(TweenId id) const;
    size_t ActiveCount() const;  // live tweens

    // Engine only: one frame. Tweens made during frame N first move on frame N + 1.
    void Step(double gameDt, double realDt);
    void PurgeDead();  // engine only: drops tweens whose target died

private:
    Tween& Add(std::unique_ptr<Tween> t, Owner owner, float seconds);
    void Advance(Tween& t);
    template <class Match>
    void CancelWhere(Match match, bool complete);
    void Finish(Tween& t);  // final value + OnComplete
    void Compact();

    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId nextId_ = 1;
    const uint64_t& frame_;
    int stepping_ = 0;
};

}  // namespace eng
