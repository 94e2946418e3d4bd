/*
 * Builds the node trees of the win and lose popups and leaves pointers into them for the code that
 * fills and plays them. Both Build methods share helpers: MakeRoot gives a transparent root with a
 * full-screen dim, and AddPanelClips adds the clips that bring the panel in and out. Tracks find
 * their nodes by path, so a node's name must change together with the track that moves it. Sounds
 * and hiding are left as named cues; PopupController listens to those of the win popup.
 */
#include "game/dialogs/popup_view.h"

#include "game/core/menu_widgets.h"

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;

using ui::AddImage;
using ui::kDarkText;
using ui::kGoldRim;
using ui::kWhite;
using ui::MakeNode;
const Color kSoftText = Color::Rgb(0x6B7785);

eng::Text& AddText(eng::Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                   float fontSize, bool bold, Color c) {
    auto& t = MakeNode(parent, name, pos, size)->AddComponent<eng::Text>(text, fontSize);
    t.SetBold(bold);
    t.SetColor(c);
    return t;
}

// Gold for the way forward, white for the way back; dark text on both.
PopupButton MakeButton(eng::Node* parent, const std::string& name, Vec2 pos, float width,
                       const std::string& text, bool primary) {
    PopupButton b;
    b.node = MakeNode(parent, name, pos, {width, 104});
    AddImage(b.node, primary ? "ui/button/gold" : "ui/button/white", primary ? kWhite : Color{1, 1, 1, 0.9f},
             true);
    b.button = &b.node->AddComponent<eng::Button>();
    b.caption = &AddText(b.node, "Text", {0, 2}, {width - 24, 60}, text, 40, true, kDarkText);
    return b;
}

// A caption over a time, the pair centred on `pos`.
eng::Text& MakeTime(eng::Node* parent, const std::string& name, Vec2 pos, const std::string& caption) {
    eng::Node* box = MakeNode(parent, name, pos, {240, 110});
    AddText(box, "Caption", {0, 30}, {240, 34}, caption, 24, true, kSoftText);
    // The value is returned, not its box: PopupController hides caption and value together through
    // the value's Parent(), so the value must stay a direct child of the box.
    return AddText(box, "Value", {0, -16}, {240, 56}, "00:00:00", 40, true, kDarkText);
}

