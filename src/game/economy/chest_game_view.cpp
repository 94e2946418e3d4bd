/*
 * Builds the chest screen's node tree once and then places it separately. Build creates the nodes,
 * mostly at zero positions, and keeps pointers to the ones that change; Layout sets sizes,
 * positions and the chest scale from a canvas and can run again whenever that canvas changes.
 * Layout finds the title and subtitle by node name, so those names tie the two methods together.
 * The free functions prepare what goes into a chest slot: a rig with its skin filled in, the
 * touchable chest with its hint, and an idle that stops after some rounds.
 */
#include "game/economy/chest_game_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using ui::AddImage;
using ui::AddText;
using ui::MakeNode;

// Slots and chests share this size, and Layout divides by it to get a scale, so scaling a slot
// scales the chest inside it.
constexpr float kChestBox = 220;  // a chest's rig, unscaled
constexpr Color kGoldText = Color::Rgb(0xF6C343);
constexpr Color kPillColour = Color::Rgb(0x0B1524, 0.72f);

}  // namespace

// Counts completions of `clip` and stops the rig at the last one. The callback keeps references to
// `skeleton` and `listener`, so both must live as long as `owner`, for instance as a member of the
// owner.
void IdleThenRest(eng::SkeletonAnimation& skeleton, const std::string& clip, int rounds, int& listener,
                  eng::Owner owner) {
    // The count is shared because a copied callback would otherwise count on its own.
    auto left = std::make_shared<int>(rounds);
    listener = skeleton.OnComplete(
        [&skeleton, clip, left, &listener](const std::string& done) {
            // Completions of other clips leave the count alone. With 3 rounds it goes 2, 1, 0 and
            // the third completion stops the rig; 0 rounds still plays one.
            if (done != clip || --*left > 0) return;
            skeleton.Stop();
            skeleton.RemoveCompleteListener(listener);
            listener = 0;
        },
        owner);
    skeleton.Play(clip, 1, 0);
}

// Works on a copy, so the one loaded rig can serve chests of different skins.
eng::SkeletonData SkinnedRig(const eng::SkeletonData& rig, const std::string& skin) {
    eng::SkeletonData out = rig;
    for (eng::BoneDef& b : out.bones) {
        const size_t at = b.sprite.find("{skin}");
        // 6 is the length of "{skin}". With skin "gold", "a/{skin}/b" becomes "a/gold/b"; only the
        // first placeholder in a name is replaced.
        if (at != std::string::npos) b.sprite.replace(at, 6, skin);
    }
    return out;
}

eng::Node* BuildChestNode(eng::Node* slot, const eng::SkeletonData& rig, const std::string& skin) {
    eng::Node* chest = MakeNode(slot, "Chest", {}, {kChestBox, kChestBox});
    // The whole box takes the touch, so a thumb anywhere on the chest opens it.
    AddImage(chest, "", Color{1, 1, 1, 0}, true);
    chest->AddComponent<eng::Button>();
    auto& skeleton = chest->AddComponent<eng::SkeletonAnimation>();
    skeleton.Build(SkinnedRig(rig, skin));
    MakeNode(chest, "MoneyIcon", {0, 10}, {10, 10});
    // The hint's centre is 128 up and it is 58 high, so it reaches 157, which is 47 above the top
    // of the 220 box. Layout's row height allows for this.
    eng::Node* hint = MakeNode(chest, "NeedKey", {0, 128}, {230, 58});
    AddImage(hint, "ui/rrect", kPillColour);
    AddImage(MakeNode(hint, "Key", {-78, 0}, {40, 40}), "icon/key");
    AddText(MakeNode(hint, "Text", {18, 1}, {160, 40}), "Need a key", 26, true, ui::kWhite, false);
    hint->AddComponent<eng::CanvasGroup>(0.0f, false, false);
    hint->SetActive(false);
    return chest;
}

