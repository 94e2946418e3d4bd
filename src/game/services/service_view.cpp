/*
 * Assembles the node tree, clips and canvas fitting that the service popups share, and the texts
 * and buttons placed on their panels. MakePopupFrame returns a hidden frame; its owner shows the
 * group, plays the clips and answers the hide cue. Fit carries the scale that suits the canvas,
 * and Panel inside it the scale the clips animate, so neither overwrites the other.
 */
#include "game/services/service_view.h"

#include <algorithm>

#include "game/core/menu_widgets.h"

namespace rf {

using eng::Vec2;
using ui::AddImage;
using ui::kDarkText;
using ui::kWhite;
using ui::MakeNode;

float PanelFitScale(Vec2 size, const eng::CanvasInfo& c) {
    constexpr float kMargin = 24;
    const float w = c.width - c.safe.left - c.safe.right - 2 * kMargin;
    const float h = c.height - c.safe.top - c.safe.bottom - 2 * kMargin;
    // A 660 by 760 panel on an 800 by 600 canvas without safe insets has 752 by 552 left, so the
    // smaller of 1.14 and 0.73 is taken. The upper bound keeps a panel from growing on a large
    // canvas; at the lower bound of 0.3 a panel may no longer fit a tiny one.
    return std::clamp(std::min(w / size.x, h / size.y), 0.3f, 1.f);
}

ServicePopupFrame MakePopupFrame(eng::Node* parent, const std::string& name, Vec2 panelSize,
                                 const std::string& showClip, const std::string& hideClip,
                                 const std::string& hideEndCue) {
    ServicePopupFrame f;
    f.panelSize = panelSize;
    f.root = MakeNode(parent, name, {}, {800, 1280});
    f.root->SetAnchor(eng::Anchor::Fill());
    f.group = &f.root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    f.animator = &f.root->AddComponent<eng::Animator>();
    // The dim takes every touch the panel does not, so nothing behind the popup answers.
    eng::Node* dim = MakeNode(f.root, "Dim", {}, {800, 1280});
    dim->SetAnchor(eng::Anchor::Fill());
    AddImage(dim, "ui/dim", eng::Color{1, 1, 1, 0.55f}, true);
    f.fit = MakeNode(f.root, "Fit", {}, panelSize);
    f.fit->SetAnchor(eng::Anchor::Pin(eng::at::kCentre).InSafeArea());
    f.panel = MakeNode(f.fit, "Panel", {}, panelSize);
    AddImage(f.panel, "ui/panel", kWhite, true);

    eng::AnimClip in;
    in.name = showClip;
    // Track paths start at the root, so they must match the node names given above. The scale
    // overshoots to 1.04 at 0.18 and settles at 1 at 0.28.
    in.tracks.push_back({"Fit/Panel", eng::AnimProperty::Scale, {{0, 0.7f}, {0.18f, 1.04f}, {0.28f, 1}}});
    in.tracks.push_back({"Dim", eng::AnimProperty::ImageAlpha, {{0, 0}, {0.2f, 0.55f}}});
    in.Normalise();
    f.animator->AddClip(std::move(in));
    eng::AnimClip out;
    out.name = hideClip;
    out.tracks.push_back({"Fit/Panel", eng::AnimProperty::Scale, {{0, 1}, {0.2f, 0.7f}}});
    // The empty path is the root itself, whose group fades the panel and the dim together.
    out.tracks.push_back({"", eng::AnimProperty::GroupAlpha, {{0, 1}, {0.2f, 0}}});
    // The cue stands at 0.2, where both tracks end, so the owner acts once the popup has faded
    // out.
    out.cues.push_back({0.2f, hideEndCue});
    out.Normalise();
    f.animator->AddClip(std::move(out));

    eng::Node* fit = f.fit;
    eng::Engine& engine = parent->GetEngine();
    auto place = [fit, panelSize](const eng::CanvasInfo& c) { fit->SetScale(PanelFitScale(panelSize, c)); };
    engine.AddCanvasListener(place, f.root);
    // Placed once by hand for the canvas as it is now; the listener serves later changes.
    place(engine.Canvas());
    return f;
}

eng::Text& AddPanelText(eng::Node* panel, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                        float fontSize, bool bold, eng::Color color) {
    auto& t = MakeNode(panel, name, pos, size)->AddComponent<eng::Text>(text, fontSize);
    t.SetBold(bold);
    t.SetColor(color);
    return t;
}

ServiceButton AddWideButton(eng::Node* panel, const std::string& name, Vec2 pos, float width,
                            const std::string& text, bool primary, float height) {
    ServiceButton b;
    b.node = MakeNode(panel, name, pos, {width, height});
    AddImage(b.node, primary ? "ui/button/gold" : "ui/button/white", primary ? kWhite : eng::Color{1, 1, 1, 0.9f},
             true);
    b.button = &b.node->AddComponent<eng::Button>();
    // At the default height of 104 the text box is about 60 tall with font size 40; a lower
    // button, such as one of 96, gets size 34.
    b.caption = &AddPanelText(b.node, "Text", {0, 2}, {width - 24, height * 0.58f}, text, height >= 104 ? 40 : 34,
                              true, kDarkText);
    return b;
}

ServiceButton AddRoundButton(eng::Node* panel, const std::string& name, Vec2 pos, const std::string& icon,
                             const std::string& caption, float size) {
    ServiceButton b;
    b.node = MakeNode(panel, name, pos, {size, size});
    AddImage(b.node, "ui/button/round_white", kWhite, true);
    b.button = &b.node->AddComponent<eng::Button>();
    b.icon = &AddImage(MakeNode(b.node, "Icon", {0, 2}, {size * 0.56f, size * 0.56f}), icon, kDarkText);
    // For a size of 100 the caption's centre lies at -72, so its top at -56 clears the button's
    // lower edge at -50 by 6.
    b.caption = &AddPanelText(b.node, "Caption", {0, -size * 0.5f - 22}, {size + 80, 32}, caption, 24, true,
                              kServiceSoftText);
    return b;
}

}  // namespace rf
