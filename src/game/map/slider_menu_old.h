// The journey's scroll: a vertical eng::ScrollArea over the packs whose value 0 shows level
// 0 and 1 the last level, item i sitting in view at i / (items - 1). Snaps to the nearest
// item once a fling has slowed, flies to an item on request, enlarges the item in view, and
// turns wheel notches into a smooth glide.
#pragma once

#include <vector>

#include "engine/engine.h"

namespace rf {

class LevelItem;

class SliderMenuOld final : public eng::Behaviour {
public:
    // ---- behaviour switches and tuning (designer values)
    bool _isFlyNextPosition = true;
    bool _isSliderMagnet = true;
    bool _isScaleObjects = true;
    bool _isTestFunctional = true;     // collect the items from the packs at start
    float _margnetTransition = 0.05f;  // snap and fly factor, per second
    float _velocityFreeScroll = 80;    // canvas units/s above which nothing snaps
    float _currentTransition = 0;
    float speedMagnet = 1;       // snap factor per second when the transition is 0
    float timeMagnetActive = 1;  // seconds after a release before snapping resumes
    bool isMagnet = true;
    eng::Vec2 _activeScale{1.1f, 1.1f};
    eng::Vec2 _baseScale{1, 1};
    float wheelGlide = 16;   // per second: how fast a wheel notch's distance is travelled
    float cullMargin = 300;  // canvas units beyond the view where packs are still drawn
    // What the items fade out near, so they never show through it (home's title), and over
    // how many canvas units they come back.
    std::vector<eng::NodeHandle> keepClear;
    float clearFade = 24;

    // ---- references
    eng::ScrollArea* _scrollRect = nullptr;  // own node's when not set
    eng::Node* content = nullptr;            // parent of the packs

    // ---- state
    std::vector<LevelItem*> _slides;  // index = level index
    float _scrollStep = 0;
    int _idCurrentContent = -1, prevId = -1, current = -1;
    int needIndex = 0;

    void Start() override;
    void Update() override;

    // Sends the scroll to item `index` 0.2 s from now; ignored outside the items.
    void SetPosition(int index);
    // Puts item `index` in view at once (no fly): layout changes and tests.
    void JumpTo(int index);
    // While the home screen is hidden (the table over it) the journey can neither move nor be
    // seen, so its frame does nothing: a still table's clock tick pays nothing for it.
    void Rest(bool resting);
    void SetMagnetOn() { isMagnet = true; }
    void SetMagnetOff() { isMagnet = false; }

    LevelItem* Item(int level) const;  // nullptr outside the items
    int ItemCount() const { return int(_slides.size()); }
    int ItemInView() const { return _idCurrentContent; }
    float Value() const;  // the scroll's value, 0..1
    bool Flying() const { return flying_; }
    // The item whose band holds the scroll's value.
    int BandItem(float value) const;
    void CollectItems();

private:
    void StartFly();
    void Fly(float dt);
    void Snap(float dt);
    void Enlarge(float dt);
    void Glide(float dt);
    void SetValue(float v);
    void CullPacks();
    void FadeNearKeepClear();

    bool flying_ = false, pressed_ = false, resting_ = false;
    float lastValue_ = -1;  // the value as this behaviour left it last frame
    float wheelPending_ = 0;
    double magnetAt_ = 0;  // game time from which snapping may resume
    eng::InvokeId flyCall_ = 0, magnetCall_ = 0;
};

}  // namespace rf