// Hands back the group and the animator through the two reference parameters. The group starts at
// opacity 0, and PopupController counts the win popup as shown at exactly 1.
eng::Node* MakeRoot(eng::Node* parent, const std::string& name, eng::CanvasGroup*& group,
                    eng::Animator*& animator) {
    eng::Node* root = MakeNode(parent, name, {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    group = &root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    animator = &root->AddComponent<eng::Animator>();
    // The dim covers the whole screen, whatever its shape, and keeps touches off the table.
    eng::Node* dim = MakeNode(root, "Dim", {}, {800, 1280});
    dim->SetAnchor(eng::Anchor::Fill());
    AddImage(dim, "ui/dim", Color{1, 1, 1, 0.55f}, true);
    return root;
}

// The panel springs in; the way out shrinks it, and at its "Hidden" cue the popup goes.
void AddPanelClips(eng::Animator& a, const std::string& show, std::vector<eng::AnimCue> cues,
                   std::vector<eng::AnimTrack> extra) {
    eng::AnimClip in;
    in.name = show;
    // The panel overshoots: from 0.7 to 1.04 in 0.18 s, then back to 1 at 0.28 s.
    in.tracks.push_back({"Panel", eng::AnimProperty::Scale, {{0, 0.7f}, {0.18f, 1.04f}, {0.28f, 1}}});
    for (auto& t : extra) in.tracks.push_back(std::move(t));
    in.cues = std::move(cues);
    in.Normalise();
    a.AddClip(std::move(in));
    eng::AnimClip out;
    // Both popups give their way out this same name. PopupController plays it and asks IsPlaying
    // for it, so the spelling must stay the same in both places.
    out.name = "HidenWinPopup";
    out.tracks.push_back({"Panel", eng::AnimProperty::Scale, {{0, 1}, {0.2f, 0.7f}}});
    // The cue stands on the last scale key, so the popup is hidden once the panel has finished
    // shrinking.
    out.cues.push_back({0.2f, "Hidden"});
    out.Normalise();
    a.AddClip(std::move(out));
}

}  // namespace

void PopupView::Build(eng::Node* parent) {
    root = MakeRoot(parent, "PopupWin", Alpha, animator);
    Panel = MakeNode(root, "Panel", {}, {kPanelW, kPanelH});
    AddImage(Panel, "ui/panel", kWhite, true);

    title = &AddText(Panel, "Title", {0, 262}, {540, 70}, "Well done!", 56, true, kDarkText);
    LevelText = &AddText(Panel, "Level", {0, 206}, {540, 40}, "Level 1", 32, false, kSoftText);

    DailyText = &AddText(Panel, "DailyText", {0, 206}, {540, 40}, "Daily Challenge", 32, false, kSoftText);
    DailyText->GetNode().SetActive(false);

    eng::Node* row = MakeNode(Panel, "Stars", {0, 104}, {420, 140});
    starRow = row;
    // The middle star is larger and 18 units higher. The side stars end at x = -84 and 84, the
    // middle one at -64 and 64, which leaves 20 units between them.
    const float xs[] = {-138, 0, 138}, ys[] = {-8, 10, -8}, size[] = {108, 128, 108};
    for (int i = 0; i < 3; ++i) {
        eng::Node* s = MakeNode(row, "Star" + std::to_string(i), {xs[i], ys[i]}, {size[i], size[i]});
        stars[size_t(i)] = &AddImage(s, "icon/star");
    }

    currentTime = &MakeTime(Panel, "CurrentTime", {-140, -30}, "TIME");
    bestTime = &MakeTime(Panel, "BestTime", {140, -30}, "BEST");

    cupBest = MakeNode(Panel, "cupBest", {0, -122}, {300, 56});
    AddImage(MakeNode(cupBest, "Cup", {-92, 0}, {52, 52}), "icon/trophy");
    AddText(cupBest, "Text", {28, 0}, {200, 40}, "New best!", 28, true, kGoldRim);
    cupAnimator = &cupBest->AddComponent<eng::Animator>();
    {
        eng::AnimClip cup;
        cup.name = "CupBest";
        // The cup stays at scale 0 for 0.45 s, so it pops up after the panel has settled, while
        // the stars are still arriving.
        cup.tracks.push_back({"", eng::AnimProperty::Scale, {{0, 0}, {0.45f, 0}, {0.7f, 1.2f}, {0.85f, 1}}});
        cup.Normalise();
        cupAnimator->AddClip(std::move(cup));
    }

    // The daily time: four digits in the place of the two times.
    dailyTime = MakeNode(Panel, "DailyTime", {0, -30}, {360, 110});
    AddText(dailyTime, "Caption", {0, 30}, {240, 34}, "TIME", 24, true, kSoftText);
    // Digits of a pair stand 42 units apart and the pairs 72 apart, which leaves the middle free
    // for the colon.
    const float digitX[4] = {-78, -36, 36, 78};
    for (int i = 0; i < 4; ++i)
        TimeScore[size_t(i)] =
            &AddText(dailyTime, "Digit" + std::to_string(i), {digitX[i], -16}, {40, 64}, "0", 56, true, kDarkText);
    AddText(dailyTime, "Colon", {0, -14}, {24, 64}, ":", 56, true, kDarkText);
    dailyTime->SetActive(false);

    btnRetry = MakeButton(Panel, "btnRetry", {-138, -246}, 252, "Retry", false);
    btnNext = MakeButton(Panel, "btnNext", {138, -246}, 252, "Next", true);
    // Menu takes the very place of Next, so just one of the two may be active;
    // PopupController::ShowArcadeView switches them.
    btnMenu = MakeButton(Panel, "btnMenu", {138, -246}, 252, "Menu", true);
    btnMenu.node->SetActive(false);

    std::vector<eng::AnimTrack> starTracks;
    for (int i = 0; i < 3; ++i) {
        // Star i starts to grow at 0.32 + 0.15 * i: 0.32, 0.47 and 0.62 s. The "StarSound" cues
        // below follow each start by 0.08 s, so a change to this timing must be made there too.
        const float t0 = 0.32f + 0.15f * float(i);
        starTracks.push_back({"Panel/Stars/Star" + std::to_string(i),
                              eng::AnimProperty::Scale,
                              {{0, 0}, {t0, 0}, {t0 + 0.14f, 1.2f}, {t0 + 0.22f, 1}}});
    }
    AddPanelClips(*animator, "WinScreenShow",
                  {{0, "WindowWinSound"},
                   {0.4f, "StarSound"},
                   {0.55f, "StarSound"},
                   {0.7f, "StarSound"},
                   {0.9f, "ConfetiSound"}},
                  std::move(starTracks));
}

void LosePopupView::Build(eng::Node* parent) {
    root = MakeRoot(parent, "LosePopUp", Alpha, animator);
    Panel = MakeNode(root, "Panel", {}, {kPanelW, kPanelH});
    AddImage(Panel, "ui/panel", kWhite, true);
    title = &AddText(Panel, "Title", {0, 200}, {540, 70}, "Out of moves", 56, true, kDarkText);
    LevelText = &AddText(Panel, "Level", {0, 144}, {540, 40}, "Level 1", 32, false, kSoftText);
    currentTime = &MakeTime(Panel, "CurrentTime", {-140, 30}, "TIME");
    bestTime = &MakeTime(Panel, "BestTime", {140, 30}, "BEST");
    AddText(Panel, "Why", {0, -74}, {540, 36}, "The bank is empty and no card fits.", 24, false, kSoftText);
    btnRetry = MakeButton(Panel, "btnRetry", {0, -170}, 320, "Retry", true);
    // No extra tracks: this panel has no stars to bring in.
    AddPanelClips(*animator, "LoseScreenShow", {{0, "ShowWindow"}}, {});
}

}  // namespace rf
