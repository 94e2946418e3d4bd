// Sections: life cycle -> requests -> the frame (wheel glide, press, fly, snap, enlarge).
#include "game/map/slider_menu_old.h"

#include <algorithm>
#include <cmath>

#include "game/map/level_item.h"
#include "game/map/map_pack.h"

namespace rf {

// ---------------------------------------------------------------- life cycle

void SliderMenuOld::Start() {
    if (!_scrollRect) _scrollRect = GetNode().GetScrollArea();
    if (_isTestFunctional) CollectItems();
    if (_scrollRect) _scrollRect->SetVerticalNormalizedPosition(0);
    _idCurrentContent = prevId = current = -1;
    lastValue_ = Value();
}

void SliderMenuOld::CollectItems() {
    _slides.clear();
    if (!content) return;
    // The last child is pack 0: walk back from it while the packs are active.
    for (size_t i = content->ChildCount(); i-- > 0;) {
        eng::Node* pack = content->Child(i);
        if (!pack->ActiveSelf()) break;
        for (size_t c = 0; c + 2 < pack->ChildCount(); ++c)
            if (auto* item = pack->Child(c)->GetComponent<LevelItem>()) _slides.push_back(item);
    }
    _scrollStep = _slides.size() > 1 ? 1.f / float(_slides.size() - 1) : 1.f;
}

// ---------------------------------------------------------------- requests

void SliderMenuOld::SetPosition(int index) {
    if (index < 0 || index >= ItemCount()) return;
    needIndex = index;
    if (flyCall_) CancelInvoke(flyCall_);
    flyCall_ = Invoke([this] { StartFly(); }, 0.2);
}

void SliderMenuOld::JumpTo(int index) {
    if (index < 0 || index >= ItemCount()) return;
    needIndex = index;
    flying_ = false;
    wheelPending_ = 0;
    if (_scrollRect) _scrollRect->StopMovement();
    SetValue(float(index) * _scrollStep);
    _idCurrentContent = index;
    lastValue_ = Value();
}

LevelItem* SliderMenuOld::Item(int level) const {
    return level >= 0 && level < ItemCount() ? _slides[size_t(level)] : nullptr;
}

float SliderMenuOld::Value() const {
    return _scrollRect ? _scrollRect->VerticalNormalizedPosition() : 0.f;
}

void SliderMenuOld::SetValue(float v) {
    if (_scrollRect) _scrollRect->SetVerticalNormalizedPosition(v);
}

int SliderMenuOld::BandItem(float value) const {
    if (_slides.empty() || _scrollStep <= 0) return -1;
    const int i = int(std::ceil(value / _scrollStep - 0.5f));
    return std::clamp(i, 0, ItemCount() - 1);
}

void SliderMenuOld::StartFly() {
    flyCall_ = 0;
    if (_isFlyNextPosition) {
        flying_ = true;
        return;
    }
    // Without flying a request makes one step, and none while a fling is on.
    const bool fast = _scrollRect && std::fabs(_scrollRect->Velocity()) > _velocityFreeScroll;
    const float k = fast ? 0.f : std::min(1.f, _margnetTransition * float(Time().unscaledDeltaTime));
    SetValue(Value() + (float(needIndex) * _scrollStep - Value()) * k);
}

// ---------------------------------------------------------------- the frame

void SliderMenuOld::Rest(bool resting) {
    // What moved the scroll meanwhile (a new layout) is no wheel notch to glide back from.
    if (resting_ && !resting) lastValue_ = Value();
    resting_ = resting;
}

void SliderMenuOld::Update() {
    if (resting_ || !_scrollRect || _slides.empty()) return;
    const float dt = float(Time().unscaledDeltaTime);

    // The engine moves the content a whole notch per wheel click. Take that jump back and
    // travel it over the next frames instead, so the wheel glides like a drag.
    const float v = Value();
    if (lastValue_ >= 0 && !_scrollRect->Dragging() && _scrollRect->Velocity() == 0 &&
        std::fabs(v - lastValue_) > 1e-6f) {
        wheelPending_ += v - lastValue_;
        SetValue(lastValue_);
        flying_ = false;
    }
    Glide(dt);

    // Any press holds the snapping; it comes back a moment after the release. A finger that
    // takes hold of the journey also ends a flight.
    const bool down = GetEngine().GetInput().PointerIsDown();
    if (down && !pressed_) {
        SetMagnetOff();
        current = -1;
        if (magnetCall_) CancelInvoke(magnetCall_);
        magnetCall_ = 0;
    } else if (!down && pressed_) {
        magnetCall_ = Invoke(
            [this] {
                magnetCall_ = 0;
                SetMagnetOn();
            },
            timeMagnetActive);
    }
    pressed_ = down;
    if (_scrollRect->Dragging()) flying_ = false;

    const int inView = BandItem(Value());
    if (inView != _idCurrentContent) {
        prevId = _idCurrentContent;
        _idCurrentContent = inView;
        _currentTransition = 0;
    }
    if (flying_)
        Fly(dt);
    else if (_isSliderMagnet && wheelPending_ == 0)
        Snap(dt);
    if (_isScaleObjects) Enlarge(dt);
    CullPacks();
    FadeNearKeepClear();
    lastValue_ = Value();
}

void SliderMenuOld::FadeNearKeepClear() {
    if (keepClear.empty()) return;
    // Gone by the time an item touches what it must keep clear of, whole again `clearFade`
    // away, and untouchable while gone.
    for (LevelItem* item : _slides) {
        eng::Node& n = item->GetNode();
        if (!n.ActiveInHierarchy()) continue;
        const eng::Vec2 at = n.WorldPosition(), half = n.Size() * 0.5f * std::fabs(n.WorldScale().x);
        float apart = clearFade;
        for (const eng::NodeHandle& h : keepClear) {
            const eng::Node* k = h.Get();
            if (!k || !k->ActiveInHierarchy()) continue;
            const eng::Vec2 c = k->WorldPosition(), e = k->Size() * 0.5f * std::fabs(k->WorldScale().x);
            const float dx = std::fabs(at.x - c.x) - half.x - e.x, dy = std::fabs(at.y - c.y) - half.y - e.y;
            apart = std::min(apart, std::max(dx, dy));
        }
        const float alpha = std::clamp(apart / clearFade, 0.f, 1.f);
        eng::CanvasGroup* g = n.GetComponent<eng::CanvasGroup>();
        if (!g) {
            if (alpha >= 1) continue;
            g = &n.AddComponent<eng::CanvasGroup>();
        }
        g->SetAlpha(alpha);
        g->SetBlocksRaycasts(alpha > 0);
    }
}

void SliderMenuOld::CullPacks() {
    // Packs far from the view keep only their marker holder on: the rest would be walked,
    // emitted and thrown away by the draw list every frame the journey moves.
    if (!content || !_scrollRect) return;
    const eng::Node& view = _scrollRect->GetNode();
    const float viewY = view.WorldPosition().y, viewHalf = view.Size().y * 0.5f + cullMargin;
    for (size_t i = 0; i < content->ChildCount(); ++i) {
        eng::Node* pack = content->Child(i);
        const float y = pack->WorldPosition().y, half = pack->Size().y * 0.5f * pack->WorldScale().y;
        const bool near = y - half < viewY + viewHalf && y + half > viewY - viewHalf;
        for (size_t c = 0; c + 1 < pack->ChildCount(); ++c)
            if (pack->Child(c)->ActiveSelf() != near) pack->Child(c)->SetActive(near);
    }
}

void SliderMenuOld::Glide(float dt) {
    if (wheelPending_ == 0) return;
    const float before = Value();
    const float want = wheelPending_ * std::min(1.f, wheelGlide * dt);
    SetValue(before + want);
    const float moved = Value() - before;
    // At either end the rest of the notch has nowhere to go.
    wheelPending_ = std::fabs(moved - want) > 1e-6f ? 0.f : wheelPending_ - moved;
    if (std::fabs(wheelPending_) < 1e-5f) wheelPending_ = 0;
}

void SliderMenuOld::Fly(float dt) {
    const float target = float(needIndex) * _scrollStep;
    const float value = Value();
    if (std::fabs(target - value) <= 0.0025f) {
        flying_ = false;  // the snapping settles the last bit
        return;
    }
    SetValue(value + (target - value) * std::min(1.f, _margnetTransition * dt));
}

void SliderMenuOld::Snap(float dt) {
    if (!isMagnet || pressed_ || _idCurrentContent < 0) return;
    // A fling passes items freely; snapping takes over once it has slowed.
    if (std::fabs(_scrollRect->Velocity()) >= _velocityFreeScroll) {
        _currentTransition = 0;
        return;
    }
    if (_currentTransition == 0) {
        _currentTransition = _margnetTransition;
        _scrollRect->StopMovement();
    }
    current = _idCurrentContent;
    const float target = float(current) * _scrollStep;
    const float factor = _currentTransition > 0 ? _currentTransition : speedMagnet;
    const float value = Value();
    if (std::fabs(target - value) < 1e-6f) return;
    const float next = value + (target - value) * std::min(1.f, factor * dt);
    SetValue(std::fabs(target - next) < 2e-6f ? target : next);
}

void SliderMenuOld::Enlarge(float dt) {
    // A tenth of the way per sixtieth of a second, whatever the frame rate.
    const float k = 1.f - std::pow(0.9f, dt * 60.f);
    for (int i = 0; i < ItemCount(); ++i) {
        eng::Node& n = _slides[size_t(i)]->GetNode();
        const eng::Vec2 want = i == _idCurrentContent ? _activeScale : _baseScale;
        const eng::Vec2 s = n.Scale();
        if (s == want) continue;
        eng::Vec2 next{s.x + (want.x - s.x) * k, s.y + (want.y - s.y) * k};
        if (std::fabs(next.x - want.x) < 1e-3f && std::fabs(next.y - want.y) < 1e-3f) next = want;
        n.SetScale(next);
    }
}

}  // namespace rf
