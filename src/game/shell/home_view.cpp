// Sections: building -> portrait layout -> landscape layout.
#include "game/shell/home_view.h"

#include <algorithm>
#include <cmath>

#include "game/core/safe_area.h"
#include "game/map/slider_menu_old.h"

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using namespace ui;

constexpr float kSideButton = 100;
constexpr float kBannerHeight = 100;  // the advert strip along the bottom in portrait

constexpr int kFadeStrips = 12;
constexpr float kShadeAlpha = 0.78f;

// A dark band that fades out towards the journey. Every strip starts at the screen edge and
// reaches a little further than the one before, so their alphas add up to a ramp with no
// seams where strips meet.
eng::Node* BuildShade(eng::Node* parent, const std::string& name) {
    eng::Node* n = MakeNode(parent, name, {}, {800, 200});
    const float each = 1.f - std::pow(1.f - kShadeAlpha, 1.f / kFadeStrips);
    for (int i = 0; i < kFadeStrips; ++i)
        AddImage(MakeNode(n, "Strip" + std::to_string(i), {}, {800, 10}), "ui/dim", Color{1, 1, 1, each});
    return n;
}

// `edge` is the screen edge the band sits on (canvas y); it is solid for `solid` units, then
// fades over `fade` units towards `dir` (-1 down, +1 up).
void PlaceShade(eng::Node* n, float x, float edge, float solid, float fade, float width, float dir) {
    n->SetPosition({x, 0});
    for (int i = 0; i < kFadeStrips; ++i) {
        const float reach = solid + fade * float(i + 1) / float(kFadeStrips);
        eng::Node* strip = n->Child(size_t(i));
        strip->SetSize({width, reach});
        strip->SetPosition({0, edge + dir * reach * 0.5f});
    }
}

// Canvas y where the journey stands the level in view: the middle of the screen, moved
// down when the title reaches into the upper third and up when the play row reaches into
// the lower one, so the current level is never hidden under either.
float JourneyFocus(float screenH, float titleTop, float playTop) {
    const float third = screenH / 6;  // the middle third spans -third .. +third
    const float titleBottom = titleTop - 195, clear = LevelSliderView::kItemSize * 0.5f + 40;
    float focus = 40;  // a little above the middle reads as "ahead"
    focus = std::min(focus, titleBottom - clear);
    focus = std::max(focus, playTop + clear);
    return std::clamp(focus, -third, third);
}

UiButton SideButton(eng::Node* parent, const std::string& name, const std::string& icon,
                    const std::string& caption) {
    return MakeRoundButton(parent, name, icon, caption, kSideButton);
}

}  // namespace

// ---------------------------------------------------------------- building

