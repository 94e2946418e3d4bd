// Tweens: easing curves, the typed tween kinds and the per-frame step.
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/widgets.h"

namespace eng {

// Clamps t first, so an early or late time gives an end value of the curve. The result itself may
// leave 0..1: OutBack at t = 0.5 gives about 1.09 before settling at 1, so setters must cope with
// overshoot.
float Evaluate(Ease ease, float t) {
    constexpr float kPi = 3.14159265358979323846f;
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The halves meet at 0.5; the second is the first mirrored, so t = 0.75 gives 1 - 0.5
            // * 0.5 / 2 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    // Reached only by a value outside the cases above, which then moves linearly.
    return t;
}

namespace {

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec2 Mix(Vec2 a, Vec2 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}
// Only alpha is clamped: an overshooting ease or an incremental loop can push the factor past 1.
// The colour channels pass through as computed.
Color Mix(Color a, Color b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), std::clamp(Mix(a.a, b.a, t), 0.f, 1.f)};
}

// A value read at start and written each frame, moving from the start value to `to`.
template <class V, class Get, class Set>
class LerpTween final : public Tween {
public:
    LerpTween(V to, Get get, Set set) : to_(to), get_(std::move(get)), set_(std::move(set)) {}
    // Runs when the delay is over, not at creation, so the motion starts from wherever the value
    // is by then.
    void Capture() override { from_ = get_(); }
    // Whole loops add to the factor: from 10 to 30 with loop 2 and k 0.5 gives 10 + 20 * 2.5 = 60.
    // Restart and yoyo tweens pass loop 0.
    void Apply(float k, int loop) override { set_(Mix(from_, to_, float(loop) + k)); }

private:
    V from_{}, to_;
    Get get_;
    Set set_;
};

// Deduces the closure types, which callers cannot spell out for LerpTween themselves.
template <class V, class Get, class Set>
std::unique_ptr<Tween> MakeLerp(V to, Get get, Set set) {
    return std::make_unique<LerpTween<V, Get, Set>>(to, std::move(get), std::move(set));
}

// Any graphic's alpha or colour: images, texts and canvas groups alike.
template <class Graphic>
std::unique_ptr<Tween> AlphaLerp(Graphic* g, float to) {
    return MakeLerp(
        to, [g] { return g->Alpha(); }, [g](float v) { g->SetAlpha(v); });
}

template <class Graphic>
std::unique_ptr<Tween> ColorLerp(Graphic* g, Color to) {
    return MakeLerp(
        to, [g] { return g->GetColor(); }, [g](Color c) { g->SetColor(c); });
}

// Follows chained Bezier curves in which neighbours share an end point: 7 points make curves 0-3
// and 3-6. The points are used as given, so the node jumps to the first one instead of starting
// where it stands, and the loop index is ignored.
class PathTween final : public Tween {
public:
    PathTween(Node* node, std::vector<Vec2> points) : node_(node), points_(std::move(points)) {}
    void Capture() override {}
    void Apply(float k, int) override {
        if (points_.empty()) return;
        // At needs 0..1; an overshooting ease would otherwise run past the last curve.
        node_->SetPosition(At(std::clamp(k, 0.f, 1.f)));
    }

private:
    Vec2 At(float k) const {
        size_t n = points_.size();
        if (n == 1) return points_[0];
        // Rounds (n - 1) / 3 up: 4 points give 1 segment, 5 give 2. With n at least 2 the result
        // is at least 1, so `segments - 1` cannot wrap.
        size_t segments = (n - 1 + 2) / 3;
        // The min keeps k = 1 in the last segment, where u becomes 1, instead of one beyond it.
        size_t seg = std::min(segments - 1, size_t(k * float(segments)));
        float u = k * float(segments) - float(seg);
        // A leftover group is shorter: with 5 points, segment 1 covers points 3 and 4 and is a
        // straight line.
        size_t first = seg * 3, last = std::min(first + 3, n - 1);
        // De Casteljau over this segment's points (cubic, or shorter for the last group).
        Vec2 p[4];
        size_t m = last - first + 1;
        for (size_t i = 0; i < m; ++i) p[i] = points_[first + i];
        for (size_t level = m - 1; level > 0; --level)
            for (size_t i = 0; i < level; ++i) p[i] = Mix(p[i], p[i + 1], u);
        return p[0];
    }
    Node* node_;
    std::vector<Vec2> points_;
};

}  // namespace

