/*
 * Keeps panels inside the part of the screen the platform reports as usable. The detector polls
 * the rectangle in Update and hands a changed one to its listeners; a panel listens while enabled
 * and turns the pixel rectangle into anchors and into a position and size in canvas units. Panels
 * find the detector through a static pointer, so it has to be awake before a panel is enabled for
 * that panel to subscribe.
 */
#include "game/shell/safe_area.h"

#include <algorithm>

namespace rf {

SafeAreaDetection* SafeAreaDetection::instance = nullptr;

SafeAreaDetection::~SafeAreaDetection() {
    // A later instance may have taken the pointer over, so only the one it names clears it.
    if (instance == this) instance = nullptr;
}

void SafeAreaDetection::Awake() {
    instance = this;
    safeArea_ = GetEngine().GetPlatform().SafeArea();
}

void SafeAreaDetection::Update() {
    const eng::Rect now = GetEngine().GetPlatform().SafeArea();
    if (now == safeArea_) return;
    safeArea_ = now;
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    // Callbacks may add or remove listeners, which would invalidate a loop over the live list. The
    // owner is tested again below because an earlier callback can destroy a later one's owner.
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
    // A non-zero id marks a live subscription, so enabling twice does not register twice.
    if (SafeAreaDetection::instance && !listener_)
        listener_ = SafeAreaDetection::instance->OnSafeAreaChanged(
            [this](const eng::Rect& r) { ApplySafeArea(r); }, this);
    // A new screen size moves the safe area within the canvas even when its pixels stay.
    if (!canvasListener_)
        canvasListener_ = GetEngine().AddCanvasListener([this](const eng::CanvasInfo&) { Refresh(); }, this);
    // Changes made while the panel was disabled did not reach it, so it fits itself again.
    Refresh();
}

void SafeAreaPanel::OnDisable() {
    if (listener_ && SafeAreaDetection::instance) SafeAreaDetection::instance->RemoveListener(listener_);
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
    anchorMin = {safe.x / W, safe.y / H};
    anchorMax = {(safe.x + safe.w) / W, (safe.y + safe.h) / H};
    // The screen in canvas units (the canvas is fitted inside it, centred), the anchors
    // within it, and what of that lies on the canvas.
    const float scale = GetEngine().CanvasScale();
    // For a 1000 x 2000 screen with safe area {0, 100, 1000, 1800} and scale 2, the anchors are
    // 0.05 and 0.95 in height, sh is 1000, and y runs from -450 to 450. A canvas 800 high then
    // cuts that to -400..400.
    const float sw = W / scale, sh = H / scale;
    float x0 = -sw * 0.5f + anchorMin.x * sw, x1 = -sw * 0.5f + anchorMax.x * sw;
    float y0 = -sh * 0.5f + anchorMin.y * sh, y1 = -sh * 0.5f + anchorMax.y * sh;
    x0 = std::max(x0, -c.width * 0.5f);
    x1 = std::min(x1, c.width * 0.5f);
    y0 = std::max(y0, -c.height * 0.5f);
    y1 = std::min(y1, c.height * 0.5f);
    // Clamping can cross the edges when the safe area lies wholly off the canvas; the size then
    // becomes zero instead of negative.
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    GetNode().SetPosition({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f});
    GetNode().SetSize({x1 - x0, y1 - y0});
    if (onFitted) onFitted();
}

}  // namespace rf