void HomeView::Build(GameContext& ctx, eng::Node* parent) {
    root = MakeNode(parent, "Home", {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    Alpha = &root->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    background = MakeNode(root, "Background", {}, {800, 1280});
    background->SetAnchor(eng::Anchor::Fill());
    AddImage(background, "bg/1");

    journey.Build(ctx, root);

    panel = MakeNode(root, "SafeArea", {}, {800, 1280});
    safeArea = &panel->AddComponent<SafeAreaPanel>(ctx);

    topShade = BuildShade(panel, "TopShade");
    bottomShade = BuildShade(panel, "BottomShade");

    // Block 0: the title with settings and customise beside it.
    eng::Node* titleBlock = MakeNode(panel, "TitleBlock", {}, {800, 190});
    title = &AddText(MakeNode(titleBlock, "Title", {0, 16}, {460, 80}), "Rankfall", 64, true, kGold);
    subtitle = &AddText(MakeNode(titleBlock, "Subtitle", {0, -40}, {460, 34}), "SOLITAIRE JOURNEY", 24, true,
                        Color{1, 1, 1, 0.75f}, false);
    settingsBtn = SideButton(titleBlock, "SettingsBtn", "icon/settings", "");
    customizeBtn = MakeRoundButton(titleBlock, "CustomizeBtn", "icon/customize", "", kSideButton);
    customizeBadge = MakeNode(customizeBtn.node, "NewBadge", {36, 36}, {36, 36});
    AddImage(customizeBadge, "ui/badge");
    customizeBadge->SetActive(false);
    customizeAttention = MakeNode(customizeBtn.node, "Attention", {-36, 36}, {38, 38});
    AddImage(customizeAttention, "ui/badge");
    AddText(MakeNode(customizeAttention, "Text", {0, 1}, {38, 34}), "!", 26, true, kWhite, false);
    customizeAnimator = &customizeBtn.node->AddComponent<eng::Animator>();
    {
        eng::AnimClip pulse;
        pulse.name = "CustmizeAttenionView";
        pulse.loop = true;
        pulse.tracks.push_back(
            {"Attention", eng::AnimProperty::Scale, {{0, 0.9f}, {0.5f, 1.2f}, {1.0f, 0.9f}}});
        pulse.Normalise();
        customizeAnimator->AddClip(std::move(pulse));
    }
    customizeAttention->SetActive(false);

    // Blocks 1 and 2: the side columns.
    eng::Node* left = MakeNode(panel, "LeftBlock", {}, {kSideButton, 460});
    dailyBtn = SideButton(left, "DailyBtn", "icon/calendar", "Daily");
    mapBtn = SideButton(left, "MapBtn", "icon/map", "Map");
    eng::Node* right = MakeNode(panel, "RightBlock", {}, {kSideButton, 460});
    rateBtn = SideButton(right, "RateBtn", "icon/rate", "Rate");
    moreBtn = SideButton(right, "MoreBtn", "icon/more", "More");
    quitBtn = SideButton(right, "QuitBtn", "icon/quit", "Quit");

    // Block 3: the play button.
    eng::Node* playRow = MakeNode(panel, "PlayBlock", {}, {800, 150});
    playBtn = MakeGoldButton(playRow, "PlayBtn", "Level 1", {440, 124}, "icon/play");
    playBtn.caption->SetFontSize(50);

    AllObject = {titleBlock, left, right, playRow};
    // The road passes behind the name: its levels fade there rather than show through it.
    if (journey.slider) journey.slider->keepClear = {title->GetNode().Handle(), subtitle->GetNode().Handle()};

    toast = MakeNode(panel, "Toast", {}, {560, 88});
    AddImage(toast, "ui/toast");
    toastText = &AddText(MakeNode(toast, "Text", {0, 1}, {520, 40}), "", 30, true, kWhite, false);
    toastGroup = &toast->AddComponent<eng::CanvasGroup>(0.0f, false, false);
}

// ---------------------------------------------------------------- layout

void HomeView::Layout(const eng::CanvasInfo& canvas, bool bannerRoom) {
    const Vec2 size{canvas.width, canvas.height};
    root->SetSize(size);
    background->SetSize(size);
    const Vec2 p = panel->Size();
    const float top = p.y * 0.5f, bottom = -p.y * 0.5f;
    eng::Node* titleBlock = AllObject[0];
    eng::Node* left = AllObject[1];
    eng::Node* right = AllObject[2];
    eng::Node* playRow = AllObject[3];
    // The panel may sit off centre (a notch on one side): shades span the whole canvas.
    const Vec2 off = panel->Position();

    if (!canvas.landscape) {
        // Portrait: the title along the top, the play row along the bottom (above a banner),
        // the side buttons down the two edges; on a wide screen they keep to a column.
        const float column = std::min(p.x, 1000.f);
        const float edge = column * 0.5f;
        const float floor = bottom + (bannerRoom ? kBannerHeight : 0);
        journey.Layout(size, JourneyFocus(size.y, top + off.y, floor + 140 + off.y));
        titleBlock->SetPosition({0, top - 100});
        titleBlock->SetSize({column, 190});
        settingsBtn.node->SetPosition({-(edge - 80), 6});
        customizeBtn.node->SetPosition({edge - 80, 6});
        title->SetFontSize(64);
        left->SetPosition({-(edge - 64), 90});
        right->SetPosition({edge - 64, 90});
        dailyBtn.node->SetPosition({0, 150});
        mapBtn.node->SetPosition({0, -10});
        rateBtn.node->SetPosition({0, 150});
        moreBtn.node->SetPosition({0, -10});
        quitBtn.node->SetPosition({0, -170});
        playRow->SetPosition({0, floor + 110});
        playBtn.node->SetSize({440, 124});
        playBtn.caption->SetFontSize(50);
        const float canvasTop = size.y * 0.5f - off.y, canvasBottom = -size.y * 0.5f - off.y;
        PlaceShade(topShade, -off.x, canvasTop, canvasTop - (top - 175), 110, size.x, -1);
        PlaceShade(bottomShade, -off.x, canvasBottom, (floor + 140) - canvasBottom, 120, size.x, 1);
        toast->SetPosition({0, floor + 270});
        // The development panel over the road already travelled, clear of the levels ahead.
        if (debugPanel) debugPanel->SetPosition({0, floor + 312});
    } else {
        // Landscape: title and play on the left edge, the other buttons on the right edge,
        // the journey down the middle.
        journey.Layout(size, 0);
        const float leftX = -p.x * 0.5f + 185, rightX = p.x * 0.5f - 170;
        titleBlock->SetPosition({leftX, top - 120});
        titleBlock->SetSize({340, 150});  // the name; its two buttons stand at the right edge
        title->SetFontSize(58);
        settingsBtn.node->SetPosition({rightX - leftX - 70, 0});
        customizeBtn.node->SetPosition({rightX - leftX + 70, 0});
        left->SetPosition({leftX, bottom + 150});
        dailyBtn.node->SetPosition({-80, 0});
        mapBtn.node->SetPosition({80, 0});
        right->SetPosition({rightX, -40});
        rateBtn.node->SetPosition({-70, 70});
        moreBtn.node->SetPosition({70, 70});
        quitBtn.node->SetPosition({0, -110});
        playRow->SetPosition({leftX, 10});
        playBtn.node->SetSize({320, 120});
        playBtn.caption->SetFontSize(44);
        PlaceShade(topShade, -off.x, size.y * 0.5f - off.y, 0, 160, size.x, -1);
        PlaceShade(bottomShade, -off.x, -size.y * 0.5f - off.y, 0, 160, size.x, 1);
        toast->SetPosition({0, bottom + 90});
        if (debugPanel) debugPanel->SetPosition({0, bottom + 136});
    }
    // The play button's icon on its left and the text in the room right of it; the widest
    // label, "Level 100", is about five ems of the bold face.
    const Vec2 b = playBtn.node->Size();
    const float iconSize = b.y * 0.5f;
    const float iconX = -b.x * 0.5f + iconSize * 0.8f;
    const float iconHalf = playBtn.icon ? playBtn.icon->GetNode().Size().x * 0.5f : 0.f;
    if (playBtn.icon) playBtn.icon->GetNode().SetPosition({iconX, 4});
    const float textL = playBtn.icon ? iconX + iconHalf + 10 : -b.x * 0.5f + 14, textR = b.x * 0.5f - 14;
    playBtn.caption->GetNode().SetPosition({(textL + textR) * 0.5f, 4});
    playBtn.caption->GetNode().SetSize({textR - textL, b.y * 0.6f});
    playBtn.caption->SetFontSize(std::min(playBtn.caption->FontSize(), (textR - textL) / kPlayLabelEms));
}

}  // namespace rf