// The returned reference survives growth of the list, because each tween is its own heap object;
// it ends when Compact destroys the tween.
Tween& Tweens::Add(std::unique_ptr<Tween> t, Owner owner, float seconds) {
    t->id_ = nextId_++;
    t->owner_ = std::move(owner);
    // A zero duration makes Advance finish the tween as soon as its delay has passed.
    t->duration_ = seconds < 0 ? 0 : seconds;
    t->createdFrame_ = frame_;
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

Tween& Tweens::Move(Node& node, Vec2 to, float seconds) {
    Node* n = &node;
    return Add(MakeLerp(
                   to, [n] { return n->Position(); }, [n](Vec2 v) { n->SetPosition(v); }),
               n, seconds);
}

Tween& Tweens::MoveWorld(Node& node, Vec2 to, float seconds) {
    Node* n = &node;
    return Add(MakeLerp(
                   to, [n] { return n->WorldPosition(); }, [n](Vec2 v) { n->SetWorldPosition(v); }),
               n, seconds);
}

Tween& Tweens::Rotate(Node& node, float degrees, float seconds) {
    Node* n = &node;
    return Add(MakeLerp(
                   degrees, [n] { return n->Rotation(); }, [n](float v) { n->SetRotation(v); }),
               n, seconds);
}

Tween& Tweens::Scale(Node& node, Vec2 to, float seconds) {
    Node* n = &node;
    return Add(MakeLerp(
                   to, [n] { return n->Scale(); }, [n](Vec2 v) { n->SetScale(v); }),
               n, seconds);
}

Tween& Tweens::ScaleX(Node& node, float to, float seconds) {
    Node* n = &node;
    return Add(MakeLerp(
                   to, [n] { return n->Scale().x; },
                   [n](float v) {
                       // Reads y afresh on each write, so other changes to the vertical scale are
                       // kept.
                       n->SetScale(Vec2{v, n->Scale().y});
                   }),
               n, seconds);
}

Tween& Tweens::Path(Node& node, std::vector<Vec2> points, float seconds) {
    return Add(std::make_unique<PathTween>(&node, std::move(points)), &node, seconds);
}

Tween& Tweens::Fade(Image& image, float alpha, float seconds) {
    return Add(AlphaLerp(&image, alpha), &image.GetNode(), seconds);
}

Tween& Tweens::Fade(Text& text, float alpha, float seconds) {
    return Add(AlphaLerp(&text, alpha), &text.GetNode(), seconds);
}

Tween& Tweens::Fade(CanvasGroup& group, float alpha, float seconds) {
    return Add(AlphaLerp(&group, alpha), &group.GetNode(), seconds);
}

Tween& Tweens::ColorTo(Image& image, Color to, float seconds) {
    return Add(ColorLerp(&image, to), &image.GetNode(), seconds);
}

Tween& Tweens::ColorTo(Text& text, Color to, float seconds) {
    return Add(ColorLerp(&text, to), &text.GetNode(), seconds);
}

// The start is the given `from`, not a value read from anywhere; the owner only decides how long
// the tween lives.
Tween& Tweens::Value(Owner owner, float from, float to, float seconds, std::function<void(float)> onValue) {
    auto set = [fn = std::move(onValue)](float v) {
        // Calling an empty std::function would throw.
        if (fn) fn(v);
    };
    return Add(MakeLerp(
                   to, [from] { return from; }, std::move(set)),
               std::move(owner), seconds);
}

template <class Match>
void Tweens::CancelWhere(Match match, bool complete) {
    {
        // While this count is above zero Compact does nothing, so callbacks may cancel or add
        // tweens without shifting the indices here. The guard lowers it even if a callback throws,
        // and the inner scope ends before the Compact below.
        ++stepping_;
        struct Guard {
            int& n;
            ~Guard() { --n; }
        } guard{stepping_};
        // Only tweens present now: an OnComplete may start a fresh tween on the same target.
        size_t count = tweens_.size();
        for (size_t i = 0; i < count; ++i) {
            Tween& t = *tweens_[i];
            if (t.dead_ || !match(t)) continue;
            if (complete)
                Finish(t);
            else
                t.dead_ = true;
        }
    }
    Compact();
}

void Tweens::Cancel(const Node& node, bool complete) {
    NodeHandle h = node.Handle();
    CancelWhere([&](const Tween& t) { return t.owner_.node == h; }, complete);
}

void Tweens::Cancel(TweenId id, bool complete) {
    CancelWhere([id](const Tween& t) { return t.id_ == id; }, complete);
}

// Completes nothing and calls no callbacks. From inside a callback it only marks; the outer loop's
// Compact removes the tweens.
void Tweens::CancelAll() {
    for (auto& t : tweens_) t->dead_ = true;
    Compact();
}

bool Tweens::IsTweening(const Node& node) const {
    NodeHandle h = node.Handle();
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return !t->dead_ && t->owner_.node == h; });
}

