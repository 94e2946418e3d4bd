#include "game/dialogs/tutorial_view.h"

#include "game/core/menu_widgets.h"

namespace rf {
namespace {

using eng::Color;
using ui::AddImage;
using ui::AddText;
using ui::kDarkText;
using ui::kWhite;
using ui::MakeNode;

constexpr const char* kOverlayNames[] = {"MapTutorial", "FirstLevelTutorial", "SecondLevelTutorial",
                                         "EventSkipTutorial", "EventNoActionTutorial"};
constexpr float kDimAlpha = 0.62f;
// Where the fingertip lies in the pointer picture, from its top edge (the picture's share).
constexpr float kTipFromTop = 5.5f / 96.f;

TutorialHand BuildHand(eng::Node* parent) {
    TutorialHand h;
    h.node = MakeNode(parent, "Hand", {}, {1, 1});
    h.group = &h.node->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    const float s = TutorialHand::kSize;
    MakeNode(h.node, "Picture", {0, -s / 2 + s * kTipFromTop}, {s, s});
    AddImage(h.node->Find("Picture"), "icon/pointer");
    h.animator = &h.node->AddComponent<eng::Animator>();
    // A tap in place: the hand dips towards the tip and comes back, a little under a second.
    eng::AnimClip focus;
    focus.name = "HandFocus";
    focus.loop = true;
    focus.tracks.push_back({"", eng::AnimProperty::Scale, {{0, 1}, {0.22f, 0.84f}, {0.42f, 1}, {0.9f, 1}}});
    focus.Normalise();
    h.animator->AddClip(std::move(focus));
    return h;
}

// The caption comes in with a small spring and goes with a fade; a hide ends by putting the
// overlay away ("EndAnimation").
void AddClips(eng::Animator& a) {
    auto in = [](const std::string& name) {
        eng::AnimClip c;
        c.name = name;
        c.tracks.push_back({"Caption", eng::AnimProperty::GroupAlpha, {{0, 0}, {0.2f, 1}}});
        c.tracks.push_back({"Caption", eng::AnimProperty::Scale, {{0, 0.86f}, {0.2f, 1.04f}, {0.3f, 1}}});
        c.Normalise();
        return c;
    };
    auto out = [](const std::string& name) {
        eng::AnimClip c;
        c.name = name;
        c.tracks.push_back({"Caption", eng::AnimProperty::GroupAlpha, {{0, 1}, {0.25f, 0}}});
        c.cues.push_back({0.25f, "EndAnimation"});
        c.Normalise();
        return c;
    };
    a.AddClip(in("ShowTutorial"));
    a.AddClip(in("ShowLevelTutorial"));
    a.AddClip(out("HodeTutorial"));
    a.AddClip(out("HideLevelTutorial"));
    // The bank step is over: the caption changes in place with a small bump.
    eng::AnimClip bank;
    bank.name = "HideBankTutorial";
    bank.tracks.push_back({"Caption", eng::AnimProperty::Scale, {{0, 0.94f}, {0.15f, 1.03f}, {0.25f, 1}}});
    bank.Normalise();
    a.AddClip(std::move(bank));
}

}  // namespace

void TutorialEvents::Awake() {
    if (auto* a = GetNode().GetComponent<eng::Animator>()) a->OnCue("EndAnimation", [this] { EndAnimation(); }, this);
}

void TutorialEvents::EndAnimation() { GetNode().SetActive(false); }

void TutorialView::Build(eng::Node* root) {
    for (size_t i = 0; i < overlays.size(); ++i) {
        TutorialOverlay& o = overlays[i];
        o.node = MakeNode(root, kOverlayNames[i], {}, {800, 1280});
        o.node->SetAnchor(eng::Anchor::Fill());
        o.animator = &o.node->AddComponent<eng::Animator>();
        AddClips(*o.animator);
        o.node->AddComponent<TutorialEvents>();

        // The dim reaches every edge of the screen and, while it catches touches, keeps
        // them off everything but the lifted control.
        o.dim = MakeNode(o.node, "Dim", {}, {800, 1280});
        o.dim->SetAnchor(eng::Anchor::Fill());
        AddImage(o.dim, "ui/dim", Color{1, 1, 1, kDimAlpha}, true);
        o.dimGroup = &o.dim->AddComponent<eng::CanvasGroup>(0.0f, false, false);

        o.content = MakeNode(o.node, "Content", {}, {800, 1280});
        o.content->SetAnchor(eng::Anchor::Fill());
        o.lift = MakeNode(o.node, "Lift", {}, {800, 1280});
        o.hand = BuildHand(o.node);

        o.caption = MakeNode(o.node, "Caption", {}, {640, 136});
        AddImage(o.caption, "ui/panel", kWhite, false);
        o.captionGroup = &o.caption->AddComponent<eng::CanvasGroup>(0.0f, false, false);
        o.lines[0] = &AddText(MakeNode(o.caption, "Line1", {0, 24}, {600, 44}), "", 32, true, kDarkText, false);
        o.lines[1] = &AddText(MakeNode(o.caption, "Line2", {0, -24}, {600, 40}), "", 28, false, kDarkText, false);
        o.node->SetActive(false);
    }

    // The first lesson shades the table under the cards, so the board stands out and its
    // cards still take every touch.
    TutorialOverlay& first = overlays[1];
    highlight = MakeNode(first.content, "Highlight", {}, {800, 1280});
    highlight->SetAnchor(eng::Anchor::Fill());
    AddImage(highlight, "ui/dim", Color{1, 1, 1, 0.5f}, false);
    highlightGroup = &highlight->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    highlight->SetAsFirstSibling();

    SetCaption(0, "Your journey starts here", "Tap Play to deal your first board");
    SetCaption(1, "Tap a card one rank above", "or below the open card");
    SetCaption(2, "Match a card one rank up or down", "King and Ace join, too");
    SetCaption(3, "That card could have been played!", "Tap Undo to take the draw back");
    SetCaption(4, "Stuck? Tap Hint", "to see every card you can play");
}

void TutorialView::SetCaption(int overlay, const std::string& first, const std::string& second) {
    TutorialOverlay& o = overlays[size_t(overlay)];
    o.lines[0]->SetValue(first);
    o.lines[1]->SetValue(second);
}

}  // namespace rf
