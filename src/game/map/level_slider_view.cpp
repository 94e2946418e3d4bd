// Sections: the road's shape -> one level item -> one pack -> the marker -> the whole
// journey -> layout.
#include "game/map/level_slider_view.h"

#include <cmath>
#include <memory>
#include <string>

#include "game/core/menu_widgets.h"
#include "game/map/level_item.h"
#include "game/map/map_pack.h"
#include "game/map/player_mark.h"
#include "game/map/slider_menu_old.h"

namespace rf {
namespace {

using eng::Color;
using eng::Vec2;
using namespace ui;

constexpr float kTau = 6.2831853f;
constexpr float kDotSpacing = 30;  // along the road
constexpr float kDotClear = 74;    // no dots this close to a badge's centre
constexpr float kRoadStep = 0.1f;  // road samples per level

// ---------------------------------------------------------------- the road's shape

// Three swings a pack, timed so the road is at its right-hand turn where two packs meet (the
// map's sign stands in the room that leaves), with a slow breathing of its width so no two
// packs look the same.
float Swing(float s) {
    const float width = 0.8f + 0.2f * std::sin(kTau * s / 47.0f + 1.0f);
    return LevelSliderView::kAmplitude * width * std::sin(kTau * (s * 3.0f / 20.0f + 0.325f));
}

// ---------------------------------------------------------------- one level item

std::shared_ptr<const eng::AnimClip> StarClip(const char* name, std::vector<eng::AnimKey> keys) {
    auto clip = std::make_shared<eng::AnimClip>();
    clip->name = name;
    clip->tracks.push_back({"", eng::AnimProperty::Scale, std::move(keys)});
    clip->Normalise();
    return clip;
}

struct ItemClips {
    std::shared_ptr<const eng::AnimClip> spawn =
        StarClip(LevelItem::kSpawnStars, {{0, 0}, {0.22f, 1.18f}, {0.36f, 1}});
    std::shared_ptr<const eng::AnimClip> change =
        StarClip(LevelItem::kChangeStateStar, {{0, 1}, {0.12f, 1.12f}, {0.28f, 1}});
};

eng::Image& Disc(eng::Node* parent, const std::string& name, const std::string& sprite, float size) {
    return AddImage(MakeNode(parent, name, {}, {size, size}), sprite);
}

LevelItem& BuildItem(GameContext& ctx, eng::Node* pack, int level, const ItemClips& clips) {
    const float size = LevelSliderView::kItemSize;
    eng::Node* n = MakeNode(pack, "Level" + std::to_string(level), {}, {size, size});
    auto& touch = AddImage(n, "", Color{1, 1, 1, 0}, true);
    auto& button = n->AddComponent<eng::Button>();
    auto& item = n->AddComponent<LevelItem>(ctx);
    item.touchArea = &touch;
    item.button = &button;

    // Looks, drawn in this order: the current one covers a locked badge on a first start.
    eng::Node* locked = MakeNode(n, "Locked", {}, {size, size});
    Disc(locked, "Badge", "map/level/locked", 112);
    // The padlock sits inside the badge's lower rim, under the number, not hanging off it.
    AddImage(MakeNode(locked, "Lock", {0, -33}, {26, 26}), "icon/lock", Color::Rgb(0x5F666D));
    item.lockedUI = locked;
    item.unlockedUI = &Disc(n, "Unlocked", "map/level/open", 112).GetNode();
    item.currentUI = &Disc(n, "Current", "map/level/current", 122).GetNode();
    item.levelIndex =
        &AddText(MakeNode(n, "Number", {0, 3}, {size, 56}), std::to_string(level + 1), 44, true);

    // Three stars in a smile under the badge.
    eng::Node* stars = MakeNode(n, "Stars", {0, -70}, {150, 50});
    const Vec2 at[3] = {{-42, 6}, {0, -4}, {42, 6}};
    const float turn[3] = {16, 0, -16};
    eng::Image** slots[3] = {&item.star1, &item.star2, &item.star3};
    for (int i = 0; i < 3; ++i) {
        eng::Node* st =
            MakeNode(stars, "Star" + std::to_string(i + 1), at[i], i == 1 ? Vec2{46, 46} : Vec2{40, 40});
        st->SetRotation(turn[i]);
        *slots[i] = &AddImage(st, item.starOff);
    }
    item.stars = stars;
    item.starsAnimator = &stars->AddComponent<eng::Animator>();
    item.starsAnimator->AddClip(clips.spawn);
    item.starsAnimator->AddClip(clips.change);

    // Gift levels (every fifth) show the chest they hold until they are won.
    if (level % 5 == 4) {
        eng::Node* chest = MakeNode(n, "Chest", {64, 40}, {58, 58});
        AddImage(chest, "icon/chest");
        item.chest = chest;
    }
    item.isCurrent = level == 0;  // the very first level answers before anything opened it
    return item;
}

// ---------------------------------------------------------------- one pack

// The dotted trail along the road, with gaps where the badges stand.
void BuildDots(eng::Node* path, int pack, float from, float to) {
    const int n = LevelSliderView::kItemsPerPack;
    Vec2 prev = LevelSliderView::PackLocal(from, pack);
    float carried = kDotSpacing * 0.5f;
    int count = 0;
    for (float s = from + 0.01f; s <= to + 1e-4f; s += 0.01f) {
        const Vec2 p = LevelSliderView::PackLocal(s, pack);
        carried += Length(p - prev);
        prev = p;
        if (carried < kDotSpacing) continue;
        carried = 0;
        const float nearest = std::round(s);
        const int local = int(nearest) - pack * n;
        if (local >= 0 && local < n && Length(p - LevelSliderView::PackLocal(nearest, pack)) < kDotClear)
            continue;
        AddImage(MakeNode(path, "Dot" + std::to_string(count++), p, {15, 15}), "map/path_dot",
                 Color{1, 1, 1, 0.6f});
    }
}

eng::Node* BuildPack(GameContext& ctx, eng::Node* content, int pack, std::vector<LevelItem*>& items,
                     const ItemClips& clips) {
    const int n = LevelSliderView::kItemsPerPack;
    const float height = float(n) * LevelSliderView::kSpacing;
    eng::Node* node = MakeNode(content, "Pack" + std::to_string(pack), {}, {800, height});
    node->AddComponent<MapPack>(ctx);

    // The road, under everything the pack holds. The first and last packs run on a little
    // past their end levels.
    const float first = float(pack * n), last = float(pack * n + n - 1);
    const float from = pack == 0 ? first - 4.5f : first - 0.5f;
    const float to = pack == LevelSliderView::kPacks - 1 ? last + 1.0f : last + 0.5f;
    std::vector<Vec2> road;
    for (float s = from; s <= to + 1e-4f; s += kRoadStep) road.push_back(LevelSliderView::PackLocal(s, pack));
    // Both layers are opaque, so the segments' overlaps at the joints never show, and their
    // rounded ends keep the edges smooth through the bends.
    eng::Node* rimNode = MakeNode(node, "Road", {}, {800, height});
    auto& rim = rimNode->AddComponent<eng::PathLine>();
    rim.SetPoints(road);
    rim.SetWidth(76);
    rim.SetSprite("ui/rrect");
    rim.SetColor(Color::Rgb(0x142A45));

    // Decoration, drawn over the rim: the road's surface, the map's name where it begins,
    // a few cards by the wayside.
    eng::Node* deco = MakeNode(node, "Deco", {}, {800, height});
    auto& surface = deco->AddComponent<eng::PathLine>();
    surface.SetPoints(std::move(road));
    surface.SetWidth(60);
    surface.SetSprite("ui/rrect");
    surface.SetColor(Color::Rgb(0x2D5280));
    {
        const Vec2 start = LevelSliderView::PackLocal(first - 0.5f, pack);
        const float side = start.x > 0 ? -1.f : 1.f;
        eng::Node* sign = MakeNode(deco, "MapSign", {side * 150, start.y}, {210, 64});
        AddImage(sign, "ui/toast");
        AddText(MakeNode(sign, "Text", {0, 1}, {200, 40}), "MAP " + std::to_string(pack + 1), 30, true, kGold,
                false);
    }
    // Cards dropped along the way, on the side the road has left room on.
    for (int i = 0; i < n; ++i) {
        const float at = first + float(i) + 0.5f;
        const float roadX = LevelSliderView::RoadX(at);
        if (std::fabs(roadX) < 110) continue;
        const uint32_t h = uint32_t(pack * 131 + i * 977) * 2654435761u;
        const float x = (roadX > 0 ? -1.f : 1.f) * (150.f + float(h % 50));
        eng::Node* card = MakeNode(deco, "Card" + std::to_string(i),
                                   {x, LevelSliderView::PackLocal(at, pack).y}, {84, 118});
        card->SetRotation(float(int(h >> 8) % 50 - 25));
        const bool face = (h >> 4) % 3 == 0;
        const std::string sprite = face ? "card/face/0/" + std::to_string((h >> 12) % 52)
                                        : "card/back/" + std::to_string((pack * 3 + i) % 16);
        // Solid cards lying in the dusk by the road, with a shadow under them: see-through
        // ones read as ghosting of the screen.
        AddImage(MakeNode(card, "Shadow", {0, -4}, {94, 128}), "card/shadow", Color{1, 1, 1, 0.6f});
        AddImage(MakeNode(card, "Face", {}, {84, 118}), sprite, Color::Rgb(0x56657A));
    }
    if (pack == LevelSliderView::kPacks - 1) {
        eng::Node* cup =
            MakeNode(deco, "Finish", LevelSliderView::PackLocal(to, pack) + Vec2{0, 40}, {120, 120});
        AddImage(cup, "icon/trophy");
    }

    for (int i = 0; i < n; ++i) {
        const int level = pack * n + i;
        LevelItem& item = BuildItem(ctx, node, level, clips);
        item.GetNode().SetPosition(LevelSliderView::PackLocal(float(level), pack));
        items[size_t(level)] = &item;
    }

    // The path the marker walks: 41 points, item i at point 2i + 1.
    eng::Node* pathNode = MakeNode(node, "Path", {}, {800, height});
    auto& path = pathNode->AddComponent<eng::PathLine>();
    std::vector<Vec2> points;
    for (int j = 0; j < LevelSliderView::kPointsPerPack; ++j)
        points.push_back(LevelSliderView::PackLocal(first + float(j - 1) * 0.5f, pack));
    path.SetPoints(std::move(points));
    path.SetWidth(0);
    path.SetColor(Color{1, 1, 1, 0});
    BuildDots(pathNode, pack, from, to);

    MakeNode(node, "MarkHolder", {}, {1, 1});
    return node;
}

// ---------------------------------------------------------------- the marker

std::shared_ptr<const eng::AnimClip> EndPositionClip() {
    auto clip = std::make_shared<eng::AnimClip>();
    clip->name = PlayerMark::kEndPosition;
    clip->tracks.push_back(
        {"Pin", eng::AnimProperty::ScaleY, {{0, 1}, {0.08f, 0.82f}, {0.2f, 1.12f}, {0.36f, 1}}});
    clip->tracks.push_back(
        {"Pin", eng::AnimProperty::ScaleX, {{0, 1}, {0.08f, 1.14f}, {0.2f, 0.94f}, {0.36f, 1}}});
    clip->tracks.push_back({"Ring", eng::AnimProperty::Scale, {{0, 0.6f}, {0.4f, 1.5f}}});
    clip->tracks.push_back({"Ring", eng::AnimProperty::ImageAlpha, {{0, 0.8f}, {0.4f, 0}}});
    clip->cues.push_back({0.1f, "ChangeCurrentSprite"});
    clip->cues.push_back({0.4f, "SetPosition"});
    clip->Normalise();
    return clip;
}

// A few bobs, then rest: a marker that bobbed for ever would keep an idle home screen
// drawing every frame.
std::shared_ptr<const eng::AnimClip> BobClip() {
    auto clip = std::make_shared<eng::AnimClip>();
    clip->name = "Idle";
    clip->tracks.push_back({"", eng::AnimProperty::Y,
                            {{0, 96}, {0.7f, 108}, {1.4f, 96}, {2.1f, 108}, {2.8f, 96}, {3.5f, 108}, {4.2f, 96}}});
    clip->Normalise();
    return clip;
}

eng::Node* BuildMarker(eng::Node* holder) {
    eng::Node* m = MakeNode(holder, "PlayerMark", {}, {1, 1});
    auto& animator = m->AddComponent<eng::Animator>();
    animator.AddClip(EndPositionClip());
    // The ring that flashes out where the marker lands, then the pin's shadow and the pin.
    AddImage(MakeNode(m, "Ring", {}, {150, 150}), "ui/circle", Color{1, 0.89f, 0.48f, 0});
    AddImage(MakeNode(m, "Shadow", {0, 50}, {40, 12}), "ui/circle", Color{0, 0, 0, 0.2f});
    eng::Node* pin = MakeNode(m, "Pin", {0, 96}, {96, 96});
    AddImage(pin, "icon/marker");
    auto& bob = pin->AddComponent<eng::Animator>();
    bob.AddClip(BobClip());
    bob.Play("Idle");
    return m;
}

}  // namespace

// ---------------------------------------------------------------- the whole journey

float LevelSliderView::RoadX(float s) {
    return Swing(s);
}

Vec2 LevelSliderView::PackLocal(float s, int pack) {
    const float mid = float(pack * kItemsPerPack) + (kItemsPerPack - 1) * 0.5f;
    return {RoadX(s), (s - mid) * kSpacing};
}

void LevelSliderView::Build(GameContext& ctx, eng::Node* parent) {
    root = MakeNode(parent, "Levels", {}, {800, 1280});
    AddImage(root, "", Color{1, 1, 1, 0}, true);  // drags anywhere on the journey scroll it
    scroll = &root->AddComponent<eng::ScrollArea>();
    scroll->wheelStep = kSpacing * 0.5f;
    scroll->decelerationRate = 0.2f;
    content = MakeNode(root, "Content", {}, {800, 1280});
    scroll->SetContent(content);

    const ItemClips clips;
    items.assign(size_t(kPacks * kItemsPerPack), nullptr);
    packNodes.assign(size_t(kPacks), nullptr);
    for (int pack = kPacks - 1; pack >= 0; --pack)
        packNodes[size_t(pack)] = BuildPack(ctx, content, pack, items, clips);
    for (eng::Node* p : packNodes) packs.push_back(p->GetComponent<MapPack>());

    marker = BuildMarker(packs.front()->MarkHolder());
    mark = &marker->AddComponent<PlayerMark>(ctx);
    mark->markPlayer = marker;
    mark->parentLevelPacks = content;
    mark->animatorPlayerMark = marker->GetComponent<eng::Animator>();
    marker->AddComponent<AnimationPlayerMark>(ctx);

    slider = &root->AddComponent<SliderMenuOld>();
    slider->_scrollRect = scroll;
    slider->content = content;
    slider->_margnetTransition = 7;
    slider->_velocityFreeScroll = 160;
    slider->speedMagnet = 7;
    slider->timeMagnetActive = 0.3f;
}

// ---------------------------------------------------------------- layout

void LevelSliderView::Layout(Vec2 view, float focus) {
    focusY = focus;
    const float value = scroll->VerticalNormalizedPosition();
    const float levels = float(kPacks * kItemsPerPack);
    root->SetSize(view);
    // Item i stands at `focus` when the value is i / (levels - 1): the content is the view
    // plus one spacing per level after the first.
    const float height = view.y + (levels - 1) * kSpacing;
    content->SetSize({view.x, height});
    const float zero = -height * 0.5f + view.y * 0.5f + focus;  // content y of level 0
    for (int pack = 0; pack < kPacks; ++pack) {
        const float mid = float(pack * kItemsPerPack) + (kItemsPerPack - 1) * 0.5f;
        packNodes[size_t(pack)]->SetPosition({0, zero + mid * kSpacing});
    }
    scroll->SetVerticalNormalizedPosition(value);
}

}  // namespace rf