bool Tweens::IsActive(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return !t->dead_ && t->id_ == id; });
}

size_t Tweens::ActiveCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->dead_; }));
}

void Tweens::Step(double gameDt, double realDt) {
    {
        ++stepping_;
        struct Guard {
            int& n;
            ~Guard() { --n; }
        } guard{stepping_};
        // Tweens added by callbacks in this step wait for the next frame.
        size_t count = tweens_.size();
        for (size_t i = 0; i < count; ++i) {
            Tween& t = *tweens_[i];
            if (t.dead_) continue;
            // Checked before anything is applied, because the setters hold raw pointers to the
            // node or its graphic.
            if (!t.owner_.Alive()) {
                t.dead_ = true;
                continue;
            }
            // A tween gets no time in the frame that created it.
            if (t.createdFrame_ >= frame_) continue;
            t.elapsed_ += t.unscaled_ ? realDt : gameDt;
            Advance(t);
        }
    }
    Compact();
}

void Tweens::Advance(Tween& t) {
    constexpr double kEps = 1e-6;
    // The tolerance absorbs rounding in the summed frame times, which could otherwise cost an
    // extra frame.
    if (t.elapsed_ + kEps < t.delay_) return;
    if (!t.started_) {
        t.started_ = true;
        t.Capture();
    }
    double p = t.elapsed_ - t.delay_;
    if (t.duration_ <= 0) {
        Finish(t);
        return;
    }
    // With duration 0.5 and p = 1.2 this is round 2, and local becomes 0.4. Two loops would be
    // over by now; a loop count of zero or less never ends here.
    double round = std::floor((p + kEps) / t.duration_);
    if (t.loops_ > 0 && round >= t.loops_) {
        Finish(t);
        return;
    }
    float local = std::clamp(float((p - round * t.duration_) / t.duration_), 0.f, 1.f);
    int loop = int(round);
    switch (t.loopType_) {
        case LoopType::Restart:
            t.Apply(Evaluate(t.ease_, local), 0);
            break;
        case LoopType::Yoyo:
            // Odd rounds run the same curve backwards instead of easing afresh: InQuad at local
            // 0.25 evaluates 0.75, giving 0.5625.
            t.Apply(Evaluate(t.ease_, loop % 2 ? 1 - local : local), 0);
            break;
        case LoopType::Incremental:
            t.Apply(Evaluate(t.ease_, local), loop);
            break;
    }
    if (t.onUpdate_) t.onUpdate_();
}

void Tweens::Finish(Tween& t) {
    if (t.dead_) return;
    // Marked before any setter or callback runs, so a nested cancel of this tween returns early
    // and it completes once.
    t.dead_ = true;
    if (!t.owner_.Alive()) return;
    // A tween completed during its delay has no start value yet, and incremental or yoyo ends
    // depend on it.
    if (!t.started_) {
        t.started_ = true;
        t.Capture();
    }
    int last = t.loops_ > 0 ? t.loops_ - 1 : 0;
    switch (t.loopType_) {
        case LoopType::Restart:
            t.Apply(1, 0);
            break;
        case LoopType::Yoyo:
            // An even number of loops ends back at the start: 2 loops give last = 1 and factor 0.
            // An endless yoyo counts as one loop and ends at the target.
            t.Apply(last % 2 ? 0.f : 1.f, 0);
            break;
        case LoopType::Incremental:
            // Three loops give last = 2, so the value ends three full distances from the start.
            t.Apply(1, last);
            break;
    }
    auto onUpdate = std::move(t.onUpdate_);
    auto onComplete = std::move(t.onComplete_);
    if (onUpdate) onUpdate();
    if (onComplete) onComplete();
}

// Drops tweens whose owner is gone, without completing them.
void Tweens::PurgeDead() {
    for (auto& t : tweens_)
        if (!t->owner_.Alive()) t->dead_ = true;
    Compact();
}

void Tweens::Compact() {
    if (stepping_ > 0) return;
    // Move the dead out first: destroying their callbacks may run destructors that call in.
    std::vector<std::unique_ptr<Tween>> doomed;
    for (auto& t : tweens_)
        if (t->dead_) doomed.push_back(std::move(t));
    if (doomed.empty()) return;
    // The moved-out slots are null now; erasing them keeps the remaining tweens in order.
    std::erase(tweens_, nullptr);
    // Destructors that call back in can then only mark tweens; those wait for the next Compact.
    ++stepping_;
    doomed.clear();
    --stepping_;
}

}  // namespace eng
