// Small builders shared by the menu screens (loading, home, the level journey, the map
// boxes): one look for nodes, pictures, texts and buttons, so every menu reads as one game.
#pragma once

#include <string>

#include "engine/engine.h"

namespace rf::ui {

inline constexpr eng::Color kWhite = eng::Color::Rgb(0xFFFFFF);
inline constexpr eng::Color kDarkText = eng::Color::Rgb(0x24323F);
inline constexpr eng::Color kGold = eng::Color::Rgb(0xF6C343);
inline constexpr eng::Color kGoldRim = eng::Color::Rgb(0xB8860B);
inline constexpr eng::Color kBrownText = eng::Color::Rgb(0x6B4407);
inline constexpr eng::Color kLockedGrey = eng::Color::Rgb(0x9AA0A6, 0.7f);

inline eng::Node* MakeNode(eng::Node* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size) {
    eng::Node* n = parent->CreateChild(name);
    n->SetPosition(pos);
    n->SetSize(size);
    return n;
}

inline eng::Image& AddImage(eng::Node* n, const std::string& sprite, eng::Color c = kWhite,
                            bool raycast = false) {
    auto& img = n->AddComponent<eng::Image>(sprite, c);
    img.SetRaycastTarget(raycast);
    return img;
}

inline eng::Text& AddText(eng::Node* n, const std::string& text, float size, bool bold, eng::Color c = kWhite,
                          bool shadow = true) {
    auto& t = n->AddComponent<eng::Text>(text, size);
    t.SetBold(bold);
    t.SetColor(c);
    t.SetShadow(shadow);
    return t;
}

// A button: the picture takes the touches, an optional icon and caption sit on it.
struct UiButton {
    eng::Node* node = nullptr;
    eng::Button* button = nullptr;
    eng::Image* face = nullptr;
    eng::Image* icon = nullptr;
    eng::Text* caption = nullptr;
};

// A round white button with a dark icon and a small caption under it (caption "" = none).
inline UiButton MakeRoundButton(eng::Node* parent, const std::string& name, const std::string& icon,
                                const std::string& caption, float size = 112) {
    UiButton b;
    b.node = MakeNode(parent, name, {}, {size, size});
    b.face = &AddImage(b.node, "ui/button/round_white", kWhite, true);
    b.button = &b.node->AddComponent<eng::Button>();
    b.icon = &AddImage(MakeNode(b.node, "Icon", {0, 3}, {size * 0.56f, size * 0.56f}), icon, kDarkText);
    if (!caption.empty())
        b.caption =
            &AddText(MakeNode(b.node, "Caption", {0, -size * 0.5f - 22}, {size + 70, 32}), caption, 24, true);
    return b;
}

// A wide gold button with a text in dark brown and an optional icon on its left.
inline UiButton MakeGoldButton(eng::Node* parent, const std::string& name, const std::string& text,
                               eng::Vec2 size, const std::string& icon = {}) {
    UiButton b;
    b.node = MakeNode(parent, name, {}, size);
    b.face = &AddImage(b.node, "ui/button/gold", kWhite, true);
    b.button = &b.node->AddComponent<eng::Button>();
    const float iconSize = size.y * 0.5f;
    const float textShift = icon.empty() ? 0 : iconSize * 0.55f;
    eng::Node* label = MakeNode(b.node, "Text", {textShift, 4}, {size.x - iconSize * 1.2f, size.y * 0.6f});
    b.caption = &AddText(label, text, 48, true, kBrownText, false);
    if (!icon.empty())
        b.icon =
            &AddImage(MakeNode(b.node, "Icon", {-size.x * 0.5f + iconSize * 1.05f, 4}, {iconSize, iconSize}),
                      icon, kBrownText);
    return b;
}

}  // namespace rf::ui
