#include "game/core/safe_area.h"

#include <algorithm>

namespace rf {

void SafeAreaDetection::Awake() {
    safeArea_ = GetEngine().GetPlatform().SafeArea();
}

void SafeAreaDetection::Update() {
    const eng::Rect now = GetEngine().GetPlatform().SafeArea();
    if (now == safeArea_) return;
    safeArea_ = now;
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    const auto copy = listeners_;
    for (const Listener& l : copy)
        if (l.owner.Alive() && l.fn) l.fn(now);
}

int SafeAreaDetection::OnSafeAreaChanged(std::function<void(const eng::Rect&)> fn, eng::Owner owner) {
    listeners_.push_back({nextId_, std::move(owner), std::move(fn)});
    return nextId_++;
}

void SafeAreaDetection::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void SafeAreaPanel::Awake() {
    Refresh();
}

void SafeAreaPanel::OnEnable() {
    if (ctx.safeArea && !listener_)
        listener_ = ctx.safeArea->OnSafeAreaChanged([this](const eng::Rect& r) { ApplySafeArea(r); }, this);
    // A new screen size moves the safe area within the canvas even when its pixels stay.
    if (!canvasListener_)
        canvasListener_ = GetEngine().AddCanvasListener([this](const eng::CanvasInfo&) { Refresh(); }, this);
    Refresh();
}

void SafeAreaPanel::OnDisable() {
    if (listener_ && ctx.safeArea) ctx.safeArea->RemoveListener(listener_);
    listener_ = 0;
    if (canvasListener_) GetEngine().RemoveCanvasListener(canvasListener_);
    canvasListener_ = 0;
}

void SafeAreaPanel::Refresh() {
    ApplySafeArea(GetEngine().GetPlatform().SafeArea());
}

void SafeAreaPanel::ApplySafeArea(const eng::Rect& safe) {
    const eng::CanvasInfo& c = GetEngine().Canvas();
    const float W = float(std::max(1, c.screenW)), H = float(std::max(1, c.screenH));
    anchorMin = {std::clamp(safe.x / W, 0.f, 1.f), std::clamp(safe.y / H, 0.f, 1.f)};
    anchorMax = {std::clamp((safe.x + safe.w) / W, anchorMin.x, 1.f),
                 std::clamp((safe.y + safe.h) / H, anchorMin.y, 1.f)};
    // The canvas has the screen's shape, so screen fractions are fractions of the parent
    // that spans it; the anchor keeps the panel there when the parent is resized.
    eng::Anchor a = eng::Anchor::Fill();
    a.min = anchorMin;
    a.max = anchorMax;
    GetNode().SetAnchor(a);
    if (onFitted) onFitted();
}

}  // namespace rf
