/*
 * Builds the gift popup's node tree with its animation clips, and fits the panel to the screen.
 * Build has to run first, since it fills the pointers that Layout and the popup's code use; the
 * struct only points at the nodes and deletes none. The clips hold just motion and named cues, so
 * the steps after a cue belong to whoever listens for it. The flying card and the gold counter
 * start switched off and wait for their moment.
 */
#include "game/economy/gift_popup_view.h"

#include <algorithm>

#include "game/economy/chest_game_view.h"

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using ui::AddImage;
using ui::AddText;
using ui::MakeNode;

constexpr Vec2 kPanel{640, 980};
constexpr Vec2 kCard{170, 238};
const Color kSoftText = Color::Rgb(0x6B7785);
constexpr Color kPill = Color::Rgb(0x0B1524, 0.8f);

// Normalise runs last, when both the tracks and the cues are in place.
eng::AnimClip Clip(const char* name, std::vector<eng::AnimTrack> tracks, std::vector<eng::AnimCue> cues = {}) {
    eng::AnimClip c;
    c.name = name;
    c.tracks = std::move(tracks);
    c.cues = std::move(cues);
    c.Normalise();
    return c;
}

}  // namespace

void GiftPopupView::Build(eng::Node* parent, const eng::SkeletonData& rig) {
    root = MakeNode(parent, "GiftPopup", {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    animator = &root->AddComponent<eng::Animator>();
    eng::Node* dim = MakeNode(root, "Dim", {}, {800, 1280});
    dim->SetAnchor(eng::Anchor::Fill());
    AddImage(dim, "ui/dim", Color{1, 1, 1, 0.6f}, true);

    // Two nested nodes share the scaling: Layout sets the holder's, the show and hide clips the
    // panel's. On one node the clips would overwrite the fit to the screen.
    holder = MakeNode(root, "Holder", {}, kPanel);
    panel = MakeNode(holder, "Panel", {}, kPanel);
    AddImage(panel, "ui/panel", ui::kWhite, true);
    title = &AddText(MakeNode(panel, "Title", {0, 420}, {560, 72}), "A gift for you!", 56, true, ui::kDarkText, false);
    subtitle = &AddText(MakeNode(panel, "Subtitle", {0, 362}, {580, 40}), "Open the chest for a new card back", 28,
                        false, kSoftText, false);

    // The chest sits on a soft light of its own inside the panel.
    chest = MakeNode(panel, "Chest", {0, -20}, {220, 220});
    chest->SetScale(1.45f);
    skeleton = &chest->AddComponent<eng::SkeletonAnimation>();
    skeleton->Build(SkinnedRig(rig, "royal"));

    animationContainer = MakeNode(panel, "CardBackAnimated", {0, 0}, kCard);
    // Slightly larger than the card (187 x 257.04 against 170 x 238), so its edge shows around it.
    eng::Node* cardShadow = MakeNode(animationContainer, "Shadow", {0, -6}, {kCard.x * 1.1f, kCard.y * 1.08f});
    AddImage(cardShadow, "card/shadow", Color{1, 1, 1, 0.8f});
    cardBackAnimated = &AddImage(MakeNode(animationContainer, "Card", {}, kCard), "card/back/1");
    cardCaption = &AddText(MakeNode(animationContainer, "Caption", {0, -kCard.y / 2 - 34}, {260, 56}), "", 48, true,
                           Color::Rgb(0xB8860B), false);
    // The first clip starts at y -20, the chest's own place, and ends at y 200 and scale 1, where
    // CardCollect begins, so the card doesn't jump between them. Each cue sits on its clip's last
    // key, when the movement is over.
    cardAnimator = &animationContainer->AddComponent<eng::Animator>();
    // Out of the open chest, up over it with a turn, and down to rest.
    cardAnimator->AddClip(Clip("CardInChest",
                               {{"", eng::AnimProperty::Y, {{0, -20}, {0.45f, 250}, {0.7f, 190}, {0.8f, 200}}},
                                {"", eng::AnimProperty::Scale, {{0, 0.2f}, {0.45f, 1.08f}, {0.7f, 0.96f}, {0.8f, 1}}},
                                {"", eng::AnimProperty::Rotation, {{0, -20}, {0.45f, 8}, {0.7f, -2}, {0.8f, 0}}}},
                               {{0.8f, "SetInteactable"}}));
    // Collected: a small hop, then away to the customise control at the screen's corner.
    cardAnimator->AddClip(Clip("CardCollect",
                               {{"", eng::AnimProperty::Y, {{0, 200}, {0.12f, 230}, {0.5f, 700}}},
                                {"", eng::AnimProperty::X, {{0, 0}, {0.12f, 0}, {0.5f, 260}}},
                                {"", eng::AnimProperty::Scale, {{0, 1}, {0.12f, 1.08f}, {0.5f, 0.3f}}},
                                {"", eng::AnimProperty::Rotation, {{0, 0}, {0.5f, -25}}}},
                               {{0.5f, "EndAnimation"}}));
    animationContainer->SetActive(false);

    goldCounter = MakeNode(panel, "GoldCounter", {0, 290}, {240, 70});
    AddImage(goldCounter, "ui/rrect", kPill);
    coinTarget = MakeNode(goldCounter, "Coin", {-82, 0}, {56, 56});
    AddImage(coinTarget, "icon/coin");
    // The label begins where the coin ends: 26 - 160 / 2 = -54, and -82 + 56 / 2 = -54.
    goldValue = &AddText(MakeNode(goldCounter, "Value", {26, 2}, {160, 50}), "0", 38, true);
    goldCounter->SetActive(false);

    btnGet = ui::MakeGoldButton(panel, "btnGet", "Open", {420, 104}, "icon/video");
    btnGet.node->SetPosition({0, -330});
    // Takes the same spot as btnGet, so only one of the two can be on show at a time.
    btnCollect = ui::MakeGoldButton(panel, "btnCollect", "Collect", {420, 104});
    btnCollect.node->SetPosition({0, -330});
    btnNoThanks.node = MakeNode(panel, "btnNoThanks", {0, -432}, {320, 88});
    btnNoThanks.button = &btnNoThanks.node->AddComponent<eng::Button>();
    // Fully transparent: this button has no visible face, just its text.
    btnNoThanks.face = &AddImage(btnNoThanks.node, "", Color{1, 1, 1, 0}, true);
    textNoThanks = &AddText(MakeNode(btnNoThanks.node, "Text", {}, {300, 50}), "No, thanks", 32, true, kSoftText, false);
    btnNoThanks.caption = textNoThanks;
    // NoThanksFade drives this group's alpha, which fades the whole button; the clip's empty path
    // means the animator's own node.
    btnNoThanks.node->AddComponent<eng::CanvasGroup>(1.0f, true, true);
    noThanksAnimator = &btnNoThanks.node->AddComponent<eng::Animator>();
    noThanksAnimator->AddClip(Clip("NoThanksFade", {{"", eng::AnimProperty::GroupAlpha, {{0, 0}, {0.4f, 1}}}}));

    // The path runs from the root, where the animator sits, so renaming Holder or Panel must be
    // matched in both clips.
    animator->AddClip(Clip("GiftShow", {{"Holder/Panel", eng::AnimProperty::Scale, {{0, 0.7f}, {0.2f, 1.04f}, {0.3f, 1}}}},
                           {{0, "ShowScreen"}}));
    // Hidden comes at 0.22 s, with the last key, so the popup can be removed without cutting the
    // shrink short.
    animator->AddClip(Clip("HideGiftPopup", {{"Holder/Panel", eng::AnimProperty::Scale, {{0, 1}, {0.22f, 0.75f}}}},
                           {{0.22f, "Hidden"}}));
}

void GiftPopupView::Layout(const eng::CanvasInfo& canvas, float bottomInset) {
    const float w = canvas.width - canvas.safe.left - canvas.safe.right;
    const float h = canvas.height - canvas.safe.top - canvas.safe.bottom - bottomInset;
    // Shrinks to fit with 12 units free on each side, but never enlarges. A free area of 800 x 900
    // gives min(1, 776 / 640, 876 / 980), about 0.89.
    const float scale = std::min({1.f, (w - 24) / kPanel.x, (h - 24) / kPanel.y});
    holder->SetScale(scale);
    // Moves the panel from the canvas centre to the centre of the free area. With 40 taken at the
    // top and 100 at the bottom, it goes up by (100 - 40) / 2 = 30.
    holder->SetPosition({(canvas.safe.left - canvas.safe.right) / 2, (canvas.safe.bottom + bottomInset - canvas.safe.top) / 2});
}

}  // namespace rf