// Meant to run once per view: keyList and chestContent are appended to, not cleared.
void ChestGameView::Build(eng::Node* parent, int chestCount) {
    root = MakeNode(parent, "ChestGame", {}, {800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    // The treasure room covers the screen and every touch meant for what lies under it.
    eng::Node* backdrop = MakeNode(root, "Backdrop", {}, {800, 1280});
    backdrop->SetAnchor(eng::Anchor::Fill());
    AddImage(backdrop, "bg/chest", ui::kWhite, true);

    stage = MakeNode(root, "Stage", {}, {800, 1280});
    stage->SetAnchor(eng::Anchor::Fill().InSafeArea());

    header = MakeNode(stage, "Header", {}, {800, 300});
    AddText(MakeNode(header, "Title", {}, {700, 72}), "Treasure Chests", 56, true, kGoldText);
    AddText(MakeNode(header, "Subtitle", {}, {700, 40}), "Each key opens one chest", 28, false,
            Color{1, 1, 1, 0.8f});

    goldCounter = MakeNode(header, "GoldCounter", {}, {280, 80});
    AddImage(goldCounter, "ui/rrect", kPillColour);
    coinsEndAnimation = MakeNode(goldCounter, "Coin", {-98, 0}, {68, 68});
    AddImage(coinsEndAnimation, "icon/coin");
    goldValue = &AddText(MakeNode(goldCounter, "Value", {30, 2}, {190, 56}), "0", 44, true);

    keyRow = MakeNode(header, "Keys", {}, {380, 100});
    for (int i = 0; i < 3; ++i) {
        // The three slots sit at x = -124, 0 and 124.
        eng::Node* slot = MakeNode(keyRow, "Slot" + std::to_string(i), {float(i - 1) * 124, 0}, {100, 100});
        AddImage(slot, "ui/circle", Color{0, 0, 0, 0.35f});
        keyList.push_back(&AddImage(MakeNode(slot, "Key", {}, {80, 80}), "icon/key"));
    }

    chestArea = MakeNode(stage, "Chests", {}, {800, 700});
    for (int i = 0; i < chestCount; ++i) chestContent.push_back(MakeNode(chestArea, "Slot" + std::to_string(i), {}, {kChestBox, kChestBox}));

    footer = MakeNode(stage, "Footer", {}, {800, 240});
    rewardAdsButton = ui::MakeGoldButton(footer, "VideoBtn", "3 more keys", {440, 104}, "icon/video");
    rewardAdsButton.caption->SetFontSize(40);
    closeButton.node = MakeNode(footer, "CloseBtn", {}, {300, 96});
    closeButton.face = &AddImage(closeButton.node, "ui/button/white", Color{1, 1, 1, 0.9f}, true);
    closeButton.button = &closeButton.node->AddComponent<eng::Button>();
    closeText = &AddText(MakeNode(closeButton.node, "Text", {0, 2}, {260, 56}), "Close", 40, true, ui::kDarkText, false);
    closeButton.caption = closeText;

    // A first placement with default canvas values, so the nodes have sensible places before a
    // real canvas is passed in.
    eng::CanvasInfo c;
    Layout(c);
}

void ChestGameView::Layout(const eng::CanvasInfo& canvas, float bottomInset) {
    const bool land = canvas.landscape;
    const float w = canvas.width - canvas.safe.left - canvas.safe.right;
    const float h = canvas.height - canvas.safe.top - canvas.safe.bottom - bottomInset;

    const float headerH = land ? 196.f : 330.f;
    const float footerH = land ? 140.f : 250.f;
    header->SetSize({w, headerH});
    header->SetAnchor(eng::Anchor::Top(16));
    footer->SetSize({w, footerH});
    footer->SetAnchor(eng::Anchor::Bottom(16 + bottomInset));

    // The result of Find is used directly, so the paths must match the names given in Build.
    auto at = [](eng::Node* parent, const char* path, Vec2 p) { parent->Find(path)->SetPosition(p); };
    if (land) {
        at(header, "Title", {0, 58});
        at(header, "Subtitle", {0, 8});
        goldCounter->SetPosition({-230, -58});
        keyRow->SetPosition({200, -58});
        rewardAdsButton.node->SetPosition({-200, 0});
        closeButton.node->SetPosition({220, 0});
    } else {
        at(header, "Title", {0, 122});
        at(header, "Subtitle", {0, 66});
        goldCounter->SetPosition({0, -18});
        keyRow->SetPosition({0, -118});
        rewardAdsButton.node->SetPosition({0, 56});
        closeButton.node->SetPosition({0, -64});
    }

    // The chests: as large as the room between header and footer allows, in even rows.
    // The stage spans the safe area; a banner takes its lowest strip.
    const float top = h / 2 + bottomInset / 2 - 16 - headerH, bottom = -h / 2 + bottomInset / 2 + 16 + footerH;
    // On an 800 x 1280 portrait canvas without insets, top is 640 - 16 - 330 = 294 and bottom is
    // -640 + 16 + 250 = -374, giving an area of 760 x 668 centred at y = -40. The floor of 100
    // keeps both sizes positive on a tiny canvas.
    const float areaH = std::max(100.f, top - bottom), areaW = std::max(100.f, w - 40);
    chestArea->SetSize({areaW, areaH});
    chestArea->SetPosition({0, (top + bottom) / 2});
    const int n = int(chestContent.size());
    // Without chests the column count would be 0 and the divisions below would fail.
    if (n == 0) return;
    // Room above each chest for its hint.
    auto fit = [&](int c) {
        // Rounds up: 5 chests in 3 columns need 2 rows.
        const int r = (n + c - 1) / c;
        return std::min(areaW / float(c) / (kChestBox + 20), areaH / float(r) / (kChestBox + 90));
    };
    // One to three chests share a row, four make 2 x 2, and five or more use three columns.
    int cols = std::min(n, n > 4 ? 3 : 2 + (n == 3 ? 1 : 0));
    // A wide screen has the height for one row only: all in a row when that makes them larger.
    if (land && fit(n) > fit(cols)) cols = n;
    const int rows = (n + cols - 1) / cols;
    const float cellW = areaW / float(cols), cellH = areaH / float(rows);
    // Six chests in the 760 x 668 area give min(253.3 / 240, 334 / 310), about 1.06, which is
    // inside the limits.
    const float scale = std::clamp(fit(cols), 0.5f, 1.35f);
    for (int i = 0; i < n; ++i) {
        const int r = i / cols, c = i % cols;
        // A short last row is centred: with 5 chests in 3 columns it holds 2, at -0.5 and +0.5 of
        // a cell.
        const int inRow = std::min(cols, n - r * cols);
        const float x = (float(c) - float(inRow - 1) / 2) * cellW;
        // Row 0 is the top one. The shift of 24 balances the hint: at scale 1 the content runs
        // from -134 to 133, inside a cell of at least 310.
        const float y = (float(rows - 1) / 2 - float(r)) * cellH - 24 * scale;
        chestContent[size_t(i)]->SetPosition({x, y});
        chestContent[size_t(i)]->SetScale(scale);
    }
}

}  // namespace rf
