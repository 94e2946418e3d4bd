// Built-in widgets: Graphic (Image, Text, PathLine) draw; CanvasGroup fades and gates a
// subtree; Button turns taps into clicks. Sections: drawing context -> graphics -> group -> button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/draw_list.h"
#include "engine/geometry.h"
#include "engine/handle.h"

namespace eng {

// World placement of the node being drawn, handed to Graphic::Emit.
struct DrawContext {
    Affine2 world;       // node space -> canvas space (visual scale included)
    float rotation = 0;  // world rotation, degrees
    Vec2 scale{1, 1};    // world scale
    float alpha = 1;     // product of the canvas-group alphas above (and on) the node
    uint32_t nodeId = 0;
};

// Where graphics put their draw items; reuses storage between builds.
class DrawSink {
public:
    DrawItem& Push();  // a cleared item at the back
    std::vector<DrawItem>& Items() { return items_; }
    size_t Count() const { return count_; }
    void Reset() { count_ = 0; }
    void Truncate(size_t n) {
        if (n < count_) count_ = n;
    }  // forget items from n on
    void Trim() { items_.resize(count_); }

private:
    std::vector<DrawItem> items_;
    size_t count_ = 0;
};

// Something a node draws. One per node is drawn (the first added).
class Graphic : public Component {
public:
    Color GetColor() const { return color_; }  // tint incl. alpha, before canvas groups
    void SetColor(Color c);
    float Alpha() const { return color_.a; }
    void SetAlpha(float a);  // clamped to 0..1; keeps the rgb
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }  // false: touches pass through this graphic

    // Engine only: appends this graphic's items (already in canvas space).
    virtual void Emit(const DrawContext& ctx, DrawSink& sink) const = 0;

protected:
    explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}
    void Place(const DrawContext& ctx, DrawItem& item) const;  // centre, size, rotation of the node rect

private:
    Color color_;
    bool raycastTarget_;
};

// A sprite by name, tinted. An empty name draws a plain rectangle in the colour.
class Image final : public Graphic {
public:
    explicit Image(std::string sprite = {}, Color color = {}) : Graphic(true), sprite_(std::move(sprite)) {
        SetColorQuiet(color);
    }
    const std::string& Sprite() const { return sprite_; }  // name the front end paints
    void SetSprite(std::string name);
    FillMethod Fill() const { return fill_; }
    void SetFill(FillMethod m);  // None draws the whole sprite
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on);  // fit the sprite's natural shape inside the rect
    // Sets the node's size to the sprite's natural size; false (size kept) when the
    // catalogue doesn't know the sprite.
    bool SetNativeSize();

    void Emit(const DrawContext& ctx, DrawSink& sink) const override;

private:
    void SetColorQuiet(Color c);
    std::string sprite_;
    FillMethod fill_ = FillMethod::None;
    float fillAmount_ = 1;
    bool preserveAspect_ = false;
};

// A run of text laid out in the node rect. Not a touch target unless asked.
class Text final : public Graphic {
public:
    explicit Text(std::string text = {}, float fontSize = 32)
        : Graphic(false), text_(std::move(text)), fontSize_(fontSize) {}
    const std::string& Value() const { return text_; }
    void SetValue(std::string text);              // UTF-8
    float FontSize() const { return fontSize_; }  // canvas units
    void SetFontSize(float size);                 // canvas units, before the world scale
    bool Bold() const { return bold_; }
    void SetBold(bool on);
    TextAlign Align() const { return align_; }
    void SetAlign(TextAlign a);  // horizontal, in the node rect
    bool Shadow() const { return shadow_; }
    void SetShadow(bool on);  // a 2-unit drop shadow

    void Emit(const DrawContext& ctx, DrawSink& sink) const override;

private:
    std::string text_;
    float fontSize_;
    bool bold_ = false, shadow_ = false;
    TextAlign align_ = TextAlign::Center;
};

// A polyline through points in the node's local space, drawn as one quad per segment.
class PathLine final : public Graphic {
public:
    PathLine() : Graphic(false) {}
    const std::vector<Vec2>& Points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);  // local space of the node
    size_t PointCount() const { return points_.size(); }
    Vec2 Point(size_t i) const { return i < points_.size() ? points_[i] : Vec2{}; }
    float Width() const { return width_; }
    void SetWidth(float w);                                // canvas units, before the world scale
    const std::string& Sprite() const { return sprite_; }  // per-segment sprite; "" = plain colour
    void SetSprite(std::string name);

    void Emit(const DrawContext& ctx, DrawSink& sink) const override;

private:
    std::vector<Vec2> points_;
    float width_ = 8;
    std::string sprite_;
};

// Fades a subtree and gates its touches. Alpha multiplies down the tree; blocksRaycasts
// false lets touches pass through the whole subtree; interactable false keeps its buttons
// from firing.
class CanvasGroup final : public Component {
public:
    explicit CanvasGroup(float alpha = 1, bool blocksRaycasts = true, bool interactable = true)
        : alpha_(alpha), blocksRaycasts_(blocksRaycasts), interactable_(interactable) {}
    float Alpha() const { return alpha_; }
    void SetAlpha(float a);  // clamped to 0..1
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }  // false: touches pass through the subtree
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }  // false: buttons below don't fire
    // Screens are "shown" as alpha 1 + touches caught, "hidden" as alpha 0 + pass-through.
    void Show(bool shown) {
        SetAlpha(shown ? 1.f : 0.f);
        blocksRaycasts_ = shown;
        interactable_ = shown;
    }

private:
    float alpha_;
    bool blocksRaycasts_, interactable_;
};

using ListenerId = int;

// Fires its listeners when a press is released over it. Presses show at once as a 0.95
// scale that returns on release.
class Button final : public Component {
public:
    static constexpr float kPressScale = 0.95f;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);  // false also releases a press in progress
    // Interactable itself and under no non-interactable canvas group, active and enabled.
    bool IsInteractable() const;
    // Adds a click listener; it is dropped when `owner` dies.
    ListenerId AddListener(std::function<void()> fn, Owner owner = {});
    void RemoveListener(ListenerId id);  // no-op for an unknown id
    void RemoveAllListeners();
    // Runs the listeners now, as a tap would (ignores interactable). For code and the driver.
    void Click();
    bool Pressed() const { return pressed_; }  // a press is down on it now

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnDisable() override;

private:
    struct Listener {
        ListenerId id;
        Owner owner;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    bool interactable_ = true, pressed_ = false;
};

}  // namespace eng
